// rizuda end to end: the real program, a real server on 127.0.0.1, a real window on
// a virtual display, driven with xdotool. Each test saves a screenshot when it fails.

#include "tests/e2e/rizuda_session.h"
#include "tests/gtk/xvfb_display.h"
#include "tests/posix/signing_key.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;

// Reads the whole file as bytes. A missing file yields an empty string, because the stream adds
// nothing to the buffer.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::string& path)
{
    return fs::exists(path);
}

// A configuration with every element; DEFAULTANSWER only when one is given.
std::string MakeConfig(const std::string& downloadUrl, const std::string& defaultAnswer)
{
    // The executable is always the fixed script. An empty download URL leaves DOWNLOADURL out, and
    // an empty default answer leaves ANSWERS without its attribute.
    struct
    {
        std::string downloadUrl, defaultAnswer, executable;
    } c{downloadUrl, defaultAnswer, "Vendor/App/app.sh"};
    std::string xml = "<?xml version=\"1.0\"?>\n<DOWNLOAD_OPTIONS>\n";
    if (!c.downloadUrl.empty())
        xml += "  <DOWNLOADURL>" + c.downloadUrl + "</DOWNLOADURL>\n";
    // The tests match on these templates: "%1% of %2" yields captions such as "40% of setup.run",
    // and the title "All done" marks the end of the download.
    xml += "  <STATUSTEXT>Fetching %1 from %2</STATUSTEXT>\n"
           "  <DESCRIPTIONTEXT>Downloading the test payload.</DESCRIPTIONTEXT>\n"
           "  <PROGRESSTEXT>%1% of %2</PROGRESSTEXT>\n"
           "  <BYTES>%1 B</BYTES><KILOBYTES>%1 KB</KILOBYTES><MEGABYTES>%1 MB</MEGABYTES>\n"
           "  <BYTESPERSECOND>%1 B/s</BYTESPERSECOND><KILOBYTESPERSECOND>%1 KB/s</KILOBYTESPERSECOND>\n"
           "  <DOWNLOADCOMPLETE_WINDOWTITLE>All done</DOWNLOADCOMPLETE_WINDOWTITLE>\n"
           "  <DOWNLOADCOMPLETE_TEXT>The payload is installed. Start the app?</DOWNLOADCOMPLETE_TEXT>\n";
    xml += c.defaultAnswer.empty() ? "  <ANSWERS>" : "  <ANSWERS DEFAULTANSWER=\"" + c.defaultAnswer + "\">";
    xml += "<YES>Start</YES><NO>Close</NO></ANSWERS>\n";
    if (!c.executable.empty())
        xml += "  <EXECUTABLE>" + c.executable + "</EXECUTABLE>\n";
    xml += "</DOWNLOAD_OPTIONS>\n";
    return xml;
}

// A payload script that leaves a note with its folder in $RIZUDA_TEST_NOTES; body
// runs after that. Filler after "exit" makes it larger without changing it.
std::string PayloadScript(const std::string& body = {}, std::size_t nFiller = 0)
{
    std::string script = "#!/bin/sh\npwd > \"$RIZUDA_TEST_NOTES/payload-ran\"\n" + body + "exit 0\n";
    // The filler comes after "exit 0", so the shell never reads it. Padding stops at the first
    // size of at least nFiller bytes, overshooting by less than one filler line.
    while (script.size() < nFiller)
        script += "# filler that makes the payload take a while to arrive\n";
    return script;
}

// Template boxes of the answer buttons, in dialog units.
constexpr int kYesBox[] = {71, 82, 60, 13};

class E2eTest : public ::testing::Test
{
protected:
    // The key is made once and shared by every test. PublishSigned signs with it, and StartRizuda
    // hands its keyring to the program.
    static void SetUpTestSuite() { s_pKey = std::make_unique<CTestSigningKey>(); }
    static void TearDownTestSuite() { s_pKey.reset(); }

