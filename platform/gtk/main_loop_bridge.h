#pragma once
// The one way back to the GTK main loop's thread, the only thread that touches
// widgets. Workers hand it functions; the main loop runs them.

#include <functional>
#include <memory>
#include <thread>

class CMainLoopBridge
{
public:
    // The calling thread becomes the owner: the thread that runs the main loop.
    CMainLoopBridge();
    ~CMainLoopBridge();
    CMainLoopBridge(const CMainLoopBridge&) = delete;
    CMainLoopBridge& operator=(const CMainLoopBridge&) = delete;

    bool IsOwnerThread() const { return std::this_thread::get_id() == m_ownerThread; }

    // Runs fn on the main loop and returns once it has run, so that whatever fn
    // changes is in place when the caller goes on. On the owner thread fn runs at
    // once. False when the bridge was closed and fn did not run.
    bool InvokeAndWait(std::function<void()> fn);

    // Queues fn to run on the main loop later, even when called from the main loop
    // itself. Dropped when the bridge is closed before it runs.
    void Post(std::function<void()> fn);

    // Runs fn under the bridge's lock and wakes every WaitUntil caller: how the main
    // loop hands an answer to a waiting worker.
    void Publish(const std::function<void()>& fn);
    // Sleeps until isDone(), checked under the bridge's lock, holds. False when the
    // bridge was closed first.
    bool WaitUntil(const std::function<bool()>& isDone);

    // Called on the owner thread when the window is going away: waiting callers
    // return false at once and queued functions are dropped instead of run.
    void Close();

    struct SharedState;

private:
    std::thread::id m_ownerThread;
    std::shared_ptr<SharedState> m_pState;
};
