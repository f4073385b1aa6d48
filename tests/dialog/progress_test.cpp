// The progress routines called directly, as the worker calls them, under a locale
// whose decimal separator is a comma: the texts must keep ".".

#include "tests/dialog/dialog_fixture.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "dialog/control_ids.h"
#include "platform/curl/curl_http.h"
#include "platform/curl/curl_url_splitter.h"
#include "tests/support/child_process.h"

namespace
{
// A German locale made with localedef into a folder of the suite's own (LOCPATH), so
// that no system-wide locale needs to be installed.
class CommaLocale
{
public:
    CommaLocale()
    {
        std::string path = m_folder.File("de_DE.UTF-8");
        if (RunProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", path}, m_folder.File("localedef.log")) != 0 &&
            !FileExists(path + "/LC_NUMERIC"))
            return;
        m_pLocPath = std::make_unique<CScopedEnv>("LOCPATH", m_folder.Path().c_str());
        m_bOk = true;
    }
    bool Ok() const { return m_bOk; }

private:
    CTempFolder m_folder;
    std::unique_ptr<CScopedEnv> m_pLocPath;
    bool m_bOk = false;
};

class ProgressTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pLocale = std::make_unique<CommaLocale>(); }
    static void TearDownTestSuite() { s_pLocale.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_pLocale->Ok()) << "localedef could not make de_DE.UTF-8 (package locales)";
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0.1f", 1.5);
        ASSERT_STREQ(buffer, "1,5") << "the locale has no decimal comma";
        m_pHttp = CreateCurlHttpFacilityForTest();
        ASSERT_TRUE(ParseConfig(m_options.m_config, StandardConfig()));
        m_pDialog = std::make_unique<CHttpDownloadDlg>(
            &m_options, DownloadDialogPlatform{m_ui, *m_pHttp, *m_pSplitter, m_files, m_threads, m_shell, m_trust,
                                               m_ticks, "rizuda-test"});
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    static std::unique_ptr<IHttpFacility> CreateCurlHttpFacilityForTest();

    static std::unique_ptr<CommaLocale> s_pLocale;
    CDownloadOptions m_options{"rizuda", nullptr};
    CHeadlessUi m_ui;
    std::unique_ptr<IHttpFacility> m_pHttp;
    std::unique_ptr<IUrlSplitter> m_pSplitter = CreateCurlUrlSplitter();
    CPosixTargetFileFactory m_files;
    CPosixWorkerThreadFactory m_threads;
    CRecordingShell m_shell;
    CGpgvTrustCheck m_trust;
    CSteppingTicks m_ticks{600};
    std::unique_ptr<CHttpDownloadDlg> m_pDialog;
};

std::unique_ptr<CommaLocale> ProgressTest::s_pLocale;

std::unique_ptr<IHttpFacility> ProgressTest::CreateCurlHttpFacilityForTest()
{
    return CreateCurlHttpFacility();
}

