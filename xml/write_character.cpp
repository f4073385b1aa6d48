// The writer's one output primitive: a stored character in the encoding the write flags ask
// for. Everything the writer emits passes through here, one character at a time.
#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cstdio>

#include "xml/document.h"
#include "xml/element.h"

namespace {

// Room for the converted form of one character; no code page needs more.
constexpr std::size_t kMaxConvertedBytes = 31;

void AppendUtf8(std::uint32_t code, CByteArray& output) {
    // A lone surrogate half is no character of its own and has no UTF-8 form.
    if (code >= 0xD800 && code <= 0xDFFF) return;
    if (code < 0x80) {
        output.push_back(static_cast<unsigned char>(code));
    } else if (code < 0x800) {
        output.push_back(static_cast<unsigned char>(0xC0 | (code >> 6)));
        output.push_back(static_cast<unsigned char>(0x80 | (code & 0x3F)));
    } else {
        output.push_back(static_cast<unsigned char>(0xE0 | (code >> 12)));
        output.push_back(static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F)));
        output.push_back(static_cast<unsigned char>(0x80 | (code & 0x3F)));
    }
}

// Converts one code point with iconv into the named character set and appends what comes
// out. A character the set cannot represent, or a set iconv does not know, gives nothing:
// no replacement character is ever substituted.
void AppendThroughIconv(const char* pszCharset, std::uint32_t code, CByteArray& output) {
    iconv_t cd = iconv_open(pszCharset, "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    std::array<char, 4> in = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                              static_cast<char>((code >> 16) & 0xFF), static_cast<char>((code >> 24) & 0xFF)};
    std::array<char, kMaxConvertedBytes> out{};
    char* pIn = in.data();
    std::size_t nIn = in.size();
    char* pOut = out.data();
    std::size_t nOut = out.size();
    const std::size_t result = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    // Stateful sets (ISO-2022 and the like) may owe a shift back to the initial state.
    if (result != static_cast<std::size_t>(-1)) iconv(cd, nullptr, nullptr, &pOut, &nOut);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1)) return;
    output.insert(output.end(), out.data(), pOut);
}

// One character, taken as a 16-bit code unit, in the given code page: 65001 is UTF-8, 0 the
// character set of the process's locale (LC_CTYPE), any other number the iconv set "CP<n>".
void AppendInCodePage(std::uint32_t nCodePage, std::uint32_t ch, CByteArray& output) {
    const std::uint32_t code = ch & 0xFFFF;
    if (nCodePage == XML_CODEPAGE_UTF8) {
        AppendUtf8(code, output);
    } else if (nCodePage == XML_CODEPAGE_SYSTEM) {
        AppendThroughIconv(nl_langinfo(CODESET), code, output);
    } else {
        std::array<char, 16> name{};
        std::snprintf(name.data(), name.size(), "CP%u", static_cast<unsigned>(nCodePage));
        AppendThroughIconv(name.data(), code, output);
    }
}

unsigned char ByteOf(std::uint32_t ch, int nIndex) {
    return static_cast<unsigned char>((ch >> (8 * nIndex)) & 0xFF);
}

}  // namespace

void CXmlElement::PutCharacter(std::uint32_t ch, std::uint32_t nFlags, CByteArray& output) {
    // The first flag that names an encoding wins, in this order.
    if ((nFlags & writeSingleByte) != 0) {
        output.push_back(ByteOf(ch, 0));
    } else if ((nFlags & writeUtf16) != 0) {
        if ((nFlags & writeBigEndian) != 0)
            output.insert(output.end(), {ByteOf(ch, 1), ByteOf(ch, 0)});
        else
            output.insert(output.end(), {ByteOf(ch, 0), ByteOf(ch, 1)});
    } else if ((nFlags & writeUcs4) != 0) {
        if ((nFlags & writeBigEndian) != 0)
            output.insert(output.end(), {ByteOf(ch, 3), ByteOf(ch, 2), ByteOf(ch, 1), ByteOf(ch, 0)});
        else
            output.insert(output.end(), {ByteOf(ch, 0), ByteOf(ch, 1), ByteOf(ch, 2), ByteOf(ch, 3)});
    } else if ((nFlags & writeUcs4Order2143) != 0) {
        output.insert(output.end(), {ByteOf(ch, 2), ByteOf(ch, 3), ByteOf(ch, 0), ByteOf(ch, 1)});
    } else if ((nFlags & writeUcs4Order3412) != 0) {
        output.insert(output.end(), {ByteOf(ch, 1), ByteOf(ch, 0), ByteOf(ch, 3), ByteOf(ch, 2)});
    } else if ((nFlags & (writeUtf8 | writeCodePage)) != 0) {
        const std::uint32_t nCodePage = m_pDocument != nullptr ? m_pDocument->m_nCodePage : XML_CODEPAGE_SYSTEM;
        AppendInCodePage(nCodePage, ch, output);
    }
    // No encoding flag at all: nothing is written.
}