    // The virtual display, the server and the key are checked before any work, so a later failure
    // is not mistaken for a startup problem.
    void SetUp() override
    {
        ASSERT_TRUE(m_display.Started()) << m_display.Failure();
        ASSERT_TRUE(m_server.Started()) << m_server.Failure();
        ASSERT_TRUE(s_pKey->Ok()) << s_pKey->Failure();
        fs::create_directories(Notes());
        fs::create_directories(Downloads());
        // The configured program, in the Program Files folder of this test.
        ASSERT_TRUE(m_folder.Write("programs/Vendor/App/app.sh",
                                   "#!/bin/sh\npwd > \"$RIZUDA_TEST_NOTES/program-ran\"\n"));
        // owner_all gives the owner read, write and execute and clears all other bits, so the
        // script can be run directly.
        fs::permissions(m_folder.File("programs/Vendor/App/app.sh"), fs::perms::owner_all);
    }

    void TearDown() override
    {
        // Only on failure: a screenshot named after the test, and everything rizuda printed. "/"
        // in parameterized names is replaced so the path stays a single file name.
        if (HasFailure())
        {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '-');
            const std::string path = std::string(RIZUDA_BINARY_DIR) + "/e2e-" + name + ".png";
            if (m_display.Screenshot(path))
                std::printf("screenshot of the failure: %s\n", path.c_str());
            std::printf("rizuda's output:\n%s\n", ReadFile(m_folder.File("rizuda.log")).c_str());
        }
    }

    std::string Notes() const { return m_folder.File("notes"); }
    std::string Downloads() const { return m_folder.File("downloads"); }
    std::string Target() const { return m_folder.File("downloads/setup.run"); }

    // Puts a file on the server with its detached signature beside it.
    void PublishSigned(const std::string& name, const std::string& content)
    {
        // The signature is made from the local copy and then served as bytes under name + ".sig",
        // next to the payload.
        ASSERT_TRUE(m_folder.Write("publish/" + name, content));
        ASSERT_TRUE(s_pKey->Sign(m_folder.File("publish/" + name), m_folder.File("publish/" + name + ".sig")));
        ASSERT_TRUE(m_server.AddFile(name, content));
        ASSERT_TRUE(m_server.AddFile(name + ".sig", ReadFile(m_folder.File("publish/" + name + ".sig"))));
    }

    void StartRizuda(const std::string& downloadUrl, const std::string& defaultAnswer = {})
    {
        // The configuration is served by the same server. The environment points the program's
        // Program Files folder, keyring and notes folder into this test's temporary folder.
        ASSERT_TRUE(m_server.AddFile("config.xml", MakeConfig(downloadUrl, defaultAnswer)));
        ASSERT_TRUE(m_rizuda.Start({"-u", m_server.Url("/config.xml"), "-t", Target()},
                                   {{"RIZUDA_PROGRAM_FILES", m_folder.File("programs")},
                                    {"RIZUDA_KEYRING", s_pKey->KeyringFile()},
                                    {"RIZUDA_TEST_NOTES", Notes()}},
                                   m_folder.File("rizuda.log")));
        // Waits for the dialog window and keeps its id in m_window for later captions, keys and
        // captures.
        ASSERT_TRUE(WaitUntil([&] { return !(m_window = m_rizuda.DialogWindow()).empty(); }))
            << "no rizuda window appeared";
    }

    bool CaptionIs(const std::string& caption) const { return m_rizuda.Caption(m_window) == caption; }

    static std::unique_ptr<CTestSigningKey> s_pKey;
    CTempFolder m_folder;
    CXvfbDisplay m_display;
    CTestHttpServer m_server;
    // Built after m_display, whose name it needs; members are initialised in declaration order.
    CRizudaSession m_rizuda{m_display.Name()};
    std::string m_window;
};

std::unique_ptr<CTestSigningKey> E2eTest::s_pKey;

