/*
 * Rebuilds one raw line from argv, stopping at argc or at the first null entry, whichever comes
 * first.
 */
#include "app/raw_command_line.h"

#include <cstring>

std::string BuildRawCommandLine(int argc, const char* const argv[])
{
    std::string line;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
    {
        if (i > 0)
            line += ' ';
        const char* pszArg = argv[i];
        // An empty argument needs quotes, since unquoted it adds only blanks and SplitCommandLine
        // would drop the word.
        const bool bQuote = *pszArg == '\0' || std::strpbrk(pszArg, " \t") != nullptr;
        if (bQuote)
            line += '"';
        line += pszArg;
        if (bQuote)
            line += '"';
    }
    return line;
}
