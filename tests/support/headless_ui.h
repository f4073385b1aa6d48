#pragma once
// A UI without a display for dialog-logic tests. It keeps the state a window would
// show (caption, texts, visibility, enabled state, focus, bar, timers) and a log of
// every operation, and runs a simple event queue on the thread that calls RunModal.
// The test plays the user: Click, Close, Activate and FireTimer queue input from
// any thread; onRecord sees every log entry as it is made (on the UI thread) and may
// react to it; credentials answers the credentials prompt.
//
// Log entries: "caption:T", "text:ID:T", "show:ID", "hide:ID", "enable:ID",
// "disable:ID", "focus:ID", "activate:ID", "range:N", "pos:N", "showdialog",
// "timer:ID:MS", "kill:ID", "flash", "messagebox:T", "credentials:server|proxy",
// "block", "unblock", "transferend:0|1", "end:R", "destroy".

#include "platform/ui.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CHeadlessUi : public IDialogUi
{
public:
    CHeadlessUi() = default;
    ~CHeadlessUi() override;
    CHeadlessUi(const CHeadlessUi&) = delete;
    CHeadlessUi& operator=(const CHeadlessUi&) = delete;

    // IDialogUi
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

    // The user, from any thread: input reaches the handler only while the window
    // takes input (a shown, enabled control; no blocking wait running).
    void Click(int nId);
    void Close();
    void PressEscape();
    void Activate();
    // Runs a set timer's callback once.
    void FireTimer(unsigned nTimerId);

    // Called on the UI thread after every log entry.
    std::function<void(CHeadlessUi& ui, const std::string& entry)> onRecord;
    // Answers the credentials prompt, on the UI thread. Unset: the prompt is cancelled.
    std::function<bool(bool bProxy, std::string& user, std::string& password)> credentials;

    // The state; read it after RunModal, or from onRecord.
    std::vector<std::string> Log() const;
    // The entries that start with prefix, in order.
    std::vector<std::string> LogWith(const std::string& prefix) const;
    std::string Caption() const;
    std::string Text(int nId) const;
    bool Visible(int nId) const;
    bool Enabled(int nId) const;
    int Focus() const;
    std::uint64_t ProgressUpper() const;
    std::uint64_t ProgressPosition() const;
    bool TimerActive(unsigned nTimerId) const;
    bool DialogShown() const;

private:
    struct ControlState
    {
        std::string text;
        bool visible = true;
        bool enabled = true;
    };

    // Runs fn on the UI thread: directly when called there (or when no loop runs),
    // else queued and waited for.
    void RunOnUiThread(const std::function<void()>& fn);
    void Post(std::function<void()> task);
    void Record(const std::string& entry);
    bool OnUiThread() const;
    bool TakesInput(int nId) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::thread::id m_uiThread;
    bool m_bRunning = false;
    bool m_bEnded = false;
    int m_nResult = 0;
    IDialogHandler* m_pHandler = nullptr;

    std::vector<std::string> m_log;
    std::string m_strCaption;
    std::map<int, ControlState> m_controls;
    int m_nFocus = 0;
    std::uint64_t m_nProgressUpper = 100;
    std::uint64_t m_nProgressPosition = 0;
    std::set<unsigned> m_timers;
    int m_nBlocking = 0;
    bool m_bShown = false;
    std::vector<std::thread> m_blockingThreads;
};
