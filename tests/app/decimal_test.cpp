/*
 * Checks ReadDecimalInteger. After leading spaces and tabs it takes one optional sign and the
 * decimal digits up to the first other character. It gives 0 when no digit follows and for a null
 * pointer. Values past the int32 range clamp to kMax or kMin instead of overflowing, as 2147483648
 * and -2147483649 show.
 */
#include "app/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(ReadDecimalIntegerTest, ReadsLikeAtoiWithoutOverflow)
{
    struct Case
    {
        const char* text;
        std::int32_t value;
    } const cases[] = {
        {"5", 5},
        {"5x", 5},
        {"x", 0},
        {"-3", -3},
        {"+8", 8},
        {" \t 7", 7},
        {"007", 7},
        {"", 0},
        {"-", 0},
        {"- 3", 0},
        {"+-3", 0},
        {"0x10", 0},
        {"3 4", 3},
        {"\n5", 0},  // only spaces and tabs are blanks
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"99999999999999999999999999", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"-99999999999999999999999999", kMin},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimalInteger(c.text), c.value) << (c.text ? c.text : "(null)");
}
}  // namespace
