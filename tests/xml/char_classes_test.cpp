#include "xml/char_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Reads the productions file the way a person reads it: every "#xA" or "[#xA-#xB]" of a
// line, sorted by code. Independent of how the library typed its tables.
std::map<std::string, Ranges> ReadProductions() {
    std::ifstream in(std::string(RIZUDA_SOURCE_DIR) + "/tests/xml/data/xml-character-classes.txt");
    std::map<std::string, Ranges> result;
    std::string line;
    const std::regex head(R"(^\[\d+\]\s+(\w+)\s+::=)");
    const std::regex item(R"(\[#x([0-9A-Fa-f]+)-#x([0-9A-Fa-f]+)\]|#x([0-9A-Fa-f]+))");
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, head)) continue;
        Ranges& ranges = result[m[1].str()];
        const std::string body = m.suffix().str();
        for (auto it = std::sregex_iterator(body.begin(), body.end(), item); it != std::sregex_iterator(); ++it) {
            const std::smatch& r = *it;
            if (r[3].matched) {
                const auto v = static_cast<std::uint32_t>(std::stoul(r[3].str(), nullptr, 16));
                ranges.emplace_back(v, v);
            } else {
                ranges.emplace_back(static_cast<std::uint32_t>(std::stoul(r[1].str(), nullptr, 16)),
                                    static_cast<std::uint32_t>(std::stoul(r[2].str(), nullptr, 16)));
            }
        }
        std::sort(ranges.begin(), ranges.end());
    }
    return result;
}

Ranges ToPairs(std::span<const CXmlCharRange> table) {
    Ranges out;
    for (const auto& r : table) out.emplace_back(r.first, r.last);
    return out;
}

TEST(CharClasses, TablesMatchTheProductionsFile) {
    const auto productions = ReadProductions();
    const std::pair<const char*, std::span<const CXmlCharRange>> tables[] = {
        {"Char", XmlCharRanges()},         {"BaseChar", XmlBaseCharRanges()},
        {"Ideographic", XmlIdeographicRanges()}, {"CombiningChar", XmlCombiningCharRanges()},
        {"Digit", XmlDigitRanges()},       {"Extender", XmlExtenderRanges()},
    };
    ASSERT_EQ(productions.size(), 6u) << "productions file not found or changed";
    for (const auto& [name, table] : tables) {
        ASSERT_TRUE(productions.count(name)) << name;
        EXPECT_EQ(ToPairs(table), productions.at(name)) << name;
    }
    EXPECT_EQ(productions.at("Char").size(), 6u);
    EXPECT_EQ(productions.at("BaseChar").size(), 202u);
    EXPECT_EQ(productions.at("Ideographic").size(), 3u);
    EXPECT_EQ(productions.at("CombiningChar").size(), 95u);
    EXPECT_EQ(productions.at("Digit").size(), 15u);
    EXPECT_EQ(productions.at("Extender").size(), 11u);
}

// Membership bitmap of a production over the codes 0 to kLimit - 1, filled range by range.
constexpr std::uint32_t kLimit = 0x110002;

std::vector<bool> Bitmap(const Ranges& ranges) {
    std::vector<bool> bits(kLimit);
    for (const auto& [a, b] : ranges)
        for (std::uint32_t c = a; c <= b && c < kLimit; ++c) bits[c] = true;
    return bits;
}

