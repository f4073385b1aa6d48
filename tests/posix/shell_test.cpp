/*
 * Tests the POSIX shell layer: OpenFile runs an executable directly after giving its owner the
 * execute bit and hands any other file to xdg-open; GetProgramFilesFolder reads
 * RIZUDA_PROGRAM_FILES with /opt as fallback; Launch starts a program in a given folder without
 * waiting. Each test works in a fresh temp folder, where scripts are written with an exact mode,
 * and a stub xdg-open placed first on PATH records the arguments it gets.
 */
#include "platform/posix/posix_shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/posix/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace
{
class ShellTest : public ::testing::Test
{
protected:
    bool WriteScript(const std::string& name, const std::string& body, mode_t mode)
    {
        // The chmod after writing sets the exact mode the test names, whatever the umask gave the
        // new file.
        return m_folder.Write(name, "#!/bin/sh\n" + body) && ::chmod(m_folder.File(name).c_str(), mode) == 0;
    }

    mode_t ModeOf(const std::string& path)
    {
        struct stat info;
        // Masking with 07777 keeps the permission and special bits and drops the file type; a
        // failed stat gives 0.
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    CTempFolder m_folder;
    CPosixShell m_shell;
};

// A downloaded script or binary arrives without the execute bit: it is given one for
// its owner, run directly, and waited for.
TEST_F(ShellTest, OpenFileRunsExecutablesDirectlyAndWaits)
{
    std::string marker = m_folder.File("ran");
    // The script is written without an execute bit and records "$#", so "0" means OpenFile passed
    // it no arguments.
    ASSERT_TRUE(WriteScript("setup.run", "echo \"$#\" > '" + marker + "'\n", 0644));
    auto pProcess = m_shell.OpenFile(m_folder.File("setup.run"));
    ASSERT_TRUE(pProcess);
    pProcess->Wait();
    EXPECT_EQ(ReadFile(marker), "0\n");
    // 0644 becomes 0744: only the owner's execute bit is added.
    EXPECT_EQ(ModeOf(m_folder.File("setup.run")), 0744);

    // A copy of /bin/true checks the same path for a binary, 0600 becoming 0700.
    ASSERT_TRUE(m_folder.Write("tool", ReadFile("/bin/true")));
    ASSERT_EQ(::chmod(m_folder.File("tool").c_str(), 0600), 0);
    pProcess = m_shell.OpenFile(m_folder.File("tool"));
    ASSERT_TRUE(pProcess);
    pProcess->Wait();
    EXPECT_EQ(ModeOf(m_folder.File("tool")), 0700);
}

// Any other file goes to xdg-open as one argument, however its name looks: no shell
// ever reads it.
TEST_F(ShellTest, OpenFileHandsOtherFilesToXdgOpenAsOneArgument)
{
    std::string argsFile = m_folder.File("args");
    ASSERT_TRUE(WriteScript("bin/xdg-open", "printf '%s|' \"$@\" > '" + argsFile + "'\n", 0755));
    // When PATH is unset the stub is put ahead of a plain /usr/bin:/bin.
    std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    CScopedEnv env("PATH", (m_folder.File("bin") + ":" + path).c_str());

    // The name holds ;, $(...), backquotes and quotes; if any shell read it, a pwned file would
    // appear in the working or temp folder.
    std::string name = m_folder.File("notes; $(touch pwned) `touch pwned2` 'q'.txt");
    ASSERT_TRUE(m_folder.Write("notes; $(touch pwned) `touch pwned2` 'q'.txt", "plain text"));
    auto pProcess = m_shell.OpenFile(name);
    ASSERT_TRUE(pProcess);
    pProcess->Wait();
    EXPECT_EQ(ReadFile(argsFile), name + "|");
    EXPECT_FALSE(FileExists("pwned"));
    EXPECT_FALSE(FileExists(m_folder.File("pwned")));
    // A file handed to the opener gets no execute bits.
    EXPECT_EQ(ModeOf(name) & 0111, 0u);
}

TEST_F(ShellTest, OpenFileOfAMissingFileStartsTheOpenerOrNothing)
{
    // Nothing to read: not an executable, so the opener gets it and reports on its own.
    std::string argsFile = m_folder.File("args");
    // The stub exits with 2, yet OpenFile still returns a process: only the argument the opener
    // got is checked.
    ASSERT_TRUE(WriteScript("bin/xdg-open", "printf '%s|' \"$@\" > '" + argsFile + "'\nexit 2\n", 0755));
    std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    CScopedEnv env("PATH", (m_folder.File("bin") + ":" + path).c_str());
    auto pProcess = m_shell.OpenFile(m_folder.File("absent.txt"));
    ASSERT_TRUE(pProcess);
    pProcess->Wait();
    EXPECT_EQ(ReadFile(argsFile), m_folder.File("absent.txt") + "|");
}

TEST_F(ShellTest, ProgramFilesFolderComesFromTheEnvironmentElseOpt)
{
    // An empty value counts as unset, trailing slashes are dropped, and "/" stays "/".
    struct Case
    {
        const char* pszValue;
        std::string expected;
    } cases[] = {
        {nullptr, "/opt"},
        {"", "/opt"},
        {"/srv/programs", "/srv/programs"},
        {"/srv/programs//", "/srv/programs"},
        {"/", "/"},
    };
    for (const Case& c : cases)
    {
        // A null value unsets the variable for this case.
        CScopedEnv env("RIZUDA_PROGRAM_FILES", c.pszValue);
        std::string folder;
        EXPECT_TRUE(m_shell.GetProgramFilesFolder(folder));
        EXPECT_EQ(folder, c.expected) << (c.pszValue ? c.pszValue : "(unset)");
    }
}

// The program runs in its own folder and Launch does not wait for it: the program
// waits for a file that the test makes only after Launch has returned.
TEST_F(ShellTest, LaunchStartsDetachedInTheGivenFolder)
{
    std::string out = m_folder.File("out");
    // The script waits up to 600 × 0.05 s for "go", a relative name found only if its working
    // folder is the given one, and writes pwd to a temporary then renames it, so WaitForFile never
    // sees a partial file.
    ASSERT_TRUE(WriteScript("Vendor/App/app.sh",
                            "i=0\nwhile [ ! -e go ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
                            "pwd > '" + out + ".tmp'; mv '" + out + ".tmp' '" + out + "'\n",
                            0755));
    std::string folder = m_folder.File("Vendor/App");
    ASSERT_TRUE(m_shell.Launch(folder + "/app.sh", folder));
    // "out" cannot exist yet, since the script is still waiting: Launch returned before it
    // finished.
    EXPECT_FALSE(FileExists(out));
    ASSERT_TRUE(m_folder.Write("Vendor/App/go", ""));
    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(ReadFile(out), folder + "\n");
}

TEST_F(ShellTest, LaunchReportsWhatCouldNotStart)
{
    ASSERT_TRUE(WriteScript("noexec.sh", "exit 0\n", 0644));
    ASSERT_TRUE(WriteScript("ok.sh", "touch ran\n", 0755));
    // Refused in turn: a missing file, a file with no execute bit, a missing working folder and a
    // folder path.
    EXPECT_FALSE(m_shell.Launch(m_folder.File("absent.sh"), m_folder.Path()));
    EXPECT_FALSE(m_shell.Launch(m_folder.File("noexec.sh"), m_folder.Path()));
    EXPECT_FALSE(m_shell.Launch(m_folder.File("ok.sh"), m_folder.File("no-such-folder")));
    EXPECT_FALSE(m_shell.Launch(m_folder.Path() + "/", m_folder.Path()));
    EXPECT_TRUE(m_shell.Launch(m_folder.File("ok.sh"), m_folder.Path()));
    EXPECT_TRUE(WaitForFile(m_folder.File("ran")));
}
}  // namespace
