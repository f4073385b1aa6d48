// The completion: the trust check decides whether the downloaded file is opened
// (and waited for), and the answers start the configured program or not.

#include "tests/dialog/dialog_fixture.h"

#include <sys/stat.h>

#include "dialog/control_ids.h"
#include "tests/posix/signing_key.h"

namespace
{
// Hooks the UI log and waits for the completion view's flash timer entry. At that moment it runs
// the optional callback and then clicks the answer. All other entries pass untouched, so the
// callback can sample state exactly when the completion view comes up.
void AnswerWhenComplete(CHeadlessUi& ui, int nAnswer, std::function<void()> atCompletion = {})
{
    ui.onRecord = [nAnswer, atCompletion](CHeadlessUi& u, const std::string& entry) {
        if (entry == "timer:1:2000")
        {
            if (atCompletion)
                atCompletion();
            u.Click(nAnswer);
        }
    };
}

// One trust scenario: which signature the server offers beside the payload, whether RIZUDA_KEYRING
// points at the test key's keyring, and whether the payload must end up opened.
struct TrustCase
{
    const char* pszName;
    enum Signature
    {
        Good,
        None,
        OfOtherContent,
        Garbage
    } signature;
    bool bKeyring;
    bool bOpened;
};

class DialogTrustTest : public DialogTest, public ::testing::WithParamInterface<TrustCase>
{
protected:
    // The signing key is created once for the suite, shared by all five cases, and released after
    // the last one.
    static void SetUpTestSuite() { s_pKey = std::make_unique<CTestSigningKey>(); }
    static void TearDownTestSuite() { s_pKey.reset(); }

    static std::unique_ptr<CTestSigningKey> s_pKey;
};

std::unique_ptr<CTestSigningKey> DialogTrustTest::s_pKey;

// The payload is a script that leaves a mark when it runs. Only a good signature by
// the trusted key gets it opened, and the completion view waits until it has ended.
TEST_P(DialogTrustTest, OnlyATrustedDownloadIsOpenedAndWaitedFor)
{
    const TrustCase& c = GetParam();
    // A key that could not be made fails every case here, with the key's own failure text.
    ASSERT_TRUE(s_pKey->Ok()) << s_pKey->Failure();
    std::string marker = m_folder.File("opened");
    // The payload sleeps before it writes the marker. If the marker already exists when the
    // completion timer is logged, the dialog waited for the opened program to end.
    std::string payload = "#!/bin/sh\nsleep 0.2\necho opened > '" + marker + "'\n";
    CTempFolder work;
    ASSERT_TRUE(work.Write("setup.bin", payload));
    ASSERT_TRUE(work.Write("other", "something else\n"));
    ASSERT_TRUE(m_pServer->AddFile("setup.bin", payload));
    // Good signs the payload itself. OfOtherContent signs a different file, so the signature is
    // well formed but does not match. Garbage serves text that is not a signature. None serves no
    // .sig file at all.
    if (c.signature == TrustCase::Good || c.signature == TrustCase::OfOtherContent)
    {
        std::string signed_ = work.File(c.signature == TrustCase::Good ? "setup.bin" : "other");
        ASSERT_TRUE(s_pKey->Sign(signed_, work.File("sig")));
        ASSERT_TRUE(m_pServer->AddFile("setup.bin.sig", ReadFile(work.File("sig"))));
    }
    else if (c.signature == TrustCase::Garbage)
    {
        ASSERT_TRUE(m_pServer->AddFile("setup.bin.sig", "-----BEGIN PGP SIGNATURE-----\nnope\n"));
    }
    // This overrides the fixture's default keyring. NoKeyring points at a file that is never
    // written, so even a good signature is not trusted.
    CScopedEnv keyring("RIZUDA_KEYRING",
                       c.bKeyring ? s_pKey->KeyringFile().c_str() : m_folder.File("none.gpg").c_str());

    bool bMarkedAtCompletion = false;
    // Answering No keeps the configured program from starting, so the only shell call left to
    // check is the open of the target.
    AnswerWhenComplete(m_ui, IDC_ANSWER_NO, [&] { bMarkedAtCompletion = FileExists(marker); });
    EXPECT_EQ(RunPath("/setup.bin"), kResultZero) << m_strFailureText;

    // The download lands at the target in every case; the trust check only decides whether it is
    // opened.
    EXPECT_EQ(ReadFile(m_target), payload);
    EXPECT_EQ(bMarkedAtCompletion, c.bOpened);
    EXPECT_EQ(FileExists(marker), c.bOpened);
    EXPECT_EQ(m_shell.Calls(), c.bOpened ? std::vector<std::string>{"open:" + m_target} : std::vector<std::string>{});
    // Opened or not, the completion view follows.
    EXPECT_EQ(CountEntries("timer:1:2000"), 1u);
}

// Instances are named after pszName, so each case shows up under its own name, such as NoKeyring.
INSTANTIATE_TEST_SUITE_P(
    Trust, DialogTrustTest,
    ::testing::Values(TrustCase{"GoodSignature", TrustCase::Good, true, true},
                      TrustCase{"NoSignature", TrustCase::None, true, false},
                      TrustCase{"SignatureOfOtherContent", TrustCase::OfOtherContent, true, false},
                      TrustCase{"GarbageSignature", TrustCase::Garbage, true, false},
                      TrustCase{"NoKeyring", TrustCase::Good, false, false}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.pszName); });

