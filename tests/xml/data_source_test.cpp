#include "xml/data_source.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

CByteArray Bytes(std::string_view text) { return CByteArray(text.begin(), text.end()); }

CXmlParseCursor At(std::uint32_t offset, int column, int line) {
    CXmlParseCursor c;
    c.m_nOffset = offset;
    c.m_nColumn = column;
    c.m_nLine = line;
    return c;
}

void ExpectCursor(const CXmlParseCursor& c, std::uint32_t offset, int column, int line) {
    EXPECT_EQ(c.m_nOffset, offset);
    EXPECT_EQ(c.m_nColumn, column);
    EXPECT_EQ(c.m_nLine, line);
}

void Set16(CXmlDataSource& s, bool bigEndian) {
    s.m_bSingleByte = 0;
    s.m_bFourByte = 0;
    s.m_bBigEndian = bigEndian ? 1 : 0;
}

void Set32(CXmlDataSource& s, std::uint32_t order) {
    s.m_bSingleByte = 0;
    s.m_bFourByte = 1;
    s.m_nByteOrder = order;
}

TEST(DataSource, NullArrayFailsEveryRead) {
    CXmlDataSource s;
    EXPECT_EQ(s.Attach(static_cast<const CByteArray*>(nullptr)), 0);
    CXmlParseCursor c;
    std::uint32_t code = 7;
    std::string text = "x";
    EXPECT_FALSE(s.ReadChar(c, code));
    EXPECT_FALSE(s.PeekChar(c, code, 0));
    EXPECT_EQ(s.PeekChar(c, 0), 0u);
    EXPECT_EQ(s.GetByte(0), 0);
    EXPECT_FALSE(s.ReadUntil(c, ">", text));
    EXPECT_TRUE(text.empty());
    CXmlParseCursor found = At(3, 4, 5);
    EXPECT_FALSE(s.Find(c, "a", found));
    ExpectCursor(found, 0, 1, 1);
    s.SkipChar(c, 'a');
    ExpectCursor(c, 0, 1, 1);
}

TEST(DataSource, EightBitReadCountsLinesAndColumns) {
    const auto data = Bytes("ab\ncd");
    CXmlDataSource s;
    ASSERT_EQ(s.Attach(&data), 1);
    CXmlParseCursor c;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(s.ReadChar(c, code));
    EXPECT_EQ(code, 'c');
    ExpectCursor(c, 4, 2, 2);
}

TEST(DataSource, SixteenBitReadCountsEveryByte) {
    const CByteArray data = {0x41, 0x00, 0x0A, 0x00};
    CXmlDataSource s;
    s.Attach(&data);
    Set16(s, false);
    CXmlParseCursor c;
    std::uint32_t code = 0;
    ASSERT_TRUE(s.ReadChar(c, code));
    EXPECT_EQ(code, 0x41u);
    ExpectCursor(c, 2, 3, 1);
    ASSERT_TRUE(s.ReadChar(c, code));
    EXPECT_EQ(code, 0x0Au);
    ExpectCursor(c, 4, 2, 2);
    EXPECT_FALSE(s.ReadChar(c, code));
}

TEST(DataSource, WideCodesAreSubstitutedOnlyWhenRead) {
    const CByteArray data = {0x01, 0x00};
    CXmlDataSource s;
    s.Attach(&data);
    Set16(s, true);
    CXmlParseCursor c;
    EXPECT_EQ(s.PeekChar(c, 0), 0x100u);
    std::uint32_t code = 0;
    ASSERT_TRUE(s.ReadChar(c, code));
    EXPECT_EQ(code, 0x71u);
    s.m_chSubstitute = '?';
    c.Reset();
    ASSERT_TRUE(s.ReadChar(c, code));
    EXPECT_EQ(code, static_cast<std::uint32_t>('?'));
}

TEST(DataSource, TruncatedSixteenBitCharacterFailsAfterItsFirstByte) {
    const CByteArray data = {0x41, 0x00, 0x42};
    CXmlDataSource s;
    s.Attach(&data);
    Set16(s, false);
    CXmlParseCursor c = At(2, 3, 1);
    std::uint32_t code = 0;
    EXPECT_FALSE(s.PeekChar(c, code, 0));
    EXPECT_FALSE(s.ReadChar(c, code));
    ExpectCursor(c, 3, 4, 1);
}

