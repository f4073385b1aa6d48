/*
 * Unit tests of the dialog's text helpers: the display name taken from a URL object, placeholder
 * replacement, fixed-point number formatting, and confining a configured program path to a base
 * folder. Each test is table-driven or a short run of assertions, shares no state and needs no
 * order.
 */
#include "dialog/text_format.h"

#include <gtest/gtest.h>

#include "dialog/program_path.h"

namespace
{
TEST(TextFormatTest, DisplayNameIsTheLastSegmentOfTheObject)
{
    struct Case
    {
        const char* pszObject;
        const char* pszName;
    } cases[] = {
        {"/dir/setup.exe", "setup.exe"}, {"/dir/", ""},          {"/", "/"},     {"", ""},
        {"dir\\setup.exe", "setup.exe"}, {"/a\\b/c", "c"},        {"x", "x"},     {"/setup.exe?v=2", "setup.exe?v=2"},
    };
    // Both separators count. "/a\\b/c" gives "c", a trailing separator gives an empty name, and a
    // lone "/" stays "/". A query string stays attached to the name.
    for (const Case& c : cases)
        EXPECT_EQ(DisplayNameOf(c.pszObject), c.pszName) << c.pszObject;
}

TEST(TextFormatTest, PlaceholdersAreReplacedEverywhereFirstThenSecond)
{
    std::string text = "%1 and %1 from %2";
    ReplaceEvery(text, "%1", "file%2");
    ReplaceEvery(text, "%2", "host");
    // The "%2" the file name brought in is replaced too.
    EXPECT_EQ(text, "filehost and filehost from host");
    // Inserted text is not scanned again. Each of the two "%1" becomes "%1%1" once, giving four,
    // so a replacement that contains its own pattern cannot loop.
    text = "%1%1";
    ReplaceEvery(text, "%1", "%1%1");
    EXPECT_EQ(text, "%1%1%1%1");
}

TEST(TextFormatTest, FixedFormatRoundsLikePrintf)
{
    EXPECT_EQ(FormatFixed(2.345, 2), "2.35");  // 2.345 is stored a little above
    EXPECT_EQ(FormatFixed(0.125, 2), "0.12");  // exactly half: to even, as printf
    EXPECT_EQ(FormatFixed(1023.96, 1), "1024.0");
    EXPECT_EQ(FormatFixed(511.5, 0), "512");
    // 1e300 printed with no decimals has 301 digits, so the result is not cut to a fixed buffer.
    EXPECT_EQ(FormatFixed(1e300, 0).size(), 301u);
    EXPECT_EQ(FormatInteger(-3), "-3");
}

TEST(TextFormatTest, ProgramPathStaysInsideTheFolder)
{
    struct Case
    {
        const char* pszRelative;
        bool bAllowed;
        const char* pszProgram;
        const char* pszDirectory;
    } cases[] = {
        {"Vendor\\App\\app.exe", true, "/pf/Vendor/App/app.exe", "/pf/Vendor/App"},
        {"app", true, "/pf/app", "/pf"},
        {"", true, "/pf/", "/pf"},
        {"a..b/..c/d..", true, "/pf/a..b/..c/d..", "/pf/a..b/..c"},
        {"..", false, "", ""},
        {"a/../b", false, "", ""},
        {"a\\..", false, "", ""},
        {"/abs", false, "", ""},
        {"\\abs", false, "", ""},
    };
    // A path is refused when it starts with either separator or when any segment, split at "/" or
    // "\\", is exactly "..". Dots inside names such as "a..b" pass. The directory is the program
    // path up to its last separator, so an empty relative path gives "/pf/" and "/pf".
    for (const Case& c : cases)
    {
        std::string program;
        std::string directory;
        EXPECT_EQ(ConfinedProgramPath("/pf", c.pszRelative, program, directory), c.bAllowed) << c.pszRelative;
        if (c.bAllowed)
        {
            EXPECT_EQ(program, c.pszProgram);
            EXPECT_EQ(directory, c.pszDirectory);
        }
    }
}
}  // namespace
