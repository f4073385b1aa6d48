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

// Moves the document's current indentation by delta when the layout is on. The sum is
// clamped to the int range so that an absurd step cannot overflow.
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
    const std::uint32_t nFlags = WriteFlagsOf(*this);
    switch (m_nKind) {
    case kindText:
        PutString(*this, m_strText, nFlags, output);
        return;
    case kindComment:
        PutString(*this, "<!--", nFlags, output);
        PutString(*this, m_strText, nFlags, output);
        PutString(*this, "-->", nFlags, output);
        return;
    case kindCdata:
        PutString(*this, "<![CDATA[", nFlags, output);
        PutCdataText(*this, m_strText, nFlags, output);
        PutString(*this, "]]>", nFlags, output);
        return;
    case kindDeclaration:
        PutString(*this, "<!", nFlags, output);
        PutString(*this, m_strName, nFlags, output);
        if (!m_strName.empty()) PutCharacter(' ', nFlags, output);
        PutString(*this, m_strText, nFlags, output);
        if (IsDoctypeText(m_strText)) {
            WriteChildren(output);
            if (!m_children.empty()) PutCharacter(']', nFlags, output);
            PutCharacter('>', nFlags, output);
        } else {
            PutCharacter('>', nFlags, output);
            WriteChildren(output);
        }
        return;
    case kindInstruction:
        if (!IsParentless()) {
            PutString(*this, "<?", nFlags, output);
            PutString(*this, m_strText, nFlags, output);
            PutString(*this, "?>", nFlags, output);
            WriteChildren(output);
            return;
        }
        // The document node: its declaration is made from the document's values, not from
        // the node's own text or attributes.
        PutString(*this, "<?xml version=", nFlags, output);
        if (m_pDocument == nullptr) {
            // Without a document there are no values to declare: the output is abandoned
            // as a whole, whatever the caller had in it.
            output.clear();
            return;
        }
        {
            std::string value;
            m_pDocument->GetVersion(value);
            PutCharacter('"', nFlags, output);
            PutString(*this, value.empty() ? std::string_view("1.0") : std::string_view(value), nFlags, output);
            PutCharacter('"', nFlags, output);
            m_pDocument->GetEncoding(value);
            if (!value.empty()) {
                PutString(*this, " encoding=\"", nFlags, output);
                PutString(*this, value, nFlags, output);
                PutCharacter('"', nFlags, output);
            }
            PutString(*this, m_pDocument->GetStandalone() ? " standalone=\"yes\"" : " standalone=\"no\"", nFlags,
                      output);
            PutString(*this, "?>", nFlags, output);
        }
        WriteChildren(output);
        return;
    case kindElement: {
        // An element written first into an empty output starts where the caller's layout
        // stands, without a line break before it.
        IncreaseIndent();
        if (output.empty())
            DecreaseIndent();
        else
            WriteLineBreak(output);
        const std::string prefix = NamePrefixOf(*this);
        PutCharacter('<', nFlags, output);
        if (!prefix.empty()) {
            PutString(*this, prefix, nFlags, output);
            PutCharacter(':', nFlags, output);
        }
        PutString(*this, m_strName, nFlags, output);
        WriteAttributes(output);
        if (m_bSelfContained) {
            PutString(*this, "/>", nFlags, output);
            DecreaseIndent();
            return;
        }
        PutCharacter('>', nFlags, output);
        PutString(*this, m_strText, nFlags, output);
        WriteChildren(output);
        // A lone text child keeps "<A>x</A>" on one line; any other content puts the end
        // tag on a line of its own.
        const bool bLoneText = m_children.size() == 1 && m_children.front()->m_nKind == kindText;
        if (!m_children.empty() && !bLoneText) WriteLineBreak(output);
        PutString(*this, "</", nFlags, output);
        if (!prefix.empty()) {
            PutString(*this, prefix, nFlags, output);
            PutCharacter(':', nFlags, output);
        }
        PutString(*this, m_strName, nFlags, output);
        PutCharacter('>', nFlags, output);
        DecreaseIndent();
        return;
    }
    default:
        // kindNone: nothing, and nothing of the subtree.
        return;
    }
}