TEST_F(E2eTest, CompleteRunFromDownloadToTheFirstAnswer)
{
    // 120000 bytes dripped 4096 at a time every 30 ms take about 30 steps, roughly 0.9 s, which
    // leaves room for several distinct percentages.
    const std::string payload = PayloadScript({}, 120000);
    PublishSigned("setup.run", payload);
    // The body waits a moment, so that the first caption can be seen, then arrives
    // in pieces, so that several percentages are.
    ASSERT_TRUE(m_server.SetRoutes(
        R"({"/setup.run": {"body_file": "setup.run", "delay_ms": 3000, "drip_bytes": 4096, "drip_ms": 30}})"));
    StartRizuda(m_server.Url("/setup.run"));

    std::vector<std::string> captions;
    ASSERT_TRUE(WaitUntil([&] {
        const std::string caption = m_rizuda.Caption(m_window);
        // Only changes are recorded, so a caption polled many times appears once. Polling ends
        // when the completion title shows.
        if (!caption.empty() && (captions.empty() || captions.back() != caption))
            captions.push_back(caption);
        return caption == "All done";
    })) << "captions seen: " << ::testing::PrintToString(captions);

    // At least the first caption, one percentage and the final title.
    ASSERT_GE(captions.size(), 3u) << ::testing::PrintToString(captions);
    EXPECT_EQ(captions.front(), "Downloading...");
    EXPECT_EQ(captions.back(), "All done");
    const std::regex progress(R"((\d+)% of setup\.run)");
    int nLastPercent = -1;
    // Every caption between the first and the last must be a percentage of setup.run, each one
    // strictly greater than the one before.
    for (std::size_t i = 1; i + 1 < captions.size(); ++i)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(captions[i], match, progress)) << captions[i];
        EXPECT_GT(std::stoi(match[1]), nLastPercent);
        nLastPercent = std::stoi(match[1]);
    }

    // The file is on disk, and being trusted it was run before the question came.
    EXPECT_EQ(ReadFile(Target()), payload);
    EXPECT_TRUE(Exists(Notes() + "/payload-ran"));

    // Clicks within the Yes button's template box, which is given in dialog units.
    ASSERT_TRUE(m_rizuda.ClickDialogUnits(m_window, kYesBox[0], kYesBox[1], kYesBox[2], kYesBox[3]));
    EXPECT_EQ(m_rizuda.Wait(), 0);
    // Started detached: it may finish after rizuda has.
    ASSERT_TRUE(WaitUntil([&] { return Exists(Notes() + "/program-ran"); })) << "the program was not started";
    // pwd in the program wrote its working directory with a trailing newline, which must be the
    // program's own folder.
    EXPECT_EQ(ReadFile(Notes() + "/program-ran"), m_folder.File("programs/Vendor/App") + "\n");
}

TEST_F(E2eTest, EscapeDuringASlowDownloadEndsItAndKeepsTheOldFile)
{
    // An older file at the target must survive a cancelled download unchanged.
    ASSERT_TRUE(m_folder.Write("downloads/setup.run", "the old file"));
    // 400000 generated bytes sent 1024 every 50 ms take about 20 s, so the download is still
    // running when Escape is pressed.
    ASSERT_TRUE(
        m_server.SetRoutes(R"({"/slow.run": {"body_fill": 400000, "drip_bytes": 1024, "drip_ms": 50}})"));
    StartRizuda(m_server.Url("/slow.run"));

    // Once the body is under way, the caption shows a percentage.
    ASSERT_TRUE(WaitUntil([&] { return m_rizuda.Caption(m_window).find("% of slow.run") != std::string::npos; }));
    ASSERT_TRUE(m_rizuda.PressKey(m_window, "Escape"));
    EXPECT_EQ(m_rizuda.Wait(), 0);

    EXPECT_EQ(ReadFile(Target()), "the old file");
    std::vector<std::string> left;
    // Only setup.run may remain; no partial download file may be left in the folder.
    for (const auto& entry : fs::directory_iterator(Downloads()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"setup.run"}) << "a temporary file was left behind";
    EXPECT_FALSE(Exists(Notes() + "/payload-ran"));
}

TEST_F(E2eTest, NotFoundShowsOneWarningTitledWithTheAppNameThenEnds)
{
    // The server has no route or file for missing.run.
    StartRizuda(m_server.Url("/missing.run"));

    std::vector<std::string> boxes;
    // Windows titled exactly "rizuda" are the program's message boxes; the dialog's own caption
    // differs.
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = m_rizuda.Windows("^rizuda$")).empty(); }))
        << "no warning box appeared";
    ASSERT_EQ(boxes.size(), 1u);
    // Dismissing the one box ends the program: no second box follows.
    ASSERT_TRUE(m_rizuda.PressKey(boxes.front(), "Return"));
    EXPECT_EQ(m_rizuda.Wait(), 0);
    // After the warning, nothing is written at the target and the program is not started.
    EXPECT_FALSE(Exists(Target()));
    EXPECT_FALSE(Exists(Notes() + "/program-ran"));
}

