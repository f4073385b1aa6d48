// ParseContent: one node and everything inside it.
//
// Every node parses itself: it reads its markup item, and an element (or the document
// node) then parses child after child until its end tag or the end of the input. That
// descent is written here with an explicit stack of the open nodes instead of recursion,
// so deep input costs heap, not call stack; the order of reads, callbacks, messages and
// clean-up is the one a recursive descent would give.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/document.h"
#include "xml/element.h"
#include "xml/parse_support.h"

using namespace xml_parse;

namespace {

constexpr const char* kNoMoreBytes =
    "There are no more bytes to parse. We ran out of bytes before we rand out of XML.";
constexpr const char* kAbortedSelf = "Parsing aborted by Callback function.";
constexpr const char* kAbortedClosed = "Parsing was aborted by Callback function.";

// What the first part of a node's parse left: a failure, a node complete in itself
// (text, self-contained items), or a node that now collects children.
enum class Begun { kFailed, kComplete, kOpen };

// What a node does after one of its children completed.
enum class Next { kContinue, kSucceeded, kFailed };

// Clear() of the node, without the calls when there is nothing to delete: most nodes
// cleared here have just been made.
void ClearNode(CXmlElement& node) {
    node.m_bClosed = false;
    if (!node.m_children.empty()) node.DeleteChildren();
    if (!node.m_attributes.empty()) node.DeleteAttributes();
    node.m_strName.clear();
    node.m_strText.clear();
}

// A kindText node: the characters up to the next "<" or the end of the input.
bool ParseTextRun(CXmlElement& node, const CXmlDataSource& source) {
    node.m_bWhitespaceOnly = true;
    if (source.CollectText(node.m_endPosition, node.m_strText, node.m_bWhitespaceOnly)) return true;
    // Only a run that ends the input is complete without a following tag to announce it.
    if (NotifyComplete(node)) {
        node.ReportError(kAbortedSelf);
        return false;
    }
    return true;
}

// Up to the point where the node is complete or starts collecting children: clearing,
// the checks, its markup item.
Begun BeginNode(CXmlElement& node, const CXmlParseCursor& cursor, CXmlDataSource& source, std::uint32_t& nFlags,
                std::string& item, const Nesting& nesting) {
    node.m_bAborted = false;
    ClearNode(node);
    nFlags = node.m_pDocument != nullptr ? node.m_pDocument->GetParseFlags() : 0;
    if (cursor.m_nOffset >= source.m_nLength) {
        node.ReportError(kNoMoreBytes);
        return Begun::kFailed;
    }
    if (node.m_nKind == kindNone) {
        node.ReportError("Type of element is unknown. Could not parse element data.");
        return Begun::kFailed;
    }
    node.m_startPosition = cursor;
    node.m_endPosition = cursor;
    if (node.m_nKind == kindText) return ParseTextRun(node, source) ? Begun::kComplete : Begun::kFailed;

    // Subsets recurse while the item is interpreted, so they are counted before it is read.
    if (nesting.nSubsets > kMaxNestedSubsets) {
        node.ReportError(kNestedTooDeeply);
        return Begun::kFailed;
    }
    if (source.PeekChar(node.m_endPosition, 0) != '<') return Begun::kFailed;

    // The terminator is chosen before anything is read: comments end at "-->", CDATA
    // sections at "]]>", everything else at the first ">".
    std::string_view terminator = ">";
    if (source.PeekChar(node.m_endPosition, 1) == '!') {
        if (source.PeekChar(node.m_endPosition, 2) == '-' && source.PeekChar(node.m_endPosition, 3) == '-') {
            terminator = "-->";
        } else {
            static constexpr std::string_view kCdata = "![CDATA[";
            bool cdata = true;
            for (std::uint32_t i = 0; i < kCdata.size() && cdata; ++i)
                cdata = source.PeekChar(node.m_endPosition, i + 1) == static_cast<unsigned char>(kCdata[i]);
            if (cdata) terminator = "]]>";
        }
    }
    if (!source.ReadUntil(node.m_endPosition, terminator, item)) {
        node.ReportError("Could not find terminator. Premature end of data encountered.");
        return Begun::kFailed;
    }
    bool selfContained = false;
    const bool parsed = node.ParseMarkup(item, selfContained, source);
    node.m_bSelfContained = selfContained;
    if (!parsed) {
        node.Clear();
        return Begun::kFailed;
    }
    if (node.m_bSelfContained) node.m_bClosed = true;
    if (!node.m_bClosed) {
        // Only nodes that hold content nest; what sits inside the deepest one (text, end
        // tags, empty elements) does not count.
        if (nesting.nDepth > kMaxNestingDepth) {
            node.ReportError(kNestedTooDeeply);
            node.Clear();
            return Begun::kFailed;
        }
        return Begun::kOpen;
    }
    if (NotifyComplete(node)) {
        node.ReportError(kAbortedSelf);
        return Begun::kFailed;
    }
    return Begun::kComplete;
}

// The checks of entity references in a text child, made when the parse options ask for them.
// A failure is reported by the parent, which then fails as a whole.
bool CheckTextReferences(CXmlElement& parent, const std::string& text) {
    std::size_t amp = text.find('&');
    if (amp == std::string::npos) return true;
    const CXmlEntityTable* table = parent.m_pDocument != nullptr ? parent.m_pDocument->GetEntityTable() : nullptr;
    while (amp != std::string::npos) {
        const std::size_t semi = text.find(';', amp + 1);
        if (semi == std::string::npos) {
            parent.ReportError("Ill-formed entity reference in text section (Rule 68).");
            return false;
        }
        std::uint32_t rule = 0;
        const std::string_view reference(text.data() + amp, semi - amp + 1);
        if (table == nullptr || !table->CheckReference(reference, rule)) {
            parent.ReportError(
                Format("Bad entity reference in text section (Rule %lu).", static_cast<unsigned long>(rule)).c_str());
            return false;
        }
        amp = text.find('&', amp + 1);
    }
    return true;
}

// The parent's reaction to a child that parsed: take over its cursor, then drop blank
// text or check references as asked, or match an end tag.
Next AfterChild(CXmlElement& node, std::uint32_t nFlags, CXmlElement& child, std::unique_ptr<CXmlElement>& spare) {
    node.m_endPosition = child.m_endPosition;
    const std::string& name = child.m_strName;
    if (name.empty()) {
        if ((nFlags & (XMLF_DROP_BLANK_TEXT | XMLF_CHECK_TEXT_REFS)) != 0 && child.m_nKind == kindText) {
            if (child.m_bWhitespaceOnly) {
                if ((nFlags & XMLF_DROP_BLANK_TEXT) != 0) RemoveChildToSpare(node, &child, spare);
            } else if (!CheckTextReferences(node, child.m_strText)) {
                return Next::kFailed;
            }
        }
        return Next::kContinue;
    }
    if (name[0] != '/') return Next::kContinue;

    const std::string_view endName = Trim(std::string_view(name).substr(1));
    if (endName == node.m_strName) {
        node.m_bClosed = true;
        RemoveChildToSpare(node, &child, spare);
        if (NotifyComplete(node)) {
            node.ReportError(kAbortedClosed);
            return Next::kFailed;
        }
        return Next::kSucceeded;
    }
    const std::string message = Format("Overlapping tags detected. Found \"%.*s\" but needed to find \"%s\".",
                                       static_cast<int>(endName.size()), endName.data(), node.m_strName.c_str());
    node.ReportError(message.c_str());
    RemoveAndDeleteChild(node, &child);
    node.Clear();
    return Next::kFailed;
}

// The input ended while the node was collecting children: that completes the document
// node and is an error for anything else.
Next AtEndOfInput(CXmlElement& node) {
    if (node.IsParentless()) {
        if (NotifyComplete(node)) {
            node.ReportError(kAbortedClosed);
            return Next::kFailed;
        }
        return Next::kSucceeded;
    }
    node.ReportError("Premature end of data.");
    node.Clear();
    return Next::kFailed;
}

}  // namespace

