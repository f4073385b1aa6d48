// Completion: the trust check, opening the downloaded file, the completion view and
// the answers. Runs on the UI thread, except the blocking part, which the UI runs on
// a thread of its own while the window keeps painting and takes no input.

#include "dialog/http_download_dlg.h"

#include <chrono>
#include <memory>
#include <thread>

#include "app/options.h"
#include "dialog/control_ids.h"
#include "dialog/program_path.h"
#include "platform/shell.h"
#include "platform/trust_check.h"

void CHttpDownloadDlg::ShowCompletion()
{
    // The pause is counted in 64 bits so that no -p value can overflow it.
    std::int64_t nPauseMs = m_pOptions != nullptr ? std::int64_t{m_pOptions->m_nPauseSeconds} * 1000 : 0;
    m_platform.ui.RunBlocking(
        [this, nPauseMs] {
            // A file that fails the trust check is never opened.
            if (m_platform.trust.IsTrusted(m_strTargetPath, m_strSignature))
            {
                std::unique_ptr<IProcess> pProcess = m_platform.shell.OpenFile(m_strTargetPath);
                if (pProcess)
                    pProcess->Wait();
            }
            SpinWait(nPauseMs);
        },
        [this] { ShowCompletionView(); });
}

void CHttpDownloadDlg::SpinWait(std::int64_t nMilliseconds)
{
    // Runs inside the UI's blocking wait: sleeping here keeps the window painting and
    // no core busy.
    if (nMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

void CHttpDownloadDlg::ShowCompletionView()
{
    IDialogUi& ui = m_platform.ui;
    for (int nId : {IDC_DESCRIPTION, IDC_BLANK, IDC_RATE, IDC_AMOUNT, IDC_PROGRESS, IDC_STATUS, IDC_CANCEL})
        ui.ShowControl(nId, false);
    for (int nId : {IDC_ANSWER_YES, IDC_ANSWER_NO, IDC_DONE_TEXT})
        ui.ShowControl(nId, true);

    const CXmlElement* pAnswers =
        m_pOptions != nullptr ? m_pOptions->m_config.FindByPath("DOWNLOAD_OPTIONS.ANSWERS") : nullptr;
    const CXmlAttribute* pDefault = pAnswers != nullptr ? pAnswers->FindAttribute("DEFAULTANSWER") : nullptr;
    if (pDefault != nullptr)
    {
        int nButton = pDefault->m_strValue == "YES" ? IDC_ANSWER_YES : pDefault->m_strValue == "NO" ? IDC_ANSWER_NO : 0;
        if (nButton != 0)
        {
            ui.FocusControl(nButton);
            ui.ActivateControl(nButton);
        }
    }

    ui.SetCaption(m_strDoneCaption);
    ui.ShowDialog();
    m_nFlashTimer = ui.SetTimer(kFlashTimerId, kFlashIntervalMs);
}

void CHttpDownloadDlg::OnTimer(unsigned nTimerId)
{
    if (nTimerId == kFlashTimerId)
        FlashTimerProc();
}

void CHttpDownloadDlg::FlashTimerProc()
{
    m_platform.ui.Flash();
}

void CHttpDownloadDlg::OnActivate()
{
    // The id is kept: later activations kill it again, without effect.
    if (m_nFlashTimer != 0)
        m_platform.ui.KillTimer(m_nFlashTimer);
}

void CHttpDownloadDlg::OnAnswerYes()
{
    std::string strFolder;
    std::string strProgram;
    std::string strDirectory;
    // A program outside the Program Files folder is never started; the answer then
    // only ends the dialog.
    if (m_platform.shell.GetProgramFilesFolder(strFolder) &&
        ConfinedProgramPath(strFolder, m_strLaunchProgram, strProgram, strDirectory))
        m_platform.shell.Launch(strProgram, strDirectory);
    m_platform.ui.EndDialog(IDOK);
}

void CHttpDownloadDlg::OnAnswerNo()
{
    m_platform.ui.EndDialog(kResultZero);
}