// Every code up to past 0x10FFFF, plus the sign-widened bytes, against the file: catches
// both a wrong binary search and a wrong ASCII fast path.
TEST(CharClasses, EveryCodeAgreesWithTheFile) {
    const auto p = ReadProductions();
    ASSERT_EQ(p.size(), 6u);
    const auto chars = Bitmap(p.at("Char")), bases = Bitmap(p.at("BaseChar")),
               ideos = Bitmap(p.at("Ideographic")), digits = Bitmap(p.at("Digit")),
               combs = Bitmap(p.at("CombiningChar")), exts = Bitmap(p.at("Extender"));
    for (std::uint32_t c = 0; c < kLimit; ++c) {
        const bool letter = bases[c] || ideos[c];
        const bool name = letter || digits[c] || c == '-' || c == '.' || c == ':' || c == '_' || combs[c] || exts[c];
        if (IsChar(c) != chars[c] || IsBaseChar(c) != bases[c] || IsIdeographic(c) != ideos[c] ||
            IsDigit(c) != digits[c] || IsCombiningChar(c) != combs[c] || IsExtender(c) != exts[c] ||
            IsLetter(c) != letter || IsNameChar(c) != name)
            FAIL() << "class mismatch at code 0x" << std::hex << c;
    }
    for (std::uint32_t b = 0x80; b <= 0xFF; ++b) {
        const std::uint32_t widened = 0xFFFFFF00u | b;
        EXPECT_FALSE(IsChar(widened) || IsLetter(widened) || IsNameChar(widened) || IsPubidChar(widened) ||
                     IsSpace(widened) || IsDigit(widened) || IsExtender(widened) || IsCombiningChar(widened))
            << std::hex << widened;
    }
}

struct ClassCase {
    bool (*fn)(std::uint32_t);
    const char* name;
    std::vector<std::uint32_t> members;
    std::vector<std::uint32_t> others;
};

TEST(CharClasses, DocumentedMembersAndNonMembers) {
    const ClassCase cases[] = {
        {IsSpace, "IsSpace", {0x20, 0x09, 0x0D, 0x0A}, {0x0B, 0x0C, 0xA0, 0, 0xFFFFFFC0}},
        {IsLetter, "IsLetter", {'A', 'z', 0xC0, 0xD7A3, 0x3007, 0x4E00, 0x1150},
         {0xD7, 0xF7, '0', '_', 0x10000, 0xFFFFFFC0}},
        {IsNameChar, "IsNameChar", {'-', '.', ':', '_', '0', '9', 0x0660, 0x0300, 0xB7},
         {' ', '/', '=', ';', 0x10000, 0xFFFFFFC0}},
        {IsChar, "IsChar", {0x09, 0x0A, 0x0D, 0x20, 0xD7FF, 0xE000, 0xFFFD, 0x10000, 0x10FFFF},
         {0x00, 0x08, 0x0B, 0xFFFE, 0xFFFF, 0xD800, 0x110000, 0xFFFFFFC0}},
        {IsPubidChar, "IsPubidChar", {'%', '\'', ' ', 0x0D, 0x0A, 'a', 'Z', '5', '-', '(', ')', '+', ',', '.',
                                      '/', ':', '=', '?', ';', '!', '*', '#', '@', '$', '_'},
         {0x09, '"', '&', '<', '>', 0xC0, 0xFFFFFFC0}},
        {IsDigit, "IsDigit", {'0', '9', 0x0F29}, {'a', 0x10000, 0xFFFFFFC0}},
        {IsExtender, "IsExtender", {0xB7, 0x30FE}, {'-', 0x10000, 0xFFFFFFC0}},
        {IsCombiningChar, "IsCombiningChar", {0x0300, 0x309A}, {'a', 0x10000, 0xFFFFFFC0}},
        {IsIdeographic, "IsIdeographic", {0x3007, 0x9FA5}, {'a', 0x10000, 0xFFFFFFC0}},
        {IsBaseChar, "IsBaseChar", {'a', 0xD7A3}, {0x4E00, 0x10000, 0xFFFFFFC0}},
    };
    for (const auto& c : cases) {
        for (auto code : c.members) EXPECT_TRUE(c.fn(code)) << c.name << " " << std::hex << code;
        for (auto code : c.others) EXPECT_FALSE(c.fn(code)) << c.name << " " << std::hex << code;
    }
}

TEST(CharClasses, PubidCharIsExactlyItsProduction) {
    const std::string punctuation = "-'()+,./:=?;!*#@$_%";
    for (std::uint32_t c = 0; c < 0x100; ++c) {
        const bool expected = c == 0x20 || c == 0x0D || c == 0x0A || (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              (c != 0 && punctuation.find(static_cast<char>(c)) != std::string::npos);
        EXPECT_EQ(IsPubidChar(c), expected) << std::hex << c;
    }
}

}  // namespace