struct Order32Case {
    std::uint32_t order;
    CByteArray lessThan;  // the bytes of '<' in that order
};

TEST(DataSource, ThirtyTwoBitByteOrders) {
    const Order32Case cases[] = {
        {1234, {0, 0, 0, 0x3C}}, {4321, {0x3C, 0, 0, 0}}, {2143, {0, 0, 0x3C, 0}}, {3412, {0, 0x3C, 0, 0}}};
    for (const auto& c : cases) {
        CByteArray data = c.lessThan;
        data.insert(data.end(), c.lessThan.begin(), c.lessThan.end());
        CXmlDataSource s;
        s.Attach(&data);
        Set32(s, c.order);
        CXmlParseCursor cur;
        std::uint32_t code = 0;
        EXPECT_TRUE(s.PeekChar(cur, code, 1)) << c.order;
        EXPECT_EQ(code, 0x3Cu) << c.order;
        ASSERT_TRUE(s.ReadChar(cur, code)) << c.order;
        EXPECT_EQ(code, 0x3Cu) << c.order;
        ExpectCursor(cur, 4, 5, 1);
    }
    // Any other order fails every 32-bit read.
    const CByteArray data = {0x3C, 0, 0, 0, 0x3C, 0, 0, 0};
    CXmlDataSource s;
    s.Attach(&data);
    Set32(s, 1111);
    CXmlParseCursor cur;
    std::uint32_t code = 5;
    EXPECT_FALSE(s.PeekChar(cur, code, 0));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(s.ReadChar(cur, code));
    ExpectCursor(cur, 4, 5, 1);
    cur.Reset();
    s.SkipChar(cur, 0);
    ExpectCursor(cur, 0, 1, 1);
}

TEST(DataSource, ThirtyTwoBitLinesCountOnTheLineFeedByte) {
    // 'a', LF, 'b' in order 4321 (little-endian).
    const CByteArray data = {'a', 0, 0, 0, 0x0A, 0, 0, 0, 'b', 0, 0, 0};
    CXmlDataSource s;
    s.Attach(&data);
    Set32(s, 4321);
    CXmlParseCursor c;
    std::uint32_t code = 0;
    ASSERT_TRUE(s.ReadChar(c, code));
    ASSERT_TRUE(s.ReadChar(c, code));
    ExpectCursor(c, 8, 4, 2);  // LF on its first byte, then three more columns
    // SkipChar counts one column per character.
    CXmlParseCursor k;
    s.SkipChar(k, 0);
    ExpectCursor(k, 4, 2, 1);
    s.SkipChar(k, 0);
    ExpectCursor(k, 8, 1, 2);
    s.SkipChar(k, 0);  // last character: only the offset moves
    ExpectCursor(k, 12, 1, 2);
}

TEST(DataSource, SixteenBitSkipCountsCharactersAndFollowsTheNamedCharacter) {
    const CByteArray data = {'a', 0, 0x0A, 0, 'b', 0, 'c', 0};
    CXmlDataSource s;
    s.Attach(&data);
    Set16(s, false);
    CXmlParseCursor c;
    s.SkipChar(c, 0);
    ExpectCursor(c, 2, 2, 1);
    s.SkipChar(c, 0);  // decoded LF counts the line
    ExpectCursor(c, 4, 1, 2);
    s.SkipChar(c, 0x0A);  // the caller's character decides
    ExpectCursor(c, 6, 1, 3);
    s.SkipChar(c, 0);
    ExpectCursor(c, 8, 1, 3);
}

TEST(DataSource, PeekLooksAheadWithoutMoving) {
    const auto data = Bytes("abcdef");
    CXmlDataSource s;
    s.Attach(&data);
    const CXmlParseCursor c = At(3, 4, 1);
    EXPECT_EQ(s.PeekChar(c, 0), 'd');
    EXPECT_EQ(s.PeekChar(c, 2), 'f');
    std::uint32_t code = 9;
    EXPECT_FALSE(s.PeekChar(c, code, 3));
    EXPECT_EQ(s.PeekChar(c, 3), 0u);
    EXPECT_EQ(s.PeekChar(c, 0xFFFFFFFFu), 0u);
    ExpectCursor(c, 3, 4, 1);
}

