// Character classes of XML 1.0 used by the parser: white space, Char, the Appendix B
// letter/digit/combining/extender classes and the public-identifier characters.
//
// Every function takes a decoded character code. Callers that widen a byte from a string
// decide whether they widen it signed (bytes 0x80-0xFF then become codes >= 0xFFFFFF80,
// which are in no class) or unsigned; the functions themselves never guess.
//
// The ASCII range is answered from one 128-entry table (inline, no call); everything above
// goes to a binary search over the compile-time range tables in char_classes.cpp.
#pragma once

#include <cstdint>
#include <span>

struct CXmlCharRange {
    std::uint32_t first;  // inclusive
    std::uint32_t last;   // inclusive
};

// The range tables, sorted by code, without overlaps. Exposed so tests can compare them with
// the productions they were typed from.
std::span<const CXmlCharRange> XmlCharRanges();          // [2] Char, 6 ranges
std::span<const CXmlCharRange> XmlBaseCharRanges();      // [85] BaseChar, 202 ranges
std::span<const CXmlCharRange> XmlIdeographicRanges();   // [86] Ideographic, 3 ranges
std::span<const CXmlCharRange> XmlCombiningCharRanges(); // [87] CombiningChar, 95 ranges
std::span<const CXmlCharRange> XmlDigitRanges();         // [88] Digit, 15 ranges
std::span<const CXmlCharRange> XmlExtenderRanges();      // [89] Extender, 11 ranges

// Binary search of one table: the code's membership.
bool IsInXmlRanges(std::span<const CXmlCharRange> ranges, std::uint32_t code);

namespace xml_detail {
// Bits of the ASCII table.
enum : std::uint8_t {
    kAsciiSpace = 0x01,     // [3] S
    kAsciiLetter = 0x02,    // [84] Letter (BaseChar; no Ideographic below 0x80)
    kAsciiDigit = 0x04,     // [88] Digit
    kAsciiNameChar = 0x08,  // [4] NameChar
    kAsciiPubid = 0x10,     // [13] PubidChar
    kAsciiChar = 0x20,      // [2] Char
};
extern const std::uint8_t kAsciiClasses[128];

bool IsLetterAbove127(std::uint32_t code);
bool IsNameCharAbove127(std::uint32_t code);
}  // namespace xml_detail

// [3] S: space, tab, carriage return, line feed.
inline bool IsSpace(std::uint32_t code) {
    return code == 0x20 || code == 0x09 || code == 0x0D || code == 0x0A;
}

// [2] Char.
bool IsChar(std::uint32_t code);
// [85] BaseChar.
bool IsBaseChar(std::uint32_t code);
// [86] Ideographic.
bool IsIdeographic(std::uint32_t code);
// [87] CombiningChar.
bool IsCombiningChar(std::uint32_t code);
// [88] Digit.
bool IsDigit(std::uint32_t code);
// [89] Extender.
bool IsExtender(std::uint32_t code);

// [84] Letter: BaseChar or Ideographic.
inline bool IsLetter(std::uint32_t code) {
    if (code < 0x80) return (xml_detail::kAsciiClasses[code] & xml_detail::kAsciiLetter) != 0;
    return xml_detail::IsLetterAbove127(code);
}

// [4] NameChar: Letter, Digit, '-', '.', ':', '_', CombiningChar, Extender.
inline bool IsNameChar(std::uint32_t code) {
    if (code < 0x80) return (xml_detail::kAsciiClasses[code] & xml_detail::kAsciiNameChar) != 0;
    return xml_detail::IsNameCharAbove127(code);
}

// [13] PubidChar: space, CR, LF, ASCII letters and digits, and -'()+,./:=?;!*#@$_%
inline bool IsPubidChar(std::uint32_t code) {
    return code < 0x80 && (xml_detail::kAsciiClasses[code] & xml_detail::kAsciiPubid) != 0;
}

// The wider white space used when trimming strings: space and 0x09-0x0D.
inline bool IsTrimSpace(unsigned char ch) {
    return ch == 0x20 || (ch >= 0x09 && ch <= 0x0D);
}
