#include "app/command_line.h"

#include <cstring>
#include <new>

std::vector<char> g_commandLineCopy;
char* g_argumentTable[kMaxCommandLineWords + 1];
char* g_pszOptionArgument = nullptr;
int g_nNextArgument = 0;
char* g_pszOptionCursor = nullptr;

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Takes a fresh copy of the line; false when memory ran out (the old copy is gone
// either way, as are the words that pointed into it).
bool CopyCommandLine(const char* pszCommandLine, std::size_t nLength)
{
    std::vector<char>().swap(g_commandLineCopy);
    try
    {
        // 16 spare bytes, zero-filled, so the copy is always terminated.
        g_commandLineCopy.assign(nLength + 16, '\0');
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    std::memcpy(g_commandLineCopy.data(), pszCommandLine, nLength);
    return true;
}
}  // namespace

int SplitCommandLine(const char* pszCommandLine)
{
    if (pszCommandLine == nullptr || *pszCommandLine == '\0')
        return 0;

    g_argumentTable[0] = nullptr;
    if (!CopyCommandLine(pszCommandLine, std::strlen(pszCommandLine)))
        return 0;
    char* p = g_commandLineCopy.data();

    // Word 0, the program name: a quoted name may hold blanks and must be closed.
    char* pszProgram;
    if (*p == '"')
    {
        pszProgram = ++p;
        if (*p == '\0')
            return 0;
        while (*p != '"')
        {
            if (*p == '\0')
                return 0;
            ++p;
        }
        *p++ = '\0';
    }
    else
    {
        pszProgram = p;
        while (*p != '\0' && !IsBlank(*p))
            ++p;
        if (*p != '\0')
            *p++ = '\0';
    }
    g_argumentTable[0] = pszProgram;
    g_argumentTable[1] = nullptr;

    int nCount = 1;
    for (;;)
    {
        while (IsBlank(*p))
            ++p;
        if (*p == '\0')
            return nCount;

        char* pszWord;
        if (*p == '"')
        {
            // A quoted word ends at the next quote even when letters follow it at once.
            pszWord = ++p;
            while (*p != '\0' && *p != '"')
                ++p;
        }
        else
        {
            pszWord = p;
            while (*p != '\0' && !IsBlank(*p))
                ++p;
        }
        g_argumentTable[nCount++] = pszWord;
        g_argumentTable[nCount] = nullptr;

        if (*p == '\0')
            return nCount;
        *p++ = '\0';
        if (nCount == kMaxCommandLineWords)
            return kMaxCommandLineWords;
    }
}

int ScanNextOption(int nWords, char* const argumentTable[], const char* pszOptions)
{
    if (g_nNextArgument == 0)
        g_pszOptionCursor = nullptr;
    g_pszOptionArgument = nullptr;

    if (g_pszOptionCursor == nullptr || *g_pszOptionCursor == '\0')
    {
        if (g_nNextArgument == 0)
            g_nNextArgument = 1;  // word 0, the program name, is never scanned
        char* pszWord = g_nNextArgument < nWords ? argumentTable[g_nNextArgument] : nullptr;
        if (pszWord == nullptr || pszWord[0] != '-' || pszWord[1] == '\0')
        {
            g_pszOptionArgument = pszWord;
            return -1;
        }
        if (std::strcmp(pszWord, "--") == 0)
        {
            ++g_nNextArgument;
            g_pszOptionArgument = g_nNextArgument < nWords ? argumentTable[g_nNextArgument] : nullptr;
            return -1;
        }
        g_pszOptionCursor = pszWord + 1;
        ++g_nNextArgument;
    }

    // The letter is returned as an unsigned code so that a byte such as 0xFF can never
    // be mistaken for the end of the options.
    const unsigned char letter = static_cast<unsigned char>(*g_pszOptionCursor++);
    // The option string is ASCII and UTF-8 continuation or lead bytes never equal an
    // ASCII byte, so a byte search is multibyte-safe here.
    const char* pszSpec = std::strchr(pszOptions, letter);
    if (pszSpec == nullptr || letter == ':')
        return '?';
    if (pszSpec[1] != ':')
        return letter;

    if (*g_pszOptionCursor != '\0')
    {
        g_pszOptionArgument = g_pszOptionCursor;
        g_pszOptionCursor = nullptr;
        return letter;
    }
    if (g_nNextArgument >= nWords)
        return '?';  // the cursor stays at the end of the word, so the next call ends the scan
    g_pszOptionArgument = argumentTable[g_nNextArgument++];
    return letter;
}
