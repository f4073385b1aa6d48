/*
 * Plays a dialog window without a display. RunModal takes its calling thread as the UI thread,
 * fills control state from the template, and runs queued tasks one at a time until EndDialog has
 * been called. Changes from other threads go through RunOnUiThread and are waited for, the test's
 * input is queued and checked against TakesInput when it runs, and RunBlocking work runs on its
 * own threads, whose follow-up is queued back. All state sits behind m_mutex, and every change is
 * logged.
 */
#include "tests/support/headless_ui.h"

#include <future>

CHeadlessUi::~CHeadlessUi()
{
    // Threads that RunModal has already joined are no longer joinable and are skipped.
    for (std::thread& thread : m_blockingThreads)
        if (thread.joinable())
            thread.join();
}

bool CHeadlessUi::OnUiThread() const
{
    return std::this_thread::get_id() == m_uiThread;
}

void CHeadlessUi::Post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_all();
}

void CHeadlessUi::RunOnUiThread(const std::function<void()>& fn)
{
    bool bQueue;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Outside a running loop (before RunModal, or after it has cleared m_bRunning) and on the
        // UI thread itself, fn runs at once on the calling thread.
        bQueue = m_bRunning && !OnUiThread();
    }
    if (!bQueue)
    {
        fn();
        return;
    }
    // Done when it returns, as the interface promises: wait for the UI thread.
    auto pDone = std::make_shared<std::promise<void>>();
    std::future<void> done = pDone->get_future();
    Post([fn, pDone] {
        fn();
        pDone->set_value();
    });
    done.wait();
}

void CHeadlessUi::Record(const std::string& entry)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(entry);
    }
    // onRecord runs outside the lock, so it may call back into the UI (Click, EndDialog, the
    // getters) without deadlocking.
    if (onRecord)
        onRecord(*this, entry);
}

int CHeadlessUi::RunModal(const UiDialogTemplate& dialogTemplate, IDialogHandler& handler)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_uiThread = std::this_thread::get_id();
        m_bRunning = true;
        m_bEnded = false;
        m_nResult = 0;
        m_pHandler = &handler;
        m_strCaption = dialogTemplate.caption;
        m_controls.clear();
        // Every control starts enabled, whatever the template says; only its text and visibility
        // come from the template.
        for (const UiControl& control : dialogTemplate.controls)
            m_controls[control.id] = ControlState{control.text, control.visible, true};
    }

    bool bFocusFirst = handler.OnInitDialog();
    bool bEnded;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bEnded = m_bEnded;
    }
    // If OnInitDialog has already ended the dialog, the dialog stays unshown and the focus step is
    // skipped.
    if (!bEnded)
    {
        if (bFocusFirst)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Focus goes to the first button, in template order, that is still visible after
            // OnInitDialog has had its chance to hide some.
            for (const UiControl& control : dialogTemplate.controls)
                if (control.kind == UiControlKind::Button && m_controls[control.id].visible)
                {
                    m_nFocus = control.id;
                    break;
                }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bShown = true;
        }
        Record("showdialog");
    }

    for (;;)
    {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The end flag is checked only between tasks: a task that calls EndDialog finishes
            // first, and tasks still queued after it never run.
            if (m_bEnded)
                break;
            m_wake.wait(lock, [this] { return !m_tasks.empty(); });
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }

    // From here on a thread that still calls in is served directly: the handler's
    // OnDestroy may wait for it.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRunning = false;
    }
    handler.OnDestroy();
    Record("destroy");
    // RunBlocking threads are joined after OnDestroy; the follow-ups they post now are dropped by
    // the clear below.
    for (std::thread& thread : m_blockingThreads)
        if (thread.joinable())
            thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.clear();
    m_pHandler = nullptr;
    m_bShown = false;
    return m_nResult;
}

void CHeadlessUi::EndDialog(int nResult)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first EndDialog counts; later results are ignored and not logged.
        if (m_bEnded)
            return;
        m_bEnded = true;
        m_nResult = nResult;
    }
    Record("end:" + std::to_string(nResult));
}

void CHeadlessUi::SetCaption(const std::string& text)
{
    RunOnUiThread([this, text] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_strCaption = text;
        }
        Record("caption:" + text);
    });
}

void CHeadlessUi::SetControlText(int nId, const std::string& text)
{
    RunOnUiThread([this, nId, text] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_controls[nId].text = text;
        }
        Record("text:" + std::to_string(nId) + ":" + text);
    });
}

void CHeadlessUi::SetProgressRange(std::uint64_t nUpper)
{
    RunOnUiThread([this, nUpper] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nProgressUpper = nUpper;
            // A smaller range pulls the position down with it: position 80 and range 50 leave 50.
            if (m_nProgressPosition > nUpper)
                m_nProgressPosition = nUpper;
        }
        Record("range:" + std::to_string(nUpper));
    });
}

void CHeadlessUi::SetProgressPosition(std::uint64_t nPosition)
{
    RunOnUiThread([this, nPosition] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The stored position is clamped to the range, but the log keeps the value asked for:
            // range 100 and position 150 store 100 and log pos:150.
            m_nProgressPosition = nPosition < m_nProgressUpper ? nPosition : m_nProgressUpper;
        }
        Record("pos:" + std::to_string(nPosition));
    });
}

void CHeadlessUi::PostTransferEnd(bool bFailed)
{
    // Always queued, even from the UI thread, so the handler sees the end only after the current
    // task returns.
    Post([this, bFailed] {
        Record(std::string("transferend:") + (bFailed ? "1" : "0"));
        m_pHandler->OnTransferEnd(bFailed);
    });
}