TEST_F(E2eTest, CredentialsTypedIntoThePromptFetchTheProtectedFile)
{
    const std::string payload = PayloadScript();
    PublishSigned("setup.run", payload);
    // The file and its signature both sit behind the same credentials.
    ASSERT_TRUE(m_server.SetRoutes(R"({
        "/setup.run": {"body_file": "setup.run", "auth": {"user": "alice", "password": "open sesame"}},
        "/setup.run.sig": {"body_file": "setup.run.sig", "auth": {"user": "alice", "password": "open sesame"}}})"));
    // With NO as the default answer, the final Return only closes the dialog.
    StartRizuda(m_server.Url("/setup.run"), "NO");

    // The prompt is the program's second window, titled with its name.
    std::vector<std::string> prompts;
    ASSERT_TRUE(WaitUntil([&] { return !(prompts = m_rizuda.Windows("^rizuda$")).empty(); }))
        << "no credentials prompt appeared";
    ASSERT_EQ(prompts.size(), 1u);
    // User name, Tab to the next field, password, then Return to send them.
    ASSERT_TRUE(m_rizuda.Type(prompts.front(), "alice"));
    ASSERT_TRUE(m_rizuda.PressKey(prompts.front(), "Tab"));
    ASSERT_TRUE(m_rizuda.Type(prompts.front(), "open sesame"));
    ASSERT_TRUE(m_rizuda.PressKey(prompts.front(), "Return"));

    ASSERT_TRUE(WaitUntil([&] { return CaptionIs("All done"); }));
    EXPECT_EQ(ReadFile(Target()), payload);
    EXPECT_TRUE(Exists(Notes() + "/payload-ran")) << "the signature fetched with the credentials did not pass";
    ASSERT_TRUE(m_rizuda.PressKey(m_window, "Return"));
    EXPECT_EQ(m_rizuda.Wait(), 0);
}

