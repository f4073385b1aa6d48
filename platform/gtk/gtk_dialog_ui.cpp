#include "platform/gtk/gtk_dialog_ui.h"

#include "platform/gtk/prompts.h"

#include <gtk/gtk.h>

#include <cassert>
#include <utility>

namespace
{

constexpr int kCancelId = 2;
constexpr int kAnswerYesId = 1011;
constexpr int kAnswerNoId = 1012;

}  // namespace

struct CGtkDialogUi::Run
{
    IDialogHandler* pHandler = nullptr;
    std::unique_ptr<CMainLoopBridge> pBridge;
    std::unique_ptr<CGtkDownloadWindow> pWindow;
    GMainLoop* pLoop = nullptr;
    bool bEnded = false;
    int nResult = kResultZero;
    int nDepth = 0;  // handler calls in progress (0 or 1)
    bool bBlocking = false;
    std::thread blockingThread;
    std::map<unsigned, guint> timers;
    GtkWidget* pMessageBox = nullptr;
    GtkWidget* pPrompt = nullptr;
    int nProgressId = 0;
};

namespace
{

struct TimerData
{
    unsigned nTimerId;
    std::function<void(unsigned)> onTimer;
};

gboolean OnTimerElapsed(gpointer data)
{
    // Copied out first: the handler may kill this very timer, which frees data.
    std::function<void(unsigned)> onTimer = static_cast<TimerData*>(data)->onTimer;
    const unsigned nTimerId = static_cast<TimerData*>(data)->nTimerId;
    onTimer(nTimerId);
    return G_SOURCE_CONTINUE;
}

void FreeTimerData(gpointer data)
{
    delete static_cast<TimerData*>(data);
}

struct ResponseData
{
    std::function<void(GtkWidget*, int)> onResponse;
};

void OnResponse(GtkDialog* pDialog, gint nResponse, gpointer data)
{
    // Copied out first: the callback destroys the dialog, which frees data.
    std::function<void(GtkWidget*, int)> onResponse = static_cast<ResponseData*>(data)->onResponse;
    onResponse(GTK_WIDGET(pDialog), nResponse);
}

void FreeResponseData(gpointer data, GClosure*)
{
    delete static_cast<ResponseData*>(data);
}

void ConnectResponse(GtkWidget* pDialog, std::function<void(GtkWidget*, int)> onResponse)
{
    g_signal_connect_data(pDialog, "response", G_CALLBACK(OnResponse), new ResponseData{std::move(onResponse)},
                          FreeResponseData, static_cast<GConnectFlags>(0));
}

}  // namespace

CGtkDialogUi::CGtkDialogUi(std::string strAppName) : m_strAppName(std::move(strAppName))
{
}

CGtkDialogUi::~CGtkDialogUi() = default;

CGtkDownloadWindow* CGtkDialogUi::Window() const
{
    return m_pRun ? m_pRun->pWindow.get() : nullptr;
}

int CGtkDialogUi::ProgressBarId() const
{
    return m_pRun ? m_pRun->nProgressId : 0;
}

int CGtkDialogUi::RunModal(const UiDialogTemplate& dialogTemplate, IDialogHandler& handler)
{
    assert(!m_pRun && "one modal run at a time");
    m_pRun = std::make_unique<Run>();
    Run& run = *m_pRun;
    run.pHandler = &handler;
    run.pBridge = std::make_unique<CMainLoopBridge>();
    run.pWindow = std::make_unique<CGtkDownloadWindow>(dialogTemplate);
    for (const UiControl& control : dialogTemplate.controls)
    {
        if (control.kind == UiControlKind::ProgressBar)
        {
            run.nProgressId = control.id;
            break;
        }
    }

    DownloadWindowEvents events;
    events.onCommand = [this](int nId) {
        DeliverInput([this, nId] {
            if (nId == kCancelId)
                m_pRun->pHandler->OnCancel();
            else if (nId == kAnswerYesId)
                m_pRun->pHandler->OnAnswerYes();
            else if (nId == kAnswerNoId)
                m_pRun->pHandler->OnAnswerNo();
        });
    };
    events.onClose = [this] { DeliverInput([this] { m_pRun->pHandler->OnClose(); }); };
    events.onActivate = [this](bool) {
        // Any change of activation ends the call for attention, whoever flashes.
        m_pRun->pWindow->SetUrgent(false);
        Deliver([this] { m_pRun->pHandler->OnActivate(); });
    };
    run.pWindow->SetEvents(std::move(events));

    ++run.nDepth;
    const bool bFocusFirst = handler.OnInitDialog();
    --run.nDepth;

    if (!run.bEnded)
    {
        if (bFocusFirst)
            run.pWindow->FocusFirstTabStop();
        run.pWindow->Show();
        run.pLoop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(run.pLoop);
    }
    EndRun();
    const int nResult = run.nResult;
    m_pRun.reset();
    return nResult;
}

