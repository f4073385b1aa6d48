// Downloads that fail or are cancelled: one message box that says why (or none for a
// cancel), the dialog ends with IDCANCEL, and a file that was at the target path
// before is still there, unchanged, with no temporary file beside it.

#include "tests/dialog/dialog_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "dialog/control_ids.h"

namespace
{
// The file placed at the target before each failing run. ExpectTargetUntouched compares against
// it.
constexpr const char* kOldContent = "the previous download";

class DialogFailureTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(m_folder.Write("setup.bin", kOldContent));
    }

    // After a failed run the old file must be unchanged, and setup.bin must be the only entry in
    // the folder, so no temporary file is left. hide:1006 must never be logged, since it is the
    // first step of the completion view. The shell must never be called.
    void ExpectTargetUntouched()
    {
        EXPECT_EQ(ReadFile(m_target), kOldContent);
        EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"setup.bin"});
        // Never the completion view.
        EXPECT_EQ(CountEntries("hide:1006"), 0u);
        EXPECT_TRUE(m_shell.Calls().empty());
    }
};

TEST_F(DialogFailureTest, StatusOtherThan200ShowsOneBoxSayingWhy)
{
    // Each route is the test server's JSON for /setup.bin. A 204 carries no reason in the expected
    // text, only its number.
    struct Case
    {
        const char* pszRoute;
        const char* pszExpected;
    } cases[] = {
        {R"({"status": 404})", "The server answered 404 Not Found."},
        {R"({"status": 500, "reason": "Broken Here"})", "The server answered 500 Broken Here."},
        {R"({"status": 204})", "The server answered 204"},
    };
    for (const Case& c : cases)
    {
        // A fresh UI for each case, so the box count and the log belong to that case alone.
        CHeadlessUi ui;
        DownloadDialogPlatform platform{ui, *m_pHttp, *m_pSplitter, m_files, m_threads, m_shell, m_trust, m_ticks,
                                        "rizuda-test"};
        // The route is wrapped as {"/setup.bin": ROUTE} before it is handed to the server.
        ASSERT_TRUE(m_pServer->SetRoutes(std::string(R"({"/setup.bin": )") + c.pszRoute + "}"));
        CDownloadOptions options("rizuda", nullptr);
        options.m_strAddress = m_pServer->Url("/setup.bin");
        options.m_strTargetPath = m_target;
        ASSERT_TRUE(ParseConfig(options.m_config, StandardConfig()));
        CHttpDownloadDlg dialog(&options, platform);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        std::vector<std::string> boxes = ui.LogWith("messagebox:");
        ASSERT_EQ(boxes.size(), 1u) << c.pszRoute;
        EXPECT_NE(boxes[0].find("The download of " + m_pServer->Url("/setup.bin") + " failed."), std::string::npos);
        EXPECT_NE(boxes[0].find(c.pszExpected), std::string::npos) << boxes[0];
        // A failure ends the worker with "transferend:1"; the cancel cases expect "transferend:0".
        EXPECT_EQ(ui.LogWith("transferend:"), std::vector<std::string>{"transferend:1"});
        // The box comes before the end.
        std::vector<std::string> log = ui.Log();
        // Comparing iterators checks that the box was logged before "end:2", the end entry of an
        // IDCANCEL run.
        EXPECT_LT(std::find(log.begin(), log.end(), boxes[0]), std::find(log.begin(), log.end(), "end:2"));
        ExpectTargetUntouched();
    }
}

TEST_F(DialogFailureTest, BodyEndingEarlyIsAFailureNotACompletion)
{
    // Two bodies close or reset after 30000 of 100000 bytes. One announces 5000 bytes but sends
    // 1000. One is chunked and closed early. None of them may count as complete.
    const char* routes[] = {
        R"({"body_fill": 100000, "close_after": 30000})",
        R"({"body_fill": 100000, "reset_after": 30000})",
        R"({"body_fill": 1000, "content_length": 5000})",
        R"({"body_fill": 100000, "chunked": true, "close_after": 30000})",
    };
    for (const char* pszRoute : routes)
    {
        CHeadlessUi ui;
        DownloadDialogPlatform platform{ui, *m_pHttp, *m_pSplitter, m_files, m_threads, m_shell, m_trust, m_ticks,
                                        "rizuda-test"};
        ASSERT_TRUE(m_pServer->SetRoutes(std::string(R"({"/setup.bin": )") + pszRoute + "}"));
        CDownloadOptions options("rizuda", nullptr);
        options.m_strAddress = m_pServer->Url("/setup.bin");
        options.m_strTargetPath = m_target;
        ASSERT_TRUE(ParseConfig(options.m_config, StandardConfig()));
        CHttpDownloadDlg dialog(&options, platform);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << pszRoute;
        std::vector<std::string> boxes = ui.LogWith("messagebox:");
        ASSERT_EQ(boxes.size(), 1u) << pszRoute;
        EXPECT_NE(boxes[0].find("failed."), std::string::npos) << boxes[0];
        // The box must be more than 40 characters longer than the bare template with an empty
        // address, so it carries the address and a reason, not just "failed.".
        EXPECT_GT(boxes[0].size(), std::string("messagebox:The download of  failed.").size() + 40) << boxes[0];
        ExpectTargetUntouched();
    }
}