// With DISPLAY and WAYLAND_DISPLAY emptied, the program must exit with status 2 after printing
// exactly one line and must leave no target file.
TEST(E2eNoDisplay, EndsWithOneLineAndStatusTwo)
{
    CTempFolder folder;
    // An empty display name: this test starts no virtual display.
    CRizudaSession rizuda("");
    ASSERT_TRUE(rizuda.Start({"-u", "http://127.0.0.1:1/config.xml", "-t", folder.File("setup.run")},
                             {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, folder.File("rizuda.log")));
    EXPECT_EQ(rizuda.Wait(), 2);
    EXPECT_EQ(ReadFile(folder.File("rizuda.log")),
              "rizuda needs a graphical session: no display could be opened\n");
    EXPECT_FALSE(Exists(folder.File("setup.run")));
}

struct DefaultAnswerCase
{
    const char* name;
    const char* value;
    bool bProgramStarts;
};

class DefaultAnswerTest : public E2eTest, public ::testing::WithParamInterface<DefaultAnswerCase>
{
};

TEST_P(DefaultAnswerTest, ReturnPressesTheNamedButton)
{
    PublishSigned("setup.run", PayloadScript());
    StartRizuda(m_server.Url("/setup.run"), GetParam().value);
    ASSERT_TRUE(WaitUntil([&] { return CaptionIs("All done"); }));
    ASSERT_TRUE(m_rizuda.PressKey(m_window, "Return"));
    EXPECT_EQ(m_rizuda.Wait(), 0);
    // The program is started detached, so its note is waited for. When the answer is No, its
    // absence is checked at once.
    if (GetParam().bProgramStarts)
        EXPECT_TRUE(WaitUntil([&] { return Exists(Notes() + "/program-ran"); }));
    else
        EXPECT_FALSE(Exists(Notes() + "/program-ran"));
}

// The case names become test names: a failure of the Yes case saves
// e2e-ReturnPressesTheNamedButton-Yes.png, since "/" is replaced with "-".
INSTANTIATE_TEST_SUITE_P(Answers, DefaultAnswerTest,
                         ::testing::Values(DefaultAnswerCase{"Yes", "YES", true},
                                           DefaultAnswerCase{"No", "NO", false}),
                         [](const ::testing::TestParamInfo<DefaultAnswerCase>& info) { return info.param.name; });

// Two captures of a window are the same picture.
bool SamePicture(const std::string& display, const std::string& a, const std::string& b)
{
    std::string differingPixels;
    // compare with the AE metric counts differing pixels and exits 0 only when the images match;
    // the printed count is not used.
    return RunOnDisplay(display, {"compare", "-metric", "AE", a, b, "null:"}, &differingPixels) == 0;
}

TEST_F(E2eTest, WindowKeepsPaintingWhileTheOpenedProgramRuns)
{
    // The payload holds on until the test lets it go, as an installer waiting for
    // its user would.
    PublishSigned("setup.run",
                  PayloadScript("touch \"$RIZUDA_TEST_NOTES/payload-waiting\"\n"
                                "n=0\n"
                                "while [ ! -f \"$RIZUDA_TEST_NOTES/release\" ] && [ $n -lt 1200 ]; do\n"
                                "  sleep 0.1; n=$((n+1))\n"
                                "done\n"));
    // The payload polls for the release file up to 1200 times at 0.1 s, about two minutes, so the
    // program stays busy running it while the window is checked.
    StartRizuda(m_server.Url("/setup.run"), "NO");
    // Once this note exists, the payload is running and blocked in its loop.
    ASSERT_TRUE(WaitUntil([&] { return Exists(Notes() + "/payload-waiting"); }));

    // The window's own picture once it has settled, with the focus held explicitly
    // so that covering it changes nothing but the pixels.
    ASSERT_EQ(RunOnDisplay(m_display.Name(), {"xdotool", "windowfocus", "--sync", m_window}), 0);
    const std::string before = m_folder.File("before.png");
    const std::string now = m_folder.File("now.png");
    // Settled: two captures in a row are the same.
    ASSERT_TRUE(m_rizuda.Capture(m_window, now));
    // Copies the last capture aside and captures again until two in a row match. The matching
    // picture in before.png is the reference.
    ASSERT_TRUE(WaitUntil([&] {
        fs::copy_file(now, before, fs::copy_options::overwrite_existing);
        return m_rizuda.Capture(m_window, now) && SamePicture(m_display.Name(), before, now);
    }));

    // Another window over it, then gone: what was under it must be painted again.
    const pid_t cover = StartOnDisplay(m_display.Name(), {"xlogo", "-geometry", "1024x768+0+0"});
    ASSERT_GT(cover, 0);
    // Covered means an xlogo window is visible and the dialog's capture now differs from the
    // reference.
    const bool bCovered = WaitUntil([&] {
        std::string ids;
        RunOnDisplay(m_display.Name(), {"xdotool", "search", "--onlyvisible", "--class", "xlogo"}, &ids);
        return !ids.empty() && m_rizuda.Capture(m_window, now) && !SamePicture(m_display.Name(), before, now);
    });
    // The cover is ended and reaped before the assertion, so a failed wait does not leave it
    // running.
    kill(cover, SIGTERM);
    waitpid(cover, nullptr, 0);
    ASSERT_TRUE(bCovered) << "the cover never showed";
    // The capture must return to the reference while the payload still blocks, which shows the
    // dialog kept repainting during the run.
    EXPECT_TRUE(WaitUntil([&] { return m_rizuda.Capture(m_window, now) && SamePicture(m_display.Name(), before, now); }))
        << "the window was not painted again while the payload ran";
    EXPECT_TRUE(m_rizuda.Running());
    EXPECT_FALSE(CaptionIs("All done"));

    // Let it go: the question follows.
    ASSERT_TRUE(m_folder.Write("notes/release", ""));
    ASSERT_TRUE(WaitUntil([&] { return CaptionIs("All done"); }));
    ASSERT_TRUE(m_rizuda.PressKey(m_window, "Return"));
    EXPECT_EQ(m_rizuda.Wait(), 0);
}

}  // namespace
