/*
 * Tests how CDownloadApp derives the application name from the program path, and that an app with
 * a default platform still initialises.
 */
#include "app/download_app.h"

#include <gtest/gtest.h>

namespace
{
TEST(DownloadAppTest, NameIsTheExecutableWithoutDirectoryAndExtension)
{
    // The name is the text after the last '/' with the last dot and what follows it removed.
    // "/opt/a.b.c" gives "a.b". A dot in a directory or at the start of the name stays.
    struct Case
    {
        const char* path;
        const char* name;
    } const cases[] = {
        {"/usr/bin/rizuda", "rizuda"},
        {"rizuda", "rizuda"},
        {"./rizuda.bin", "rizuda"},
        {"/opt/my.apps/rizuda", "rizuda"},
        {"/opt/a.b.c", "a.b"},
        {"/home/u/.rizuda", ".rizuda"},
        {"rizuda.", "rizuda"},
        {"/usr/bin/", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDownloadApp::AppNameFromProgramPath(c.path), c.name) << c.path;
}

TEST(DownloadAppTest, RunsTheStepsThatExist)
{
    CDownloadApp app("rizuda", "rizuda -u x -t y", CDownloadAppPlatform{});
    EXPECT_EQ(app.GetAppName(), "rizuda");
    EXPECT_EQ(app.GetCommandLine(), "rizuda -u x -t y");
    EXPECT_TRUE(app.InitInstance());

    CDownloadApp bare("rizuda", "", CDownloadAppPlatform{});
    EXPECT_TRUE(bare.InitInstance());
}
}  // namespace
