#pragma once
// The download dialog: the program's only window. It prepares the download from the
// options record, starts the worker that fetches the file, follows the transfer with
// the progress bar and the caption, and ends with the completion view whose two
// answers start the configured program or close.
//
// Where the members are implemented:
//   http_download_dlg.cpp  construction, OnInitDialog, OnCancel, OnClose, OnTransferEnd,
//                          OnDestroy, configuration lookups
//   transfer.cpp           TransferThreadProc, RunTransfer, FailTransfer (worker thread)
//   progress.cpp           SetProgressRange ... FormatSize (worker thread)
//   completion.cpp         ShowCompletion, FlashTimerProc, OnActivate, the answers, SpinWait

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "dialog/dialog_platform.h"
#include "platform/ui.h"

class CDownloadOptions;
class IHttpSession;
class IHttpConnection;
class IHttpRequest;
class ITargetFile;
class IWorkerThread;

// The progress of one transfer, kept by the worker and updated by UpdateProgress.
struct CProgressState
{
    std::uint32_t m_nStartTick = 0;
    std::uint32_t m_nLastRateTick = 0;
    std::uint64_t m_nLastRateBytes = 0;
    std::int64_t m_nLastPercent = 0;
    bool m_bLengthAnnounced = false;
    std::uint64_t m_nLength = 0;
    std::uint64_t m_nTotal = 0;
};

class CHttpDownloadDlg : public IDialogHandler
{
public:
    // The options record and the platform outlive the dialog; neither is changed.
    CHttpDownloadDlg(const CDownloadOptions* pOptions, const DownloadDialogPlatform& platform);
    ~CHttpDownloadDlg() override;
    CHttpDownloadDlg(const CHttpDownloadDlg&) = delete;
    CHttpDownloadDlg& operator=(const CHttpDownloadDlg&) = delete;

    // Runs the dialog (template 101) on the calling thread until it ends: IDOK,
    // IDCANCEL or 0.
    int DoModal();

    // Handlers, on the UI thread.
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnClose() override;
    void OnActivate() override;
    void OnTransferEnd(bool bFailed) override;
    void OnAnswerYes() override;
    void OnAnswerNo() override;
    void OnTimer(unsigned nTimerId) override;
    void OnDestroy() override;

    // The worker (worker thread).
    static void TransferThreadProc(CHttpDownloadDlg* pDialog);
    void RunTransfer();

    // Progress and rate display (worker thread).
    void SetProgressRange(std::uint64_t nLength);
    void SetProgressPosition(std::uint64_t nTotal);
    void UpdateProgress(CProgressState& state);
    void ShowPercent(std::int64_t nPercent);
    void ShowRate(double dRate);
    void ShowAmount(std::uint64_t nTotal, std::uint64_t nLength);
    std::string FormatSize(std::uint64_t nSize);

    // Completion (UI thread).
    void ShowCompletion();
    void FlashTimerProc();

    // What the worker and the completion found, for whoever runs the dialog.
    const std::string& GetFailureText() const { return m_strFailureText; }

private:
    // Sends the request until it has a final status, answering authentication
    // challenges through the UI. False when the transfer ended (posted) here.
    bool SendRequest();
    bool ReadBody(CProgressState& state);
    void FetchSignature();
    void FailTransfer(const std::string& strReason);
    void EndCancelled();
    void ShowCompletionView();
    static void SpinWait(std::int64_t nMilliseconds);
    std::string DownloadFailureText(const std::string& strWhat) const;

    // The text of a configuration element; empty and false when it is absent.
    bool GetConfigText(const char* pszPath, std::string& strText) const;

    std::string m_strAddress;
    std::string m_strTargetPath;
    std::string m_strDoneCaption;
    std::string m_strLaunchProgram;
    const CDownloadOptions* m_pOptions = nullptr;
    std::string m_strFailureText;
    std::string m_strHost;
    std::string m_strObjectPath;
    std::string m_strDisplayName;
    std::uint16_t m_nPort = 0;
    std::uint32_t m_dwService = 0;
    // The transfer's handles: made by the worker, released in OnDestroy after it ended.
    std::unique_ptr<IHttpSession> m_pSession;
    std::unique_ptr<IHttpConnection> m_pConnection;
    std::unique_ptr<IHttpRequest> m_pRequest;
    // Set by the UI thread (and by the worker when the user dismisses the credentials
    // prompt); polled by the worker and by the HTTP layer during blocking calls.
    std::atomic<bool> m_bCancel{false};
    bool m_bEnded = false;
    std::unique_ptr<ITargetFile> m_pTargetFile;
    std::unique_ptr<IWorkerThread> m_pWorker;
    unsigned m_nFlashTimer = 0;
    // The detached signature fetched after the body; empty when there is none.
    std::string m_strSignature;
    // Credentials the user gave for the download, reused for its signature.
    std::string m_strUser;
    std::string m_strPassword;
    bool m_bHaveCredentials = false;
    DownloadDialogPlatform m_platform;
};

// The completion view's flashing timer.
constexpr unsigned kFlashTimerId = 1;
constexpr unsigned kFlashIntervalMs = 2000;