void CHeadlessUi::ShowControl(int nId, bool bShow)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An id not in the template is added here with default state; SetControlText and
        // EnableControl do the same.
        m_controls[nId].visible = bShow;
    }
    Record((bShow ? "show:" : "hide:") + std::to_string(nId));
}

void CHeadlessUi::EnableControl(int nId, bool bEnable)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_controls[nId].enabled = bEnable;
    }
    Record((bEnable ? "enable:" : "disable:") + std::to_string(nId));
}

void CHeadlessUi::FocusControl(int nId)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nFocus = nId;
    }
    Record("focus:" + std::to_string(nId));
}

void CHeadlessUi::ActivateControl(int nId)
{
    Record("activate:" + std::to_string(nId));
}

void CHeadlessUi::ShowDialog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShown = true;
    }
    Record("showdialog");
}

unsigned CHeadlessUi::SetTimer(unsigned nTimerId, unsigned nIntervalMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timers.insert(nTimerId);
    }
    Record("timer:" + std::to_string(nTimerId) + ":" + std::to_string(nIntervalMs));
    return nTimerId;
}

void CHeadlessUi::KillTimer(unsigned nTimerId)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timers.erase(nTimerId);
    }
    Record("kill:" + std::to_string(nTimerId));
}

void CHeadlessUi::Flash()
{
    Record("flash");
}

void CHeadlessUi::MessageBox(const std::string& text, std::function<void()> onDismissed)
{
    Record("messagebox:" + text);
    // The user reads it and presses OK at once.
    Post([onDismissed = std::move(onDismissed)] {
        if (onDismissed)
            onDismissed();
    });
}

bool CHeadlessUi::PromptCredentials(bool bProxy, std::string& user, std::string& password)
{
    // On the UI thread the prompt is refused at once, with no log entry and no call to
    // credentials.
    if (OnUiThread())
        return false;
    bool bOk = false;
    // Capturing by reference holds because RunOnUiThread returns only after fn has run.
    RunOnUiThread([&] {
        Record(std::string("credentials:") + (bProxy ? "proxy" : "server"));
        // With no credentials callback the prompt counts as cancelled, and user and password are
        // left untouched.
        bOk = credentials && credentials(bProxy, user, password);
    });
    return bOk;
}

void CHeadlessUi::RunBlocking(std::function<void()> blockingWork, std::function<void()> then)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The count goes up before the thread starts, so input is refused from this moment on; it
        // drops only when the follow-up runs on the UI thread.
        ++m_nBlocking;
    }
    Record("block");
    m_blockingThreads.emplace_back([this, blockingWork = std::move(blockingWork), then = std::move(then)] {
        if (blockingWork)
            blockingWork();
        Post([this, then] {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_nBlocking;
            }
            Record("unblock");
            if (then)
                then();
        });
    });
}

bool CHeadlessUi::TakesInput(int nId) const
{
    // The caller holds m_mutex. While any blocking work is pending, or once the dialog has ended,
    // nothing takes input.
    if (m_nBlocking != 0 || m_bEnded)
        return false;
    // Id 0 stands for input to the window as a whole (Close, Escape) and needs no control; an id
    // not in the map takes no input.
    if (nId == 0)
        return true;
    auto it = m_controls.find(nId);
    return it != m_controls.end() && it->second.visible && it->second.enabled;
}

void CHeadlessUi::Click(int nId)
{
    Post([this, nId] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The check runs when the task runs, not when Click was called, so the state at that
            // moment decides.
            if (!TakesInput(nId))
                return;
        }
        // Other ids pass the check but reach no handler method.
        if (nId == IDCANCEL)
            m_pHandler->OnCancel();
        else if (nId == 1011)
            m_pHandler->OnAnswerYes();
        else if (nId == 1012)
            m_pHandler->OnAnswerNo();
    });
}

void CHeadlessUi::Close()
{
    Post([this] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!TakesInput(0))
                return;
        }
        m_pHandler->OnClose();
    });
}

void CHeadlessUi::PressEscape()
{
    Post([this] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!TakesInput(0))
                return;
        }
        m_pHandler->OnCancel();
    });
}

void CHeadlessUi::Activate()
{
    // Activation is passed on even while input is refused.
    Post([this] { m_pHandler->OnActivate(); });
}

void CHeadlessUi::FireTimer(unsigned nTimerId)
{
    Post([this, nTimerId] {
        bool bActive;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A timer killed before the queued task runs does not fire.
            bActive = m_timers.count(nTimerId) != 0;
        }
        if (bActive)
            m_pHandler->OnTimer(nTimerId);
    });
}

std::vector<std::string> CHeadlessUi::Log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

std::vector<std::string> CHeadlessUi::LogWith(const std::string& prefix) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> entries;
    for (const std::string& entry : m_log)
        if (entry.compare(0, prefix.size(), prefix) == 0)
            entries.push_back(entry);
    return entries;
}

std::string CHeadlessUi::Caption() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strCaption;
}

std::string CHeadlessUi::Text(int nId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_controls.find(nId);
    // An unknown id reads as empty text here, and as hidden and disabled in the two getters below.
    return it == m_controls.end() ? std::string() : it->second.text;
}

bool CHeadlessUi::Visible(int nId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_controls.find(nId);
    return it != m_controls.end() && it->second.visible;
}

bool CHeadlessUi::Enabled(int nId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_controls.find(nId);
    return it != m_controls.end() && it->second.enabled;
}

int CHeadlessUi::Focus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nFocus;
}

std::uint64_t CHeadlessUi::ProgressUpper() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nProgressUpper;
}

std::uint64_t CHeadlessUi::ProgressPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nProgressPosition;
}

bool CHeadlessUi::TimerActive(unsigned nTimerId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timers.count(nTimerId) != 0;
}

bool CHeadlessUi::DialogShown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bShown;
}
