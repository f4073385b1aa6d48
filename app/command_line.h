#pragma once
// The command-line tokenizer and option scanner. The program reads its options from
// one raw command-line string: SplitCommandLine cuts it into words in place, and
// ScanNextOption walks those words as single-letter options in the manner of getopt.
//
// Words are separated by blanks (space and tab). A word that begins with a double
// quote runs to the next double quote; there is no escape character, and a quote in
// the middle of an unquoted word is an ordinary character.
//
// The state below is process-wide on purpose: the program scans its command line once,
// on the main thread, and the words and the option arguments point into the one copy
// of the line that lives until the process ends. Nothing here is reentrant or
// thread-safe.

#include <vector>

// At most this many words are taken; words after them are ignored.
inline constexpr int kMaxCommandLineWords = 128;

// The copy of the command line that the words are cut from (length + 16 bytes).
extern std::vector<char> g_commandLineCopy;
// The words, word 0 being the program name, followed by a null entry.
extern char* g_argumentTable[kMaxCommandLineWords + 1];
// The argument of the option last returned, or after the end of the options the first
// word that is not an option; null when there is none.
extern char* g_pszOptionArgument;
// Index of the next word to examine; 0 means that scanning has not begun.
extern int g_nNextArgument;
// The next option letter inside the current word (for grouped options such as -ab).
extern char* g_pszOptionCursor;

// Splits the command line into g_argumentTable and returns the number of words (0 to
// 128). A null or empty line returns 0 and leaves the table untouched. A line whose
// quoted program name is never closed, or is a lone quote, returns 0.
int SplitCommandLine(const char* pszCommandLine);

// Returns the next option letter (as an unsigned character code), '?' for a letter not
// in pszOptions or an option whose argument is missing, or -1 at the end of the
// options. A letter followed by ':' in pszOptions takes an argument, left in
// g_pszOptionArgument. Options end at the first word that does not begin with '-', at
// a lone "-", or after "--". Setting g_nNextArgument to 0 starts a new scan.
int ScanNextOption(int nWords, char* const argumentTable[], const char* pszOptions);
