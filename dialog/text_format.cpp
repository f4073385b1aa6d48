/*
 * Fills text templates, formats numbers with std::to_chars and cuts a file name from a request
 * path.
 */
#include "dialog/text_format.h"

#include <charconv>
#include <cmath>

void ReplaceEvery(std::string& text, std::string_view what, std::string_view with)
{
    // An empty pattern would match at every position without end.
    if (what.empty())
        return;
    std::string::size_type pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos)
    {
        text.replace(pos, what.size(), with);
        // Skipping past the inserted text ends the loop even when with contains what, as when %1
        // is replaced by %1%1.
        pos += with.size();
    }
}

std::string FormatFixed(double value, int nDecimals)
{
    // to_chars formats as printf does in the C locale, so a user locale with a decimal
    // comma can't change the texts.
    if (!std::isfinite(value))
        value = 0.0;
    // Fits the largest double's 309 integer digits plus some decimals; otherwise to_chars fails
    // and an empty text is returned.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, nDecimals);
    if (result.ec != std::errc())
        return {};
    return std::string(buffer, result.ptr);
}

std::string FormatInteger(std::int64_t value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string DisplayNameOf(const std::string& object)
{
    std::string::size_type separator = object.rfind('/');
    if (separator == std::string::npos)
        separator = object.rfind('\\');
    if (separator == std::string::npos || object.size() <= 1)
        return object;
    return object.substr(separator + 1);
}
