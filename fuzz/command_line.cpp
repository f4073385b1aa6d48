// SplitCommandLine and ScanNextOption on any line: the words agree with a plain
// re-statement of the splitting rules below, and the scan ends, returning only
// accepted letters, '?' or -1, with arguments that point into the copied line.
//
// Input: "options NUL line" chooses the option string; without a NUL the whole input
// is the line and the options are the program's own "p:u:l:t:".

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz/fuzz_check.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The words the splitting rules give, or none for a line the program name breaks.
std::vector<std::string> ExpectedWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    if (line[0] == '"')
    {
        const std::size_t close = line.find('"', 1);
        if (line.size() == 1 || close == std::string::npos)
            return {};
        words.push_back(line.substr(1, close - 1));
        i = close + 1;
    }
    else
    {
        std::size_t end = 0;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        words.push_back(line.substr(0, end));
        i = end + 1;
    }
    while (i < line.size() && words.size() < static_cast<std::size_t>(kMaxCommandLineWords))
    {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::size_t end = i;
        if (line[i] == '"')
        {
            ++i;
            end = line.find('"', i);
            if (end == std::string::npos)
                end = line.size();
        }
        else
        {
            while (end < line.size() && !IsBlank(line[end]))
                ++end;
        }
        words.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

bool PointsIntoCopy(const char* p)
{
    return p >= g_commandLineCopy.data() && p < g_commandLineCopy.data() + g_commandLineCopy.size();
}

}  // namespace

int rizuda_fuzz_command_line(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string options = "p:u:l:t:";
    std::string line = input;
    const std::size_t nul = input.find('\0');
    if (nul != std::string::npos)
    {
        options = input.substr(0, nul);
        line = input.substr(nul + 1);
        line = line.c_str();  // the program's line ends at the first NUL
    }

    // The scanner is built to run once per process; each input starts a new scan.
    g_nNextArgument = 0;
    g_pszOptionCursor = nullptr;
    g_pszOptionArgument = nullptr;

    const int count = SplitCommandLine(line.c_str());
    FUZZ_CHECK(count >= 0 && count <= kMaxCommandLineWords);
    if (line.empty())
    {
        FUZZ_CHECK(count == 0);
        return 0;
    }
    const std::vector<std::string> expected = ExpectedWords(line);
    FUZZ_CHECK(static_cast<std::size_t>(count) == expected.size());
    for (int i = 0; i < count; ++i)
    {
        FUZZ_CHECK(g_argumentTable[i] != nullptr && PointsIntoCopy(g_argumentTable[i]));
        FUZZ_CHECK(g_argumentTable[i] == expected[static_cast<std::size_t>(i)]);
    }
    if (count == 0)
        return 0;
    FUZZ_CHECK(g_argumentTable[count] == nullptr);

    // Every call either consumes a letter or a word, or ends the scan.
    const std::size_t bound = line.size() + static_cast<std::size_t>(count) + 2;
    std::size_t calls = 0;
    for (;;)
    {
        FUZZ_CHECK(++calls <= bound);
        const int letter = ScanNextOption(count, g_argumentTable, options.c_str());
        if (letter == -1)
        {
            FUZZ_CHECK(g_pszOptionArgument == nullptr || PointsIntoCopy(g_pszOptionArgument));
            break;
        }
        FUZZ_CHECK(letter > 0 && letter <= 0xFF);
        if (letter == '?')
            continue;
        const char* at = std::strchr(options.c_str(), letter);
        FUZZ_CHECK(at != nullptr && letter != ':');
        if (at[1] == ':')
            FUZZ_CHECK(g_pszOptionArgument != nullptr && PointsIntoCopy(g_pszOptionArgument));
        else
            FUZZ_CHECK(g_pszOptionArgument == nullptr);
    }
    return 0;
}
