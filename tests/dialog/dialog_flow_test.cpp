// Downloads that work: what the window shows on the way and at the end, and what
// ends up on disk.

#include "tests/dialog/dialog_fixture.h"


#include "dialog/control_ids.h"

namespace
{
// The user's part once the completion view is up: one flash, then activating the
// window (which stops the flashing: the second tick finds no timer), then an answer.
void AnswerWhenComplete(CHeadlessUi& ui, int nAnswer)
{
    // Hooks the completion view's flash timer entry and plays the whole user sequence
    // synchronously from inside the hook.
    ui.onRecord = [nAnswer](CHeadlessUi& u, const std::string& entry) {
        if (entry == "timer:1:2000")
        {
            u.FireTimer(kFlashTimerId);
            u.Activate();
            u.FireTimer(kFlashTimerId);
            // The second activation adds another "kill:1", as the expected completion log shows.
            u.Activate();
            u.Click(nAnswer);
        }
    };
}

// 10240 bytes replace an older file at the target.
TEST_F(DialogTest, CompleteDownloadFollowsTheTransferAndEndsInTheCompletionView)
{
    std::string body = PatternBytes(10240);
    ASSERT_TRUE(m_pServer->AddFile("setup.bin", body));
    ASSERT_TRUE(m_folder.Write("setup.bin", "an older file"));
    AnswerWhenComplete(m_ui, IDC_ANSWER_NO);

    EXPECT_EQ(RunPath("/setup.bin"), kResultZero);

    EXPECT_EQ(ReadFile(m_target), body);
    // Only setup.bin remains, so no temporary file is left beside it.
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"setup.bin"});

    // Set up before the window shows.
    std::vector<std::string> log = m_ui.Log();
    // The entries before "showdialog" are the texts filled in at setup. %1 becomes the file name
    // and %2 the host.
    std::vector<std::string> init(log.begin(), std::find(log.begin(), log.end(), "showdialog"));
    EXPECT_EQ(init, (std::vector<std::string>{"text:1002:Downloading setup.bin from 127.0.0.1",
                                              "text:1006:Fetching the installer", "text:1010:All there.",
                                              "text:1011:Start", "text:1012:Close"}));

    // Reads fill the 1 KiB block, so every block is a new tenth: the caption shows each
    // new whole percentage and the bar counts kilobytes.
    EXPECT_EQ(m_ui.LogWith("range:"), std::vector<std::string>{"range:10"});
    std::vector<std::string> captions;
    std::vector<std::string> positions;
    std::vector<std::string> rates;
    std::vector<std::string> amounts;
    for (int nBlock = 1; nBlock <= 10; ++nBlock)
    {
        // Each 1024-byte block is a tenth of 10240, so the caption shows 10, 20 … 100 through
        // PROGRESSTEXT "%1 of %2", and the bar moves to the block number.
        captions.push_back("caption:" + std::to_string(nBlock * 10) + " of setup.bin");
        positions.push_back("pos:" + std::to_string(nBlock));
        // The clock moves 2 s per reading: 1024 bytes per 2000 ms at every block.
        rates.push_back("text:1005:524 B/s");
        // KILOBYTES "%1 KB" with one decimal: 1.0 KB up to 10.0 KB, out of 10.0 KB.
        amounts.push_back("text:1004:" + std::to_string(nBlock) + ".0 KB of 10.0 KB");
    }
    captions.push_back("caption:Done");
    EXPECT_EQ(m_ui.LogWith("caption:"), captions);
    EXPECT_EQ(m_ui.LogWith("pos:"), positions);
    EXPECT_EQ(m_ui.LogWith("text:1005:"), rates);
    EXPECT_EQ(m_ui.LogWith("text:1004:"), amounts);

    // The completion view, in its order; the flashing stops at the first activation.
    EXPECT_EQ(LogAfter("unblock"),
              (std::vector<std::string>{"hide:1006", "hide:1001", "hide:1005", "hide:1004", "hide:1003", "hide:1002",
                                        "hide:2", "show:1011", "show:1012", "show:1010", "focus:1011",
                                        "activate:1011", "caption:Done", "showdialog", "timer:1:2000", "flash",
                                        "kill:1", "kill:1", "end:0", "destroy"}));
    // Without a signature the file is not trusted, so it is not opened.
    EXPECT_TRUE(m_shell.Calls().empty());

    // Two requests: the file, then its signature. The headers are checked on the first.
    std::vector<LoggedRequest> requests = m_pServer->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/setup.bin");
    EXPECT_EQ(requests[0].Header("user-agent"), "rizuda-test");
    EXPECT_EQ(requests[0].Header("accept"), "*/*");
    EXPECT_EQ(requests[0].Header("cache-control"), "no-cache");
    EXPECT_EQ(requests[1].path, "/setup.bin.sig");
}

