#pragma once
// Helpers of the XML fuzz targets: turning fuzz bytes into 8-, 16- and 32-bit input,
// parsing them into a document, and writing a document.

#include <cstddef>
#include <cstdint>
#include <string>

#include "xml/data_source.h"
#include "xml/document.h"

namespace rizuda_fuzz {

// How the bytes after the header become the parser's input. Widening each byte to a
// 16- or 32-bit character lets mutations of plain markup reach the wide decoders with
// their structure intact; 0xFF followed by two bytes stands for a character above 0xFF
// (the byte 0xFF itself cannot be written in widened form).
enum class InputShape : std::uint8_t
{
    raw,
    utf16LeBom,
    utf16BeBom,
    utf16Le,
    ucs4Order1234,
    ucs4Order4321,
    ucs4Order2143,
    ucs4Order3412,
};

inline void AppendWide(CByteArray& out, std::uint32_t code, InputShape shape)
{
    const auto b = [code](int n) { return static_cast<unsigned char>((code >> (8 * n)) & 0xFF); };
    switch (shape)
    {
    case InputShape::raw:
        out.push_back(b(0));
        break;
    case InputShape::utf16LeBom:
    case InputShape::utf16Le:
        out.insert(out.end(), {b(0), b(1)});
        break;
    case InputShape::utf16BeBom:
        out.insert(out.end(), {b(1), b(0)});
        break;
    case InputShape::ucs4Order1234:
        out.insert(out.end(), {b(3), b(2), b(1), b(0)});
        break;
    case InputShape::ucs4Order4321:
        out.insert(out.end(), {b(0), b(1), b(2), b(3)});
        break;
    case InputShape::ucs4Order2143:
        out.insert(out.end(), {b(2), b(3), b(0), b(1)});
        break;
    case InputShape::ucs4Order3412:
        out.insert(out.end(), {b(1), b(0), b(3), b(2)});
        break;
    }
}

inline CByteArray ShapeInput(const std::uint8_t* data, std::size_t size, InputShape shape)
{
    CByteArray out;
    if (shape == InputShape::raw)
        return CByteArray(data, data + size);
    if (shape == InputShape::utf16LeBom)
        out.insert(out.end(), {0xFF, 0xFE});
    if (shape == InputShape::utf16BeBom)
        out.insert(out.end(), {0xFE, 0xFF});
    out.reserve(size * 4 + 2);
    for (std::size_t i = 0; i < size; ++i)
    {
        std::uint32_t code = data[i];
        if (code == 0xFF && i + 2 < size)
        {
            code = 0x100u + ((static_cast<std::uint32_t>(data[i + 1]) << 8) | data[i + 2]);
            i += 2;
        }
        AppendWide(out, code, shape);
    }
    return out;
}

// The document's whole output under the given write flags, from a fresh layout.
inline CByteArray WriteDocument(CXmlDocument& document, std::uint32_t writeFlags, bool layout = false)
{
    document.SetOutputEncoding(writeFlags);
    document.SetWriteLayout(layout ? 1 : 0, 0, 2);
    CByteArray output;
    document.Write(output);
    return output;
}

}  // namespace rizuda_fuzz
