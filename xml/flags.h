// Parse flags and write flags of the XML library.
//
// Parse flags live in CXmlDocument::m_nParseFlags and steer the parser; write flags live in
// CXmlDocument::m_nWriteFlags and choose the writer's output encoding. Both are plain
// 32-bit masks so they can be stored, combined and compared as numbers.
#pragma once

#include <cstdint>

// Parse flags.
inline constexpr std::uint32_t XMLF_DECL_ANY_CASE = 0x0001;     // "xml" of the declaration in any case
inline constexpr std::uint32_t XMLF_REDEFINE_BUILTIN = 0x0002;  // AddEntity accepts the five predefined names
inline constexpr std::uint32_t XMLF_DROP_BLANK_TEXT = 0x0008;   // drop white-space-only text; check text references
inline constexpr std::uint32_t XMLF_DECL_OPTIONAL = 0x0010;     // input without declaration gets the default one
inline constexpr std::uint32_t XMLF_SINGLE_ELEMENT = 0x0020;    // a second top-level element is an error
inline constexpr std::uint32_t XMLF_LENIENT_COMMENTS = 0x0040;  // comments may contain "--"
inline constexpr std::uint32_t XMLF_CHECK_TEXT_REFS = 0x0080;   // entity references in text are checked
inline constexpr std::uint32_t XMLF_REQUIRE_ELEMENT = 0x0100;   // top-level nodes without an element are an error

// The preset of SetStrictParseFlags. It carries two bits (0x0004, 0x0200) that nothing reads;
// they are kept so that the stored value is the one callers have always seen.
inline constexpr std::uint32_t XMLF_STRICT_PRESET = 0x0324;

// The parser's default.
inline constexpr std::uint32_t XMLF_DEFAULT = XMLF_DECL_OPTIONAL;

// Write flags (output encoding of the writer).
enum WriteFlags : std::uint32_t {
    writeNoDeclaration = 0x002,  // document Write: only the top-level items, no BOM, no declaration
    writeUtf16 = 0x004,          // two bytes per character, BOM first
    writeBigEndian = 0x008,      // with writeUtf16 or writeUcs4: most significant byte first
    writeUcs4 = 0x010,           // four bytes per character, order 4321 (1234 with writeBigEndian)
    writeUcs4Order2143 = 0x020,  // four bytes per character, order 2143
    writeUcs4Order3412 = 0x040,  // four bytes per character, order 3412
    writeSingleByte = 0x080,     // the character's low byte
    writeUtf8 = 0x100,           // converted through the document's output code page (UTF-8)
    writeCodePage = 0x200,       // converted through the document's output code page
};

// Code page numbers the document stores for the writer's converted output.
inline constexpr std::uint32_t XML_CODEPAGE_SYSTEM = 0;     // the system's own 8-bit code page
inline constexpr std::uint32_t XML_CODEPAGE_UTF8 = 65001;