class DialogAnswerTest : public DialogTest
{
protected:
    // Every answer test serves setup.bin and points RIZUDA_PROGRAM_FILES at a folder inside the
    // temp folder. The script there writes its working directory to where.tmp and then renames it
    // to where, so the test never reads a half-written file.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(m_pServer->AddFile("setup.bin", "payload"));
        m_programFiles = m_folder.File("Program Files");
        // Held as a member so the variable stays set for the whole test, not just for SetUp.
        m_pProgramFiles = std::make_unique<CScopedEnv>("RIZUDA_PROGRAM_FILES", m_programFiles.c_str());
        ASSERT_TRUE(m_folder.Write("Program Files/Vendor/App/app.sh",
                                   "#!/bin/sh\npwd > '" + m_folder.File("where.tmp") + "'\nmv '" +
                                       m_folder.File("where.tmp") + "' '" + m_folder.File("where") + "'\n"));
        // Without the execute bit the launched script could not run, and the "where" file would
        // never appear.
        ASSERT_EQ(::chmod((m_programFiles + "/Vendor/App/app.sh").c_str(), 0755), 0);
    }

    std::string m_programFiles;
    std::unique_ptr<CScopedEnv> m_pProgramFiles;
};

TEST_F(DialogAnswerTest, FirstAnswerStartsTheProgramInItsFolder)
{
    AnswerWhenComplete(m_ui, IDC_ANSWER_YES);
    // EXECUTABLE is written with backslashes. The expected launch shows it as a slash path under
    // Program Files, with the program's own folder as the working directory.
    EXPECT_EQ(RunPath("/setup.bin", StandardConfig(" DEFAULTANSWER=\"YES\"", "Vendor\\App\\app.sh")), IDOK);
    EXPECT_EQ(m_shell.Calls(), std::vector<std::string>{"launch:" + m_programFiles + "/Vendor/App/app.sh|" +
                                                        m_programFiles + "/Vendor/App"});
    // The program may still be running when DoModal returns, so the test polls for the file the
    // script writes.
    ASSERT_TRUE(WaitForFile(m_folder.File("where")));
    EXPECT_EQ(ReadFile(m_folder.File("where")), m_programFiles + "/Vendor/App\n");
}

TEST_F(DialogAnswerTest, SecondAnswerStartsNothing)
{
    AnswerWhenComplete(m_ui, IDC_ANSWER_NO);
    EXPECT_EQ(RunPath("/setup.bin"), kResultZero);
    EXPECT_TRUE(m_shell.Calls().empty());
}

// A program outside the Program Files folder is never started; the first answer then
// only ends the dialog with IDOK.
TEST_F(DialogAnswerTest, ProgramIsConfinedToProgramFiles)
{
    // Each name either climbs out of Program Files through "..", with either separator, or is
    // absolute. A bare ".." names the parent folder itself.
    const char* programs[] = {"..\\escape.sh",        "../escape.sh", "Vendor\\..\\..\\escape.sh",
                              "Vendor/App/../../../escape.sh", "/tmp/escape.sh", "\\tmp\\escape.sh",
                              ".."};
    for (const char* pszProgram : programs)
    {
        // A fresh UI and shell for each name keep each iteration's log and calls apart. The rest
        // of the platform is shared with the fixture.
        CHeadlessUi ui;
        CRecordingShell shell;
        AnswerWhenComplete(ui, IDC_ANSWER_YES);
        DownloadDialogPlatform platform{ui, *m_pHttp, *m_pSplitter, m_files, m_threads, shell, m_trust, m_ticks,
                                        "rizuda-test"};
        CDownloadOptions options("rizuda", nullptr);
        options.m_strAddress = m_pServer->Url("/setup.bin");
        options.m_strTargetPath = m_target;
        ASSERT_TRUE(ParseConfig(options.m_config, StandardConfig("", pszProgram)));
        CHttpDownloadDlg dialog(&options, platform);
        EXPECT_EQ(dialog.DoModal(), IDOK) << pszProgram;
        EXPECT_TRUE(shell.Calls().empty()) << pszProgram;
    }
}

// Without EXECUTABLE the folder itself is named, which is nothing that can run.
TEST_F(DialogAnswerTest, NoExecutableNamesTheFolderAndStillEndsWithOk)
{
    AnswerWhenComplete(m_ui, IDC_ANSWER_YES);
    EXPECT_EQ(RunPath("/setup.bin", StandardConfig("", "")), IDOK);
    // With an empty executable, StandardConfig leaves out EXECUTABLE. The launch then gets the
    // Program Files folder plus "/" as the program and the folder itself as the directory.
    EXPECT_EQ(m_shell.Calls(), std::vector<std::string>{"launch:" + m_programFiles + "/|" + m_programFiles});
}

// The pause runs before the completion view, inside the blocking wait, which takes
// no input: the close box and Cancel pressed meanwhile reach nothing.
TEST_F(DialogTest, PauseComesBeforeTheCompletionViewAndTakesNoInput)
{
    ASSERT_TRUE(m_pServer->AddFile("setup.bin", "payload"));
    // When the dialog enters its blocking wait, the hook tries both the close box and Cancel. The
    // checks below show that neither reached anything.
    m_ui.onRecord = [](CHeadlessUi& ui, const std::string& entry) {
        if (entry == "block")
        {
            ui.Close();
            ui.Click(IDC_CANCEL);
        }
        else if (entry == "timer:1:2000")
            ui.Click(IDC_ANSWER_NO);
    };
    // The third argument is the pause in seconds.
    EXPECT_EQ(Run(m_pServer->Url("/setup.bin"), StandardConfig(), 1), kResultZero);
    std::vector<std::string> after = LogAfter("block");
    ASSERT_FALSE(after.empty());
    // The entry right after "block" is "unblock", so nothing the close or click caused was logged
    // in between.
    EXPECT_EQ(after.front(), "unblock");
    // A real cancel logs "disable:2". None here means the Cancel click never got through.
    EXPECT_TRUE(m_ui.LogWith("disable:").empty());
}
}  // namespace
