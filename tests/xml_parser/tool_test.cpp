// rizuda-xml, run as a program: its output, error output and exit status.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xml/document.h"

namespace {

namespace fs = std::filesystem;

// The status stays -1 when the shell did not exit normally; out and err hold the captured bytes of
// the tool's standard output and error output.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file in binary mode; a file that could not be opened yields an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps text in single quotes for the shell, turning each embedded quote into '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// Each test gets its own directory from mkdtemp, and TearDown removes it with everything written
// into it.
class XmlTool : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array; m_dir
        // then takes the filled-in name.
        char pattern[] = "/tmp/rizuda-xml-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path WriteFile(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Runs the tool with the arguments, standard input from stdinText.
    ToolRun RunTool(const std::vector<std::string>& args, const std::string& stdinText = "") {
        // Standard input is always written, even when empty, so the redirection has a file to
        // read; the capture files are overwritten on each run, so a test that runs the tool
        // several times reads only the latest output.
        const fs::path in = WriteFile("stdin", stdinText), out = m_dir / "stdout", err = m_dir / "stderr";
        // The tool path and each argument are quoted, so spaces or quotes in them reach the tool
        // as one word each.
        std::string command = Quote(RIZUDA_XML_TOOL);
        for (const std::string& arg : args) command += " " + Quote(arg);
        command += " <" + Quote(in) + " >" + Quote(out) + " 2>" + Quote(err);
        ToolRun run;
        const int status = std::system(command.c_str());
        // std::system returns a wait status; a run ended by a signal is not WIFEXITED and gives
        // -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }

    fs::path m_dir;
};

TEST_F(XmlTool, ReadsTheExampleConfiguration) {
    const std::string config = std::string(RIZUDA_SOURCE_DIR) + "/examples/config.xml";
    // The comparison needs the shipped example file, so the test skips rather than fails without
    // it.
    if (!fs::exists(config)) GTEST_SKIP() << "no example configuration";
    // --strict matches SetStrictParseFlags below; the tool prints "ok" and the node count, then
    // one line per --path, with "(none)" for a path that finds nothing.
    const ToolRun run = RunTool({"--strict", "--path", "DOWNLOAD_OPTIONS.DOWNLOADURL", "--path",
                                 "DOWNLOAD_OPTIONS.ANSWERS.NO", "--path", "DOWNLOAD_OPTIONS.NOSUCH", config});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The same file read through the library directly gives what the tool printed.
    const std::string text = Slurp(config);
    CByteArray bytes(text.begin(), text.end());
    CXmlDataSource source;
    source.Attach(&bytes);
    CXmlDocument document;
    document.SetStrictParseFlags();
    ASSERT_TRUE(document.Parse(&source));
    std::string url, no;
    document.FindByPath("DOWNLOAD_OPTIONS.DOWNLOADURL")->GetText(url);
    document.FindByPath("DOWNLOAD_OPTIONS.ANSWERS.NO")->GetText(no);
    EXPECT_FALSE(url.empty());
    EXPECT_EQ(run.out,
              "ok " + std::to_string(document.CountDescendants()) + "\n" + url + "\n" + no + "\n(none)\n");
}

TEST_F(XmlTool, PrintsOkWithTheNodeCountAndPaths) {
    // The count of 5 covers r, both u elements and their two text nodes below the document node;
    // r.u(1) picks the second u, giving c.
    const fs::path file = WriteFile("a.xml", "<r><u>a&amp;b</u><u>c</u></r>");
    const ToolRun run = RunTool({"--path", "r.u", "--path", "r.u(1)", "--path", "r.x", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "ok 5\na&b\nc\n(none)\n");
}

TEST_F(XmlTool, PrintsTheErrorWithPositionsAndName) {
    // The start 2:1 (offset 4) is "<b>" after the four bytes "<a>\n", and the end, offset 11, is
    // the end of the input.
    const fs::path file = WriteFile("bad.xml", "<a>\n<b></a>");
    const ToolRun run = RunTool({file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "error: Overlapping tags detected. Found \"a\" but needed to find \"b\".\n"
              "at 2:1 (offset 4) to 2:8 (offset 11)\n"
              "in b\n");
}

TEST_F(XmlTool, LeavesOutTheNameWhenTheErrorHasNone) {
    // "-" reads standard input; this error carries no name, so no "in" line follows.
    const ToolRun run = RunTool({"-"}, "    ");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: Document is all white space (Rule 1).\nat 1:1 (offset 0) to 1:1 (offset 0)\n");
}

TEST_F(XmlTool, FlagsAndStrictChangeTheParse) {
    const fs::path plain = WriteFile("plain.xml", "<a/>");
    EXPECT_EQ(RunTool({plain}).status, 0);
    // With --flags 0, a document without a declaration fails, though the defaults accept it.
    const ToolRun noDeclaration = RunTool({"--flags", "0", plain});
    EXPECT_EQ(noDeclaration.status, 1);
    EXPECT_TRUE(noDeclaration.err.starts_with("error: Can't find beginning-of-XML tag (<?xml) regardless of case.\n"));

    const fs::path two = WriteFile("two.xml", "<?xml version='1.0'?><a/><b/>");
    EXPECT_EQ(RunTool({two}).status, 0);
    EXPECT_EQ(RunTool({"--flags", "0x20", two}).status, 1);
    const ToolRun strict = RunTool({"--strict", two});
    EXPECT_EQ(strict.status, 1);
    // Offset 25 is where "<b/>" starts: 21 bytes of declaration plus 4 of "<a/>".
    EXPECT_EQ(strict.err, "error: There can be only one element (Rule 1).\nat 1:26 (offset 25) to 1:26 (offset 25)\nin b\n");
}

TEST_F(XmlTool, TreeShowsEveryNodeOnOneLine) {
    // Each node gets one line, indented two spaces per level; a tab is printed as \t and byte 1 as
    // \x01, and the text node spans offsets 9 to 13.
    const ToolRun run = RunTool({"--tree", "-"}, "<a k=\"v\">x\ty\x01<!-- c --></a>");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "ok 3\n"
              "instruction name=\"\" text=\"xml version=\\\"1.0\\\" standalone=\\\"yes\\\"\" version=\"1.0\" "
              "standalone=\"yes\" at 1:1 (offset 0) to 1:1 (offset 0)\n"
              "  element name=\"a\" text=\"\" k=\"v\" at 1:1 (offset 0) to 1:28 (offset 27)\n"
              "    text name=\"\" text=\"x\\ty\\x01\" at 1:10 (offset 9) to 1:14 (offset 13)\n"
              "    comment name=\"\" text=\" c \" at 1:14 (offset 13) to 1:24 (offset 23)\n");
}

TEST_F(XmlTool, UnreadableInputAndBadArgumentsExitWithTwo) {
    // Unreadable input and bad arguments exit with 2, apart from the 1 of a parse error.
    const ToolRun missing = RunTool({(m_dir / "nosuch.xml").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("can't open"), std::string::npos) << missing.err;
    EXPECT_EQ(RunTool({}).status, 2);
    EXPECT_EQ(RunTool({"--flags", "x", "a.xml"}).status, 2);
    EXPECT_EQ(RunTool({"--bogus", "a.xml"}).status, 2);
    EXPECT_EQ(RunTool({"--path"}).status, 2);
}

TEST_F(XmlTool, HelpPrintsTheUsage) {
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: rizuda-xml")) << run.out;
}

}  // namespace
