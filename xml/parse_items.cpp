// Comments, CDATA sections and processing instructions: items that are complete in
// themselves (except the document node's xml declaration) and never have children.

#include <string>
#include <string_view>

#include "xml/document.h"
#include "xml/element.h"
#include "xml/parse_support.h"

using namespace xml_parse;

namespace xml_parse {

bool ParseCommentItem(CXmlElement& node, std::string_view item, bool& bSelfContained, CXmlDataSource& source) {
    // The name is left as the item's first word made it (empty whenever the comment holds
    // white space).
    node.m_nKind = kindComment;
    const std::uint32_t flags = node.m_pDocument != nullptr ? node.m_pDocument->GetParseFlags() : 0;
    const std::string_view body = item.size() > 4 ? item.substr(4) : std::string_view();  // after "<!--"
    if ((flags & XMLF_LENIENT_COMMENTS) != 0) {
        std::size_t end = body.find("-->");
        if (end == std::string_view::npos) {
            // The item was "<!--->" or cut short: the comment goes on to the next "-->".
            std::string text(body);
            std::string more;
            if (!source.ReadUntil(node.m_endPosition, "-->", more)) {
                node.ReportError("Comment is missing the --> terminator (Rule 15).");
                return false;
            }
            text += more;
            end = text.find("-->");
            text.resize(end == std::string::npos ? text.size() : end);
            node.m_strText = std::move(text);
        } else {
            node.m_strText.assign(body.substr(0, end));
        }
    } else {
        const std::size_t dashes = body.find("--");
        if (dashes == std::string_view::npos) {
            node.ReportError("Comment is missing the -- terminator (Rule 15).");
            return false;
        }
        if (dashes + 2 >= body.size() || body[dashes + 2] != '>') {
            node.ReportError("Comment contains illegal double dashes (Rule 15).");
            return false;
        }
        node.m_strText.assign(body.substr(0, dashes));
    }
    bSelfContained = true;
    return true;
}

bool ParseInstructionItem(CXmlElement& node, std::string_view item, bool& bSelfContained,
                          CXmlDataSource& source) {
    node.m_nKind = kindInstruction;
    node.m_strName.clear();
    if (item.find("?>") != std::string_view::npos) {
        node.m_strText.assign(item.size() >= 4 ? item.substr(2, item.size() - 4) : std::string_view());
    } else {
        // A ">" inside the instruction ended the item early; the instruction runs to "?>".
        std::string text(item.size() > 2 ? item.substr(2) : std::string_view());
        std::string more;
        if (!source.ReadUntil(node.m_endPosition, "?>", more)) {
            node.ReportError("Processing instruction is not terminated with ?> (Rule 16)");
            return false;
        }
        text.append(more, 0, more.size() >= 2 ? more.size() - 2 : 0);
        node.m_strText = std::move(text);
    }
    // The document node holds the xml declaration and goes on collecting the document.
    if (!node.IsParentless()) bSelfContained = true;
    return node.ParseProcessingInstruction();
}

}  // namespace xml_parse

bool CXmlElement::ParseCDataSection(const std::string& strItem, CXmlDataSource& source) {
    static constexpr std::string_view kStart = "<![CDATA[";
    const std::string_view item(strItem);
    if (item.size() < 10 || !item.starts_with(kStart)) return false;
    m_nKind = kindCdata;
    m_strName = "[CDATA[";
    m_strText.clear();
    const std::size_t length = item.size() >= 12 ? item.size() - 12 : 0;
    std::string content(item.substr(kStart.size(), length));
    // The writer splits a "]]>" inside a section into two sections, "...]]>" and "]]>...",
    // so a section that is directly followed by "]]>" goes on after it.
    while (source.PeekChar(m_endPosition, 0) == ']' && source.PeekChar(m_endPosition, 1) == ']' &&
           source.PeekChar(m_endPosition, 2) == '>') {
        source.SkipChar(m_endPosition, ']');
        source.SkipChar(m_endPosition, ']');
        source.SkipChar(m_endPosition, '>');
        content += "]]>";
        std::string more;
        if (!source.ReadUntil(m_endPosition, "]]>", more)) return false;
        content.append(more, 0, more.size() >= 3 ? more.size() - 3 : 0);
    }
    m_strText = std::move(content);
    return true;
}

bool CXmlElement::ParseProcessingInstruction() {
    if (m_strText.empty()) {
        ReportError("The processing instruction cannot be empty (Rule 16).");
        return false;
    }
    const std::string& text = m_strText;
    if (text.size() > 2 && (text[0] == 'x' || text[0] == 'X') && (text[1] == 'm' || text[1] == 'M') &&
        (text[2] == 'l' || text[2] == 'L'))
        return ParseXmlDeclaration(text);
    static constexpr std::string_view kFirst = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_:";
    if (kFirst.find(text[0]) == std::string_view::npos) {
        ReportError("Illegal first character in processing instruction (Rule 16->5).");
        return false;
    }
    return true;
}
