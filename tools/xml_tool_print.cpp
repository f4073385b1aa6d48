/*
 * Prints the outcome of a parse in the tool's text formats: a one-line result or an error with
 * positions, an indented dump of the tree, and the text found at dotted paths. KindName, PutQuoted
 * and PutPosition format the parts of a node line, and PutNode puts those parts together.
 * PrintXmlTree feeds nodes to PutNode in document order using an explicit stack.
 */
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/xml_tool.h"
#include "xml/document.h"

namespace {

// A kind value outside the six listed prints as "none" rather than failing.
const char* KindName(int kind) {
    switch (kind) {
    case kindInstruction: return "instruction";
    case kindComment: return "comment";
    case kindCdata: return "cdata";
    case kindElement: return "element";
    case kindText: return "text";
    case kindDeclaration: return "declaration";
    default: return "none";
    }
}

// A quoted string with quotes, backslashes and control bytes escaped, so that every
// byte of the text is visible and each node stays on one line.
void PutQuoted(std::ostream& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out << '"';
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out << "\\\""; break;
        case '\\': out << "\\\\"; break;
        case '\n': out << "\\n"; break;
        case '\r': out << "\\r"; break;
        case '\t': out << "\\t"; break;
        default:
            // Other control bytes and DEL print as two lowercase hex digits, so byte 0x1B becomes
            // \x1b. Bytes from 0x80 up pass through unchanged.
            if (byte < 0x20 || byte == 0x7F)
                out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
            else
                out << ch;
        }
    }
    out << '"';
}

void PutPosition(std::ostream& out, const CXmlParseCursor& position) {
    out << position.m_nLine << ':' << position.m_nColumn << " (offset " << position.m_nOffset << ')';
}

void PutNode(std::ostream& out, const CXmlElement& node, std::size_t depth) {
    out << std::string(depth * 2, ' ') << KindName(node.m_nKind) << " name=";
    PutQuoted(out, node.m_strName);
    out << " text=";
    PutQuoted(out, node.m_strText);
    for (const auto& attribute : node.m_attributes) {
        // Only the attribute value is quoted. The name is printed as stored.
        out << ' ' << attribute->m_strName << '=';
        PutQuoted(out, attribute->m_strValue);
    }
    out << " at ";
    PutPosition(out, node.m_startPosition);
    out << " to ";
    PutPosition(out, node.m_endPosition);
    out << '\n';
}

}  // namespace

void PrintParseResult(const CXmlDocument& document, bool bParsed, std::ostream& out, std::ostream& err) {
    if (bParsed) {
        // The count comes from CountDescendants, which the usage text describes as the nodes below
        // the document node.
        out << "ok " << document.CountDescendants() << '\n';
        return;
    }
    std::string name, message;
    CXmlParseCursor start, end;
    // GetError fills in the name, both positions and the message. The name line is printed only
    // when the name is not empty.
    document.GetError(name, start, end, &message);
    err << "error: " << message << '\n' << "at ";
    PutPosition(err, start);
    err << " to ";
    PutPosition(err, end);
    err << '\n';
    if (!name.empty()) err << "in " << name << '\n';
}

void PrintXmlTree(const CXmlDocument& document, std::ostream& out) {
    const CXmlElement* root = document.GetDocumentNode();
    if (root == nullptr) return;
    // Walked with an explicit stack: trees may be nested thousands of levels deep.
    std::vector<std::pair<const CXmlElement*, std::size_t>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        PutNode(out, *node, depth);
        // Children are pushed last-first so the first child is popped first. With children A and
        // B, A and all of its subtree print before B.
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it)
            pending.emplace_back(it->get(), depth + 1);
    }
}

void PrintXmlPaths(const CXmlDocument& document, const std::vector<std::string>& paths, std::ostream& out) {
    for (const std::string& path : paths) {
        // Each path is looked up on its own. A missing node prints "(none)", while a found node
        // with empty text prints an empty line.
        const CXmlElement* node = document.FindByPath(path);
        if (node == nullptr) {
            out << "(none)\n";
            continue;
        }
        std::string text;
        node->GetText(text);
        out << text << '\n';
    }
}