bool CXmlElement::ParseContent(CXmlParseCursor& cursor, CXmlDataSource& source) {
    struct OpenNode {
        CXmlElement* pNode;
        std::uint32_t nFlags;
    };

    const Nesting base = NestingOf(*this);
    std::string item;                    // one buffer for every markup item of this parse
    std::unique_ptr<CXmlElement> spare;  // the last end tag, reused for the next node
    std::uint32_t flags = 0;
    const Begun begun = BeginNode(*this, cursor, source, flags, item, base);
    if (begun != Begun::kOpen) return begun == Begun::kComplete;

    std::vector<OpenNode> open;
    open.reserve(16);
    open.push_back({this, flags});
    for (;;) {
        CXmlElement& node = *open.back().pNode;
        Next next = Next::kContinue;
        CXmlElement* finished = nullptr;  // the node whose parse just ended, with result `next`

        if (node.m_endPosition.m_nOffset < source.m_nLength) {
            const int kind = source.PeekChar(node.m_endPosition, 0) == '<' ? kindElement : kindText;
            CXmlElement* child = AppendChild(node, kind, spare);
            if (child == nullptr) {
                node.ReportError("Internal error: Could not create new element.");
                node.Clear();
                next = Next::kFailed;
                finished = &node;
            } else {
                std::uint32_t childFlags = 0;
                const Nesting nesting{base.nDepth + static_cast<std::uint32_t>(open.size()), base.nSubsets};
                switch (BeginNode(*child, node.m_endPosition, source, childFlags, item, nesting)) {
                case Begun::kOpen:
                    open.push_back({child, childFlags});
                    continue;
                case Begun::kFailed:
                    RemoveAndDeleteChild(node, child);
                    next = Next::kFailed;
                    break;
                case Begun::kComplete:
                    next = AfterChild(node, open.back().nFlags, *child, spare);
                    break;
                }
                if (next != Next::kContinue) finished = &node;
            }
        } else {
            next = AtEndOfInput(node);
            finished = &node;
        }

        // Hand finished nodes to their parents until one of them goes on collecting.
        while (finished != nullptr) {
            open.pop_back();
            if (open.empty()) return next == Next::kSucceeded;
            CXmlElement& parent = *open.back().pNode;
            if (next == Next::kSucceeded) {
                next = AfterChild(parent, open.back().nFlags, *finished, spare);
            } else {
                // The child's message stands; the parent reports nothing of its own.
                RemoveAndDeleteChild(parent, finished);
                next = Next::kFailed;
            }
            finished = next == Next::kContinue ? nullptr : &parent;
        }
    }
}