// How the user cancels and where the transfer stands then. Every way ends the dialog
// with IDCANCEL, without a box, and leaves the target as it was.
struct CancelCase
{
    const char* pszName;
    const char* pszRoute;
    // The log entry that starts the cancel; empty: as soon as the server has the request.
    const char* pszTrigger;
    // Which of the three user actions Cancel performs.
    enum How
    {
        Button,
        CloseBox,
        Escape
    } how;
};

class DialogCancelTest : public DialogFailureTest, public ::testing::WithParamInterface<CancelCase>
{
};

// Performs the chosen cancel on the UI. It is called from the record hook, or from the watcher
// thread when there is no trigger.
void Cancel(CHeadlessUi& ui, CancelCase::How how)
{
    if (how == CancelCase::Button)
    {
        // The second press finds the button disabled.
        ui.Click(IDC_CANCEL);
        ui.Click(IDC_CANCEL);
    }
    else if (how == CancelCase::CloseBox)
        ui.Close();
    else
        ui.PressEscape();
}

TEST_P(DialogCancelTest, CancelEndsWithoutABoxAndKeepsTheTarget)
{
    const CancelCase& c = GetParam();
    ASSERT_TRUE(m_pServer->SetRoutes(std::string(R"({"/setup.bin": )") + c.pszRoute + "}"));
    std::string trigger = c.pszTrigger;
    bool bCancelled = false;
    // Fires once, on the first entry that starts with the trigger; rfind(trigger, 0) == 0 is a
    // prefix test. bCancelled stops later matching entries from cancelling again.
    m_ui.onRecord = [&](CHeadlessUi& ui, const std::string& entry) {
        if (!trigger.empty() && !bCancelled && entry.rfind(trigger, 0) == 0)
        {
            bCancelled = true;
            Cancel(ui, c.how);
        }
    };
    // With an empty trigger, no UI entry marks the wait for the answer. A thread therefore polls
    // the server's request log every 10 ms and cancels from outside the dialog.
    std::thread watcher;
    if (trigger.empty())
        watcher = std::thread([this, &c] {
            // The request is in: the worker now waits for the answer.
            while (m_pServer->Requests().empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Cancel(m_ui, c.how);
        });

    EXPECT_EQ(RunPath("/setup.bin"), IDCANCEL);
    // Joined after the run, because destroying a joinable std::thread calls std::terminate.
    if (watcher.joinable())
        watcher.join();
    EXPECT_TRUE(m_ui.LogWith("messagebox:").empty()) << m_strFailureText;
    // Exactly one "disable:2" entry: Cancel is disabled once, whichever way the cancel came.
    EXPECT_EQ(m_ui.LogWith("disable:"), std::vector<std::string>{"disable:2"});
    EXPECT_EQ(m_ui.LogWith("transferend:"), std::vector<std::string>{"transferend:0"});
    ExpectTargetUntouched();
}

// The cases cancel at three points. "pos:" fires during a slowly dripped body. "range:" fires once
// the length is known and the body stalls after 2000 bytes. An empty trigger cancels while the
// server holds its answer back for 600000 ms.
INSTANTIATE_TEST_SUITE_P(
    Cancel, DialogCancelTest,
    ::testing::Values(
        CancelCase{"DuringTheBody", R"({"body_fill": 2000000, "drip_bytes": 4096, "drip_ms": 20})", "pos:",
                   CancelCase::Button},
        CancelCase{"InAStalledBody", R"({"body_fill": 100000, "stall_after": 2000})", "range:", CancelCase::Button},
        CancelCase{"BeforeTheAnswer", R"({"delay_ms": 600000})", "", CancelCase::Button},
        CancelCase{"ByTheCloseBox", R"({"body_fill": 100000, "stall_after": 2000})", "range:", CancelCase::CloseBox},
        CancelCase{"ByEscape", R"({"body_fill": 100000, "stall_after": 2000})", "range:", CancelCase::Escape}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.pszName); });

