#pragma once
// The GTK window built from a dialog template: a fixed layout of labels, a
// progress bar and buttons, found by control id. Every member runs on the main
// loop's thread; workers reach it through CMainLoopBridge.

#include "platform/gtk/dialog_units.h"
#include "platform/ui.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct DownloadWindowEvents
{
    // A button was clicked (its id), or the Escape key asked for the cancel
    // command (id 2).
    std::function<void(int nId)> onCommand;
    // The close box or the window menu's Close.
    std::function<void()> onClose;
    // The window became active (true) or stopped being active (false).
    std::function<void(bool bActive)> onActivate;
};

class CGtkDownloadWindow
{
public:
    explicit CGtkDownloadWindow(const UiDialogTemplate& dlgTemplate);
    ~CGtkDownloadWindow();
    CGtkDownloadWindow(const CGtkDownloadWindow&) = delete;
    CGtkDownloadWindow& operator=(const CGtkDownloadWindow&) = delete;

    void SetEvents(DownloadWindowEvents events);

    // The GtkWindow, for parenting prompts and for tests; opaque here so that
    // users of this header need no GTK headers.
    void* NativeWindow() const;
    void* NativeControl(int nId) const;
    DialogBaseUnits BaseUnits() const;
    PixelRect ControlRect(int nId) const;

    void Show();
    void Hide();
    bool IsShown() const;

    void SetCaption(const std::string& strText);
    std::string Caption() const;
    // False when the template has no control with that id.
    bool SetControlText(int nId, const std::string& strText);
    std::string ControlText(int nId) const;
    bool ShowControl(int nId, bool bShow);
    bool IsControlShown(int nId) const;
    bool EnableControl(int nId, bool bEnable);
    bool IsControlEnabled(int nId) const;
    bool FocusControl(int nId);
    // The first button in template order that is shown and enabled.
    void FocusFirstTabStop();
    int FocusedControl() const;  // 0 when no control has the focus
    // Brings the window to the front and asks for it to become active.
    void Activate();

    // The bar holds its position within 0..upper.
    void SetProgressRange(int nId, std::uint64_t nUpper);
    void SetProgressPosition(int nId, std::uint64_t nPosition);
    double ProgressFraction(int nId) const;

    void SetUrgent(bool bUrgent);
    bool IsUrgent() const;
    bool IsActive() const;

    // While blocked, the window keeps painting but swallows keyboard and mouse input.
    void BlockInput(bool bBlock);

    struct Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};
