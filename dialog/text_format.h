#pragma once
// Building the dialog's texts from configuration templates.

#include <cstdint>
#include <string>
#include <string_view>

// Replaces every occurrence of what, left to right; replacements are not scanned again.
void ReplaceEvery(std::string& text, std::string_view what, std::string_view with);

// A number with a fixed count of decimals, printf-rounded, always with "." as the
// decimal separator whatever the process's locale ("%0.Nf" in the C locale).
std::string FormatFixed(double value, int nDecimals);

// A whole number in decimal ("%d", without the 32-bit limit).
std::string FormatInteger(std::int64_t value);

// The file name shown in texts: the part of the object after its last "/" (else its
// last "\"); the whole object when it has neither or is at most 1 character long.
std::string DisplayNameOf(const std::string& object);
