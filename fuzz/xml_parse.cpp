// CXmlDocument::Parse under any combination of parse flags, in 8-, 16- and 32-bit
// input, followed by what the program and the library's users do with a tree: path
// look-ups, assembled texts, attribute values, copies and the writer in every encoding.
//
// Input: two bytes of parse flags (low bits first), one byte choosing the input shape
// (low 3 bits), white-space skipping (bit 3) and the write flags (high 4 bits), then
// the document.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/xml_input.h"
#include "xml/document.h"
#include "xml/element.h"

namespace {

using rizuda_fuzz::InputShape;

constexpr std::size_t kParserNestingLimit = 10000;

// The configuration's paths, as the program looks them up.
const char* const kConfigPaths[] = {
    "DOWNLOAD_OPTIONS.DOWNLOADURL",         "DOWNLOAD_OPTIONS.STATUSTEXT",
    "DOWNLOAD_OPTIONS.DESCRIPTIONTEXT",     "DOWNLOAD_OPTIONS.PROGRESSTEXT",
    "DOWNLOAD_OPTIONS.ANSWERS",             "DOWNLOAD_OPTIONS.ANSWERS.YES",
    "DOWNLOAD_OPTIONS.ANSWERS.NO",          "DOWNLOAD_OPTIONS.EXECUTABLE",
    "DOWNLOAD_OPTIONS.BYTES",               "a.b(1).c",
    "a(",                                   "a()",
    "a(-1)",                                "a( 2 )x",
    "",                                     ".",
};

// Whether a full path can find its node again: names holding the separator or the
// index brackets cannot be told apart from the path syntax.
bool PathIsPlain(const CXmlElement& node)
{
    for (const CXmlElement* p = &node; p != nullptr && p->m_pParent != nullptr; p = p->m_pParent)
    {
        if (p->m_strName.empty() || p->m_strName.find_first_of(".()") != std::string::npos)
            return false;
    }
    return true;
}

// Counts the nodes below the document node and finds the depth of the deepest.
int Walk(CXmlDocument& document, std::size_t& maxDepth)
{
    CXmlElement* root = document.GetDocumentNode();
    if (root == nullptr)
        return 0;
    int count = 0;
    // Paths are checked down to a modest depth: a full path costs its length at every
    // level, and a deep tree of refused input would make each run quadratic.
    constexpr std::size_t kPathCheckDepth = 64;
    std::vector<std::pair<CXmlElement*, std::size_t>> pending{{root, 0}};
    while (!pending.empty())
    {
        auto [node, depth] = pending.back();
        pending.pop_back();
        maxDepth = std::max(maxDepth, depth);
        FUZZ_CHECK(node->GetDocument() == &document);
        std::string text;
        node->GetOwnText(text);
        node->GetIndexedName(text);
        std::string path;
        if (depth <= kPathCheckDepth)
        {
            node->GetText(text);
            node->GetFullPath(path);
        }
        if (node != root && depth <= kPathCheckDepth && PathIsPlain(*node))
        {
            FUZZ_CHECK(document.FindByPath(path) == node);
            FUZZ_CHECK(document.CountByPath(path) >= (path.find('.') == std::string::npos ? 0 : 1));
        }
        int position = 0;
        CXmlAttribute* attribute = nullptr;
        node->GetFirstAttributePosition(position);
        while (node->GetNextAttribute(position, attribute))
        {
            FUZZ_CHECK(attribute != nullptr && node->FindAttribute(attribute->m_strName) != nullptr);
            std::string value;
            FUZZ_CHECK(node->GetAttributeValue(attribute->m_strName, value));
        }
        CXmlElement* child = nullptr;
        node->GetFirstChildPosition(position);
        while (node->GetNextChild(position, child))
        {
            FUZZ_CHECK(child != nullptr && child->GetParent() == node);
            pending.emplace_back(child, depth + 1);
            ++count;
        }
    }
    return count;
}

#ifdef RIZUDA_FUZZ_WRITER
// The same tree in single-byte and in wider output: every character widened, nothing else.
void CheckWideOutput(const CByteArray& narrow, const CByteArray& wide, std::size_t width, std::size_t at)
{
    FUZZ_CHECK(wide.size() == narrow.size() * width);
    for (std::size_t i = 0; i < narrow.size(); ++i)
    {
        for (std::size_t k = 0; k < width; ++k)
            FUZZ_CHECK(wide[i * width + k] == (k == at ? narrow[i] : 0));
    }
}

void WriteAll(CXmlDocument& document, std::uint8_t choice, std::size_t maxDepth)
{
    using rizuda_fuzz::WriteDocument;
    // The layout indents each line by its depth, so its output grows with the square of
    // the depth: deep trees are written without it.
    const bool layout = (choice & 1) != 0 && maxDepth <= 64;
    if ((choice & 2) != 0)
        document.SetNamePrefix("p");
    const CByteArray narrow = WriteDocument(document, writeNoDeclaration | writeSingleByte, layout);
    switch (choice >> 2)
    {
    case 0:
        CheckWideOutput(narrow, WriteDocument(document, writeNoDeclaration | writeUtf16, layout), 2, 0);
        CheckWideOutput(narrow, WriteDocument(document, writeNoDeclaration | writeUtf16 | writeBigEndian, layout), 2, 1);
        break;
    case 1:
        CheckWideOutput(narrow, WriteDocument(document, writeNoDeclaration | writeUcs4, layout), 4, 0);
        CheckWideOutput(narrow, WriteDocument(document, writeNoDeclaration | writeUcs4 | writeBigEndian, layout), 4, 3);
        CheckWideOutput(narrow, WriteDocument(document, writeNoDeclaration | writeUcs4Order2143, layout), 4, 2);
        CheckWideOutput(narrow, WriteDocument(document, writeNoDeclaration | writeUcs4Order3412, layout), 4, 1);
        break;
    case 2:
        WriteDocument(document, writeUtf8, layout);
        WriteDocument(document, writeCodePage, layout);
        FUZZ_CHECK(WriteDocument(document, 0, layout).empty());
        break;
    case 3:
    {
        WriteDocument(document, writeSingleByte, layout);
        WriteDocument(document, writeUtf16 | writeBigEndian, layout);
        // A copy writes the same tree.
        CXmlDocument copy;
        copy.CopyFrom(document);
        if ((choice & 2) != 0)
            copy.SetNamePrefix("p");
        FUZZ_CHECK(WriteDocument(copy, writeNoDeclaration | writeSingleByte, layout) == narrow);
        // And a node written on its own.
        if (CXmlElement* root = document.GetDocumentNode(); root != nullptr && root->GetChildCount() > 0)
        {
            CByteArray output;
            root->m_children.back()->Write(output);
        }
        break;
    }
    }
}
#endif

}  // namespace