TEST_F(ProgressTest, RatesAndSizesUseTheirTemplatesAndAPoint)
{
    struct RateCase
    {
        double dRate;
        const char* pszText;
    } rates[] = {
        {0.5, "512 B/s"}, {0.0, "0 B/s"},     {0.9999, "1024 B/s"}, {1.0, "1.00 KB/s"},
        {2.346, "2.35 KB/s"}, {9.994, "9.99 KB/s"}, {10.0, "10 KB/s"},  {123.6, "124 KB/s"},
    };
    for (const RateCase& c : rates)
    {
        m_pDialog->ShowRate(c.dRate);
        EXPECT_EQ(m_ui.Text(IDC_RATE), c.pszText) << c.dRate;
    }
    struct SizeCase
    {
        std::uint64_t nSize;
        const char* pszText;
    } sizes[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.00 MB"},
        {5368709120ull, "5120.00 MB"},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(m_pDialog->FormatSize(c.nSize), c.pszText) << c.nSize;
}

TEST_F(ProgressTest, BarRangeIsTheRoundedKilobyteCountWithoutA16BitCut)
{
    struct Case
    {
        std::uint64_t nLength;
        const char* pszEntry;
    } cases[] = {
        {10240, "range:10"},
        {1023, "range:1"},
        {511, "range:0"},
        {512, "range:1"},
        {67109376, "range:65537"},  // 64 MiB + 512: past what 16 bits hold
        {1ull << 40, "range:1073741824"},
        {~0ull, "range:18014398509481984"},
    };
    for (const Case& c : cases)
    {
        m_pDialog->SetProgressRange(c.nLength);
        EXPECT_EQ(m_ui.Log().back(), c.pszEntry) << c.nLength;
    }
    m_pDialog->SetProgressPosition(5 * 1024 + 1023);
    EXPECT_EQ(m_ui.Log().back(), "pos:5");
}

// 10 blocks of 1 KiB of a 10 KiB body, the clock moving 600 ms per reading: the
// caption and bar follow every new percentage, rate and amount every second reading.
TEST_F(ProgressTest, UpdateProgressFollowsPercentageAndClock)
{
    CProgressState state;
    state.m_bLengthAnnounced = true;
    state.m_nLength = 10240;
    state.m_nStartTick = m_ticks.GetTickCount();
    state.m_nLastRateTick = state.m_nStartTick;
    for (int nBlock = 0; nBlock < 10; ++nBlock)
    {
        state.m_nTotal += 1024;
        m_pDialog->UpdateProgress(state);
    }
    std::vector<std::string> expected;
    for (int nBlock = 1; nBlock <= 10; ++nBlock)
    {
        // The display name is set by OnInitDialog, which did not run here.
        expected.push_back("caption:" + std::to_string(nBlock * 10) + " of ");
        expected.push_back("pos:" + std::to_string(nBlock));
        if (nBlock % 2 == 0)
        {
            // 2048 bytes in 1200 ms since the last update.
            expected.push_back("text:1005:1.71 KB/s");
            char amount[64];
            std::snprintf(amount, sizeof amount, "text:1004:%d.0 KB of 10.0 KB", nBlock);
            // The snprintf above runs in the comma locale too; the expected text must not.
            std::string text = amount;
            for (char& ch : text)
                if (ch == ',')
                    ch = '.';
            expected.push_back(text);
        }
    }
    EXPECT_EQ(m_ui.Log(), expected);
    EXPECT_EQ(state.m_nLastPercent, 100);
    EXPECT_EQ(state.m_nLastRateBytes, 10240u);
}

TEST_F(ProgressTest, LengthZeroOrOverrunAndMissingTemplates)
{
    CProgressState state;
    state.m_bLengthAnnounced = true;
    state.m_nLength = 0;
    state.m_nTotal = 100;
    m_pDialog->UpdateProgress(state);
    EXPECT_TRUE(m_ui.LogWith("caption:").empty());

    // More than announced: the percentage goes past 100 as computed.
    state.m_nLength = 1000;
    state.m_nTotal = 1500;
    m_pDialog->UpdateProgress(state);
    EXPECT_EQ(m_ui.LogWith("caption:"), std::vector<std::string>{"caption:150 of "});

    // Without templates the texts are empty.
    CDownloadOptions empty{"rizuda", nullptr};
    CHeadlessUi ui;
    CHttpDownloadDlg dialog(&empty, DownloadDialogPlatform{ui, *m_pHttp, *m_pSplitter, m_files, m_threads, m_shell,
                                                           m_trust, m_ticks, "rizuda-test"});
    dialog.ShowPercent(50);
    dialog.ShowRate(2.0);
    dialog.ShowAmount(10, 20);
    EXPECT_EQ(dialog.FormatSize(2048), "");
    EXPECT_EQ(ui.Log(), (std::vector<std::string>{"caption:", "text:1005:", "text:1004:"}));
}
}  // namespace
