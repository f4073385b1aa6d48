#pragma once
// The user-interface layer of the download dialog: one modal window built from a
// template of controls, driven by the dialog logic through IDialogUi, and reporting
// the user's actions back through IDialogHandler.
//
// Threads. The UI has one thread, the one that calls RunModal (the "UI thread").
// Every IDialogHandler call is made on that thread, one at a time, never nested
// inside another handler call (a handler may call IDialogUi operations; their
// effects on handlers are queued, not re-entered). The worker thread may call only
// the operations marked "any thread" or "worker thread".
//
// Waiting. Nothing here runs a nested event loop on behalf of the logic: the message
// box and the blocking wait report their end through a continuation that the UI
// queues to the UI thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Results of a modal run.
constexpr int kResultZero = 0;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

enum class UiControlKind
{
    Static,       // left-aligned label; may wrap within its box
    ProgressBar,  // with a border; range 0..upper, starts empty
    Button,       // push button, tab stop, default-button look
};

// One control of a dialog template. Positions and sizes are in dialog units
// (x × average character width / 4, y × character height / 8 of the dialog font).
struct UiControl
{
    int id = 0;
    UiControlKind kind = UiControlKind::Static;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::string text;     // initial text or caption; unused for the progress bar
    bool visible = true;  // visibility before OnInitDialog runs
};

// A dialog template: the window's caption and size, and its controls in template
// order, which is also the tab order. The window is not visible until RunModal
// shows it after OnInitDialog.
struct UiDialogTemplate
{
    std::string caption;
    int cx = 0;
    int cy = 0;
    std::string fontName;  // a hint; the UI may use its own dialog font
    int fontPoints = 8;
    std::vector<UiControl> controls;
};

// What the dialog logic does when the UI reports something. All calls come on the
// UI thread.
class IDialogHandler
{
public:
    virtual ~IDialogHandler() = default;

    // The window and its controls exist (hidden). The handler sets texts, may end
    // the dialog (EndDialog) and starts its work. Returning true asks the UI to put
    // the focus on the first tab stop. If EndDialog was called, the window is
    // never shown.
    virtual bool OnInitDialog() = 0;
    // The Cancel button (id 2) was clicked or the Escape key pressed.
    virtual void OnCancel() = 0;
    // The window's close box or the window manager's Close.
    virtual void OnClose() = 0;
    // The window became active or inactive.
    virtual void OnActivate() = 0;
    // The worker's end, posted with PostTransferEnd.
    virtual void OnTransferEnd(bool bFailed) = 0;
    // Button 1011 clicked.
    virtual void OnAnswerYes() = 0;
    // Button 1012 clicked.
    virtual void OnAnswerNo() = 0;
    // A timer set with SetTimer elapsed.
    virtual void OnTimer(unsigned nTimerId) = 0;
    // The dialog is ending (after EndDialog): the last handler call, made while the
    // window still exists, before RunModal returns.
    virtual void OnDestroy() = 0;
};

class IDialogUi
{
public:
    virtual ~IDialogUi() = default;

    // UI thread. Builds the window from the template, calls OnInitDialog, shows the
    // window (unless the dialog already ended), then delivers events to the handler
    // until EndDialog; then calls OnDestroy, destroys the window and returns the
    // result given to EndDialog. One run at a time.
    virtual int RunModal(const UiDialogTemplate& dialogTemplate, IDialogHandler& handler) = 0;
    // UI thread. Ends the modal run with this result once the current handler call
    // has returned. Later calls change nothing.
    virtual void EndDialog(int nResult) = 0;

    // Any thread. Set the window's caption, or a control's text or button caption.
    // From another thread the call is marshalled to the UI thread and returns only
    // after the UI thread has applied it (so it must not be called from a thread the
    // UI thread is waiting for). On the UI thread it applies at once.
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetControlText(int nId, const std::string& text) = 0;
    // Any thread, applied before returning as above. The bar's range is 0..nUpper
    // (not cut to 16 bits); the position is limited to the range by the UI.
    virtual void SetProgressRange(std::uint64_t nUpper) = 0;
    virtual void SetProgressPosition(std::uint64_t nPosition) = 0;
    // Any thread. Queues OnTransferEnd(bFailed) to the UI thread and returns at once.
    virtual void PostTransferEnd(bool bFailed) = 0;

    // UI thread. Show or hide a control, enable or disable it (a disabled control
    // takes no input), give it the keyboard focus.
    virtual void ShowControl(int nId, bool bShow) = 0;
    virtual void EnableControl(int nId, bool bEnable) = 0;
    virtual void FocusControl(int nId) = 0;
    // UI thread. Makes the window that holds the control the active window.
    virtual void ActivateControl(int nId) = 0;
    // UI thread. Shows the dialog window.
    virtual void ShowDialog() = 0;

    // UI thread. Starts a repeating timer: OnTimer(nTimerId) every nIntervalMs
    // until KillTimer. Returns nTimerId, or 0 when no timer could be made. Killing
    // an unknown or killed timer does nothing.
    virtual unsigned SetTimer(unsigned nTimerId, unsigned nIntervalMs) = 0;
    virtual void KillTimer(unsigned nTimerId) = 0;
    // UI thread. Toggles the window's attention state (the urgency hint).
    virtual void Flash() = 0;

    // UI thread. A modal warning box with the text, one OK button, titled with the
    // application's name. Returns at once; the dialog takes no input while the box
    // is up; onDismissed runs on the UI thread after the box is dismissed.
    virtual void MessageBox(const std::string& text, std::function<void()> onDismissed) = 0;

    // Worker thread only (never the UI thread). Asks the user for a user name and a
    // password for a server (bProxy false, status 401) or a proxy (bProxy true,
    // status 407), and waits for the answer. True with the two texts on OK; false
    // on Cancel or when the prompt could not be shown.
    virtual bool PromptCredentials(bool bProxy, std::string& user, std::string& password) = 0;

    // UI thread. Runs blockingWork on a thread of its own and returns at once. Until
    // the work has returned, the window keeps painting but takes no input (no
    // OnCancel, OnClose or answer handlers are delivered; OnActivate and OnTimer may
    // be). Then then runs on the UI thread. The UI thread does not wait or spin
    // meanwhile. blockingWork may call the "any thread" operations.
    virtual void RunBlocking(std::function<void()> blockingWork, std::function<void()> then) = 0;
};