TEST(DataSource, SkipOnTheLastCharacterMovesOnlyTheOffset) {
    const auto data = Bytes("a\n");
    CXmlDataSource s;
    s.Attach(&data);
    CXmlParseCursor c;
    s.SkipChar(c, 0);
    ExpectCursor(c, 1, 2, 1);
    s.SkipChar(c, 0);
    ExpectCursor(c, 2, 2, 1);
    s.SkipChar(c, 0);  // past the end: nothing
    ExpectCursor(c, 2, 2, 1);
    // In 8-bit mode the named character, not the byte, decides about the line.
    CXmlParseCursor d;
    s.SkipChar(d, '\n');
    ExpectCursor(d, 1, 1, 2);
}

TEST(DataSource, ReadUntilIncludesTheTerminator) {
    const auto data = Bytes("abc-->def");
    CXmlDataSource s;
    s.Attach(&data);
    CXmlParseCursor c;
    std::string text;
    ASSERT_TRUE(s.ReadUntil(c, "-->", text));
    EXPECT_EQ(text, "abc-->");
    EXPECT_EQ(s.PeekChar(c, 0), 'd');
    ExpectCursor(c, 6, 7, 1);
    EXPECT_FALSE(s.ReadUntil(c, "-->", text));
    EXPECT_TRUE(text.empty());
    ExpectCursor(c, 9, 10, 1);
}

TEST(DataSource, ReadUntilFailsAtTheEndAndCutsAtZero) {
    const auto abc = Bytes("a\nbc");
    CXmlDataSource s;
    s.Attach(&abc);
    CXmlParseCursor c;
    std::string text;
    EXPECT_FALSE(s.ReadUntil(c, ">", text));
    ExpectCursor(c, 4, 3, 2);

    const CByteArray zero = {'a', 0, 'b', '>', 'c'};
    s.Attach(&zero);
    c.Reset();
    ASSERT_TRUE(s.ReadUntil(c, ">", text));
    EXPECT_EQ(text, std::string("a"));
    ExpectCursor(c, 4, 5, 1);
    // An empty terminator ends after one character.
    ASSERT_TRUE(s.ReadUntil(c, "", text));
    EXPECT_EQ(text, "c");
}

TEST(DataSource, ReadUntilInSixteenBitSubstitutesWideCharacters) {
    // "a", U+0100, "]]>", "x" in UTF-16 big-endian.
    const CByteArray data = {0, 'a', 1, 0, 0, ']', 0, ']', 0, '>', 0, 'x'};
    CXmlDataSource s;
    s.Attach(&data);
    Set16(s, true);
    CXmlParseCursor c;
    std::string text;
    ASSERT_TRUE(s.ReadUntil(c, "]]>", text));
    EXPECT_EQ(text, "aq]]>");
    ExpectCursor(c, 10, 11, 1);
}

TEST(DataSource, FindLeavesTheCursorOnTheMatch) {
    const auto data = Bytes("<?xml version='1.0'?><a/>");
    CXmlDataSource s;
    s.Attach(&data);
    CXmlParseCursor start;
    CXmlParseCursor found;
    ASSERT_TRUE(s.Find(start, "?>", found));
    ExpectCursor(found, 19, 20, 1);
    EXPECT_FALSE(s.Find(start, "", found));
    ExpectCursor(found, 0, 1, 1);
    found = At(5, 5, 5);
    EXPECT_FALSE(s.Find(start, "?>x", found));
    ExpectCursor(found, 0, 1, 1);
    EXPECT_FALSE(s.Find(start, "\xC3", found));
}

TEST(DataSource, FindInSixteenBitCountsBytesAsColumns) {
    // "a\n?>" in UTF-16 little-endian.
    const CByteArray data = {'a', 0, '\n', 0, '?', 0, '>', 0};
    CXmlDataSource s;
    s.Attach(&data);
    Set16(s, false);
    CXmlParseCursor start;
    CXmlParseCursor found;
    ASSERT_TRUE(s.Find(start, "?>", found));
    ExpectCursor(found, 4, 2, 2);
}

