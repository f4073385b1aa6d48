// Serialising a node and its subtree. Text, names and values go out exactly as stored: the
// tree already holds escaped text (the parser keeps references, AddTextChild escapes), so
// escaping here would double it. The form of the output (encoding, layout, name prefix,
// declaration values) all comes from the node's document; a node without one writes single
// bytes with no layout and no prefix.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xml/document.h"
#include "xml/element.h"

namespace {

constexpr std::uint32_t kCarriageReturn = 13;
constexpr std::uint32_t kLineFeed = 10;

std::uint32_t WriteFlagsOf(const CXmlElement& node) {
    return node.m_pDocument != nullptr ? node.m_pDocument->GetOutputEncoding() : writeSingleByte;
}

// Each stored byte is one character from 0 to 255.
void PutString(CXmlElement& node, std::string_view text, std::uint32_t nFlags, CByteArray& output) {
    for (const char c : text) node.PutCharacter(static_cast<unsigned char>(c), nFlags, output);
}

// The prefix that goes with ':' before element names, or empty when there is none.
std::string NamePrefixOf(const CXmlElement& node) {
    std::string prefix;
    if (node.m_pDocument != nullptr && node.m_pDocument->HasNamePrefix()) node.m_pDocument->GetNamePrefix(prefix);
    return prefix;
}

// Moves the document's current indentation one step up (+1) or down (-1) when the layout
// is on. The sum is clamped to the int range so that an absurd step cannot overflow.
void MoveIndent(CXmlDocument* pDocument, int nSign) {
    if (pDocument == nullptr) return;
    int bIndent = 0;
    int nIndent = 0;
    int nStep = 0;
    pDocument->GetWriteLayout(bIndent, nIndent, nStep);
    if (bIndent == 0) return;
    const long long moved = static_cast<long long>(nIndent) + nSign * static_cast<long long>(nStep);
    const long long clamped = std::clamp<long long>(moved, INT_MIN, INT_MAX);
    pDocument->SetWriteLayout(bIndent, static_cast<int>(clamped), nStep);
}

// A DOCTYPE as the parser leaves it: its subset is the children, closed by "]>".
bool IsDoctypeText(const std::string& strText) {
    return strText.size() > 6 && strText.compare(0, 7, "DOCTYPE") == 0;
}

// A CDATA section cannot hold "]]>" literally: each one is written twice, which the parser
// reads back as one.
void PutCdataText(CXmlElement& node, const std::string& strText, std::uint32_t nFlags, CByteArray& output) {
    constexpr std::string_view kEnd = "]]>";
    std::size_t from = 0;
    for (std::size_t at = strText.find(kEnd); at != std::string::npos; at = strText.find(kEnd, from)) {
        PutString(node, std::string_view(strText).substr(from, at + kEnd.size() - from), nFlags, output);
        PutString(node, kEnd, nFlags, output);
        from = at + kEnd.size();
    }
    PutString(node, std::string_view(strText).substr(from), nFlags, output);
}

// The declaration that the document node stands for, made from the document's values.
void PutDeclaration(CXmlElement& node, const CXmlDocument& document, std::uint32_t nFlags, CByteArray& output) {
    std::string value;
    document.GetVersion(value);
    node.PutCharacter('"', nFlags, output);
    PutString(node, value.empty() ? std::string_view("1.0") : std::string_view(value), nFlags, output);
    node.PutCharacter('"', nFlags, output);
    document.GetEncoding(value);
    if (!value.empty()) {
        PutString(node, " encoding=\"", nFlags, output);
        PutString(node, value, nFlags, output);
        node.PutCharacter('"', nFlags, output);
    }
    PutString(node, document.GetStandalone() ? " standalone=\"yes\"" : " standalone=\"no\"", nFlags, output);
    PutString(node, "?>", nFlags, output);
}

void PutTagName(CXmlElement& node, const std::string& prefix, std::uint32_t nFlags, CByteArray& output) {
    if (!prefix.empty()) {
        PutString(node, prefix, nFlags, output);
        node.PutCharacter(':', nFlags, output);
    }
    PutString(node, node.m_strName, nFlags, output);
}

// Writes the part of a node that comes before its children. False when neither the children
// nor a closing part follow.
bool WriteOpening(CXmlElement& node, std::uint32_t nFlags, CByteArray& output) {
    switch (node.m_nKind) {
    case kindText:
        PutString(node, node.m_strText, nFlags, output);
        return false;
    case kindComment:
        PutString(node, "<!--", nFlags, output);
        PutString(node, node.m_strText, nFlags, output);
        PutString(node, "-->", nFlags, output);
        return false;
    case kindCdata:
        PutString(node, "<![CDATA[", nFlags, output);
        PutCdataText(node, node.m_strText, nFlags, output);
        PutString(node, "]]>", nFlags, output);
        return false;
    case kindDeclaration:
        PutString(node, "<!", nFlags, output);
        PutString(node, node.m_strName, nFlags, output);
        if (!node.m_strName.empty()) node.PutCharacter(' ', nFlags, output);
        PutString(node, node.m_strText, nFlags, output);
        // A DOCTYPE closes after its subset; any other declaration before its children.
        if (!IsDoctypeText(node.m_strText)) node.PutCharacter('>', nFlags, output);
        return true;
    case kindInstruction:
        if (!node.IsParentless()) {
            PutString(node, "<?", nFlags, output);
            PutString(node, node.m_strText, nFlags, output);
            PutString(node, "?>", nFlags, output);
            return true;
        }
        // The document node: its declaration is made from the document's values, not from
        // the node's own text or attributes.
        PutString(node, "<?xml version=", nFlags, output);
        if (node.m_pDocument == nullptr) {
            // Without a document there are no values to declare: the output is abandoned
            // as a whole, whatever the caller had in it.
            output.clear();
            return false;
        }
        PutDeclaration(node, *node.m_pDocument, nFlags, output);
        return true;
    case kindElement: {
        // An element written first into an empty output starts where the caller's layout
        // stands, without a line break before it.
        node.IncreaseIndent();
        if (output.empty())
            node.DecreaseIndent();
        else
            node.WriteLineBreak(output);
        node.PutCharacter('<', nFlags, output);
        PutTagName(node, NamePrefixOf(node), nFlags, output);
        node.WriteAttributes(output);
        if (node.m_bSelfContained) {
            PutString(node, "/>", nFlags, output);
            node.DecreaseIndent();
            return false;
        }
        node.PutCharacter('>', nFlags, output);
        PutString(node, node.m_strText, nFlags, output);
        return true;
    }
    default:
        // kindNone: nothing, and nothing of the subtree.
        return false;
    }
}

// Writes the part of a node that follows its children.
void WriteClosing(CXmlElement& node, std::uint32_t nFlags, CByteArray& output) {
    if (node.m_nKind == kindDeclaration && IsDoctypeText(node.m_strText)) {
        if (!node.m_children.empty()) node.PutCharacter(']', nFlags, output);
        node.PutCharacter('>', nFlags, output);
    } else if (node.m_nKind == kindElement) {
        // A lone text child keeps "<A>x</A>" on one line; any other content puts the end
        // tag on a line of its own.
        const bool bLoneText = node.m_children.size() == 1 && node.m_children.front()->m_nKind == kindText;
        if (!node.m_children.empty() && !bLoneText) node.WriteLineBreak(output);
        PutString(node, "</", nFlags, output);
        PutTagName(node, NamePrefixOf(node), nFlags, output);
        node.PutCharacter('>', nFlags, output);
        node.DecreaseIndent();
    }
}

}  // namespace

