// DOCTYPE declarations with their internal subset, and ENTITY declarations wherever they
// stand. Entities go into the document's table as they are read; parameter-entity
// references in the subset are expanded when their replacement text is markup.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "xml/document.h"
#include "xml/element.h"
#include "xml/parse_support.h"

using namespace xml_parse;

namespace {

// A quoted literal at the start of rest: the text between the quotes, rest left after the
// closing quote, skipped. The caller has checked the length and the opening quote.
bool TakeQuoted(CXmlElement& node, std::string_view& rest, std::string_view& literal) {
    const char quote = rest[0];
    const std::size_t close = rest.find(quote, 1);
    if (close == std::string_view::npos) {
        node.ReportError("Mismatched quotes (Rule 11).");
        return false;
    }
    literal = rest.substr(1, close - 1);
    rest = TrimLeft(rest.substr(close + 1));
    return true;
}

void AppendQuoted(std::string& text, char quote, std::string_view literal) {
    text += quote;
    text += literal;
    text += quote;
}

// The external identifier after the DOCTYPE name: PUBLIC with two literals or SYSTEM with one.
bool ParseExternalId(CXmlElement& node, std::string_view& rest) {
    if (rest.size() < 6) {
        node.ReportError("No more room to parse SYSTEM or PUBLIC (Rule 75).");
        return false;
    }
    std::string_view literal;
    if (rest.starts_with("PUBLIC")) {
        node.m_strText += " PUBLIC ";
        rest = TrimLeft(rest.substr(6));
        if (rest.size() < 2) {
            node.ReportError("Not enough room to quote a string (Rule 11).");
            return false;
        }
        if (!IsQuote(rest[0])) {
            node.ReportError("String not properly quoted (Rule 11).");
            return false;
        }
        const char quote = rest[0];
        if (!TakeQuoted(node, rest, literal)) return false;
        for (const char ch : literal) {
            if (!IsPubidChar(SignedCode(ch))) {
                node.ReportError("Illegal PubidChar (Rule 13).");
                return false;
            }
        }
        AppendQuoted(node.m_strText, quote, literal);
        if (rest.size() < 2) {
            node.ReportError("No more room to quote a string (Rule 11).");
            return false;
        }
        if (!IsQuote(rest[0])) {
            node.ReportError("PUBLIC SystemLiteral not properly quoted (Rule 11).");
            return false;
        }
    } else if (rest.starts_with("SYSTEM")) {
        node.m_strText += " SYSTEM ";
        rest = TrimLeft(rest.substr(6));
        if (rest.size() < 2) {
            node.ReportError("No more room to parse a quoted string (Rule 11).");
            return false;
        }
        if (!IsQuote(rest[0])) {
            node.ReportError("PUBLIS SystemLiteral not properly quoted (Rule 11).");
            return false;
        }
    } else {
        node.ReportError("DOCTYPE ExternalID is not SYSTEM or PUBLIC (Rule 75).");
        return false;
    }
    const char quote = rest[0];
    if (!TakeQuoted(node, rest, literal)) return false;
    AppendQuoted(node.m_strText, quote, literal);
    return true;
}

// A parameter-entity reference in the subset: its replacement text, which must be markup,
// is parsed as a child from a source of its own. The cursor stands after the reference.
CXmlElement* ExpandParameterEntity(CXmlElement& node, CXmlParseCursor& cursor, const CXmlDataSource& source) {
    std::string reference;
    if (!source.ReadUntil(cursor, ";", reference)) {
        node.ReportError("DOCTYPE PEReference is missing terminating semi-colon (Rule 69).");
        return nullptr;
    }
    reference[0] = '&';
    if (node.m_pDocument == nullptr) {
        node.ReportError("No entity database.");
        return nullptr;
    }
    std::string value;
    if (!node.m_pDocument->LookUpEntity(reference, value)) {
        node.ReportError("Can't resolve DOCTYPE PEReference (Rule 69).");
        return nullptr;
    }
    // A value that is itself a reference is followed; a chain that comes back to a reference
    // already seen would never end.
    std::vector<std::string> seen{reference};
    while (!value.empty() && value[0] == '%') {
        value[0] = '&';
        if (std::find(seen.begin(), seen.end(), value) != seen.end()) {
            node.ReportError("Can't resolve embedded DOCTYPE PEReference (Rule 69).");
            return nullptr;
        }
        seen.push_back(value);
        std::string next;
        if (!node.m_pDocument->LookUpEntity(value, next)) {
            node.ReportError("Can't resolve embedded DOCTYPE PEReference (Rule 69).");
            return nullptr;
        }
        value = std::move(next);
    }
    if (value.empty() || value[0] != '<') {
        std::string message = "Unsupported (non-standalone) External Reference to \"";
        message += value;
        message += '"';
        node.ReportError(message.c_str());
        return nullptr;
    }

    // Only the first markup item of the value is parsed; the rest is ignored.
    const CByteArray bytes(value.begin(), value.end());
    CXmlDataSource valueSource;
    valueSource.Attach(&bytes);
    CXmlParseCursor valueCursor;
    CXmlElement* child = CXmlElement::CreateElement(&node, kindElement, node.m_pDocument);
    if (child == nullptr) {
        node.ReportError("Ran out of memory allocating for a tricky element.");
        return nullptr;
    }
    if (!child->ParseContent(valueCursor, valueSource)) {
        RemoveAndDeleteChild(node, child);
        node.ReportError("Can't parse tricky element (Rule 69).");
        return nullptr;
    }
    child->m_endPosition = cursor;
    return child;
}

// The internal subset: one child per declaration, per run of white space and per expanded
// parameter-entity reference, up to "]" and ">". cursor stands at the first declaration.
bool ParseInternalSubset(CXmlElement& node, CXmlParseCursor cursor, CXmlDataSource& source) {
    for (;;) {
        const std::uint32_t ch = source.PeekChar(cursor, 0);
        CXmlElement* child = nullptr;
        if (ch == '<') {
            child = CXmlElement::CreateElement(&node, kindElement, node.m_pDocument);
            if (child == nullptr) {
                node.ReportError("Internal error: Could not create new element.");
                return false;
            }
            if (!child->ParseContent(cursor, source)) {
                RemoveAndDeleteChild(node, child);
                return false;
            }
        } else if (ch == '%') {
            child = ExpandParameterEntity(node, cursor, source);
            if (child == nullptr) return false;
        } else if (IsSpace(ch)) {
            child = CXmlElement::CreateElement(&node, kindText, node.m_pDocument);
            if (child == nullptr) {
                node.ReportError("Internal error: Could not create new element.");
                return false;
            }
            child->m_startPosition = cursor;
            for (std::uint32_t blank = ch; cursor.m_nOffset < source.m_nLength && IsSpace(blank);
                 blank = source.PeekChar(cursor, 0)) {
                child->m_strText += static_cast<char>(blank);
                source.SkipChar(cursor, blank);
            }
            child->m_endPosition = cursor;
        } else {
            node.ReportError("Ill-formed DOCTYPE child, missing < (Rule 29).");
            return false;
        }

        cursor = child->m_endPosition;
        // A subset that the input ends inside is accepted as it stands.
        if (cursor.m_nOffset >= source.m_nLength) {
            node.m_endPosition = cursor;
            return true;
        }
        if (source.PeekChar(cursor, 0) != ']') continue;

        source.SkipChar(cursor, ']');
        for (;;) {
            if (cursor.m_nOffset >= source.m_nLength) {
                node.ReportError("Error 2490 (Rule 28).");
                return false;
            }
            const std::uint32_t next = source.PeekChar(cursor, 0);
            if (!IsSpace(next)) break;
            source.SkipChar(cursor, next);
        }
        if (source.PeekChar(cursor, 0) != '>') {
            node.ReportError("Ill-formed DOCTYPE child, missing terminating > (Rule 28).");
            return false;
        }
        source.SkipChar(cursor, '>');
        node.m_endPosition = cursor;
        return true;
    }
}

}  // namespace

