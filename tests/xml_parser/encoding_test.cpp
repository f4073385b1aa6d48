// Encoding detection and wide input: 16-bit and 32-bit characters in every byte order, with
// and without byte-order marks, and how their characters and positions come out.

#include <gtest/gtest.h>

#include <string>

#include "tests/xml_parser/parser_test_support.h"

using namespace parser_test;

namespace {

enum class Form { k8, k16Le, k16Be, k32_1234, k32_4321, k32_2143, k32_3412 };

// Encodes code points (given as a UTF-32 string) in one of the fixed-width forms.
std::string Encode(std::u32string_view text, Form form) {
    std::string out;
    for (const char32_t ch : text) {
        const auto c = static_cast<std::uint32_t>(ch);
        const unsigned char b[4] = {static_cast<unsigned char>(c >> 24), static_cast<unsigned char>(c >> 16),
                                    static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c)};
        auto put = [&out, &b](std::initializer_list<int> order) {
            for (const int i : order) out += static_cast<char>(b[i]);
        };
        switch (form) {
        case Form::k8: out += static_cast<char>(c); break;
        case Form::k16Le: put({3, 2}); break;
        case Form::k16Be: put({2, 3}); break;
        case Form::k32_1234: put({0, 1, 2, 3}); break;
        case Form::k32_4321: put({3, 2, 1, 0}); break;
        case Form::k32_2143: put({1, 0, 3, 2}); break;
        case Form::k32_3412: put({2, 3, 0, 1}); break;
        }
    }
    return out;
}

struct FormCase {
    const char* label;
    Form form;
    const char* mark;  // byte-order mark put first, may be empty
    std::size_t markLength;
    std::uint32_t width;
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.label; }

class WideInput : public testing::TestWithParam<FormCase> {
protected:
    std::string Input(std::u32string_view text) const {
        const FormCase& c = GetParam();
        return std::string(c.mark, c.markLength) + Encode(text, c.form);
    }
};

TEST_P(WideInput, ParsesWithDeclaration) {
    const Parsed parsed = ParseBytes(Input(U"<?xml version='1.0'?>\n<a k='v'>x\u00E9\u4E2Dy</a>"));
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement* a = parsed.document->FindByPath("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_attributes.at(0)->m_strValue, "v");
    // One byte per character: Latin-1 as it is, anything above 0xFF as the substitute.
    EXPECT_EQ(a->m_children.at(0)->m_strText, GetParam().width == 1 ? "x\xE9-y" : "x\xE9qy");
    EXPECT_EQ(a->m_startPosition.m_nLine, 2);
}

TEST_P(WideInput, ParsesAfterLeadingWhiteSpace) {
    const Parsed parsed = ParseBytes(Input(U" \n<a>t</a>"));
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement* a = parsed.document->FindByPath("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ToPos(a->m_startPosition).line, 2);
    EXPECT_EQ(ToPos(a->m_startPosition).column, 1);
}

const FormCase kForms[] = {
    {"Utf16LeMark", Form::k16Le, "\xFF\xFE", 2, 2},
    {"Utf16BeMark", Form::k16Be, "\xFE\xFF", 2, 2},
    {"Utf16Le", Form::k16Le, "", 0, 2},
    {"Utf16Be", Form::k16Be, "", 0, 2},
    {"Ucs4_1234", Form::k32_1234, "", 0, 4},
    {"Ucs4_4321", Form::k32_4321, "", 0, 4},
    {"Ucs4_2143", Form::k32_2143, "", 0, 4},
    {"Ucs4_3412", Form::k32_3412, "", 0, 4},
    {"Utf8Mark", Form::k8, "\xEF\xBB\xBF", 3, 1},
    {"EightBit", Form::k8, "", 0, 1},
};
INSTANTIATE_TEST_SUITE_P(Forms, WideInput, testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(WideInput, ColumnsCountBytesInItemsAndCharactersInText) {
    // Markup items are read byte by byte (two columns per 16-bit character), text runs
    // character by character.
    const Parsed parsed = ParseBytes("\xFF\xFE" + Encode(U"<a>x</a>", Form::k16Le));
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& a = *parsed.Root().m_children.at(0);
    EXPECT_EQ(ToPos(a.m_startPosition), (Pos{2, 1, 1}));
    EXPECT_EQ(ToPos(a.m_children.at(0)->m_startPosition), (Pos{8, 1, 7}));
    EXPECT_EQ(ToPos(a.m_children.at(0)->m_endPosition), (Pos{10, 1, 8}));
    EXPECT_EQ(ToPos(a.m_endPosition), (Pos{18, 1, 16}));
}

TEST(WideInput, Utf8IsKeptByteForByte) {
    const Parsed parsed = ParseBytes("\xEF\xBB\xBF<a>\xC3\xA9\xE4\xB8\xAD</a>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& a = *parsed.Root().m_children.at(0);
    EXPECT_EQ(ToPos(a.m_startPosition), (Pos{3, 1, 1}));
    EXPECT_EQ(a.m_children.at(0)->m_strText, "\xC3\xA9\xE4\xB8\xAD");
}

TEST(WideInput, NameWithWideCharacterFails) {
    // A character above 0xFF in a tag becomes the substitute "q", a name character.
    const Parsed ok = ParseBytes("\xFF\xFE" + Encode(U"<a\u4E2D/>", Form::k16Le));
    ASSERT_TRUE(ok.ok) << ok.Error().message;
    EXPECT_EQ(ok.Root().m_children.at(0)->m_strName, "aq");
    // Latin-1 letters are bytes above 0x7F, never name characters.
    const Parsed bad = ParseBytes("\xFF\xFE" + Encode(U"<a\u00E9/>", Form::k16Le));
    EXPECT_EQ(bad.Error().message, "Character 1 of element named \"a\xE9\" is invalid (Rule 999192).");
}

TEST(WideInput, DetectionTableOfFirstBytes) {
    struct Row {
        std::string bytes;
        bool ok;
    };
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)
    const Row rows[] = {
        {BYTES("<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0'\0\x31\0'\0?\0>\0<\0a\0/\0>\0"), true},
        {BYTES("<\0?x<a/>"), false},  // 3C 00 3F x: 8-bit, and then not a tag
        {BYTES("<\0\0\0"), false},    // 32-bit 4321 with nothing after the "<"
        {BYTES("\0\0\0<\0\0\0a\0\0\0/\0\0\0>"), true},
        {BYTES("\0<\0\0\0a\0\0\0/\0\0\0>\0\0"), true},
        {BYTES("\0\0<\0\0\0a\0\0\0/\0\0\0>\0"), true},
    };
#undef BYTES
    for (const Row& row : rows) {
        const Parsed parsed = ParseBytes(row.bytes);
        EXPECT_EQ(parsed.ok, row.ok) << testing::PrintToString(row.bytes) << ": " << parsed.Error().message;
    }
}

}  // namespace
