// rizuda-xml --write, run as a program: the exact bytes on standard output for each of its
// settings, and the refusals of settings that don't go together.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/xml_writer/writer_test_support.h"

// Declared here so posix_spawn can hand the test's own environment to the tool unchanged.
extern char** environ;

using namespace writer_test;

namespace {

// The status stays -1 if the pipe or the spawn fails or the child does not exit normally, so any
// check for 0, 1 or 2 fails in those cases.
struct ToolRun {
    int status = -1;
    std::string out;  // standard output, byte for byte
    std::string err;
};

// Runs rizuda-xml with the arguments; standard output comes back through a pipe, standard
// error through a file, so neither can fill up and block the other.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& errFile) {
    ToolRun run;
    // posix_spawn does not search PATH, so RIZUDA_XML_TOOL must be a path; it serves both as the
    // program run and as argv[0].
    std::vector<std::string> argv = {RIZUDA_XML_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers point into the strings in argv, so argv must stay unchanged until posix_spawn
    // has copied them.
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs these actions in order: the write end becomes its standard output, then both
    // original ends are closed so the child keeps only that one copy.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // Standard error is truncated on each run, so err holds only this run's text.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must be closed before reading; otherwise read never sees end of
    // file, because a writer is still open.
    close(fds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        // The exit code is taken only when the child exited normally, not when a signal ended it.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    close(fds[0]);
    std::ifstream err(errFile, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

class ToolWrite : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    // The input is rewritten to the same in.xml on every call and its path goes last, so a loop of
    // cases reuses one file and one err.txt.
    ToolRun Run(const std::string& input, std::vector<std::string> args) {
        EXPECT_TRUE(m_folder.Write("in.xml", input));
        args.push_back(m_folder.File("in.xml"));
        return RunTool(args, m_folder.File("err.txt"));
    }

    CTempFolder m_folder;
};

// The input uses single quotes and has no standalone; the expected declaration has double quotes,
// keeps UTF-8 and adds standalone="yes".
const std::string kInput = "<?xml version='1.0' encoding='UTF-8'?><a x=\"1\"><b>t</b><c/></a>";
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string kDeclaration16 = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>";
const std::string kBody = "<a x=\"1\"><b>t</b><c/></a>";

TEST_F(ToolWrite, EachSettingGivesItsBytes) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"--write"}, kDeclaration + kBody},
        {{"--write", "--utf16"}, Bytes({0xFF, 0xFE}) + Utf16(kDeclaration16 + kBody, false)},
        {{"--write", "--utf16", "--big-endian"}, Bytes({0xFE, 0xFF}) + Utf16(kDeclaration16 + kBody, true)},
        {{"--write", "--ucs4", "4321"}, Ucs4(kDeclaration + kBody, 4321)},
        {{"--write", "--ucs4", "1234"}, Ucs4(kDeclaration + kBody, 1234)},
        {{"--write", "--ucs4", "2143"}, Ucs4(kDeclaration + kBody, 2143)},
        {{"--write", "--ucs4", "3412"}, Ucs4(kDeclaration + kBody, 3412)},
        {{"--write", "--no-declaration"}, kBody},
        {{"--write", "--no-declaration", "--utf16"}, Utf16(kBody, false)},
        {{"--write", "--indent", "2"},
         kDeclaration + "\r\n  <a x=\"1\">\r\n    <b>t</b>\r\n    <c/>\r\n  </a>"},
        {{"--write", "--indent", "0"}, kDeclaration + "\r\n<a x=\"1\">\r\n<b>t</b>\r\n<c/>\r\n</a>"},
        {{"--write", "--prefix", "p"}, kDeclaration + "<p:a x=\"1\"><p:b>t</p:b><p:c/></p:a>"},
        {{"--prefix", "p", "--no-declaration", "--write", "--indent", "1", "--ucs4", "1234"},
         Ucs4("<p:a x=\"1\">\r\n <p:b>t</p:b>\r\n <p:c/>\r\n</p:a>", 1234)},
    };
    // The arguments joined with spaces make the label that tells which case failed.
    for (const Case& c : cases) {
        const ToolRun run = Run(kInput, c.args);
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        EXPECT_EQ(run.status, 0) << label << run.err;
        EXPECT_EQ(Visible(run.out), Visible(c.expected)) << label;
        EXPECT_EQ(run.err, "") << label;
    }
}

TEST_F(ToolWrite, Utf8WritesHighBytesAsTheirCodePoints) {
    const ToolRun run = Run("<a>caf\xE9</a>", {"--write", "--utf8", "--no-declaration"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Visible(run.out), Visible("<a>caf\xC3\xA9</a>"));
}

TEST_F(ToolWrite, ParseFlagsApplyBeforeWriting) {
    // The expected output shows the tree after the --flags value was applied: the newlines and
    // spaces between the tags are gone, and the declaration names no encoding because the input
    // named none.
    const ToolRun run = Run("<?xml version='1.0'?>\n<a>\n  <b/>\n</a>\n", {"--write", "--flags", "0x18"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "<?xml version=\"1.0\" standalone=\"yes\"?><a><b/></a>") << "blank text is dropped";
}

TEST_F(ToolWrite, AFailedParseWritesNothingToStandardOutput) {
    // Exit status 1 marks a failed parse; refused settings give 2 instead.
    const ToolRun run = Run("<a><b></a>", {"--write"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Overlapping tags detected."), std::string::npos) << run.err;
}

TEST_F(ToolWrite, SettingsThatDoNotGoTogetherAreRefused) {
    // These cases cover write settings given without --write, two encodings at once, big-endian
    // with UCS-4, a byte order that is not one of the four, a missing or non-numeric or negative
    // indent, and read-only options combined with --write.
    const std::vector<std::vector<std::string>> cases = {
        {"--utf16"},
        {"--indent", "2"},
        {"--write", "--big-endian"},
        {"--write", "--ucs4", "4321", "--big-endian"},
        {"--write", "--utf16", "--utf8"},
        {"--write", "--utf16", "--ucs4", "1234"},
        {"--write", "--ucs4", "4312"},
        {"--write", "--ucs4"},
        {"--write", "--indent", "-1"},
        {"--write", "--indent", "two"},
        {"--write", "--tree"},
        {"--write", "--path", "a"},
    };
    for (const auto& args : cases) {
        const ToolRun run = Run(kInput, args);
        std::string label;
        for (const std::string& a : args) label += a + " ";
        EXPECT_EQ(run.status, 2) << label;
        EXPECT_EQ(run.out, "") << label;
        EXPECT_NE(run.err.find("rizuda-xml: "), std::string::npos) << label;
    }
}

}  // namespace
