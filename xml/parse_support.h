// Small helpers shared by the parser's files (parse_*.cpp). Not part of the library's
// interface: only the parser includes this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xml/char_classes.h"
#include "xml/element.h"

namespace xml_parse {

// Nesting the parser accepts. Element content is parsed with an explicit stack, so these
// limits protect the recursive operations that walk a finished tree (destruction, GetText,
// CopyFrom, the writer) and the one recursive path of the parser itself: a DOCTYPE whose
// subset holds another DOCTYPE, reached through parameter-entity expansion.
// kMaxNestingDepth counts the nodes that hold content, from the document node down; a tree
// that deep is destroyed within about 4 MiB of stack in an unoptimised build (a thread's
// default stack is 8 MiB), and within far less in an optimised one.
inline constexpr std::uint32_t kMaxNestingDepth = 10000;
inline constexpr std::uint32_t kMaxNestedSubsets = 64;
inline constexpr const char* kNestedTooDeeply = "Elements are nested too deeply.";

// Trimming removes space, tab, line feed, vertical tab, form feed and carriage return.
inline std::string_view TrimLeft(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsTrimSpace(static_cast<unsigned char>(text[i]))) ++i;
    return text.substr(i);
}

inline std::string_view TrimRight(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && IsTrimSpace(static_cast<unsigned char>(text[n - 1]))) --n;
    return text.substr(0, n);
}

inline std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

// The white space that ends the first word of a markup item.
inline bool IsWordBreak(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

inline std::size_t FindWordBreak(std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (IsWordBreak(text[i])) return i;
    }
    return std::string_view::npos;
}

inline bool IsQuote(char ch) { return ch == '"' || ch == '\''; }

// A byte of a string handed to the character classes as a signed value: 0x80 to 0xFF
// become codes above 0xFFFFFF7F, which belong to no class.
inline std::uint32_t SignedCode(char ch) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
}

// printf-style formatting into a string, for the messages that carry a name or a number.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends a new node of the kind as the parent's last child, linked to the parent and its
// document: what CreateElement(parent, kind, document) gives. A node from spare (one the
// parser has just taken out of the tree) is reused instead of allocating. Null when out of
// memory.
CXmlElement* AppendChild(CXmlElement& parent, int nKind, std::unique_ptr<CXmlElement>& spare);

// Takes the child out of the parent's children and keeps it in spare for AppendChild.
void RemoveChildToSpare(CXmlElement& parent, CXmlElement* pChild, std::unique_ptr<CXmlElement>& spare);

// Takes the child out of the parent's children and deletes it. The parser only removes
// the node it has just parsed, the last child, so the search runs from the end.
void RemoveAndDeleteChild(CXmlElement& parent, CXmlElement* pChild);

// Runs the document's completion callbacks for the node (nothing without a document or
// without callbacks) and tells whether one of them asked to stop.
bool NotifyComplete(CXmlElement& node);

// How deep a node sits: its number of ancestors, and how many of them are DOCTYPE nodes
// (the only declarations with children).
struct Nesting {
    std::uint32_t nDepth = 0;
    std::uint32_t nSubsets = 0;
};
Nesting NestingOf(const CXmlElement& node);

// AddAttribute over views: normalises the value, checks the attribute, appends it.
bool AddAttributeFrom(CXmlElement& node, std::string_view name, std::string_view rawValue);

// The branches of ParseMarkup that live in their own files. item is the whole markup
// item; firstWord (N) its first word without the "<", trimmed; nBreak the position of the
// first white space in the item (npos when there is none).
bool ParseCommentItem(CXmlElement& node, std::string_view item, bool& bSelfContained, CXmlDataSource& source);
bool ParseInstructionItem(CXmlElement& node, std::string_view item, bool& bSelfContained,
                          CXmlDataSource& source);
bool ParseEntityItem(CXmlElement& node, std::string_view item, std::string_view firstWord, std::size_t nBreak,
                     bool& bSelfContained, CXmlDataSource& source);

}  // namespace xml_parse
