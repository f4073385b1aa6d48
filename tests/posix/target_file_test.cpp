/*
 * Tests the POSIX target file: Create opens a temporary beside the target, Write appends to it,
 * Commit replaces the target with it, and Discard or destruction drops it. The checks are that the
 * target keeps its old content until Commit, that the folder holds one extra entry while writing
 * and none afterwards, the mode a new file gets, refusal with a reason for unusable paths, and
 * that a write failure under a file-size limit keeps the old file.
 */
#include "platform/posix/posix_target_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/posix/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace
{
class TargetFileTest : public ::testing::Test
{
protected:
    CTempFolder m_folder;
    CPosixTargetFileFactory m_factory;
    // Initialised after m_folder because it is declared after it.
    std::string m_target = m_folder.File("setup.run");
};

TEST_F(TargetFileTest, CommitReplacesTheTargetWithEverythingWritten)
{
    ASSERT_TRUE(m_folder.Write("setup.run", "old"));
    std::string reason;
    auto pFile = m_factory.Create(m_target, reason);
    ASSERT_TRUE(pFile) << reason;
    // Until the commit the old file is what the target path shows.
    std::string expected;
    // 3000 one-KiB blocks plus one 600 KiB write, 3686400 bytes in all, mixing many small writes
    // with one large one.
    for (int i = 0; i < 3000; ++i)
    {
        std::string block(1024, static_cast<char>('a' + i % 26));
        expected += block;
        ASSERT_TRUE(pFile->Write(block.data(), block.size()));
    }
    std::string big(600 * 1024, 'z');
    expected += big;
    ASSERT_TRUE(pFile->Write(big.data(), big.size()));
    EXPECT_EQ(ReadFile(m_target), "old");
    ASSERT_TRUE(pFile->Commit()) << pFile->FailureReason();
    EXPECT_EQ(ReadFile(m_target), expected);
    // After the commit only the target is left: the temporary has taken its place.
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"setup.run"});
}

TEST_F(TargetFileTest, DiscardOrDestroyLeavesTheOldFileAndNoTemporary)
{
    ASSERT_TRUE(m_folder.Write("setup.run", "old"));
    for (bool bDiscard : {true, false})
    {
        std::string reason;
        auto pFile = m_factory.Create(m_target, reason);
        ASSERT_TRUE(pFile) << reason;
        ASSERT_TRUE(pFile->Write("new", 3));
        // Two entries while writing: the old target and the temporary.
        EXPECT_EQ(FolderEntries(m_folder.Path()).size(), 2u);
        if (bDiscard)
            pFile->Discard();
        pFile.reset();
        EXPECT_EQ(ReadFile(m_target), "old");
        EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"setup.run"});
    }
}

TEST_F(TargetFileTest, NewFileTakesTheUsualModeAndARelativeNameWorks)
{
    std::string reason;
    std::filesystem::path previous = std::filesystem::current_path();
    // The working folder is restored before the ASSERT, so a failure cannot leave later tests in
    // the temp folder.
    std::filesystem::current_path(m_folder.Path());
    auto pFile = m_factory.Create("plain.bin", reason);
    bool bCommitted = pFile && pFile->Write("x", 1) && pFile->Commit();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(bCommitted) << reason;
    struct stat info;
    ASSERT_EQ(::stat(m_folder.File("plain.bin").c_str(), &info), 0);
    // umask can only be read by setting it, so the old mask is put straight back; with 022 the
    // expected mode is 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(TargetFileTest, UnusableTargetsAreRefusedWithAReason)
{
    ASSERT_TRUE(m_folder.Write("sub/keep", "x"));
    // A 0500 folder cannot be written by its owner; root ignores that, hence the skip.
    ASSERT_EQ(::mkdir(m_folder.File("locked").c_str(), 0500), 0);
    struct Case
    {
        std::string path;
        bool bNeedsNonRoot;
    } cases[] = {
        {m_folder.File("missing/setup.run"), false},
        {m_folder.File("sub"), false},
        {m_folder.File("sub/"), false},
        {"", false},
        {m_folder.File("locked/setup.run"), true},
    };
    for (const Case& c : cases)
    {
        if (c.bNeedsNonRoot && ::geteuid() == 0)
            continue;  // root writes anywhere
        std::string reason;
        EXPECT_FALSE(m_factory.Create(c.path, reason)) << c.path;
        EXPECT_FALSE(reason.empty()) << c.path;
    }
}

// A file-size limit makes the writes fail: the commit reports it, the old file stays
// and no temporary file is left. Runs in a child process so the limit stays there.
TEST_F(TargetFileTest, WriteFailureKeepsTheOldFile)
{
    ASSERT_TRUE(m_folder.Write("setup.run", "old"));
    // The size limit is set only in the child, so it never reaches the test process.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // With SIGXFSZ ignored, going past the limit makes write fail with an error instead of
        // killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 1024 writes of 1 KiB (1 MiB) must pass the 64 KiB limit.
        struct rlimit limit = {64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string reason;
        auto pFile = m_factory.Create(m_target, reason);
        if (!pFile)
            ::_exit(10);
        std::string block(1024, 'x');
        bool bWritten = true;
        for (int i = 0; i < 1024 && bWritten; ++i)
            bWritten = pFile->Write(block.data(), block.size());
        bool bCommitted = bWritten && pFile->Commit();
        // Exit codes 10, 11 and 12 tell a failed Create, an unexpected commit and a missing reason
        // apart; only 0 counts as a pass.
        if (bCommitted)
            ::_exit(11);
        bool bSaysWhy = pFile->FailureReason().find("File too large") != std::string::npos;
        // _exit skips destructors, so the file is reset first to let it remove its temporary
        // before the parent counts the folder's entries.
        pFile.reset();
        ::_exit(bSaysWhy ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(m_target), "old");
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"setup.run"});
}
}  // namespace
