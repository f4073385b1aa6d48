/*
 * Checks CXmlEntityTable, which maps references such as "&amp;" to values. Predefined fills the
 * five predefined entries, and Names walks the table with GetFirstPosition and GetNext so tests
 * can compare stored order. The tests cover sorting and replacement, which names and values Add
 * accepts, the rule number CheckReference reports, LookUp of named and numeric references, and
 * copying.
 */
#include "xml/entity_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CXmlEntityTable Predefined() {
    CXmlEntityTable table;
    const char* names[] = {"&amp;", "&apos;", "&gt;", "&lt;", "&quot;"};
    const char* values[] = {"&", "'", ">", "<", "\""};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(table.Add(names[i], values[i]));
    return table;
}

// Walks from the first position until GetNext returns false, so the result shows the table's
// stored order.
std::vector<std::string> Names(const CXmlEntityTable& table) {
    std::vector<std::string> out;
    int pos = 0;
    std::string name, value;
    table.GetFirstPosition(pos);
    while (table.GetNext(pos, name, value)) out.push_back(name);
    return out;
}

TEST(EntityTable, StaysSortedAndReplacesExistingValues) {
    CXmlEntityTable table = Predefined();
    EXPECT_EQ(Names(table), (std::vector<std::string>{"&amp;", "&apos;", "&gt;", "&lt;", "&quot;"}));
    ASSERT_TRUE(table.Add("&e;", "v"));
    ASSERT_TRUE(table.Add("&B;", "b"));
    ASSERT_TRUE(table.Add("&zz;", "z"));
    // Order is by byte value: 'B' (0x42) sorts before 'a' (0x61), so "&B;" comes first and "&e;"
    // falls between "&apos;" and "&gt;".
    EXPECT_EQ(Names(table),
              (std::vector<std::string>{"&B;", "&amp;", "&apos;", "&e;", "&gt;", "&lt;", "&quot;", "&zz;"}));
    std::string value;
    ASSERT_TRUE(table.LookUp("&e;", value));
    EXPECT_EQ(value, "v");
    // Re-adding a name replaces its value instead of adding a second entry, so the count stays 8.
    ASSERT_TRUE(table.Add("&e;", "w"));
    EXPECT_EQ(table.GetCount(), 8);
    ASSERT_TRUE(table.LookUp("&e;", value));
    EXPECT_EQ(value, "w");

    // Position 8 equals the count, one past the last entry: GetNext fails and leaves the name and
    // position as they were.
    int pos = 8;
    std::string name = "keep";
    EXPECT_FALSE(table.GetNext(pos, name, value));
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(pos, 8);
    table.RemoveAll();
    EXPECT_FALSE(table.GetFirstPosition(pos));
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(EntityTable, AddChecksNameAndValue) {
    struct Case {
        const char* name;
        const char* value;
        bool accepted;
        const char* stored;
    };
    // Character references in an accepted value are decoded to one byte, so "&#321;" (0x141)
    // stores 0x41, "A", while "&amp;" is stored undecoded.
    const Case cases[] = {
        {"e", "v", false, ""},
        {"&e", "v", false, ""},
        {"&1e;", "v", false, ""},
        {"&a b;", "v", false, ""},
        {"&\xC3\xA9;", "v", false, ""},  // bytes above 0x7F are no name characters here
        {"&;", "v", false, ""},
        {"&e;", "50%", false, ""},
        {"&_e;", "v", true, "v"},
        {"&:e;", "v", true, "v"},
        {"&e.1-x;", "v", true, "v"},
        {"&e;", "a&#65;b&#x42;c", true, "aAbBc"},  // text between references is kept
        {"&e;", "&#0;", false, ""},
        {"&e;", "&#65", false, ""},
        {"&e;", "&#x;", false, ""},
        {"&e;", "&#;", false, ""},
        {"&e;", "&#xD800;", false, ""},
        {"&e;", "&#99999999999;", false, ""},
        {"&e;", "&#321;", true, "A"},  // the low byte of 0x141
        {"&e;", "a&amp;b", true, "a&amp;b"},
        {"&e;", "&#X41;", false, ""},  // "X" is no hex marker: no digits, then no ';'
    };
    // A fresh table per case lets a refused Add be checked by the count staying 0.
    for (const auto& c : cases) {
        CXmlEntityTable table;
        EXPECT_EQ(table.Add(c.name, c.value), c.accepted) << c.name << " " << c.value;
        std::string value;
        if (c.accepted) {
            ASSERT_TRUE(table.LookUp(c.name, value));
            EXPECT_EQ(value, c.stored) << c.value;
        } else {
            EXPECT_EQ(table.GetCount(), 0) << c.name << " " << c.value;
        }
    }
}

TEST(EntityTable, CheckReferenceGivesTheRuleBroken) {
    const CXmlEntityTable table = Predefined();
    struct Case {
        const char* reference;
        bool ok;
        std::uint32_t rule;
    };
    // Rule 0 for a pass and for a well-formed name missing from the table; 5 for a bad name, 66
    // for a bad character reference, 68 for a missing '&' or ';'.
    const Case cases[] = {
        {"&amp;", true, 0},    {"&nosuch;", false, 0}, {"&1;", false, 5},   {"&a b;", false, 5},
        {"&#;", false, 66},    {"&#X41;", false, 66},  {"&#x;", false, 66}, {"&#12a;", false, 66},
        {"&#xG;", false, 66},  {"&amp", false, 68},    {"amp;", false, 68}, {"&;", false, 68},
        {"&#x41;", true, 0},   {"&#65;", true, 0},     {"&#0;", true, 0},   {"&#xfF;", true, 0},
    };
    for (const auto& c : cases) {
        // 1234 matches no expected rule, so each case proves the rule was written.
        std::uint32_t rule = 1234;
        EXPECT_EQ(table.CheckReference(c.reference, rule), c.ok) << c.reference;
        EXPECT_EQ(rule, c.rule) << c.reference;
    }
    // Predefined names exist only once added: an empty table refuses "&amp;" with rule 0.
    CXmlEntityTable empty;
    std::uint32_t rule = 9;
    EXPECT_FALSE(empty.CheckReference("&amp;", rule));
    EXPECT_EQ(rule, 0u);
}

TEST(EntityTable, LookUpNamedAndCharacterReferences) {
    const CXmlEntityTable table = Predefined();
    struct Case {
        const char* reference;
        bool ok;
        std::string value;  // expected value afterwards; "keep" = left as it was
    };
    // A numeric reference yields the low byte of its number; an oversized one saturates at
    // 0x7FFFFFFF, low byte 0xFF. Some failures clear the value, others leave it.
    const Case cases[] = {
        {"&#65;", true, "A"},
        {"&#x41;", true, "A"},
        {"&#0000065;", true, "A"},
        {"&#321;", true, "A"},
        {"&#0;", true, std::string(1, '\0')},
        {"&#99999999999999;", true, std::string(1, '\xFF')},  // saturated at 0x7FFFFFFF
        {"&#x0000000000000041;", true, "A"},                  // leading zeros do not count
        {"&#X41;", false, ""},
        {"&#;", false, ""},
        {"&#x;", false, ""},
        {"&#4a;", false, ""},
        {"&nosuch;", false, ""},
        {"&lt;", true, "<"},
        {"xy;", false, "keep"},
        {"&ab", false, "keep"},
        {"x;", false, ""},
    };
    for (const auto& c : cases) {
        std::string value = "keep";
        EXPECT_EQ(table.LookUp(c.reference, value), c.ok) << c.reference;
        EXPECT_EQ(value, c.value) << c.reference;
    }
}

TEST(EntityTable, CopiesAreIndependent) {
    CXmlEntityTable a = Predefined();
    CXmlEntityTable b;
    // Assignment copies the entries: a later Add to a leaves b at 5, and self-assignment through a
    // reference keeps its 5.
    b = a;
    ASSERT_TRUE(a.Add("&only;", "a"));
    EXPECT_EQ(b.GetCount(), 5);
    CXmlEntityTable& alias = b;
    b = alias;
    EXPECT_EQ(b.GetCount(), 5);
}

}  // namespace
