#include "dialog/http_download_dlg.h"

#include "app/options.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "dialog/text_format.h"
#include "platform/http.h"
#include "platform/target_file.h"
#include "platform/url_split.h"
#include "platform/worker_thread.h"

CHttpDownloadDlg::CHttpDownloadDlg(const CDownloadOptions* pOptions, const DownloadDialogPlatform& platform)
    : m_pOptions(pOptions), m_platform(platform)
{
    if (m_pOptions != nullptr)
    {
        m_strAddress = m_pOptions->m_strAddress;
        m_strTargetPath = m_pOptions->m_strTargetPath;
    }
}

CHttpDownloadDlg::~CHttpDownloadDlg()
{
    // A dialog destroyed without a modal run's end still must not leave its worker
    // running on a dead object.
    if (m_pWorker)
    {
        m_bCancel = true;
        m_pWorker->Join();
    }
}

int CHttpDownloadDlg::DoModal()
{
    return m_platform.ui.RunModal(DownloadDialogTemplate(), *this);
}

bool CHttpDownloadDlg::GetConfigText(const char* pszPath, std::string& strText) const
{
    strText.clear();
    if (m_pOptions == nullptr)
        return false;
    const CXmlElement* pElement = m_pOptions->m_config.FindByPath(pszPath);
    if (pElement == nullptr)
        return false;
    pElement->GetText(strText);
    return true;
}

bool CHttpDownloadDlg::OnInitDialog()
{
    IDialogUi& ui = m_platform.ui;

    UrlParts parts;
    if (!m_platform.urlSplitter.Split(m_strAddress, parts))
    {
        m_strAddress = "http://" + m_strAddress;
        if (!m_platform.urlSplitter.Split(m_strAddress, parts))
        {
            ui.EndDialog(IDCANCEL);
            return true;
        }
    }
    m_dwService = parts.service;
    m_strHost = parts.host;
    m_strObjectPath = parts.object;
    m_nPort = parts.port;

    // The bytes go to a temporary file beside the target; a folder that can't take
    // it ends the dialog here, before anything is shown.
    std::string strReason;
    m_pTargetFile = m_platform.targetFiles.Create(m_strTargetPath, strReason);
    if (!m_pTargetFile)
    {
        ui.EndDialog(IDCANCEL);
        return true;
    }

    m_strDisplayName = DisplayNameOf(m_strObjectPath);

    std::string strText;
    GetConfigText("DOWNLOAD_OPTIONS.STATUSTEXT", strText);
    ReplaceEvery(strText, "%1", m_strDisplayName);
    ReplaceEvery(strText, "%2", m_strHost);
    ui.SetControlText(IDC_STATUS, strText);

    if (GetConfigText("DOWNLOAD_OPTIONS.DESCRIPTIONTEXT", strText))
        ui.SetControlText(IDC_DESCRIPTION, strText);
    if (GetConfigText("DOWNLOAD_OPTIONS.DOWNLOADCOMPLETE_WINDOWTITLE", strText))
        m_strDoneCaption = strText;
    if (GetConfigText("DOWNLOAD_OPTIONS.DOWNLOADCOMPLETE_TEXT", strText))
        ui.SetControlText(IDC_DONE_TEXT, strText);
    if (GetConfigText("DOWNLOAD_OPTIONS.ANSWERS.YES", strText))
        ui.SetControlText(IDC_ANSWER_YES, strText);
    if (GetConfigText("DOWNLOAD_OPTIONS.ANSWERS.NO", strText))
        ui.SetControlText(IDC_ANSWER_NO, strText);
    if (GetConfigText("DOWNLOAD_OPTIONS.EXECUTABLE", strText))
        m_strLaunchProgram = strText;

    m_pWorker = m_platform.threads.Create([this] { TransferThreadProc(this); });
    if (!m_pWorker || !m_pWorker->Resume())
    {
        m_pWorker.reset();
        m_pTargetFile.reset();
        ui.EndDialog(IDCANCEL);
    }
    return true;
}

void CHttpDownloadDlg::OnCancel()
{
    // Only a request: the dialog ends when the worker reports its end.
    m_bCancel = true;
    m_platform.ui.EnableControl(IDC_CANCEL, false);
}

void CHttpDownloadDlg::OnClose()
{
    // After the end the close box takes the default route, the cancel command, which
    // reaches OnCancel as well: closing never ends the dialog by itself.
    OnCancel();
}

void CHttpDownloadDlg::OnTransferEnd(bool bFailed)
{
    m_bEnded = true;
    IDialogUi& ui = m_platform.ui;
    if (m_bCancel)
        ui.EndDialog(IDCANCEL);
    else if (bFailed)
        ui.MessageBox(m_strFailureText, [&ui] { ui.EndDialog(IDCANCEL); });
    else
        ShowCompletion();
}

void CHttpDownloadDlg::OnDestroy()
{
    if (m_pWorker)
    {
        m_pWorker->Join();
        m_pWorker.reset();
    }
    // Requests before their connection, connections before their session.
    m_pRequest.reset();
    m_pConnection.reset();
    m_pSession.reset();
    m_pTargetFile.reset();
}
