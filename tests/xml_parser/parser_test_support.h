// Shared helpers of the parser suites: parse a byte string with given flags and read back
// the error record in a form that compares and prints well.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "xml/document.h"

namespace parser_test {

// A position as offset, line and column, in the order the tables write them.
struct Pos {
    std::uint32_t offset = 0;
    std::int32_t line = 1;
    std::int32_t column = 1;
    bool operator==(const Pos&) const = default;
};

inline Pos ToPos(const CXmlParseCursor& cursor) { return {cursor.m_nOffset, cursor.m_nLine, cursor.m_nColumn}; }

inline std::ostream& operator<<(std::ostream& out, const Pos& pos) {
    return out << "{" << pos.offset << ", " << pos.line << ", " << pos.column << "}";
}

// The error record of a document after a parse.
struct ErrorRecord {
    std::string message;
    std::string name;
    Pos start;
    Pos end;
};

inline ErrorRecord ErrorOf(const CXmlDocument& document) {
    ErrorRecord record;
    CXmlParseCursor start, end;
    document.GetError(record.name, start, end, &record.message);
    record.start = ToPos(start);
    record.end = ToPos(end);
    return record;
}

// A parsed document; the input bytes are kept beside it for as long as it lives.
struct Parsed {
    std::unique_ptr<CXmlDocument> document = std::make_unique<CXmlDocument>();
    CByteArray bytes;
    bool ok = false;

    CXmlElement& Root() const { return *document->GetDocumentNode(); }
    ErrorRecord Error() const { return ErrorOf(*document); }
};

// Parses the bytes with the flags (the document's defaults when none are given).
inline Parsed ParseBytes(std::string_view bytes, std::optional<std::uint32_t> flags = std::nullopt) {
    Parsed parsed;
    parsed.bytes.assign(bytes.begin(), bytes.end());
    if (flags) parsed.document->SetParseFlags(*flags);
    CXmlDataSource source;
    source.Attach(&parsed.bytes);
    parsed.ok = parsed.document->Parse(&source);
    return parsed;
}

// The child at each index in turn, from the document node down; null when one is missing.
inline CXmlElement* ChildAt(CXmlElement& node, std::initializer_list<int> indexes) {
    CXmlElement* current = &node;
    for (const int index : indexes) {
        if (index < 0 || static_cast<std::size_t>(index) >= current->m_children.size()) return nullptr;
        current = current->m_children[static_cast<std::size_t>(index)].get();
    }
    return current;
}

}  // namespace parser_test
