// Hostile configuration documents, parsed as the program parses its configuration:
// each is refused with a clear message, without a crash, a hang or a blown stack, and
// the program's look-ups in whatever tree was left still work.

#include <gtest/gtest.h>

#include <string>

#include "xml/data_source.h"
#include "xml/document.h"

namespace {

struct ParseResult
{
    bool bParsed = false;
    std::string message;
};

ParseResult ParseAsConfiguration(CXmlDocument& document, const std::string& text)
{
    const CByteArray bytes(text.begin(), text.end());
    CXmlDataSource source;
    EXPECT_EQ(source.Attach(&bytes), 1);
    ParseResult result;
    result.bParsed = document.Parse(&source);
    std::string name;
    CXmlParseCursor start;
    CXmlParseCursor end;
    document.GetError(name, start, end, &result.message);
    // What the program does next, parsed or not.
    if (CXmlElement* pUrl = document.FindByPath("DOWNLOAD_OPTIONS.DOWNLOADURL"))
    {
        std::string url;
        pUrl->GetText(url);
    }
    return result;
}

std::string Repeat(const std::string& part, std::size_t count)
{
    std::string text;
    text.reserve(part.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += part;
    return text;
}

struct HostileDocument
{
    const char* name;
    std::string text;
    const char* message;  // the message the refusal gives
};

class HostileConfigurations : public testing::TestWithParam<HostileDocument>
{
};

TEST_P(HostileConfigurations, AreRefusedCleanly)
{
    const HostileDocument& hostile = GetParam();
    CXmlDocument document;
    const ParseResult result = ParseAsConfiguration(document, hostile.text);
    EXPECT_FALSE(result.bParsed);
    EXPECT_EQ(result.message, hostile.message);
    // The document, with whatever tree the refusal left, goes away without trouble.
}

const std::string kDeclaration = "<?xml version=\"1.0\"?>";
const std::string kMillionOpen = Repeat("<DOWNLOAD_OPTIONS>", 1000000);
const std::string kMillionClose = Repeat("</DOWNLOAD_OPTIONS>", 1000000);

INSTANTIATE_TEST_SUITE_P(
    Documents, HostileConfigurations,
    testing::Values(
        HostileDocument{"NestedAMillionDeep", kMillionOpen + kMillionClose, "Elements are nested too deeply."},
        HostileDocument{"NestedAMillionDeepAfterDeclaration", kDeclaration + kMillionOpen + kMillionClose,
                        "Elements are nested too deeply."},
        HostileDocument{"NestedAMillionDeepNeverClosed", kDeclaration + kMillionOpen,
                        "Elements are nested too deeply."},
        // A parameter entity whose replacement refers to itself, directly or through
        // another one; the '%' is smuggled in as a character reference, the only way a
        // declared value can hold one.
        HostileDocument{"ParameterEntityLoop",
                        kDeclaration + "<!DOCTYPE a [<!ENTITY % e \"&#37;e;\"> %e;]><a/>",
                        "Can't resolve embedded DOCTYPE PEReference (Rule 69)."},
        HostileDocument{"ParameterEntityPairLoop",
                        kDeclaration +
                            "<!DOCTYPE a [<!ENTITY % x \"&#37;y;\"><!ENTITY % y \"&#37;x;\"> %x;]><a/>",
                        "Can't resolve embedded DOCTYPE PEReference (Rule 69)."},
        HostileDocument{"ParameterEntityDoublingLoop",
                        kDeclaration + "<!DOCTYPE a [<!ENTITY % e \"&#37;e;&#37;e;\"> %e;]><a/>",
                        "Can't resolve embedded DOCTYPE PEReference (Rule 69)."},
        // A loop written out plainly never gets into the table: a value may not hold '%'.
        HostileDocument{"ParameterEntityLoopInPlainText",
                        kDeclaration + "<!DOCTYPE a [<!ENTITY % e \"%e;\"> %e;]><a/>",
                        "Internal error adding ENTITY"}),
    [](const testing::TestParamInfo<HostileDocument>& info) { return info.param.name; });

// The deepest documents the parser accepts must be as harmless as refused ones: the
// operations that walk a whole tree (texts, copies, the writer, destruction) run over
// them without exhausting the stack, here and in the sanitizer build. Deeper ones are
// refused with the nesting message.
TEST(HostileConfigurations, DeepestAcceptedTreesAreWalkedCopiedWrittenAndFreed)
{
    for (const std::size_t depth : {1000u, 9999u, 10000u, 10001u, 100000u})
    {
        SCOPED_TRACE(depth);
        CXmlDocument document;
        const ParseResult result = ParseAsConfiguration(
            document, Repeat("<DOWNLOAD_OPTIONS>", depth) + "x" + Repeat("</DOWNLOAD_OPTIONS>", depth));
        if (!result.bParsed)
        {
            EXPECT_EQ(result.message, "Elements are nested too deeply.");
            continue;
        }
        std::string text;
        document.GetDocumentNode()->GetText(text);
        EXPECT_EQ(text.back(), 'x');
        CXmlDocument copy;
        copy.CopyFrom(document);
        EXPECT_EQ(copy.CountDescendants(), document.CountDescendants());
        CByteArray output;
        document.Write(output);
        EXPECT_GT(output.size(), depth * 2 * std::string("<DOWNLOAD_OPTIONS>").size());
    }
}

// References in the configuration's texts are expanded when the program reads them,
// one level deep: a document that nests references ten times ten times cannot make the
// program build a text of billions of bytes.
TEST(HostileConfigurations, NestedGeneralEntitiesExpandOneLevel)
{
    std::string subset = "<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        subset += "<!ENTITY l" + std::to_string(i) + " \"" +
                  Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">";
    CXmlDocument document;
    const ParseResult result = ParseAsConfiguration(
        document, kDeclaration + "<!DOCTYPE DOWNLOAD_OPTIONS [" + subset +
                      "]><DOWNLOAD_OPTIONS><DOWNLOADURL>&l9;</DOWNLOADURL></DOWNLOAD_OPTIONS>");
    ASSERT_TRUE(result.bParsed) << result.message;
    CXmlElement* pUrl = document.FindByPath("DOWNLOAD_OPTIONS.DOWNLOADURL");
    ASSERT_NE(pUrl, nullptr);
    std::string url;
    pUrl->GetText(url);
    EXPECT_EQ(url, Repeat("&l8;", 10));
}

}  // namespace