TEST(DataSource, DetectWhiteSpaceEncoding) {
    struct Case {
        CByteArray bytes;
        bool detected;
        std::uint32_t single, fourByte, bigEndian, order;
    };
    const Case cases[] = {
        {{0x20, 0x3C, 0x3F, 0x78}, true, 1, 0, 0, 4321},
        {{0x20, 0x00, 0x3C, 0x00}, true, 0, 0, 0, 4321},
        {{0x00, 0x0A, 0x00, 0x3C}, true, 0, 0, 1, 4321},
        {{0x0D, 0x00, 0x00, 0x00}, true, 0, 1, 0, 4321},
        {{0x00, 0x09, 0x00, 0x00}, true, 0, 1, 0, 3412},
        {{0x00, 0x00, 0x20, 0x00}, true, 0, 1, 0, 2143},
        {{0x00, 0x00, 0x00, 0x20}, true, 0, 1, 0, 1234},
        {{0x3C, 0x3F, 0x78, 0x6D}, false, 1, 0, 0, 4321},
        {{0x0B, 0x3C, 0x3F, 0x78}, false, 1, 0, 0, 4321},
    };
    for (const auto& c : cases) {
        CXmlDataSource s;
        s.Attach(&c.bytes);
        EXPECT_EQ(s.DetectWhiteSpaceEncoding(), c.detected);
        EXPECT_EQ(s.m_bSingleByte, c.single);
        EXPECT_EQ(s.m_bFourByte, c.fourByte);
        EXPECT_EQ(s.m_bBigEndian, c.bigEndian);
        EXPECT_EQ(s.m_nByteOrder, c.order);
    }
}

TEST(DataSource, ResetRestoresTheDefaultsAndFreesAnOwnedArray) {
    CXmlDataSource s;
    auto owned = std::make_unique<CByteArray>(Bytes("<a/>"));
    ASSERT_EQ(s.Attach(std::move(owned)), 1);
    EXPECT_EQ(s.m_bOwnsArray, 1u);
    EXPECT_EQ(s.GetByte(1), 'a');
    Set32(s, 2143);
    s.m_chSubstitute = '*';
    s.Reset();
    EXPECT_TRUE(s.IsSingleByte());
    EXPECT_EQ(s.m_chSubstitute, 'q');
    EXPECT_EQ(s.m_nByteOrder, 4321u);
    EXPECT_EQ(s.m_bOwnsArray, 0u);
    EXPECT_EQ(s.m_pData, nullptr);
    EXPECT_EQ(s.GetByte(0), 0);
}

TEST(DataSource, CollectTextStopsBeforeTheLessThan) {
    const auto data = Bytes(" \r\n\t<a>x y");
    CXmlDataSource s;
    s.Attach(&data);
    CXmlParseCursor c;
    std::string text;
    bool blank = true;
    EXPECT_TRUE(s.CollectText(c, text, blank));
    EXPECT_EQ(text, " \r\n\t");
    EXPECT_TRUE(blank);
    ExpectCursor(c, 4, 2, 2);
    c = At(7, 8, 2);
    text.clear();
    EXPECT_FALSE(s.CollectText(c, text, blank));
    EXPECT_EQ(text, "x y");
    EXPECT_FALSE(blank);
    ExpectCursor(c, 10, 10, 2);  // the last character moves only the offset
}

// ---- the 8-bit fast paths against the plain character loops they replace ----

bool ReferenceReadUntil(const CXmlDataSource& s, CXmlParseCursor& c, const std::string& term, std::string& text) {
    text.clear();
    if (s.m_pData == nullptr || c.m_nOffset >= s.m_nLength) return false;
    std::string buffer;
    for (;;) {
        std::uint32_t code = 0;
        if (!s.ReadChar(c, code)) return false;
        buffer.push_back(static_cast<char>(code));
        if (buffer.size() >= term.size() && buffer.compare(buffer.size() - term.size(), term.size(), term) == 0) {
            text = buffer.c_str();
            return true;
        }
    }
}

