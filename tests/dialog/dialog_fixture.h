#pragma once
// The dialog on the headless UI against the scripted test server on 127.0.0.1, with
// the real HTTP facility, URL splitter, target files, worker thread, shell and trust
// check; only the clock is a test's own.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/options.h"
#include "dialog/http_download_dlg.h"
#include "platform/http.h"
#include "platform/posix/gpgv_trust_check.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/posix_target_file.h"
#include "platform/posix/posix_worker_thread.h"
#include "platform/tick_source.h"
#include "platform/url_split.h"
#include "tests/posix/file_helpers.h"
#include "tests/support/headless_ui.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_http_server.h"

// A clock that moves on by a fixed step at every reading.
class CSteppingTicks : public ITickSource
{
public:
    explicit CSteppingTicks(std::uint32_t nStep, std::uint32_t nStart = 0) : m_nNow(nStart), m_nStep(nStep) {}
    std::uint32_t GetTickCount() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::uint32_t nNow = m_nNow;
        m_nNow += m_nStep;
        return nNow;
    }

private:
    std::mutex m_mutex;
    std::uint32_t m_nNow;
    std::uint32_t m_nStep;
};

// The real shell, with a record of what it was asked to do ("open:PATH",
// "launch:PROGRAM|DIRECTORY").
class CRecordingShell : public IShell
{
public:
    std::unique_ptr<IProcess> OpenFile(const std::string& path) override;
    bool GetProgramFilesFolder(std::string& folder) override { return m_shell.GetProgramFilesFolder(folder); }
    bool Launch(const std::string& program, const std::string& directory) override;
    std::vector<std::string> Calls() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    CPosixShell m_shell;
};

// The configuration most tests use.
std::string StandardConfig(const std::string& answersAttribute = " DEFAULTANSWER=\"YES\"",
                           const std::string& executable = "Vendor\\App\\app.sh");

// The bytes the server's "body_fill" sends.
std::string PatternBytes(std::size_t nCount);

bool ParseConfig(CXmlDocument& document, const std::string& xml);

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // Runs the dialog on the download address with the configuration; the result of
    // the modal run. Checks the things every run must keep (one end message).
    int Run(const std::string& address, const std::string& config, std::int32_t nPauseSeconds = 0);
    // Like Run, with the test server's address for path.
    int RunPath(const std::string& path, const std::string& config = StandardConfig());

    // Entries of the UI log after the first one equal to marker.
    std::vector<std::string> LogAfter(const std::string& marker) const;
    std::size_t CountEntries(const std::string& prefix) const { return m_ui.LogWith(prefix).size(); }

    std::unique_ptr<CTestHttpServer> m_pServer;
    CTempFolder m_folder;
    std::string m_target;
    CHeadlessUi m_ui;
    std::unique_ptr<IHttpFacility> m_pHttp;
    std::unique_ptr<IUrlSplitter> m_pSplitter;
    CPosixTargetFileFactory m_files;
    CPosixWorkerThreadFactory m_threads;
    CRecordingShell m_shell;
    CGpgvTrustCheck m_trust;
    CSteppingTicks m_ticks{2000};
    std::string m_strFailureText;
    // No keyring unless a test makes one: nothing is trusted, so nothing is opened.
    std::unique_ptr<CScopedEnv> m_pKeyring;
};