// Only "YES" or "NO" spelled exactly focus a button. Lowercase "no", an empty value and a missing
// attribute focus nothing.
TEST_F(DialogTest, DefaultAnswerFocusesTheNamedButtonOnly)
{
    struct Case
    {
        std::string attribute;
        std::vector<std::string> focus;
    } cases[] = {
        {" DEFAULTANSWER=\"YES\"", {"focus:1011", "activate:1011"}},
        {" DEFAULTANSWER=\"NO\"", {"focus:1012", "activate:1012"}},
        {" DEFAULTANSWER=\"no\"", {}},
        {" DEFAULTANSWER=\"\"", {}},
        {"", {}},
    };
    // One served file, shared by all cases.
    ASSERT_TRUE(m_pServer->AddFile("setup.bin", "x"));
    for (const Case& c : cases)
    {
        CHeadlessUi ui;
        AnswerWhenComplete(ui, IDC_ANSWER_NO);
        DownloadDialogPlatform platform{ui, *m_pHttp, *m_pSplitter, m_files, m_threads, m_shell, m_trust, m_ticks,
                                        "rizuda-test"};
        CDownloadOptions options("rizuda", nullptr);
        options.m_strAddress = m_pServer->Url("/setup.bin");
        options.m_strTargetPath = m_target;
        ASSERT_TRUE(ParseConfig(options.m_config, StandardConfig(c.attribute)));
        CHttpDownloadDlg dialog(&options, platform);
        EXPECT_EQ(dialog.DoModal(), kResultZero);
        std::vector<std::string> focus = ui.LogWith("focus:");
        for (const std::string& entry : ui.LogWith("activate:"))
            focus.push_back(entry);
        EXPECT_EQ(focus, c.focus) << c.attribute;
    }
}

TEST_F(DialogTest, WithoutALengthTheCaptionAndBarStayButTheRateMoves)
{
    // Without an announced length there is no range, no position, no percentage caption and no
    // amount line, but the rate text still updates.
    ASSERT_TRUE(m_pServer->SetRoutes(R"({"/setup.bin": {"body_fill": 5000, "no_length": true}})"));
    AnswerWhenComplete(m_ui, IDC_ANSWER_NO);
    EXPECT_EQ(RunPath("/setup.bin"), kResultZero);
    EXPECT_EQ(ReadFile(m_target), PatternBytes(5000));
    EXPECT_TRUE(m_ui.LogWith("range:").empty());
    EXPECT_TRUE(m_ui.LogWith("pos:").empty());
    EXPECT_EQ(m_ui.LogWith("caption:"), std::vector<std::string>{"caption:Done"});
    EXPECT_FALSE(m_ui.LogWith("text:1005:").empty());
    EXPECT_TRUE(m_ui.LogWith("text:1004:").empty());
}

TEST_F(DialogTest, AnnouncedLengthZeroGivesAnEmptyFileWithoutPercentage)
{
    // An announced length of zero still replaces the older file with an empty one. range:0 is
    // logged, but no percentage caption.
    ASSERT_TRUE(m_pServer->SetRoutes(R"({"/setup.bin": {"body": ""}})"));
    ASSERT_TRUE(m_folder.Write("setup.bin", "an older file"));
    AnswerWhenComplete(m_ui, IDC_ANSWER_NO);
    EXPECT_EQ(RunPath("/setup.bin"), kResultZero);
    EXPECT_TRUE(FileExists(m_target));
    EXPECT_EQ(ReadFile(m_target), "");
    EXPECT_EQ(m_ui.LogWith("range:"), std::vector<std::string>{"range:0"});
    EXPECT_EQ(m_ui.LogWith("caption:"), std::vector<std::string>{"caption:Done"});
}