void CGtkDialogUi::EndRun()
{
    Run& run = *m_pRun;
    // Workers still waiting on the window give up; what they queued is dropped.
    run.pBridge->Close();
    for (const auto& [nTimerId, nSource] : run.timers)
        g_source_remove(nSource);
    run.timers.clear();

    ++run.nDepth;
    run.pHandler->OnDestroy();
    --run.nDepth;

    if (run.blockingThread.joinable())
        run.blockingThread.join();
    run.pWindow->BlockInput(false);
    if (run.pMessageBox)
        gtk_widget_destroy(run.pMessageBox);
    if (run.pPrompt)
        gtk_widget_destroy(run.pPrompt);
    run.pWindow.reset();
    // The window leaves the screen now, not at some later turn of a loop.
    gdk_display_flush(gdk_display_get_default());
    if (run.pLoop)
        g_main_loop_unref(run.pLoop);
}

void CGtkDialogUi::EndDialog(int nResult)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    if (!m_pRun || m_pRun->bEnded)
        return;
    m_pRun->bEnded = true;
    m_pRun->nResult = nResult;
    // The loop stops once the handler that ended the dialog has returned to it.
    if (m_pRun->pLoop)
        g_main_loop_quit(m_pRun->pLoop);
}

void CGtkDialogUi::Deliver(std::function<void()> fn)
{
    Run* pRun = m_pRun.get();
    if (!pRun || pRun->bEnded)
        return;
    if (pRun->nDepth > 0)
    {
        pRun->pBridge->Post([this, fn = std::move(fn)]() mutable { Deliver(std::move(fn)); });
        return;
    }
    ++pRun->nDepth;
    fn();
    --pRun->nDepth;
}

void CGtkDialogUi::DeliverInput(std::function<void()> fn)
{
    Run* pRun = m_pRun.get();
    if (!pRun || pRun->bBlocking || pRun->pMessageBox || pRun->pPrompt)
        return;
    Deliver(std::move(fn));
}

void CGtkDialogUi::SetCaption(const std::string& text)
{
    if (!m_pRun)
        return;
    // Cross-thread from the worker: the caption changes on the main loop, and the
    // worker goes on only once it has.
    m_pRun->pBridge->InvokeAndWait([this, text] { m_pRun->pWindow->SetCaption(text); });
}

void CGtkDialogUi::SetControlText(int nId, const std::string& text)
{
    if (!m_pRun)
        return;
    // Cross-thread from the worker: applied on the main loop before this returns.
    m_pRun->pBridge->InvokeAndWait([this, nId, text] { m_pRun->pWindow->SetControlText(nId, text); });
}

void CGtkDialogUi::SetProgressRange(std::uint64_t nUpper)
{
    if (!m_pRun)
        return;
    // Cross-thread from the worker: applied on the main loop before this returns.
    m_pRun->pBridge->InvokeAndWait([this, nUpper] { m_pRun->pWindow->SetProgressRange(ProgressBarId(), nUpper); });
}

void CGtkDialogUi::SetProgressPosition(std::uint64_t nPosition)
{
    if (!m_pRun)
        return;
    // Cross-thread from the worker: applied on the main loop before this returns.
    m_pRun->pBridge->InvokeAndWait(
        [this, nPosition] { m_pRun->pWindow->SetProgressPosition(ProgressBarId(), nPosition); });
}

void CGtkDialogUi::PostTransferEnd(bool bFailed)
{
    if (!m_pRun)
        return;
    // Cross-thread from the worker: queued, handled by a later turn of the main loop.
    m_pRun->pBridge->Post([this, bFailed] { Deliver([this, bFailed] { m_pRun->pHandler->OnTransferEnd(bFailed); }); });
}

void CGtkDialogUi::ShowControl(int nId, bool bShow)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    m_pRun->pWindow->ShowControl(nId, bShow);
}

void CGtkDialogUi::EnableControl(int nId, bool bEnable)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    m_pRun->pWindow->EnableControl(nId, bEnable);
}

void CGtkDialogUi::FocusControl(int nId)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    m_pRun->pWindow->FocusControl(nId);
}

void CGtkDialogUi::ActivateControl(int)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    // Every control lives in the one window: activating it is presenting that.
    m_pRun->pWindow->Activate();
}

void CGtkDialogUi::ShowDialog()
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    m_pRun->pWindow->Show();
}