bool CXmlElement::ParseDoctype(const std::string& strItem, CXmlDataSource& source) {
    std::string_view rest = TrimLeft(std::string_view(strItem).substr(std::min<std::size_t>(9, strItem.size())));

    // The name; its bytes are Latin-1 here, unlike element names.
    const auto first = static_cast<unsigned char>(rest.empty() ? '\0' : rest[0]);
    if (!(IsLetter(first) || first == '_' || first == ':')) {
        ReportError("DOCTYPE Section, illegal first character of Name (Rule 5).");
        return false;
    }
    std::size_t nameEnd = rest.find_first_of(" \t\r\n[");
    if (nameEnd == std::string_view::npos) nameEnd = rest.find('>');
    const std::string_view name = TrimRight(rest.substr(0, nameEnd));
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (!IsNameChar(static_cast<unsigned char>(name[i]))) {
            ReportError("Illegal DOCTYPE name character (Rule 28).");
            return false;
        }
    }
    m_strText = "DOCTYPE ";
    m_strText += name;
    rest = TrimLeft(rest.substr(name.size()));
    if (rest == ">") return true;

    if (rest.empty() || (rest[0] != '[' && rest[0] != 'S' && rest[0] != 'P')) {
        ReportError("Impossible character in DOCTYPE declaration (Rule 28).");
        return false;
    }
    if (rest[0] != '[') {
        if (!ParseExternalId(*this, rest)) return false;
        if (rest.starts_with('>')) return true;
        if (!rest.starts_with('[')) {
            ReportError("Illegal character at contiuation point (Rule 28).");
            return false;
        }
    }

    // The internal subset.
    m_strText += " [";
    rest.remove_prefix(1);
    std::size_t blanks = 0;
    while (blanks < rest.size() && IsWordBreak(rest[blanks])) ++blanks;
    m_strText += rest.substr(0, blanks);
    rest.remove_prefix(blanks);
    if (rest.empty()) {
        ReportError("No room after continuation point (Rule 28).");
        return false;
    }
    if (rest[0] == ']') {
        m_strText += ']';
        rest = TrimLeft(rest.substr(1));
        if (rest.empty()) {
            ReportError("No room after closing ] (Rule 28).");
            return false;
        }
        if (rest[0] == '>') return true;
        ReportError("Missing closing > (Rule 28).");
        return false;
    }
    if (rest[0] != '<') {
        ReportError("Ill-formed DOCTYPE child, missing < (Rule 29).");
        return false;
    }

    // The item was read only up to its first ">", which lies inside the subset: walk back
    // from the node's start to the "<" of the first declaration, counting lines and columns.
    const std::int64_t target = static_cast<std::int64_t>(m_endPosition.m_nOffset) -
                                static_cast<std::int64_t>(source.GetCharWidth()) * static_cast<std::int64_t>(rest.size());
    CXmlParseCursor cursor = m_startPosition;
    while (static_cast<std::int64_t>(cursor.m_nOffset) < target) source.SkipChar(cursor, 0);
    return ParseInternalSubset(*this, cursor, source);
}

