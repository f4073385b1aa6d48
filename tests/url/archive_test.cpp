#include "url/archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// Each length with the exact prefix bytes a store writes for it; the widths change
// one below each all-ones marker.
struct PrefixCase
{
    std::uint64_t length;
    std::string prefix;
};

const PrefixCase kPrefixCases[] = {
    {0, std::string("\x00", 1)},
    {0xFE, "\xFE"},
    {0xFF, std::string("\xFF\xFF\x00", 3)},
    {300, "\xFF\x2C\x01"},
    {0xFFFD, "\xFF\xFD\xFF"},
    {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
    {0x12345678, "\xFF\xFF\xFF\x78\x56\x34\x12"},
    {0xFFFFFFFE, "\xFF\xFF\xFF\xFE\xFF\xFF\xFF"},
    {0xFFFFFFFF, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 15)},
    {0x0123456789ABCDEFull, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xEF\xCD\xAB\x89\x67\x45\x23\x01"},
};

TEST(ArchiveTest, LengthPrefixesAreWrittenAndReadBack)
{
    for (const PrefixCase& c : kPrefixCases)
    {
        std::string bytes;
        CArchive store(bytes, CArchive::store);
        ASSERT_TRUE(store.WriteStringLength(c.length));
        EXPECT_EQ(bytes, c.prefix) << "length " << c.length;

        CArchive load(bytes, CArchive::load);
        std::uint64_t n = 0;
        ASSERT_TRUE(load.ReadStringLength(n)) << "length " << c.length;
        EXPECT_EQ(n, c.length);
        EXPECT_EQ(load.GetPosition(), bytes.size());

        // Every shorter cut of the prefix is truncated data.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        {
            std::string truncated = bytes.substr(0, cut);
            CArchive partial(truncated, CArchive::load);
            std::uint64_t m = 7;
            EXPECT_FALSE(partial.ReadStringLength(m)) << "length " << c.length << " cut " << cut;
            EXPECT_EQ(m, 7u);
            EXPECT_EQ(partial.GetPosition(), 0u);
        }
    }
}

TEST(ArchiveTest, StringsFollowEachOther)
{
    std::string bytes;
    CArchive store(bytes, CArchive::store);
    ASSERT_TRUE(store.WriteString(""));
    ASSERT_TRUE(store.WriteString(std::string("a\0b", 3)));
    ASSERT_TRUE(store.WriteString(std::string(0xFE, 'x')));
    ASSERT_TRUE(store.WriteString(std::string(0xFF, 'y')));
    EXPECT_EQ(bytes.size(), 1u + 4u + (1u + 0xFE) + (3u + 0xFF));

    CArchive load(bytes, CArchive::load);
    std::string s;
    ASSERT_TRUE(load.ReadString(s));
    EXPECT_EQ(s, "");
    ASSERT_TRUE(load.ReadString(s));
    EXPECT_EQ(s, std::string("a\0b", 3));
    ASSERT_TRUE(load.ReadString(s));
    EXPECT_EQ(s, std::string(0xFE, 'x'));
    ASSERT_TRUE(load.ReadString(s));
    EXPECT_EQ(s, std::string(0xFF, 'y'));
    EXPECT_FALSE(load.ReadString(s));  // nothing left
}

TEST(ArchiveTest, MalformedStringsAreRefusedWithoutMovingOn)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
        std::string value;
    } const cases[] = {
        {"length beyond the data", "\x05" "abc", false, ""},
        // A 64-bit length near the top must be refused before anything is allocated.
        {"huge 64-bit length", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "abc", false, ""},
        // Wider forms than needed are still read: a reader takes any value below the marker.
        {"short string in the 16-bit form", std::string("\xFF\x03\x00" "abc", 6), true, "abc"},
        {"short string in the 32-bit form", std::string("\xFF\xFF\xFF\x02\x00\x00\x00" "ab", 9), true, "ab"},
    };
    for (const Case& c : cases)
    {
        std::string bytes = c.bytes;
        CArchive load(bytes, CArchive::load);
        std::string s = "untouched";
        EXPECT_EQ(load.ReadString(s), c.ok) << c.what;
        EXPECT_EQ(s, c.ok ? c.value : std::string("untouched")) << c.what;
        EXPECT_EQ(load.GetPosition(), c.ok ? bytes.size() : 0u) << c.what;
    }
}
}  // namespace