TEST_F(DialogTest, AddressWithoutSchemeIsFetchedOverHttp)
{
    ASSERT_TRUE(m_pServer->AddFile("dir/setup.bin", "payload"));
    AnswerWhenComplete(m_ui, IDC_ANSWER_NO);
    std::string address = "127.0.0.1:" + std::to_string(m_pServer->Port()) + "/dir/setup.bin";
    EXPECT_EQ(Run(address, StandardConfig()), kResultZero);
    EXPECT_EQ(ReadFile(m_target), "payload");
}

TEST_F(DialogTest, HttpsDownloadIsVerifiedAgainstTheTestAuthority)
{
    CTempFolder certificates;
    TestCertificates tls;
    std::string failure;
    ASSERT_TRUE(CreateTestCertificates(certificates.Path(), tls, failure)) << failure;
    // The CA bundle variable names the test authority, so the client accepts the server's
    // certificate.
    CScopedEnv bundle("RIZUDA_CA_BUNDLE", tls.caFile.c_str());
    // Replaces the plain server from SetUp with a TLS one.
    m_pServer = std::make_unique<CTestHttpServer>(TestHttpServerOptions{tls, {}});
    ASSERT_TRUE(m_pServer->Started()) << m_pServer->Failure();
    ASSERT_TRUE(m_pServer->AddFile("setup.bin", PatternBytes(3000)));
    AnswerWhenComplete(m_ui, IDC_ANSWER_NO);
    std::string url = m_pServer->Url("/setup.bin");
    // A prefix check that the URL really uses https.
    ASSERT_EQ(url.rfind("https://", 0), 0u);
    EXPECT_EQ(Run(url, StandardConfig()), kResultZero) << m_strFailureText;
    EXPECT_EQ(ReadFile(m_target), PatternBytes(3000));
}

// The credentials go with the retry and with the signature's request.
TEST_F(DialogTest, ServerCredentialsAnsweredRetryTheRequest)
{
    // Both the file and its signature demand credentials. The signature's 404 leaves the file
    // untrusted, but the download still completes.
    ASSERT_TRUE(m_pServer->SetRoutes(
        R"({"/setup.bin": {"auth": {"user": "ann", "password": "s3cret"}, "body_fill": 3000},
            "/setup.bin.sig": {"auth": {"user": "ann", "password": "s3cret"}, "status": 404}})"));
    // Answers server prompts and refuses proxy prompts.
    m_ui.credentials = [](bool bProxy, std::string& user, std::string& password) {
        user = "ann";
        password = "s3cret";
        return !bProxy;
    };
    AnswerWhenComplete(m_ui, IDC_ANSWER_NO);
    EXPECT_EQ(RunPath("/setup.bin"), kResultZero) << m_strFailureText;
    EXPECT_EQ(ReadFile(m_target), PatternBytes(3000));
    EXPECT_EQ(m_ui.LogWith("credentials:"), std::vector<std::string>{"credentials:server"});
    std::vector<LoggedRequest> requests = m_pServer->Requests();
    ASSERT_GE(requests.size(), 3u);
    // The first request goes out without credentials; they are sent only after the prompt.
    EXPECT_FALSE(requests[0].HasHeader("authorization"));
    auto authorized = [](const LoggedRequest& request) {
        return request.path == "/setup.bin" && request.Header("authorization") == "Basic YW5uOnMzY3JldA==";
    };
    // any_of because the position of the authorized retry among the requests is not fixed.
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), authorized));
    // The signature request is the last one and carries the same credentials header.
    EXPECT_EQ(requests.back().path, "/setup.bin.sig");
    EXPECT_EQ(requests.back().Header("authorization"), "Basic YW5uOnMzY3JldA==");
}
}  // namespace