bool ReferenceFind(const CXmlDataSource& s, const CXmlParseCursor& start, const std::string& pattern,
                   CXmlParseCursor& found) {
    found = start;
    if (s.m_pData == nullptr || found.m_nOffset >= s.m_nLength || pattern.empty()) {
        found.Reset();
        return false;
    }
    while (found.m_nOffset + pattern.size() <= s.m_nLength) {
        std::uint32_t code = 0;
        if (!s.PeekChar(found, code, 0)) return false;
        if (static_cast<std::int32_t>(code) == static_cast<signed char>(pattern[0])) {
            bool all = true;
            for (std::size_t k = 1; k < pattern.size() && all; ++k) {
                std::uint32_t next = 0;
                if (!s.PeekChar(found, next, static_cast<std::uint32_t>(k))) {
                    found.Reset();
                    return false;
                }
                all = static_cast<std::int32_t>(next) == static_cast<signed char>(pattern[k]);
            }
            if (all) return true;
        }
        s.ReadChar(found, code);
    }
    found.Reset();
    return false;
}

bool ReferenceCollectText(const CXmlDataSource& s, CXmlParseCursor& c, std::string& text, bool& blank) {
    while (c.m_nOffset < s.m_nLength) {
        const std::uint32_t code = s.PeekChar(c, 0);
        if (code == '<') return true;
        if (code != ' ' && code != '\t' && code != '\r' && code != '\n') blank = false;
        s.SkipChar(c, code);
        text.push_back(static_cast<char>(code > 0xFF ? s.m_chSubstitute : code));
    }
    return false;
}

TEST(DataSource, EightBitFastPathsMatchTheCharacterLoops) {
    std::mt19937 rng(12345);
    const std::string alphabet = std::string("ab<->?]\n ", 9) + std::string(1, '\0') + "\xC3";
    const std::string terms[] = {">", "-->", "]]>", "?>", ";", "", "\n<"};
    for (int round = 0; round < 3000; ++round) {
        const std::size_t length = rng() % 24;
        CByteArray data;
        for (std::size_t i = 0; i < length; ++i) data.push_back(static_cast<unsigned char>(alphabet[rng() % alphabet.size()]));
        CXmlDataSource s;
        s.Attach(&data);
        const CXmlParseCursor start = At(static_cast<std::uint32_t>(length ? rng() % (length + 1) : 0), 3, 2);
        for (const auto& term : terms) {
            CXmlParseCursor a = start, b = start;
            std::string ta = "junk", tb;
            const bool ra = s.ReadUntil(a, term, ta);
            const bool rb = ReferenceReadUntil(s, b, term, tb);
            ASSERT_EQ(ra, rb);
            ASSERT_EQ(ta, tb);
            ASSERT_EQ(a, b);
            CXmlParseCursor fa, fb;
            ASSERT_EQ(s.Find(start, term, fa), ReferenceFind(s, start, term, fb));
            ASSERT_EQ(fa, fb);
        }
        CXmlParseCursor a = start, b = start;
        std::string ta = "x", tb = "x";
        bool ba = true, bb = true;
        ASSERT_EQ(s.CollectText(a, ta, ba), ReferenceCollectText(s, b, tb, bb));
        ASSERT_EQ(ta, tb);
        ASSERT_EQ(ba, bb);
        ASSERT_EQ(a, b);
    }
}

// The wide paths use the same loops; check CollectText's wide branch against the reference.
TEST(DataSource, WideCollectTextMatchesTheCharacterLoop) {
    std::mt19937 rng(777);
    const unsigned char units[] = {'a', '<', ' ', '\n', 0x00, 0x01};
    for (int round = 0; round < 2000; ++round) {
        CByteArray data;
        const std::size_t length = rng() % 20;
        for (std::size_t i = 0; i < length; ++i) data.push_back(units[rng() % std::size(units)]);
        CXmlDataSource s;
        s.Attach(&data);
        if (round % 2) Set16(s, round % 4 == 1); else Set32(s, (round % 8 < 4) ? 4321 : 1234);
        CXmlParseCursor a, b;
        std::string ta, tb;
        bool ba = true, bb = true;
        ASSERT_EQ(s.CollectText(a, ta, ba), ReferenceCollectText(s, b, tb, bb));
        ASSERT_EQ(ta, tb);
        ASSERT_EQ(ba, bb);
        ASSERT_EQ(a, b);
    }
}

}  // namespace
