// Parse, write, parse again: a document that parsed must come back from the writer as
// text that parses under the same flags into a tree that writes the same bytes.
// Written text keeps entity references and markup as stored, so nothing is lost on the
// way; where the first input had no xml declaration the output is written without one
// too, so that the second parse takes the same path (the declaration path checks the
// top-level element rules the other path does not).
//
// Input: two bytes of parse flags (low bits first), one byte whose low bit turns the
// writer's layout on, then the document as 8-bit text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/xml_input.h"
#include "xml/document.h"
#include "xml/element.h"

namespace {

// Whether the input begins, after a UTF-8 byte order mark and white space, with "<?xml"
// in any case: the test the parse entry makes to choose the declaration path.
bool HasDeclaration(const CByteArray& input)
{
    std::size_t i = 0;
    if (input.size() >= 3 && input[0] == 0xEF && input[1] == 0xBB && input[2] == 0xBF)
        i = 3;
    while (i < input.size() && (input[i] == ' ' || input[i] == '\t' || input[i] == '\r' || input[i] == '\n'))
        ++i;
    if (input.size() - i < 5 || input[i] != '<' || input[i + 1] != '?')
        return false;
    const auto lower = [](unsigned char c) { return static_cast<unsigned char>(c | 0x20); };
    return lower(input[i + 2]) == 'x' && lower(input[i + 3]) == 'm' && lower(input[i + 4]) == 'l';
}

// Nodes whose written form is not what was read, by the parser's own rules; trees
// holding one are left out of the round trip:
// - an ENTITY declaration's node keeps the item only up to its first '>', so a value
//   that runs on past a '>' (one inside it, or a SYSTEM literal opened without a quote)
//   is cut short in the node (the entity table has it whole);
// - a stray end tag at the top level of a document without declaration stays in the
//   tree as an element named "/name", which writes as "</name/>";
// - an attribute without a name (the parser takes any text before '=' as the name)
//   writes as '="value"' straight after the element name, without a blank;
// - a declaration's name may end in a vertical tab or form feed when its item has no
//   blank; written with the blank the writer puts after a name, that end is trimmed.
bool WritesOtherThanRead(const CXmlElement& node)
{
    if (node.m_nKind == kindDeclaration && node.m_strName.rfind("ENTITY", 0) == 0)
    {
        // Written as "<!", the name, a blank, the text and ">": any other count than the
        // declaration took in the input means its value ran on past the first '>'.
        const std::size_t written = 2 + node.m_strName.size() + 1 + node.m_strText.size() + 1;
        if (node.m_endPosition.m_nOffset - node.m_startPosition.m_nOffset != written)
            return true;
    }
    if (node.m_nKind == kindElement && !node.m_strName.empty() && node.m_strName[0] == '/')
        return true;
    if (node.m_strName.find_first_of("\v\f") != std::string::npos)
        return true;
    for (const auto& attribute : node.m_attributes)
    {
        if (attribute->m_strName.empty())
            return true;
    }
    for (const auto& child : node.m_children)
    {
        if (WritesOtherThanRead(*child))
            return true;
    }
    return false;
}

std::size_t MaxDepth(const CXmlElement& node)
{
    std::size_t depth = 0;
    for (const auto& child : node.m_children)
        depth = std::max(depth, 1 + MaxDepth(*child));
    return depth;
}

bool ParseInto(CXmlDocument& document, const CByteArray& input, std::uint32_t flags, bool* pSingleByte = nullptr)
{
    document.SetParseFlags(flags);
    CXmlDataSource source;
    FUZZ_CHECK(source.Attach(&input) == 1);
    const bool parsed = document.Parse(&source);
    if (pSingleByte != nullptr)
        *pSingleByte = source.IsSingleByte();
    return parsed;
}

}  // namespace

int rizuda_fuzz_xml_round_trip(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint32_t flags = (data[0] | (static_cast<std::uint32_t>(data[1]) << 8)) & 0x03FF;
    bool layout = (data[2] & 1) != 0;
    const CByteArray input(data + 3, data + size);
    // A markup item is cut at a zero byte when it is read, so input holding one loses
    // what follows it inside that item.
    if (std::find(input.begin(), input.end(), 0) != input.end())
        return 0;

    // Only input read as 8-bit: single-byte output is read back the same way. (The wide
    // encodings meet the writer in xml_parse.)
    CXmlDocument first;
    bool singleByte = false;
    if (!ParseInto(first, input, flags, &singleByte) || !singleByte)
        return 0;
    if (first.GetDocumentNode() == nullptr || WritesOtherThanRead(*first.GetDocumentNode()))
        return 0;
    // The layout's indentation grows with the square of the depth; deep trees go without.
    if (MaxDepth(*first.GetDocumentNode()) > 64)
        layout = false;
    const std::uint32_t writeFlags = writeSingleByte | (HasDeclaration(input) ? 0u : std::uint32_t{writeNoDeclaration});
    const CByteArray written = rizuda_fuzz::WriteDocument(first, writeFlags, layout);
    if (written.size() < 4)
        return 0;  // too short for any parse

    CXmlDocument second;
    const bool reparsed = ParseInto(second, written, flags);
    if (!reparsed)
    {
        std::string name;
        std::string message;
        CXmlParseCursor start;
        CXmlParseCursor end;
        second.GetError(name, start, end, &message);
        std::fprintf(stderr, "second parse: %s (line %d column %d)\n", message.c_str(), start.m_nLine,
                     start.m_nColumn);
    }
    FUZZ_CHECK(reparsed);
    // The layout's line breaks and indentation come back as text nodes of their own, so
    // only output without layout is a fixed point.
    if (!layout)
        FUZZ_CHECK(rizuda_fuzz::WriteDocument(second, writeFlags, layout) == written);
    return 0;
}