void CXmlElement::IncreaseIndent() {
    MoveIndent(m_pDocument, +1);
}

void CXmlElement::DecreaseIndent() {
    MoveIndent(m_pDocument, -1);
}

void CXmlElement::WriteLineBreak(CByteArray& output) {
    if (m_pDocument == nullptr) return;
    int bIndent = 0;
    int nIndent = 0;
    int nStep = 0;
    m_pDocument->GetWriteLayout(bIndent, nIndent, nStep);
    if (bIndent == 0) return;
    const std::uint32_t nFlags = WriteFlagsOf(*this);
    PutCharacter(kCarriageReturn, nFlags, output);
    PutCharacter(kLineFeed, nFlags, output);
    for (int i = 0; i < nIndent; ++i) PutCharacter(' ', nFlags, output);
}

void CXmlElement::WriteAttributes(CByteArray& output) {
    const std::uint32_t nFlags = WriteFlagsOf(*this);
    for (const auto& attribute : m_attributes) {
        if (!attribute->m_strName.empty()) {
            PutCharacter(' ', nFlags, output);
            PutString(*this, attribute->m_strName, nFlags, output);
        }
        PutCharacter('=', nFlags, output);
        // Values are stored unescaped, so the quote is the one the value does not need.
        const char quote = attribute->m_strValue.find('"') != std::string::npos ? '\'' : '"';
        PutCharacter(static_cast<unsigned char>(quote), nFlags, output);
        PutString(*this, attribute->m_strValue, nFlags, output);
        PutCharacter(static_cast<unsigned char>(quote), nFlags, output);
    }
}

void CXmlElement::WriteChildren(CByteArray& output) {
    for (const auto& child : m_children) child->Write(output);
}

void CXmlElement::Write(CByteArray& output) {
    // The subtree is walked with a stack of its own rather than by recursion: the parser
    // accepts trees deep enough to overflow the call stack. Each node writes its opening,
    // then its children in order, then its closing, exactly as nested Write calls would.
    struct Pending {
        CXmlElement* node;
        std::uint32_t nFlags;
        std::size_t nNextChild;
    };
    const std::uint32_t nFlags = WriteFlagsOf(*this);
    if (!WriteOpening(*this, nFlags, output)) return;
    std::vector<Pending> pending{{this, nFlags, 0}};
    while (!pending.empty()) {
        Pending& top = pending.back();
        if (top.nNextChild < top.node->m_children.size()) {
            CXmlElement* child = top.node->m_children[top.nNextChild++].get();
            const std::uint32_t nChildFlags = WriteFlagsOf(*child);
            if (WriteOpening(*child, nChildFlags, output)) pending.push_back({child, nChildFlags, 0});
        } else {
            WriteClosing(*top.node, top.nFlags, output);
            pending.pop_back();
        }
    }
}