TEST_F(DialogFailureTest, DismissedCredentialsPromptEndsAsACancel)
{
    // The route demands credentials. The headless UI is given no handler, so its prompt is
    // dismissed.
    ASSERT_TRUE(m_pServer->SetRoutes(R"({"/setup.bin": {"auth": {"user": "ann", "password": "s3cret"}, "body_fill": 3000}})"));
    // No answer given: the prompt is cancelled.
    EXPECT_EQ(RunPath("/setup.bin"), IDCANCEL);
    // One prompt, for the server rather than a proxy.
    EXPECT_EQ(m_ui.LogWith("credentials:"), std::vector<std::string>{"credentials:server"});
    EXPECT_TRUE(m_ui.LogWith("messagebox:").empty());
    ExpectTargetUntouched();
}

TEST_F(DialogFailureTest, WrongCredentialsAskAgainUntilDismissed)
{
    ASSERT_TRUE(m_pServer->SetRoutes(R"({"/setup.bin": {"auth": {"user": "ann", "password": "s3cret"}, "body_fill": 3000}})"));
    int nAsked = 0;
    // The handler always gives a wrong password. ++nAsked < 3 gives true for the first two prompts
    // (1 < 3, 2 < 3) and false for the third (3 < 3), so exactly three prompts are shown and the
    // third dismissal ends the run as a cancel.
    m_ui.credentials = [&nAsked](bool, std::string& user, std::string& password) {
        user = "ann";
        password = "wrong";
        return ++nAsked < 3;
    };
    EXPECT_EQ(RunPath("/setup.bin"), IDCANCEL);
    EXPECT_EQ(nAsked, 3);
    ExpectTargetUntouched();
}

// A file-size limit makes the target's writes fail. The run happens in a child
// process, which keeps the limit to itself and reports by its exit status.
TEST_F(DialogFailureTest, WriteFailureShowsOneBoxAndKeepsTheTarget)
{
    // A 1000000-byte body against a 256 KiB file-size limit, so the writes must fail partway
    // through.
    ASSERT_TRUE(m_pServer->SetRoutes(R"({"/setup.bin": {"body_fill": 1000000}})"));
    std::string url = m_pServer->Url("/setup.bin");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG ("File too large") instead
        // of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both 262144 bytes.
        struct rlimit limit = {256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit codes 10, 11 and 12 name the check that failed; 0 means all passed. The inner block
        // destroys the dialog and UI before _exit, which runs no destructors.
        int nExit = 0;
        {
            CHeadlessUi ui;
            DownloadDialogPlatform platform{ui, *m_pHttp, *m_pSplitter, m_files, m_threads, m_shell, m_trust, m_ticks,
                                            "rizuda-test"};
            CDownloadOptions options("rizuda", nullptr);
            options.m_strAddress = url;
            options.m_strTargetPath = m_target;
            ParseConfig(options.m_config, StandardConfig());
            CHttpDownloadDlg dialog(&options, platform);
            int nResult = dialog.DoModal();
            std::vector<std::string> boxes = ui.LogWith("messagebox:");
            if (nResult != IDCANCEL)
                nExit = 10;
            else if (boxes.size() != 1)
                nExit = 11;
            else if (boxes[0].find("could not be written to " + m_target + ". Writing failed: File too large.") ==
                     std::string::npos)
                nExit = 12;
        }
        ::_exit(nExit);
    }
    int status = 0;
    // The parent must see a normal exit with status 0. The target is checked here, outside the
    // limited process.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectTargetUntouched();
}

// The dialog ends before it shows: nothing is fetched and nothing is created.
TEST_F(DialogTest, UnusableAddressOrTargetEndsAtOnce)
{
    // The cases are an empty address, a host containing a space, a target in a missing folder, and
    // a target that is a folder.
    struct Case
    {
        std::string address;
        std::string target;
    } cases[] = {
        {"", m_target},
        {"bad host/setup.bin", m_target},
        {m_pServer->Url("/setup.bin"), m_folder.File("missing/setup.bin")},
        {m_pServer->Url("/setup.bin"), m_folder.Path()},
    };
    for (const Case& c : cases)
    {
        CHeadlessUi ui;
        DownloadDialogPlatform platform{ui, *m_pHttp, *m_pSplitter, m_files, m_threads, m_shell, m_trust, m_ticks,
                                        "rizuda-test"};
        CDownloadOptions options("rizuda", nullptr);
        options.m_strAddress = c.address;
        options.m_strTargetPath = c.target;
        CHttpDownloadDlg dialog(&options, platform);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.address << " " << c.target;
        // Only "end:2" and "destroy" are logged: no texts were set and the window never showed.
        EXPECT_EQ(ui.Log(), (std::vector<std::string>{"end:2", "destroy"})) << c.address << " " << c.target;
    }
    // Across all cases no request reached the server, and the folder stays empty because this
    // fixture writes no old file.
    EXPECT_TRUE(m_pServer->Requests().empty());
    EXPECT_TRUE(FolderEntries(m_folder.Path()).empty());
}
}  // namespace
