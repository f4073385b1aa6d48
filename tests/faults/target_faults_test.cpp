// Downloads whose target cannot take the file: a disk that fills during the body, a
// folder that can't be written, a target path that is a folder. Each ends with a clear
// result, leaves what was at the target path as it was and no temporary file beside it.
// The file-system faults run in a child process with a private tmpfs (or, where the
// system does not allow mounts, a file-size limit), so the test program is not touched.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui.h"
#include "tests/faults/child_run.h"
#include "tests/faults/download_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_http_server.h"

namespace {

const std::string kOldContent = "the previous download, which must survive a failed one\n";

// What a child reports after a download: one "key=value" line each.
std::vector<std::string> Describe(const DownloadOutcome& outcome, const std::string& folder,
                                  const std::string& target)
{
    std::vector<std::string> lines;
    lines.push_back("result=" + std::to_string(outcome.nResult));
    lines.push_back(std::string("completed=") + (outcome.bCompleted ? "1" : "0"));
    for (const std::string& box : outcome.messageBoxes)
        lines.push_back("box=" + box);
    for (const std::string& name : FolderEntries(folder))
        lines.push_back("entry=" + name);
    lines.push_back(std::string("old=") + (ReadWholeFile(target) == kOldContent ? "intact" : "changed"));
    return lines;
}

std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
    {
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    }
    return found;
}

TEST(TargetFaults, DiskFullDuringTheBodyKeepsTheOldFileAndSaysWhy)
{
    CTestHttpServer server;
    ASSERT_TRUE(server.Started()) << server.Failure();
    ASSERT_TRUE(server.SetRoutes(R"({"/file.bin": {"body_fill": 4000000}})"));
    CTempFolder folder;
    const std::string disk = folder.File("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    const std::string target = disk + "/target.bin";
    const std::string address = server.Url("/file.bin");

    const ChildReport report = RunInChild([&] {
        std::vector<std::string> lines;
        // A 512 KiB disk; without mounts, a 512 KiB limit on the size of any file.
        if (MountPrivateTmpfs(disk, 512, false))
        {
            lines.push_back("fault=tmpfs");
        }
        else
        {
            rlimit limit{512 * 1024, 512 * 1024};
            signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &limit);
            lines.push_back("fault=rlimit");
        }
        if (FILE* old = std::fopen(target.c_str(), "w"))
        {
            std::fputs(kOldContent.c_str(), old);
            std::fclose(old);
        }
        const DownloadOutcome outcome = RunDownload(address, target);
        for (const std::string& line : Describe(outcome, disk, target))
            lines.push_back(line);
        return lines;
    });

    ASSERT_TRUE(report.bExited) << "the download crashed";
    EXPECT_EQ(With(report.lines, "result="), std::vector<std::string>{std::to_string(IDCANCEL)});
    EXPECT_EQ(With(report.lines, "completed="), std::vector<std::string>{"0"});
    EXPECT_EQ(With(report.lines, "entry="), std::vector<std::string>{"target.bin"});
    EXPECT_EQ(With(report.lines, "old="), std::vector<std::string>{"intact"});
    const std::vector<std::string> boxes = With(report.lines, "box=");
    ASSERT_EQ(boxes.size(), 1u);
    // The box names the file and the system's reason: the disk is full, or (under the
    // size limit) the file too large.
    EXPECT_NE(boxes[0].find(target), std::string::npos) << boxes[0];
    const bool tmpfs = With(report.lines, "fault=") == std::vector<std::string>{"tmpfs"};
    EXPECT_NE(boxes[0].find(tmpfs ? "No space left on device" : "File too large"), std::string::npos) << boxes[0];
}

TEST(TargetFaults, UnwritableFolderEndsTheDialogAndWritesNothing)
{
    CTestHttpServer server;
    ASSERT_TRUE(server.Started()) << server.Failure();
    ASSERT_TRUE(server.SetRoutes(R"({"/file.bin": {"body_fill": 10000}})"));
    CTempFolder folder;
    const std::string locked = folder.File("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    const std::string target = locked + "/target.bin";
    const std::string address = server.Url("/file.bin");

    const ChildReport report = RunInChild([&] {
        std::vector<std::string> lines;
        // Root writes through any permission bits: a read-only file system it is then.
        if (getuid() == 0 ? !MountPrivateTmpfs(locked, 64, true) : chmod(locked.c_str(), 0555) != 0)
            return std::vector<std::string>{"setup=failed"};
        const DownloadOutcome outcome = RunDownload(address, target);
        lines.push_back("result=" + std::to_string(outcome.nResult));
        lines.push_back(std::string("completed=") + (outcome.bCompleted ? "1" : "0"));
        for (const std::string& name : FolderEntries(locked))
            lines.push_back("entry=" + name);
        lines.push_back("requests=" + std::to_string(server.Requests().size()));
        chmod(locked.c_str(), 0755);
        return lines;
    });

    ASSERT_TRUE(report.bExited) << "the download crashed";
    if (With(report.lines, "setup=") == std::vector<std::string>{"failed"})
        GTEST_SKIP() << "no read-only folder can be made here";
    // The dialog ends before it shows itself or asks the server for anything.
    EXPECT_EQ(With(report.lines, "result="), std::vector<std::string>{std::to_string(IDCANCEL)});
    EXPECT_EQ(With(report.lines, "completed="), std::vector<std::string>{"0"});
    EXPECT_TRUE(With(report.lines, "entry=").empty());
    EXPECT_EQ(With(report.lines, "requests="), std::vector<std::string>{"0"});
}

TEST(TargetFaults, TargetPathThatIsAFolderStaysAFolder)
{
    CTestHttpServer server;
    ASSERT_TRUE(server.Started()) << server.Failure();
    ASSERT_TRUE(server.SetRoutes(R"({"/file.bin": {"body_fill": 10000}})"));
    CTempFolder folder;
    ASSERT_TRUE(folder.Write("target.bin/inside.txt", kOldContent));

    const DownloadOutcome outcome = RunDownload(server.Url("/file.bin"), folder.File("target.bin"));

    EXPECT_EQ(outcome.nResult, IDCANCEL);
    EXPECT_FALSE(outcome.bCompleted);
    // Refused either up front (nothing shown) or when the file would replace the folder
    // (a box that says so); never a completion.
    EXPECT_LE(outcome.messageBoxes.size(), 1u);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"target.bin"});
    EXPECT_EQ(FolderEntries(folder.File("target.bin")), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(ReadWholeFile(folder.File("target.bin/inside.txt")), kOldContent);
}

}  // namespace
