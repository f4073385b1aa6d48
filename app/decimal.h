#pragma once
// Reads the -p value the way the C library's atoi does, minus its undefined overflow.

#include <cstdint>

// Leading blanks (space, tab) skipped, an optional sign, then decimal digits up to the
// first other character: "5x" is 5, "x" is 0, "-3" is -3, null is 0. A value beyond
// the 32-bit range is held at the nearest end of the range.
std::int32_t ReadDecimalInteger(const char* pszText);
