/*
 * Checks how CDownloadOptions reads a command line. Each table row gives one line and the address,
 * target path, -l value and pause it must produce. The second test shows that with a null second
 * argument the address is still stored, but no configuration is loaded into m_config.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
// One command line and the four fields expected from it; what labels the case in the failure
// output.
struct OptionsCase
{
    const char* what;
    const char* line;
    const char* address;
    const char* target;
    const char* optionL;
    std::int32_t pause;
};

// The rows fix the scan rules. Later options overwrite earlier ones. The pause keeps only the
// leading digits and is clamped to the int32 range, so 99999999999 becomes 2147483647. Letters may
// be bundled, so "-zt y" sets the target. Scanning stops at the first operand or at "--". An
// option's argument is taken even when it starts with a dash.
const OptionsCase kOptionsCases[] = {
    {"empty line: every default", "", "", "", "", 0},
    {"no options", "rizuda", "", "", "", 0},
    {"address and target", "rizuda -u x -t y", "x", "y", "", 0},
    {"target path as written", "rizuda -t \"../my dir/setup.run\"", "", "../my dir/setup.run", "", 0},
    {"pause", "rizuda -p 3", "", "", "", 3},
    {"pause with trailing letters", "rizuda -p 5x", "", "", "", 5},
    {"pause without digits", "rizuda -p x", "", "", "", 0},
    {"negative pause", "rizuda -p -3", "", "", "", -3},
    {"pause beyond the range", "rizuda -p 99999999999", "", "", "", std::numeric_limits<std::int32_t>::max()},
    {"later options win", "rizuda -t a -u x -t b -p 1 -p 2 -u y", "y", "b", "", 2},
    {"-l is stored and nothing else", "rizuda -l value -u x", "x", "", "value", 0},
    {"unknown letters and a missing argument are ignored", "rizuda -q -u x -zt y -p", "x", "y", "", 0},
    {"options after an operand are not read", "rizuda file -u x", "", "", "", 0},
    {"options after -- are not read", "rizuda -u a -- -u x", "a", "", "", 0},
    {"an option's argument may look like an option", "rizuda -u -t", "-t", "", "", 0},
};

TEST(DownloadOptionsTest, ScansTheCommandLine)
{
    // Records are built one after another in one process, as a second run would be:
    // each one scans its own line.
    for (const OptionsCase& c : kOptionsCases)
    {
        // Each record is built from scratch with a null second argument, so only the line decides
        // the fields.
        const CDownloadOptions options(c.line, nullptr);
        EXPECT_EQ(options.m_strAddress, c.address) << c.what;
        EXPECT_EQ(options.m_strTargetPath, c.target) << c.what;
        EXPECT_EQ(options.m_strOptionL, c.optionL) << c.what;
        EXPECT_EQ(options.m_nPauseSeconds, c.pause) << c.what;
    }
}

TEST(DownloadOptionsTest, WithoutAFacilityNothingIsFetched)
{
    const CDownloadOptions options("rizuda -u http://127.0.0.1:1/config.xml -t out", nullptr);
    EXPECT_EQ(options.m_strAddress, "http://127.0.0.1:1/config.xml");
    // The address names a server, yet the configuration stays without a DOWNLOADURL node, because
    // nothing was fetched.
    EXPECT_EQ(options.m_config.FindByPath("DOWNLOAD_OPTIONS.DOWNLOADURL"), nullptr);
}
}  // namespace
