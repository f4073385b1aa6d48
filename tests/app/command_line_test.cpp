/*
 * Tests the command-line helpers through the globals they share. SplitCommandLine cuts a line into
 * g_argumentTable. ScanNextOption walks that table getopt-style, with g_nNextArgument as its
 * cursor and g_pszOptionArgument as its output. BuildRawCommandLine joins arguments back into one
 * line. The tables of cases fix the quoting rules, the 128-word limit and how a scan ends. A scan
 * needs g_nNextArgument set back to 0 after each split.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/raw_command_line.h"

namespace
{
using Words = std::vector<std::string>;

// The words the table holds after a split, checking the null entry after the last.
Words SplitWords(const char* pszLine, int& nCount)
{
    // Each test splits into the same global table, so the words are copied out as strings before
    // the next split overwrites it.
    nCount = SplitCommandLine(pszLine);
    Words words;
    for (int i = 0; i < nCount; ++i)
    {
        EXPECT_NE(g_argumentTable[i], nullptr) << "word " << i;
        // A null entry is reported above but not turned into a std::string, which would be
        // undefined behaviour.
        if (g_argumentTable[i] != nullptr)
            words.emplace_back(g_argumentTable[i]);
    }
    // With no words the terminator is not checked, because a null line returns 0 without writing
    // the table.
    if (nCount > 0)
    {
        EXPECT_EQ(g_argumentTable[nCount], nullptr);
    }
    return words;
}

struct SplitCase
{
    const char* what;
    const char* line;
    Words words;
};

// The program name has its own rules. A name opened by a quote runs to the next quote, and an
// unclosed one yields no words at all. A leading blank gives an empty name. Later words split on
// blanks and tabs, a quote opens a word only at its start, and a backslash is never special.
const SplitCase kSplitCases[] = {
    {"options", "prog -u addr -t C:\\dir\\file.exe -p 3",
     {"prog", "-u", "addr", "-t", "C:\\dir\\file.exe", "-p", "3"}},
    {"quoted program name with blanks", "\"/opt/my apps/rizuda\" -u a", {"/opt/my apps/rizuda", "-u", "a"}},
    {"empty quoted program name", "\"\" -u", {"", "-u"}},
    {"lone quote", "\"", {}},
    {"unclosed program name", "\"/opt/my apps -u a", {}},
    {"tabs and runs of blanks", "prog\t-u \t  addr\t", {"prog", "-u", "addr"}},
    {"program name ends at a tab", "prog\t-u", {"prog", "-u"}},
    {"a leading blank makes an empty program name", " prog -u", {"", "prog", "-u"}},
    {"quoted word with a blank", "prog -t \"a b\" x", {"prog", "-t", "a b", "x"}},
    {"empty quoted word", "prog -t \"\" x", {"prog", "-t", "", "x"}},
    {"empty quoted word at the end", "prog -t \"\"", {"prog", "-t", ""}},
    {"quote inside an unquoted word is ordinary", "prog -t a\"b c", {"prog", "-t", "a\"b", "c"}},
    {"closing quote ends the word at once", "prog \"ab\"cd", {"prog", "ab", "cd"}},
    {"unclosed quoted word runs to the end", "prog \"a b\tc", {"prog", "a b\tc"}},
    {"backslash is ordinary", "prog \\\"a b", {"prog", "\\\"a", "b"}},
    {"program name alone", "prog", {"prog"}},
    {"blanks only after the name", "prog  \t ", {"prog"}},
    {"empty line", "", {}},
};

TEST(SplitCommandLineTest, CutsWords)
{
    for (const SplitCase& c : kSplitCases)
    {
        int nCount = -1;
        const Words words = SplitWords(c.line, nCount);
        EXPECT_EQ(nCount, static_cast<int>(c.words.size())) << c.what;
        EXPECT_EQ(words, c.words) << c.what;
    }
}

// Entry 1, written by the split of "prog a", survives both the null and the empty line.
TEST(SplitCommandLineTest, NullLineLeavesTheTableAlone)
{
    ASSERT_EQ(SplitCommandLine("prog a"), 2);
    EXPECT_EQ(SplitCommandLine(nullptr), 0);
    EXPECT_EQ(SplitCommandLine(""), 0);
    ASSERT_NE(g_argumentTable[1], nullptr);
    EXPECT_STREQ(g_argumentTable[1], "a");
}

// Each line is "prog" followed by w1, w2 and so on. For 200 words the split keeps prog and w1 to
// w127, 128 in all, and puts the null at index 128. A trailing blank adds no word.
TEST(SplitCommandLineTest, TakesAtMost128Words)
{
    struct Case
    {
        int nWords;        // words on the line, program name included
        const char* tail;  // what follows the last word
        int nExpected;
    } const cases[] = {
        {127, "", 127},
        {128, "", 128},
        {128, " ", 128},
        {129, "", 128},
        {200, " ", 128},
    };
    for (const Case& c : cases)
    {
        std::string line = "prog";
        for (int i = 1; i < c.nWords; ++i)
            line += " w" + std::to_string(i);
        line += c.tail;
        int nCount = -1;
        const Words words = SplitWords(line.c_str(), nCount);
        ASSERT_EQ(nCount, c.nExpected) << c.nWords << " words";
        EXPECT_EQ(words.back(), "w" + std::to_string(c.nExpected - 1));
        EXPECT_EQ(g_argumentTable[c.nExpected], nullptr);
    }
}

// One result of the scanner: the letter (or '?', or -1) and the argument left behind.
struct Step
{
    int result;
    std::optional<std::string> argument;
    bool operator==(const Step&) const = default;
};

// gtest finds this printer by argument-dependent lookup. Printable results show as quoted letters,
// while -1 and 0xFF show as numbers.
void PrintTo(const Step& s, std::ostream* os)
{
    *os << '{';
    if (s.result > ' ' && s.result < 127)
        *os << '\'' << static_cast<char>(s.result) << '\'';
    else
        *os << s.result;
    *os << ", " << (s.argument ? '"' + *s.argument + '"' : std::string("null")) << '}';
}

std::vector<Step> ScanAll(const char* pszLine, const char* pszOptions)
{
    const int nWords = SplitCommandLine(pszLine);
    // Splitting does not reset the scanner, so its cursor is set to 0 before each scan.
    g_nNextArgument = 0;
    std::vector<Step> steps;
    for (int i = 0; i < 300; ++i)  // a bound, so a scanner that never ends fails instead of hanging
    {
        const int n = ScanNextOption(nWords, g_argumentTable, pszOptions);
        // The argument is read after every call, the last one included. On the final -1 it holds
        // the first operand: the word after "--", a lone "-" or even an empty word. It is null
        // when no word is left.
        steps.push_back({n, g_pszOptionArgument ? std::optional<std::string>(g_pszOptionArgument) : std::nullopt});
        if (n == -1)
            break;
    }
    return steps;
}

struct ScanCase
{
    const char* what;
    const char* line;
    const char* options;
    std::vector<Step> steps;
};

const std::optional<std::string> none;
const char* const kStartup = "p:u:l:t:";

// Each case lists every result up to -1. Every letter of kStartup has a ':', so each takes an
// argument from the rest of its word or else the whole next word, even one starting with '-'. An
// unknown letter, ':' itself, or a letter with no argument left gives '?' and no argument.
const ScanCase kScanCases[] = {
    {"the usual options", "prog -u addr -t C:\\dir\\file.exe -p 3", kStartup,
     {{'u', "addr"}, {'t', "C:\\dir\\file.exe"}, {'p', "3"}, {-1, none}}},
    {"quoted program name", "\"/opt/my apps/rizuda\" -u a", kStartup, {{'u', "a"}, {-1, none}}},
    {"argument in the same word", "prog -uaddr", kStartup, {{'u', "addr"}, {-1, none}}},
    {"unknown letter, then its neighbour", "prog -xu addr", kStartup, {{'?', none}, {'u', "addr"}, {-1, none}}},
    {"missing argument ends the scan", "prog -u", kStartup, {{'?', none}, {-1, none}}},
    {"an option after an operand is not scanned", "prog file -u addr", kStartup, {{-1, "file"}}},
    {"-- ends the options", "prog -- -u addr", kStartup, {{-1, "-u"}}},
    {"-- at the end", "prog -u a --", kStartup, {{'u', "a"}, {-1, none}}},
    {"lone - ends the options", "prog - -u addr", kStartup, {{-1, "-"}}},
    {"quoted argument with a blank", "prog -t \"/tmp/my file.run\"", kStartup,
     {{'t', "/tmp/my file.run"}, {-1, none}}},
    {"empty quoted argument", "prog -t \"\" -u a", kStartup, {{'t', ""}, {'u', "a"}, {-1, none}}},
    {"quote in the middle of an argument", "prog -t a\"b c", kStartup, {{'t', "a\"b"}, {-1, "c"}}},
    {"the next word is the argument whatever it is", "prog -u -t", kStartup, {{'u', "-t"}, {-1, none}}},
    {"an empty word ends the options", "prog \"\" -u a", kStartup, {{-1, ""}}},
    {"no options", "prog", kStartup, {{-1, none}}},
    {"empty line", "", kStartup, {{-1, none}}},
    {"repeated option", "prog -u a -u b", kStartup, {{'u', "a"}, {'u', "b"}, {-1, none}}},
    {"grouped flags", "prog -ab -c x y", "abc:", {{'a', none}, {'b', none}, {'c', "x"}, {-1, "y"}}},
    {"flags then an option taking the rest", "prog -abcval", "abc:", {{'a', none}, {'b', none}, {'c', "val"}, {-1, none}}},
    {"grouped flags, argument missing", "prog -ac", "abc:", {{'a', none}, {'?', none}, {-1, none}}},
    {"':' is never an option", "prog -: -u a", kStartup, {{'?', none}, {'u', "a"}, {-1, none}}},
    {"unknown letters one by one", "prog -xyz", kStartup, {{'?', none}, {'?', none}, {'?', none}, {-1, none}}},
    // A high byte comes back as its unsigned code, never as the -1 that ends the scan.
    {"byte 0xFF as an option", "prog -\xFF -u a", "\xFFu:", {{0xFF, none}, {'u', "a"}, {-1, none}}},
    {"byte 0xFF not an option", "prog -\xFF -u a", kStartup, {{'?', none}, {'u', "a"}, {-1, none}}},
};

TEST(ScanNextOptionTest, WalksTheOptions)
{
    for (const ScanCase& c : kScanCases)
    {
        const std::vector<Step> steps = ScanAll(c.line, c.options);
        EXPECT_EQ(steps, c.steps) << c.what << ": " << testing::PrintToString(steps);
    }
}

// After -1 the scanner stays ended: another call gives -1 again, with "file" still as the
// argument.
TEST(ScanNextOptionTest, StaysEndedAndRestartsFromZero)
{
    const int nWords = SplitCommandLine("prog -u a file");
    g_nNextArgument = 0;
    EXPECT_EQ(ScanNextOption(nWords, g_argumentTable, kStartup), 'u');
    EXPECT_EQ(ScanNextOption(nWords, g_argumentTable, kStartup), -1);
    EXPECT_EQ(ScanNextOption(nWords, g_argumentTable, kStartup), -1);
    EXPECT_STREQ(g_pszOptionArgument, "file");

    // A cursor left inside a grouped word is forgotten when a new scan begins.
    const int nWords2 = SplitCommandLine("prog -ab");
    g_nNextArgument = 0;
    EXPECT_EQ(ScanNextOption(nWords2, g_argumentTable, "ab"), 'a');
    // Setting the cursor back to 0 starts a new scan, which gives 'a' again rather than going on
    // inside "-ab".
    g_nNextArgument = 0;
    EXPECT_EQ(ScanNextOption(nWords2, g_argumentTable, "ab"), 'a');
}

// Arguments as the kernel gives them, rebuilt into one line and split again.
TEST(RawCommandLineTest, SplitGivesBackTheArguments)
{
    // The cases cover blanks and tabs inside words, empty words including an empty program name,
    // quotes inside or at the end of a word, and a program name alone.
    const Words cases[] = {
        {"rizuda", "-u", "http://127.0.0.1/a b.xml", "-t", "/tmp/my file.run"},
        {"/opt/my apps/rizuda", "-p", "3"},
        {"rizuda", "a\tb", "\t", " ", "trailing "},
        {"rizuda", "", "x", ""},
        {"", "-u", ""},
        {"rizuda", "a\"b", "x\"", "-t", "C:\\dir\\\"q\""},
        {"rizuda"},
    };
    for (const Words& args : cases)
    {
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        const std::string line = BuildRawCommandLine(static_cast<int>(args.size()), argv.data());
        int nCount = -1;
        EXPECT_EQ(SplitWords(line.c_str(), nCount), args) << "line: " << line;
    }
}

TEST(RawCommandLineTest, QuotesOnlyWhatNeedsIt)
{
    // Only empty words and words with a blank or tab are quoted. "e\"f" stays bare because the
    // splitter treats a quote inside an unquoted word as ordinary. A count of 0 gives an empty
    // line.
    const char* const argv[] = {"prog", "a b", "", "c\td", "e\"f", nullptr};
    EXPECT_EQ(BuildRawCommandLine(5, argv), "prog \"a b\" \"\" \"c\td\" e\"f");
    EXPECT_EQ(BuildRawCommandLine(0, argv), "");
}
}  // namespace
