// ParseMarkup: what one markup item ("<" through its terminator) turns a node into, with
// element names, attribute lists and AddAttribute. Comments, processing instructions,
// ENTITY and DOCTYPE declarations have their own files.

#include <string>
#include <string_view>

#include "xml/document.h"
#include "xml/element.h"
#include "xml/parse_support.h"

using namespace xml_parse;

namespace xml_parse {

bool AddAttributeFrom(CXmlElement& node, std::string_view name, std::string_view rawValue) {
    // Line ends and tabs in a value become spaces; a CR LF pair becomes one space.
    std::string value;
    if (rawValue.find_first_of("\r\n\t") == std::string_view::npos) {
        value.assign(rawValue);
    } else {
        value.reserve(rawValue.size());
        for (std::size_t i = 0; i < rawValue.size(); ++i) {
            const char ch = rawValue[i];
            if (ch == '\r') {
                if (i + 1 < rawValue.size() && rawValue[i + 1] == '\n') continue;
                value.push_back(' ');
            } else if (ch == '\n' || ch == '\t') {
                value.push_back(' ');
            } else {
                value.push_back(ch);
            }
        }
    }
    if (node.FindAttribute(name) != nullptr) {
        node.ReportError(Format("Attributes must be unique (Rule 40). An attribute named \"%.*s\" was repeated.",
                                static_cast<int>(name.size()), name.data())
                             .c_str());
        return false;
    }
    if (value.find('<') != std::string::npos) {
        node.ReportError(
            Format("Attribute values cannot contain a '<' (Rule 41). Offending attribute is named named \"%.*s\"",
                   static_cast<int>(name.size()), name.data())
                .c_str());
        return false;
    }
    const std::size_t amp = value.find('&');
    if (amp != std::string::npos && value.find(';', amp + 1) == std::string::npos) {
        node.ReportError(
            Format("Attribute values cannot contain a '&' (Rule 41). Offending attribute is named named \"%.*s\"",
                   static_cast<int>(name.size()), name.data())
                .c_str());
        return false;
    }
    // Room for three at the first: the smallest block the allocator hands out holds that many.
    if (node.m_attributes.capacity() == 0) node.m_attributes.reserve(3);
    node.m_attributes.push_back(CXmlAttribute::Make(node.GetNodePool(), std::string(name), std::move(value)));
    return true;
}

}  // namespace xml_parse

namespace {

constexpr std::string_view kCdataStart = "<![CDATA[";

// Element names: a letter, "/", "_" or ":" first, name characters after it. Bytes go to the
// classes as signed values, so names are ASCII only.
bool CheckElementName(CXmlElement& node) {
    const std::string& name = node.m_strName;
    const char first = name.empty() ? '\0' : name[0];
    if (!(IsLetter(SignedCode(first)) || first == '/' || first == '_' || first == ':')) {
        node.ReportError("First character of element name is not legal (Rule 5).");
        return false;
    }
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (!IsNameChar(SignedCode(name[i]))) {
            node.ReportError(Format("Character %lu of element named \"%s\" is invalid (Rule 999192).",
                                    static_cast<unsigned long>(i), name.c_str())
                                 .c_str());
            return false;
        }
    }
    return true;
}

// The attribute list of an element tag or a "<![C" declaration, and the end-tag check after it.
// The list is what follows the item's first white space; it still ends with the item's ">".
bool ParseAttributeList(CXmlElement& node, std::string_view item, std::size_t nBreak, bool& bSelfContained) {
    std::string_view rest = nBreak == std::string_view::npos ? std::string_view() : TrimLeft(item.substr(nBreak + 1));
    if (rest.size() > 1) {
        if (rest[rest.size() - 2] == '/') bSelfContained = true;
        if (rest[0] == '/') return true;
    }
    bool added = false;
    while (rest.size() > 1) {
        const std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos) {
            // Trailing words after a good attribute are ignored, as in <a b='1' junk>.
            if (added) return true;
            node.ReportError("Attribute must have '=' between the name and the value (Rule 41).");
            return false;
        }
        const std::string_view name = Trim(rest.substr(0, equals));
        rest = TrimLeft(rest.substr(equals + 1));
        const char quote = rest.empty() ? '\0' : rest[0];
        if (!IsQuote(quote)) {
            node.ReportError("Attribute values must begin with a \" or a ' (Rule 10).");
            return false;
        }
        rest.remove_prefix(1);
        const std::size_t close = rest.find(quote);
        if (close != std::string_view::npos) {
            const std::string_view value = Trim(rest.substr(0, close));
            rest = TrimLeft(rest.substr(close + 1));
            if (!AddAttributeFrom(node, name, value)) return false;
            added = true;
            continue;
        }
        // No closing quote before the ">" that ended the item: the value held a ">" or was
        // never closed.
        if (!rest.empty() && rest.back() == '>') rest.remove_suffix(1);
        if ((node.m_nKind == kindElement || node.m_nKind == kindDeclaration) && !rest.empty() && rest.back() == '/') {
            bSelfContained = true;
            rest.remove_suffix(1);
        }
        if (rest.empty())
            node.ReportError("Empty attribute not allowed (Rule 10).");
        else if (quote == '"')
            node.ReportError("Attribute missing matching \" (Rule 10).");
        else
            node.ReportError("Attribute missing matching ' (Rule 10).");
        return false;
    }
    if (node.m_strName.size() > 1 && node.m_strName[0] == '/') {
        if (!node.m_attributes.empty()) {
            node.ReportError("Attributes not allowed in end tag (Rule 42).");
            return false;
        }
        bSelfContained = true;
    }
    return true;
}

}  // namespace

