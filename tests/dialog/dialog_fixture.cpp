/*
 * Implements the dialog fixture. A shell wrapper records each open and launch under a mutex, then
 * passes the call to the POSIX shell. Helpers build the standard configuration and the pattern
 * body, and parse XML into a configuration document. Run assembles a DownloadDialogPlatform from
 * the fixture's members, runs the dialog modally, keeps its failure text and checks the
 * end-message invariant. SetUp must come first, since Run uses the server, HTTP facility and
 * splitter it creates.
 */
#include "tests/dialog/dialog_fixture.h"

#include "platform/curl/curl_http.h"
#include "platform/curl/curl_url_splitter.h"
#include "xml/data_source.h"

namespace
{
// libcurl's process-wide start-up, before any test thread exists.
CCurlGlobal g_curlGlobal;
}  // namespace

// The call is recorded before it is passed on, so it appears in Calls even if the real open fails.
// The lock is released first, so the real call does not hold it.
std::unique_ptr<IProcess> CRecordingShell::OpenFile(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back("open:" + path);
    }
    return m_shell.OpenFile(path);
}

bool CRecordingShell::Launch(const std::string& program, const std::string& directory)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back("launch:" + program + "|" + directory);
    }
    return m_shell.Launch(program, directory);
}

// Returns a copy taken under the lock, since the dialog's threads may add calls at the same time.
std::vector<std::string> CRecordingShell::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

// answersAttribute is pasted right after "<ANSWERS", so a non-empty one must start with a space.
// An empty executable leaves EXECUTABLE out.
std::string StandardConfig(const std::string& answersAttribute, const std::string& executable)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<DOWNLOAD_OPTIONS>\n"
                      "  <DOWNLOADURL>unused</DOWNLOADURL>\n"
                      "  <STATUSTEXT>Downloading %1 from %2</STATUSTEXT>\n"
                      "  <DESCRIPTIONTEXT>Fetching the installer</DESCRIPTIONTEXT>\n"
                      "  <DOWNLOADCOMPLETE_WINDOWTITLE>Done</DOWNLOADCOMPLETE_WINDOWTITLE>\n"
                      "  <DOWNLOADCOMPLETE_TEXT>All there.</DOWNLOADCOMPLETE_TEXT>\n"
                      "  <ANSWERS" +
                      answersAttribute +
                      "><YES>Start</YES><NO>Close</NO></ANSWERS>\n"
                      "  <PROGRESSTEXT>%1 of %2</PROGRESSTEXT>\n"
                      "  <BYTES>%1 B</BYTES><KILOBYTES>%1 KB</KILOBYTES><MEGABYTES>%1 MB</MEGABYTES>\n"
                      "  <BYTESPERSECOND>%1 B/s</BYTESPERSECOND>\n"
                      "  <KILOBYTESPERSECOND>%1 KB/s</KILOBYTESPERSECOND>\n";
    if (!executable.empty())
        xml += "  <EXECUTABLE>" + executable + "</EXECUTABLE>\n";
    return xml + "</DOWNLOAD_OPTIONS>\n";
}

// Cycles through the printable ASCII bytes 32 to 126. The cycle has 95 bytes, so byte 95 is a
// space again.
std::string PatternBytes(std::size_t nCount)
{
    std::string bytes;
    bytes.reserve(nCount);
    for (std::size_t i = 0; i < nCount; ++i)
        bytes.push_back(static_cast<char>(32 + i % 95));
    return bytes;
}

// Reset detaches the source before the local bytes go out of scope.
bool ParseConfig(CXmlDocument& document, const std::string& xml)
{
    CByteArray bytes(xml.begin(), xml.end());
    CXmlDataSource source;
    source.Attach(&bytes);
    bool bParsed = document.Parse(&source);
    source.Reset();
    return bParsed;
}

void DialogTest::SetUp()
{
    m_pServer = std::make_unique<CTestHttpServer>();
    ASSERT_TRUE(m_pServer->Started()) << m_pServer->Failure();
    ASSERT_FALSE(m_folder.Path().empty());
    m_target = m_folder.File("setup.bin");
    m_pHttp = CreateCurlHttpFacility();
    m_pSplitter = CreateCurlUrlSplitter();
    // Points the keyring at a file nothing here creates, so no signature is trusted by default.
    m_pKeyring = std::make_unique<CScopedEnv>("RIZUDA_KEYRING", m_folder.File("no-keyring.gpg").c_str());
}

int DialogTest::Run(const std::string& address, const std::string& config, std::int32_t nPauseSeconds)
{
    CDownloadOptions options("rizuda", nullptr);
    options.m_strAddress = address;
    options.m_strTargetPath = m_target;
    options.m_nPauseSeconds = nPauseSeconds;
    EXPECT_TRUE(ParseConfig(options.m_config, config));

    DownloadDialogPlatform platform{m_ui,     *m_pHttp, *m_pSplitter, m_files, m_threads,
                                    m_shell, m_trust,  m_ticks,      "rizuda-test"};
    CHttpDownloadDlg dialog(&options, platform);
    int nResult = dialog.DoModal();
    m_strFailureText = dialog.GetFailureText();

    // A run that got its worker going ends with exactly one end message.
    std::size_t nEnds = CountEntries("transferend:");
    // A run that showed its window must log exactly one worker end. A run that ended before
    // showing must log none. Either way there is exactly one "end:" entry.
    if (CountEntries("showdialog") != 0)
        EXPECT_EQ(nEnds, 1u);
    else
        EXPECT_EQ(nEnds, 0u);
    EXPECT_EQ(CountEntries("end:"), 1u);
    return nResult;
}

int DialogTest::RunPath(const std::string& path, const std::string& config)
{
    return Run(m_pServer->Url(path), config);
}

// Only the first equal entry counts. If the marker never appears, the result is empty.
std::vector<std::string> DialogTest::LogAfter(const std::string& marker) const
{
    std::vector<std::string> log = m_ui.Log();
    std::vector<std::string> after;
    bool bFound = false;
    for (const std::string& entry : log)
    {
        if (bFound)
            after.push_back(entry);
        else if (entry == marker)
            bFound = true;
    }
    return after;
}
