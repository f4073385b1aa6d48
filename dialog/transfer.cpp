// The download worker: runs on its own thread, fetches the body into the target
// file, reports progress and posts exactly one end to the UI.

#include "dialog/http_download_dlg.h"

#include "platform/http.h"
#include "platform/target_file.h"
#include "platform/tick_source.h"

namespace
{
constexpr std::size_t kBlockSize = 1024;
// A detached OpenPGP signature is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxSignatureSize = 64 * 1024;
constexpr int kStatusOk = 200;
constexpr int kStatusUnauthorized = 401;
constexpr int kStatusProxyAuthRequired = 407;
}  // namespace

void CHttpDownloadDlg::TransferThreadProc(CHttpDownloadDlg* pDialog)
{
    pDialog->RunTransfer();
}

std::string CHttpDownloadDlg::DownloadFailureText(const std::string& strWhat) const
{
    std::string strText = "The download of " + m_strAddress + " failed.";
    if (!strWhat.empty())
        strText += " " + strWhat;
    return strText;
}

void CHttpDownloadDlg::FailTransfer(const std::string& strReason)
{
    // The text is written before the post, which hands it to the UI thread.
    m_strFailureText = strReason;
    if (m_pTargetFile)
        m_pTargetFile->Discard();
    m_platform.ui.PostTransferEnd(true);
}

void CHttpDownloadDlg::EndCancelled()
{
    // A cancelled download leaves the target path as it was.
    if (m_pTargetFile)
        m_pTargetFile->Discard();
    m_platform.ui.PostTransferEnd(false);
}

void CHttpDownloadDlg::RunTransfer()
{
    HttpSessionOptions options;
    options.userAgent = m_platform.applicationName;
    // Lets a cancel interrupt a blocking connect, send or read.
    options.cancelRequested = [this] { return m_bCancel.load(); };
    m_pSession = m_platform.http.OpenSession(options);
    if (!m_pSession)
        return FailTransfer(DownloadFailureText("The network could not be used."));
    if (m_bCancel)
        return EndCancelled();

    m_pConnection = m_pSession->Connect(m_strHost, m_nPort, m_dwService);
    if (!m_pConnection)
    {
        if (m_bCancel)
            return EndCancelled();
        return FailTransfer(DownloadFailureText(m_pSession->FailureReason()));
    }
    if (m_bCancel)
        return EndCancelled();

    m_pRequest = m_pConnection->OpenRequest(m_strObjectPath, {"*/*"},
                                            kRequestReload | kRequestNoCacheWrite | kRequestKeepConnection);
    if (!m_pRequest)
        return FailTransfer(DownloadFailureText("The request could not be made."));
    if (m_bCancel)
        return EndCancelled();

    if (!SendRequest())
        return;

    CProgressState state;
    std::optional<std::uint64_t> length = m_pRequest->QueryContentLength();
    if (length)
    {
        state.m_bLengthAnnounced = true;
        state.m_nLength = *length;
        SetProgressRange(*length);
    }
    state.m_nStartTick = m_platform.ticks.GetTickCount();
    state.m_nLastRateTick = state.m_nStartTick;

    if (!ReadBody(state))
        return;
    if (m_bCancel)
        return EndCancelled();

    FetchSignature();
    if (m_bCancel)
        return EndCancelled();

    if (!m_pTargetFile->Commit())
        return FailTransfer("The downloaded file could not be saved as " + m_strTargetPath + ". " +
                            m_pTargetFile->FailureReason());
    m_platform.ui.PostTransferEnd(false);
}

bool CHttpDownloadDlg::SendRequest()
{
    for (;;)
    {
        if (!m_pRequest->Send())
        {
            if (m_bCancel)
                EndCancelled();
            else
                FailTransfer(DownloadFailureText(m_pRequest->FailureReason()));
            return false;
        }
        int nStatus = 0;
        if (!m_pRequest->QueryStatusCode(nStatus))
        {
            FailTransfer(DownloadFailureText("The server sent no status."));
            return false;
        }
        if (nStatus == kStatusOk)
            return true;
        if (nStatus != kStatusUnauthorized && nStatus != kStatusProxyAuthRequired)
        {
            std::string strStatus = "The server answered " + std::to_string(nStatus);
            std::string strReason = m_pRequest->QueryStatusText();
            if (!strReason.empty())
                strStatus += " " + strReason;
            FailTransfer(DownloadFailureText(strStatus + "."));
            return false;
        }

        // The challenge's body is read away so that the connection can carry the retry.
        char discard[50];
        while (m_pRequest->Read(discard, sizeof discard) > 0)
        {
        }
        std::string strUser;
        std::string strPassword;
        if (!m_platform.ui.PromptCredentials(nStatus == kStatusProxyAuthRequired, strUser, strPassword))
        {
            // Dismissing the prompt gives up the download, as a cancel does.
            m_bCancel = true;
            EndCancelled();
            return false;
        }
        if (m_bCancel)
        {
            EndCancelled();
            return false;
        }
        m_pRequest->SetCredentials(strUser, strPassword);
        m_strUser = strUser;
        m_strPassword = strPassword;
        m_bHaveCredentials = true;
    }
}

bool CHttpDownloadDlg::ReadBody(CProgressState& state)
{
    char buffer[kBlockSize];
    for (;;)
    {
        long long nRead = m_pRequest->Read(buffer, sizeof buffer);
        if (nRead < 0)
        {
            if (m_bCancel)
                EndCancelled();
            else
                FailTransfer(DownloadFailureText(m_pRequest->FailureReason()));
            return false;
        }
        if (nRead == 0)
            break;
        if (m_bCancel)
            return true;
        if (!m_pTargetFile->Write(buffer, static_cast<std::size_t>(nRead)))
        {
            FailTransfer("The downloaded file could not be written to " + m_strTargetPath + ". " +
                         m_pTargetFile->FailureReason());
            return false;
        }
        state.m_nTotal += static_cast<std::uint64_t>(nRead);
        UpdateProgress(state);
        if (m_bCancel)
            return true;
    }
    // The HTTP layer reports a short body as a failed read; this is the last word on it.
    if (state.m_bLengthAnnounced && state.m_nTotal < state.m_nLength)
    {
        FailTransfer(DownloadFailureText("The connection ended after " + std::to_string(state.m_nTotal) +
                                         " of " + std::to_string(state.m_nLength) + " bytes."));
        return false;
    }
    return true;
}

void CHttpDownloadDlg::FetchSignature()
{
    // The publisher's signature sits at the download address with ".sig" appended.
    // Missing or unreadable, it only leaves the file untrusted.
    std::unique_ptr<IHttpRequest> pRequest =
        m_pConnection->OpenRequest(m_strObjectPath + ".sig", {"*/*"}, kRequestReload | kRequestNoCacheWrite);
    if (!pRequest)
        return;
    if (m_bHaveCredentials)
        pRequest->SetCredentials(m_strUser, m_strPassword);
    int nStatus = 0;
    if (!pRequest->Send() || !pRequest->QueryStatusCode(nStatus) || nStatus != kStatusOk)
        return;
    std::string strSignature;
    char buffer[4096];
    for (;;)
    {
        long long nRead = pRequest->Read(buffer, sizeof buffer);
        if (nRead < 0)
            return;
        if (nRead == 0)
            break;
        strSignature.append(buffer, static_cast<std::size_t>(nRead));
        if (strSignature.size() > kMaxSignatureSize)
            return;
    }
    m_strSignature = std::move(strSignature);
}