int rizuda_fuzz_xml_parse(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint32_t parseFlags = (data[0] | (static_cast<std::uint32_t>(data[1]) << 8)) & 0x03FF;
    const auto shape = static_cast<InputShape>(data[2] & 7);
    const CByteArray input = rizuda_fuzz::ShapeInput(data + 3, size - 3, shape);

    CXmlDocument document;
    document.SetParseFlags(parseFlags);
    document.SetSkippingWhitespaceText((data[2] & 8) != 0);
    CXmlDataSource source;
    FUZZ_CHECK(source.Attach(&input) == 1);
    const bool parsed = document.Parse(&source);
    std::string errorName;
    std::string message;
    CXmlParseCursor start;
    CXmlParseCursor end;
    document.GetError(errorName, start, end, &message);
    if (parsed)
        FUZZ_CHECK(message.empty());

    std::size_t maxDepth = 0;
    const int nodes = Walk(document, maxDepth);
    FUZZ_CHECK(nodes == document.CountDescendants());
    // Whatever the input, the tree stays within the parser's nesting limit of 10,000
    // (plus a leaf), so the recursive walks over it cannot exhaust the stack.
    FUZZ_CHECK(maxDepth <= kParserNestingLimit + 1);
    for (const char* path : kConfigPaths)
    {
        if (CXmlElement* found = document.FindByPath(path))
        {
            std::string text;
            found->GetText(text);
            found->FindAttribute("DEFAULTANSWER");
        }
        document.CountByPath(path);
    }
#ifdef RIZUDA_FUZZ_WRITER
    WriteAll(document, static_cast<std::uint8_t>(data[2] >> 4), maxDepth);
#endif
    return 0;
}
