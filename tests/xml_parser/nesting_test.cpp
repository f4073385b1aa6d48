// Hostile structure: deep nesting is parsed up to a fixed limit and refused beyond it, on
// the main thread and on a thread with the default stack, and expansions that would recurse
// for ever are refused.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/xml_parser/parser_test_support.h"
#include "xml/parse_support.h"

using namespace parser_test;

namespace {

constexpr const char* kTooDeep = "Elements are nested too deeply.";

// depth nested elements "<a>" with a text in the innermost one.
std::string Nested(std::size_t depth, bool closed = true) {
    std::string text;
    text.reserve(depth * 7 + 1);
    for (std::size_t i = 0; i < depth; ++i) text += "<a>";
    text += "x";
    if (closed)
        for (std::size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
}

// Parses, walks and destroys a deep tree; everything that recurses over the tree runs.
void ParseDeepTree(std::size_t depth, bool& ok, int& descendants, std::string& text) {
    Parsed parsed = ParseBytes(Nested(depth));
    ok = parsed.ok;
    descendants = parsed.document->CountDescendants();
    if (const CXmlElement* top = parsed.document->FindByPath("a")) top->GetText(text);
}

TEST(Nesting, TenThousandLevelsParseOnTheMainThread) {
    ASSERT_GE(xml_parse::kMaxNestingDepth, 10000u);
    bool ok = false;
    int descendants = 0;
    std::string text;
    ParseDeepTree(10000, ok, descendants, text);
    EXPECT_TRUE(ok);
    EXPECT_EQ(descendants, 10001);
    EXPECT_EQ(text, "x");
}

TEST(Nesting, LimitParsesOnAThreadWithTheDefaultStack) {
    bool ok = false;
    int descendants = 0;
    std::string text;
    std::thread worker(
        [&] { ParseDeepTree(xml_parse::kMaxNestingDepth, ok, descendants, text); });
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(descendants, static_cast<int>(xml_parse::kMaxNestingDepth) + 1);
}

TEST(Nesting, OneLevelBeyondTheLimitIsRefusedByTheNodeThere) {
    const std::uint32_t limit = xml_parse::kMaxNestingDepth;
    const Parsed parsed = ParseBytes(Nested(limit + 1));
    EXPECT_FALSE(parsed.ok);
    const ErrorRecord error = parsed.Error();
    EXPECT_EQ(error.message, kTooDeep);
    EXPECT_EQ(error.name, "a");
    EXPECT_EQ(error.start, (Pos{3 * limit, 1, static_cast<std::int32_t>(3 * limit + 1)}));
    EXPECT_EQ(error.end, (Pos{3 * limit + 3, 1, static_cast<std::int32_t>(3 * limit + 4)}));
    EXPECT_TRUE(parsed.Root().m_children.empty());
}

TEST(Nesting, CountsFromTheDocumentNodeOnTheDeclarationPathToo) {
    const std::uint32_t limit = xml_parse::kMaxNestingDepth;
    const std::string declaration = "<?xml version='1.0'?>";
    EXPECT_TRUE(ParseBytes(declaration + Nested(limit)).ok);
    const Parsed parsed = ParseBytes(declaration + Nested(limit + 1));
    EXPECT_EQ(parsed.Error().message, kTooDeep);
}

TEST(Nesting, DeepUnclosedInputFailsCleanly) {
    const Parsed parsed = ParseBytes(Nested(xml_parse::kMaxNestingDepth, false));
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.Error().message, "Premature end of data.");
    EXPECT_TRUE(parsed.Root().m_children.empty());
}

TEST(Nesting, DoctypeThatExpandsIntoItselfIsRefused) {
    // The entity's text is a DOCTYPE whose subset references the entity again: every
    // expansion parses one more DOCTYPE inside the last.
    const Parsed parsed =
        ParseBytes("<!DOCTYPE d [<!ENTITY % a '<!DOCTYPE x [<!ELEMENT y ANY>&#37;a;]>'>%a;]><d/>");
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.Error().message, kTooDeep);
}

}  // namespace