namespace xml_parse {

bool ParseEntityItem(CXmlElement& node, std::string_view item, std::string_view firstWord, std::size_t nBreak,
                     bool& bSelfContained, CXmlDataSource& source) {
    const std::string_view whole = nBreak == std::string_view::npos ? std::string_view() : item;
    node.m_strName.assign(firstWord.substr(1));
    if (whole.empty()) {
        node.m_strText.clear();
    } else {
        std::string_view text = whole.substr(nBreak + 1);
        if (text.ends_with('>')) text.remove_suffix(1);
        node.m_strText.assign(text);
    }
    const std::size_t keyword = whole.find("ENTITY");
    if (keyword == std::string_view::npos) {
        node.ReportError("Ill formed ENTITY section (Rule 71).");
        return false;
    }
    std::string_view rest = Trim(whole.substr(keyword + 6));
    if (rest.starts_with('%')) rest = TrimLeft(rest.substr(1));  // parameter entities share the table
    if (rest.size() <= 1) {
        // Nothing but the ">": taken as an element tag named by the first word.
        node.m_nKind = kindElement;
        node.m_strName.assign(firstWord);
        node.ReportError("First character of element name is not legal (Rule 5).");
        return false;
    }
    const std::size_t nameEnd = FindWordBreak(rest);
    if (nameEnd == std::string_view::npos) {
        node.ReportError("Ill formed ENTITY section[2] (Rule 71).");
        return false;
    }
    const std::string_view entityName = rest.substr(0, nameEnd);
    rest = TrimLeft(rest.substr(nameEnd));

    const char lead = rest.empty() ? '\0' : rest[0];
    char quote = '\0';
    if (IsQuote(lead)) {
        quote = lead;
    } else if (lead == 'S') {
        if (rest.size() < 6) {
            node.ReportError("Ill formed ENTITY section (Rule 75).");
            return false;
        }
        if (rest.substr(1, 5) != "YSTEM") {
            node.ReportError("Ill formed ENTITY section[2] (Rule 75).");
            return false;
        }
        rest = TrimLeft(rest.substr(6));
        quote = rest.starts_with('"') ? '"' : '\'';
    } else if (lead == 'P') {
        if (rest.size() < 6) {
            node.ReportError("Ill formed ENTITY (PUBLIC) section (Rule 75).");
            return false;
        }
        if (rest.substr(1, 5) != "UBLIC") {
            node.ReportError("Ill formed ENTITY (PUBLIC) section[2] (Rule 75).");
            return false;
        }
        // External entities are not fetched: the declaration adds nothing, and its node is
        // kept as a declaration like every other ENTITY form.
        node.m_nKind = kindDeclaration;
        bSelfContained = true;
        return true;
    } else {
        node.ReportError("Ill formed ENTITY section[4] (Rule 71).");
        return false;
    }

    // The value; an item cut short by a ">" inside the value is read on to the next ">".
    std::string value(rest.empty() ? std::string_view() : rest.substr(1));
    std::size_t close = value.find(quote);
    while (close == std::string::npos) {
        std::string more;
        if (!source.ReadUntil(node.m_endPosition, ">", more)) {
            node.ReportError(quote == '"' ? "ENTITY value missing closing double quote (Rule 9)."
                                          : "ENTITY value missing closing single quote (Rule 9).");
            return false;
        }
        value += more;
        close = value.find(quote);
    }
    if (value.find(quote, close + 1) != std::string::npos) {
        node.ReportError(quote == '"' ? "ENTITY value has extra double quote (Rule 9)."
                                      : "ENTITY value has extra single quote (Rule 9).");
        return false;
    }
    value.resize(close);

    // An "&" or "%" must come before the first ";".
    const std::size_t semi = value.find(';');
    const std::size_t amp = value.find('&');
    if (amp != std::string::npos && (semi == std::string::npos || amp > semi)) {
        node.ReportError("ENTITY value contains & but is not used in an entity reference (Rule 9).");
        return false;
    }
    const std::size_t percent = value.find('%');
    if (percent != std::string::npos && (semi == std::string::npos || percent > semi)) {
        node.ReportError("ENTITY value contains % but is not used in a character reference (Rule 9).");
        return false;
    }
    if (node.m_pDocument != nullptr) {
        std::string name = "&";
        name += entityName;
        name += ';';
        if (!node.m_pDocument->AddEntity(name, value)) {
            node.ReportError("Internal error adding ENTITY");
            return false;
        }
    }
    node.m_nKind = kindDeclaration;
    bSelfContained = true;
    return true;
}

}  // namespace xml_parse