bool CXmlElement::ParseMarkup(const std::string& strItem, bool& bSelfContained, CXmlDataSource& source) {
    bSelfContained = false;
    const std::string_view item(strItem);
    if (item.size() > kCdataStart.size() && item.starts_with(kCdataStart)) {
        if (ParseCDataSection(strItem, source)) {
            bSelfContained = true;
            return true;
        }
        ReportError("Ill formed CDATA section.");
        return false;
    }

    // The first word names the item; without white space it is the whole item.
    const std::size_t nBreak = FindWordBreak(item);
    std::string_view word;
    if (nBreak == std::string_view::npos) {
        word = item;
        if (word.starts_with('<')) word.remove_prefix(1);
        if (word.ends_with('>')) word.remove_suffix(1);
        word = Trim(word);
        if (word.starts_with('/')) {
            bSelfContained = true;
        } else if (word.ends_with('/')) {
            bSelfContained = true;
            word.remove_suffix(1);
        }
        m_strName.assign(word);
    } else {
        word = item.substr(0, nBreak);
        if (word.starts_with('<')) word.remove_prefix(1);
        word = Trim(word);
    }
    if (word.empty()) {
        ReportError("Tag is empty.");
        return false;
    }

    if (word[0] == '?') return ParseInstructionItem(*this, item, bSelfContained, source);
    if (word[0] == '!') {
        if (word.size() < 3) {
            ReportError("META tag is too short.");
            return false;
        }
        const std::string_view keyword = word.substr(1);
        if (keyword.starts_with("--")) return ParseCommentItem(*this, item, bSelfContained, source);
        if (keyword[0] == '[' && (keyword[1] == 'C' || keyword[1] == 'c')) {
            if (word.size() < 9) {
                ReportError("Ill formed CDATA section (Rule 19).");
                return false;
            }
            m_nKind = kindDeclaration;
            bSelfContained = true;
            m_strName.assign(word);
            return ParseAttributeList(*this, item, nBreak, bSelfContained);
        }
        if (keyword.starts_with("ENTITY") && word.size() > 6)
            return ParseEntityItem(*this, item, word, nBreak, bSelfContained, source);
        if (keyword.starts_with("DOCTYPE") && word.size() > 7) {
            m_nKind = kindDeclaration;
            bSelfContained = true;
            return ParseDoctype(strItem, source);
        }
        // Any other declaration (ELEMENT, ATTLIST, NOTATION, conditional sections, unknown
        // keywords) is kept as it stands, uninterpreted.
        m_nKind = kindDeclaration;
        bSelfContained = true;
        m_strName.assign(keyword);
        if (nBreak == std::string_view::npos) {
            m_strText.clear();
        } else {
            std::string_view text = item.substr(nBreak + 1);
            if (text.ends_with('>')) text.remove_suffix(1);
            m_strText.assign(text);
        }
        return true;
    }

    m_nKind = kindElement;
    m_strName.assign(word);
    if (!CheckElementName(*this)) return false;
    return ParseAttributeList(*this, item, nBreak, bSelfContained);
}

bool CXmlElement::AddAttribute(const std::string& strName, const std::string& strValue) {
    return AddAttributeFrom(*this, strName, strValue);
}
