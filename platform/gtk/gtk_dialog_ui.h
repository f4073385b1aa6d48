#pragma once
// IDialogUi on GTK 3: the dialog template as a GTK window, run by a main loop of
// its own on the thread that calls RunModal.

#include "platform/gtk/download_window.h"
#include "platform/gtk/main_loop_bridge.h"
#include "platform/ui.h"

#include <map>
#include <memory>
#include <string>
#include <thread>

class CGtkDialogUi : public IDialogUi
{
public:
    // strAppName titles the message box and the credentials prompt. GTK must have
    // been started (StartGtkUi) on the calling thread.
    explicit CGtkDialogUi(std::string strAppName);
    ~CGtkDialogUi() override;
    CGtkDialogUi(const CGtkDialogUi&) = delete;
    CGtkDialogUi& operator=(const CGtkDialogUi&) = delete;

    int RunModal(const UiDialogTemplate& dialogTemplate, IDialogHandler& handler) override;
    void EndDialog(int nResult) override;

    void SetCaption(const std::string& text) override;
    void SetControlText(int nId, const std::string& text) override;
    void SetProgressRange(std::uint64_t nUpper) override;
    void SetProgressPosition(std::uint64_t nPosition) override;
    void PostTransferEnd(bool bFailed) override;

    void ShowControl(int nId, bool bShow) override;
    void EnableControl(int nId, bool bEnable) override;
    void FocusControl(int nId) override;
    void ActivateControl(int nId) override;
    void ShowDialog() override;

    unsigned SetTimer(unsigned nTimerId, unsigned nIntervalMs) override;
    void KillTimer(unsigned nTimerId) override;
    void Flash() override;

    void MessageBox(const std::string& text, std::function<void()> onDismissed) override;
    bool PromptCredentials(bool bProxy, std::string& user, std::string& password) override;
    void RunBlocking(std::function<void()> blockingWork, std::function<void()> then) override;

    // The window of the running dialog, for tests on the UI thread; null between runs.
    CGtkDownloadWindow* Window() const;

    struct Run;

private:
    // Calls into the handler one at a time: a call that arrives while another is
    // running is queued behind it instead of nested inside it.
    void Deliver(std::function<void()> fn);
    // The same for what the user does, which the window ignores while it is blocked.
    void DeliverInput(std::function<void()> fn);
    void FinishBlocking(std::function<void()> then);
    void EndRun();
    int ProgressBarId() const;

    std::string m_strAppName;
    std::unique_ptr<Run> m_pRun;
};
