#include "platform/gtk/main_loop_bridge.h"

#include <glib.h>

#include <condition_variable>
#include <mutex>
#include <utility>

struct CMainLoopBridge::SharedState
{
    std::mutex mutex;
    std::condition_variable changed;
    bool bClosed = false;
};

namespace
{

// One queued call. It owns a copy of the function and a share of the bridge's
// state, so that a caller that gave up waiting leaves nothing dangling behind.
struct QueuedCall
{
    std::function<void()> fn;
    std::shared_ptr<CMainLoopBridge::SharedState> pState;
    bool bDone = false;
};

gboolean RunQueuedCall(gpointer data)
{
    auto* pCall = static_cast<QueuedCall*>(data);
    {
        std::lock_guard lock(pCall->pState->mutex);
        if (pCall->pState->bClosed)
            return G_SOURCE_REMOVE;
    }
    pCall->fn();
    {
        std::lock_guard lock(pCall->pState->mutex);
        pCall->bDone = true;
    }
    pCall->pState->changed.notify_all();
    return G_SOURCE_REMOVE;
}

void DestroySharedCall(gpointer data)
{
    delete static_cast<std::shared_ptr<QueuedCall>*>(data);
}

gboolean RunSharedCall(gpointer data)
{
    return RunQueuedCall(static_cast<std::shared_ptr<QueuedCall>*>(data)->get());
}

// Attaches an idle source to the global default context, which the main loop runs.
// g_main_context_invoke is not used from workers: while the main thread happens
// not to own the default context, it would run the function on the worker itself.
void QueueToMainLoop(std::shared_ptr<QueuedCall> pCall)
{
    GSource* pSource = g_idle_source_new();
    g_source_set_priority(pSource, G_PRIORITY_DEFAULT);
    g_source_set_callback(pSource, RunSharedCall, new std::shared_ptr<QueuedCall>(std::move(pCall)),
                          DestroySharedCall);
    g_source_attach(pSource, g_main_context_default());
    g_source_unref(pSource);
}

}  // namespace

CMainLoopBridge::CMainLoopBridge() : m_ownerThread(std::this_thread::get_id()), m_pState(std::make_shared<SharedState>())
{
}

CMainLoopBridge::~CMainLoopBridge()
{
    Close();
}

bool CMainLoopBridge::InvokeAndWait(std::function<void()> fn)
{
    if (IsOwnerThread())
    {
        fn();
        return true;
    }
    auto pCall = std::make_shared<QueuedCall>();
    pCall->fn = std::move(fn);
    pCall->pState = m_pState;
    {
        std::lock_guard lock(m_pState->mutex);
        if (m_pState->bClosed)
            return false;
    }
    // Cross-thread hand-over: this worker queues the call on the main loop and
    // sleeps until the main loop has run it (or the window has gone away).
    QueueToMainLoop(pCall);
    std::unique_lock lock(m_pState->mutex);
    m_pState->changed.wait(lock, [&] { return pCall->bDone || m_pState->bClosed; });
    return pCall->bDone;
}

void CMainLoopBridge::Post(std::function<void()> fn)
{
    auto pCall = std::make_shared<QueuedCall>();
    pCall->fn = std::move(fn);
    pCall->pState = m_pState;
    // Queued even from the owner thread: the caller relies on fn running later,
    // from the main loop, not inside the call that posts it.
    QueueToMainLoop(std::move(pCall));
}

void CMainLoopBridge::Publish(const std::function<void()>& fn)
{
    {
        std::lock_guard lock(m_pState->mutex);
        fn();
    }
    m_pState->changed.notify_all();
}

bool CMainLoopBridge::WaitUntil(const std::function<bool()>& isDone)
{
    std::unique_lock lock(m_pState->mutex);
    m_pState->changed.wait(lock, [&] { return isDone() || m_pState->bClosed; });
    return isDone();
}

void CMainLoopBridge::Close()
{
    {
        std::lock_guard lock(m_pState->mutex);
        m_pState->bClosed = true;
    }
    m_pState->changed.notify_all();
}
