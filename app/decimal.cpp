#include "app/decimal.h"

#include <limits>

std::int32_t ReadDecimalInteger(const char* pszText)
{
    if (pszText == nullptr)
        return 0;
    const char* p = pszText;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';

    // Accumulated as a magnitude in 64 bits and held at the limit, so any number of
    // digits is read without overflow.
    constexpr std::int64_t kMaxMagnitude = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t nMagnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        nMagnitude = nMagnitude * 10 + (*p - '0');
        if (nMagnitude > kMaxMagnitude)
            nMagnitude = kMaxMagnitude;
    }
    if (bNegative)
        return static_cast<std::int32_t>(-nMagnitude);
    return static_cast<std::int32_t>(nMagnitude < kMaxMagnitude ? nMagnitude : kMaxMagnitude - 1);
}