unsigned CGtkDialogUi::SetTimer(unsigned nTimerId, unsigned nIntervalMs)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    if (!m_pRun || nTimerId == 0)
        return 0;
    KillTimer(nTimerId);  // setting a timer again restarts it
    auto* pData = new TimerData{nTimerId, [this](unsigned nId) {
                                    Deliver([this, nId] { m_pRun->pHandler->OnTimer(nId); });
                                }};
    const guint nSource = g_timeout_add_full(G_PRIORITY_DEFAULT, nIntervalMs, OnTimerElapsed, pData, FreeTimerData);
    if (nSource == 0)
        return 0;
    m_pRun->timers[nTimerId] = nSource;
    return nTimerId;
}

void CGtkDialogUi::KillTimer(unsigned nTimerId)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    if (!m_pRun)
        return;
    auto it = m_pRun->timers.find(nTimerId);
    if (it == m_pRun->timers.end())
        return;
    g_source_remove(it->second);
    m_pRun->timers.erase(it);
}

void CGtkDialogUi::Flash()
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    CGtkDownloadWindow& window = *m_pRun->pWindow;
    window.SetUrgent(!window.IsUrgent());
}

void CGtkDialogUi::MessageBox(const std::string& text, std::function<void()> onDismissed)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    Run& run = *m_pRun;
    if (run.pMessageBox)
        return;
    run.pMessageBox =
        CreateWarningBox(GTK_WINDOW(run.pWindow->NativeWindow()), m_strAppName, text);
    ConnectResponse(run.pMessageBox, [this, onDismissed = std::move(onDismissed)](GtkWidget* pBox, int) {
        m_pRun->pMessageBox = nullptr;
        gtk_widget_destroy(pBox);
        Deliver(onDismissed);
    });
    gtk_widget_show(run.pMessageBox);
}

bool CGtkDialogUi::PromptCredentials(bool bProxy, std::string& user, std::string& password)
{
    // m_pRun is made before the worker starts and reset only after it has been joined.
    Run* pRun = m_pRun.get();
    if (!pRun || pRun->pBridge->IsOwnerThread())
        return false;

    struct Answer
    {
        bool bDone = false;
        bool bOk = false;
        std::string user;
        std::string password;
    };
    auto pAnswer = std::make_shared<Answer>();
    CMainLoopBridge& bridge = *pRun->pBridge;
    // Cross-thread from the worker: the main loop raises the prompt and returns at
    // once; the worker then sleeps until the user's answer is published to it.
    const bool bShown = bridge.InvokeAndWait([this, pRun, pAnswer, bProxy, strUser = user, &bridge] {
        if (pRun->bEnded || pRun->pPrompt || pRun->pMessageBox)
        {
            bridge.Publish([&] { pAnswer->bDone = true; });
            return;
        }
        pRun->pPrompt = CreateCredentialsPrompt(GTK_WINDOW(pRun->pWindow->NativeWindow()), m_strAppName, bProxy,
                                                strUser);
        ConnectResponse(pRun->pPrompt, [pRun, pAnswer, &bridge](GtkWidget* pPrompt, int nResponse) {
            std::string strUser;
            std::string strPassword;
            ReadCredentialsPrompt(pPrompt, strUser, strPassword);
            bridge.Publish([&] {
                pAnswer->bDone = true;
                pAnswer->bOk = nResponse == GTK_RESPONSE_OK;
                pAnswer->user = std::move(strUser);
                pAnswer->password = std::move(strPassword);
            });
            pRun->pPrompt = nullptr;
            gtk_widget_destroy(pPrompt);
        });
        gtk_widget_show(pRun->pPrompt);
    });
    if (!bShown || !bridge.WaitUntil([&] { return pAnswer->bDone; }) || !pAnswer->bOk)
        return false;
    user = pAnswer->user;
    password = pAnswer->password;
    return true;
}

void CGtkDialogUi::RunBlocking(std::function<void()> blockingWork, std::function<void()> then)
{
    assert(m_pRun && m_pRun->pBridge->IsOwnerThread());
    Run& run = *m_pRun;
    assert(!run.bBlocking && "one blocking wait at a time");
    run.bBlocking = true;
    run.pWindow->BlockInput(true);
    CMainLoopBridge* pBridge = run.pBridge.get();
    run.blockingThread = std::thread([this, pBridge, work = std::move(blockingWork), then = std::move(then)]() mutable {
        work();
        // Cross-thread from the waiting thread: the wait is over; the main loop
        // takes input again and goes on with the continuation.
        pBridge->Post([this, then = std::move(then)]() mutable { FinishBlocking(std::move(then)); });
    });
}

void CGtkDialogUi::FinishBlocking(std::function<void()> then)
{
    Run& run = *m_pRun;
    if (run.blockingThread.joinable())
        run.blockingThread.join();  // it has posted its last word and is ending
    run.bBlocking = false;
    run.pWindow->BlockInput(false);
    Deliver(std::move(then));
}
