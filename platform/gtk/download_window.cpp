/*
 * Builds a fixed-layout GTK dialog window from a template and gives id-based access to its
 * controls. Build measures the window's font into dialog base units, converts each control's box
 * to pixels, and places a label, progress bar or button at those pixels in a GtkFixed, keeping the
 * controls in template order. The public methods look a control up by id, act on its widget, and
 * report false, empty or 0 when the id is unknown. GTK signals reach static callbacks that forward
 * to the DownloadWindowEvents given to SetEvents. The constructor runs Build before any other
 * member can be called, and Impl's destructor releases the grab, the CSS provider and then the
 * window.
 */
#include "platform/gtk/download_window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Escape sends this id through onCommand, the same path a button with id 2 takes.
constexpr int kCancelCommand = 2;
// Set as the window's widget name; every CSS selector starts with it, so the screen-wide provider
// restyles only this window.
constexpr const char* kWindowName = "rizuda-download";
// The 52 letters that AverageCharWidth divides by 26 and halves.
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A caption longer than its button ends in an ellipsis rather than widening the
// button over its neighbours. GtkButton makes a new label for every new caption,
// so this follows every change of it.
void EllipsizeCaption(GtkWidget* pButton)
{
    // Changes the caption only when the button's child is a label; any other child is left
    // untouched.
    if (GtkWidget* pCaption = gtk_bin_get_child(GTK_BIN(pButton)); GTK_IS_LABEL(pCaption))
        gtk_label_set_ellipsize(GTK_LABEL(pCaption), PANGO_ELLIPSIZE_END);
}

}  // namespace

// Every signal gets this Impl as its user data, so it must keep one address; the unique_ptr in the
// outer class provides that.
struct CGtkDownloadWindow::Impl
{
    struct Control
    {
        UiControl tmpl;
        GtkWidget* pWidget = nullptr;
        PixelRect rect{};
        // Range and position are kept here in 64 bits because the GTK bar stores only a fraction;
        // UpdateBar derives that fraction from these two.
        std::uint64_t nUpper = 100;
        std::uint64_t nPosition = 0;
    };

    GtkWidget* pWindow = nullptr;
    GtkWidget* pFixed = nullptr;
    GtkWidget* pInputSink = nullptr;  // holds the grab while input is blocked
    GtkCssProvider* pCss = nullptr;
    DialogBaseUnits base{};
    int nApproxCharWidth = PANGO_SCALE;  // in Pango units, what GtkLabel counts characters in
    // Kept in template order, which FocusFirstTabStop and FocusedControl scan. Only Build appends,
    // so pointers from Find stay valid after it.
    std::vector<Control> controls;
    DownloadWindowEvents events;
    // IsUrgent reports the last value SetUrgent stored here; it is not read back from the window.
    bool bUrgent = false;

    Control* Find(int nId)
    {
        // Linear search; with duplicate ids the first control in template order wins.
        auto it = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.tmpl.id == nId; });
        return it == controls.end() ? nullptr : &*it;
    }
    const Control* Find(int nId) const { return const_cast<Impl*>(this)->Find(nId); }

    void UpdateBar(Control& bar)
    {
        // The clamped value is stored, so raising the range later does not restore a larger
        // earlier position. Example: upper 200, position 50 gives 0.25; position 300 becomes 200
        // and gives 1.0; upper 0 gives 0.0 rather than dividing by zero.
        bar.nPosition = std::min(bar.nPosition, bar.nUpper);
        const double fraction =
            bar.nUpper > 0 ? static_cast<double>(bar.nPosition) / static_cast<double>(bar.nUpper) : 0.0;
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar.pWidget), std::clamp(fraction, 0.0, 1.0));
    }

    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* pEvent, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        // A dialog turns Escape into its cancel command, whatever has the focus.
        if (pEvent->keyval == GDK_KEY_Escape)
        {
            if (self->events.onCommand)
                self->events.onCommand(kCancelCommand);
            // TRUE keeps Escape from the focused widget; every other key returns FALSE and is
            // handled as usual.
            return TRUE;
        }
        return FALSE;
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->events.onClose)
            self->events.onClose();
        // Whether the window hides or goes away is left to onClose.
        return TRUE;  // the window is never destroyed by the close box itself
    }

    static void OnActiveChanged(GObject*, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->events.onActivate)
            self->events.onActivate(gtk_window_is_active(GTK_WINDOW(self->pWindow)));
    }

    static void OnClicked(GtkButton* pButton, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        // Reads the id MakeWidget attached to the button under the same key.
        const int nId = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(pButton), "rizuda-control-id"));
        if (self->events.onCommand)
            self->events.onCommand(nId);
    }

    // Base units from the font the window's labels use.
    void MeasureFont()
    {
        // The layout takes the window's font, so this needs pWindow but no controls. Example: 52
        // letters 338 px wide give 338/26 = 13, plus 1, halved to 7.
        PangoLayout* pLayout = gtk_widget_create_pango_layout(pWindow, kAlphabet);
        int nWidth = 0;
        int nHeight = 0;
        pango_layout_get_pixel_size(pLayout, &nWidth, &nHeight);
        g_object_unref(pLayout);
        // Both are at least 1, because MakeWidget divides by nCharHeight and by nApproxCharWidth.
        base.nCharWidth = std::max(1, AverageCharWidth(nWidth));
        base.nCharHeight = std::max(1, nHeight);

        // The metrics are in Pango units, so MakeWidget multiplies pixel widths by PANGO_SCALE
        // before dividing.
        PangoFontMetrics* pMetrics = pango_context_get_metrics(gtk_widget_get_pango_context(pWindow), nullptr, nullptr);
        // GtkLabel counts a character as the wider of the average letter and digit.
        nApproxCharWidth = std::max({1, pango_font_metrics_get_approximate_char_width(pMetrics),
                                     pango_font_metrics_get_approximate_digit_width(pMetrics)});
        pango_font_metrics_unref(pMetrics);
    }

    // Themes give buttons and bars sizes of their own; the template's boxes win, so
    // that the layout keeps its places and no text runs over a neighbour.
    void InstallCss()
    {
        // Needs base, so it runs after MeasureFont. Example: nCharHeight 16 turns 13 units into
        // (208+4)/8 = 26 px, less 2 gives 24 px.
        const int nBarHeight = std::max(2, DialogUnitsToPixelsY(13, base) - 2);
        const std::string css = std::string("#") + kWindowName +
                                " button { min-height: 0; min-width: 0; padding: 0 4px; }\n#" + kWindowName +
                                " progressbar trough, #" + kWindowName + " progressbar progress { min-height: " +
                                std::to_string(nBarHeight) + "px; }\n";
        // The provider is added for the whole screen, so the destructor must remove it;
        // APPLICATION priority places it above the theme.
        pCss = gtk_css_provider_new();
        gtk_css_provider_load_from_data(pCss, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(pWindow), GTK_STYLE_PROVIDER(pCss),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }

    GtkWidget* MakeWidget(const UiControl& tmpl, const PixelRect& rect)
    {
        switch (tmpl.kind)
        {
        case UiControlKind::Static:
        {
            GtkWidget* pLabel = gtk_label_new(tmpl.text.c_str());
            gtk_label_set_xalign(GTK_LABEL(pLabel), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(pLabel), 0.0f);
            gtk_label_set_justify(GTK_LABEL(pLabel), GTK_JUSTIFY_LEFT);
            gtk_label_set_line_wrap(GTK_LABEL(pLabel), TRUE);
            gtk_label_set_line_wrap_mode(GTK_LABEL(pLabel), PANGO_WRAP_WORD_CHAR);
            // As many lines as the box holds; text beyond them ends in an ellipsis
            // instead of spilling over the controls below.
            gtk_label_set_lines(GTK_LABEL(pLabel), std::max(1, rect.cy / base.nCharHeight));
            gtk_label_set_ellipsize(GTK_LABEL(pLabel), PANGO_ELLIPSIZE_END);
            // A wrapping label asks for its whole text on one line as its natural
            // width, which would widen the window; the box's width in characters
            // keeps the request inside the template.
            gtk_label_set_max_width_chars(GTK_LABEL(pLabel), std::max(1, rect.cx * PANGO_SCALE / nApproxCharWidth));
            return pLabel;
        }
        case UiControlKind::ProgressBar:
            // Shows no text; UpdateBar alone sets its fraction.
            return gtk_progress_bar_new();
        case UiControlKind::Button:
        {
            GtkWidget* pButton = gtk_button_new_with_label(tmpl.text.c_str());
            // Every template button is a default push button: whichever has the
            // focus is the one Return presses.
            gtk_widget_set_can_default(pButton, TRUE);
            EllipsizeCaption(pButton);
            g_object_set_data(G_OBJECT(pButton), "rizuda-control-id", GINT_TO_POINTER(tmpl.id));
            // Connected with Impl as data; the destructor disconnects by that same data.
            g_signal_connect(pButton, "clicked", G_CALLBACK(OnClicked), this);
            return pButton;
        }
        }
        return nullptr;
    }

    void Build(const UiDialogTemplate& dlgTemplate)
    {
        // The order matters: signals, then the font measure (needs the window), then the CSS
        // (needs base), then the controls (need base and nApproxCharWidth).
        pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // Impl holds its own reference, so pWindow stays valid through gtk_widget_destroy until
        // the unref in the destructor.
        g_object_ref_sink(pWindow);
        gtk_widget_set_name(pWindow, kWindowName);
        gtk_window_set_title(GTK_WINDOW(pWindow), dlgTemplate.caption.c_str());
        gtk_window_set_resizable(GTK_WINDOW(pWindow), FALSE);
        gtk_window_set_position(GTK_WINDOW(pWindow), GTK_WIN_POS_CENTER);
        gtk_window_set_type_hint(GTK_WINDOW(pWindow), GDK_WINDOW_TYPE_HINT_DIALOG);
        g_signal_connect(pWindow, "key-press-event", G_CALLBACK(OnKeyPress), this);
        g_signal_connect(pWindow, "delete-event", G_CALLBACK(OnDelete), this);
        g_signal_connect(pWindow, "notify::is-active", G_CALLBACK(OnActiveChanged), this);

        MeasureFont();
        InstallCss();

        pFixed = gtk_fixed_new();
        // This request fixes the client area, and the window cannot be resized.
        gtk_widget_set_size_request(pFixed, DialogUnitsToPixelsX(dlgTemplate.cx, base),
                                    DialogUnitsToPixelsY(dlgTemplate.cy, base));
        gtk_container_add(GTK_CONTAINER(pWindow), pFixed);

        GList* pFocusChain = nullptr;
        for (const UiControl& tmpl : dlgTemplate.controls)
        {
            Control control;
            control.tmpl = tmpl;
            // Example: with base 7 by 16, x 10 becomes (70+2)/4 = 18 px and y 20 becomes (320+4)/8
            // = 40 px.
            control.rect = DialogUnitsToPixels(tmpl.x, tmpl.y, tmpl.cx, tmpl.cy, base);
            control.pWidget = MakeWidget(tmpl, control.rect);
            gtk_widget_set_size_request(control.pWidget, control.rect.cx, control.rect.cy);
            gtk_fixed_put(GTK_FIXED(pFixed), control.pWidget, control.rect.x, control.rect.y);
            // Hidden controls stay out of show_all for good; Show reveals only
            // those that the template marks visible.
            gtk_widget_set_no_show_all(control.pWidget, TRUE);
            if (tmpl.visible)
                gtk_widget_show(control.pWidget);
            // Only buttons go in the focus chain; labels and bars never take the Tab focus.
            if (tmpl.kind == UiControlKind::Button)
                pFocusChain = g_list_append(pFocusChain, control.pWidget);
            controls.push_back(control);
        }
        // Tab order is template order, not the geometric order GTK would pick.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_container_set_focus_chain(GTK_CONTAINER(pFixed), pFocusChain);
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_list_free(pFocusChain);
        // The window stays hidden until Show.
        gtk_widget_show(pFixed);
    }

    ~Impl()
    {
        // The grab is dropped first, so input is not left routed to a widget that is going away.
        if (pInputSink)
        {
            gtk_grab_remove(pInputSink);
            gtk_widget_destroy(pInputSink);
        }
        if (pCss)
        {
            // Removed while pWindow still exists, because the screen is read from it.
            gtk_style_context_remove_provider_for_screen(gtk_widget_get_screen(pWindow), GTK_STYLE_PROVIDER(pCss));
            g_object_unref(pCss);
        }
        if (pWindow)
        {
            // Disconnected before destroy, so signals raised during destruction no longer reach
            // events.
            g_signal_handlers_disconnect_by_data(pWindow, this);
            gtk_widget_destroy(pWindow);
            // Drops the reference taken by g_object_ref_sink in Build.
            g_object_unref(pWindow);
        }
    }
};

CGtkDownloadWindow::CGtkDownloadWindow(const UiDialogTemplate& dlgTemplate) : m_pImpl(std::make_unique<Impl>())
{
    m_pImpl->Build(dlgTemplate);
}

// Defaulted here, where Impl is a complete type for the unique_ptr.
CGtkDownloadWindow::~CGtkDownloadWindow() = default;

void CGtkDownloadWindow::SetEvents(DownloadWindowEvents events)
{
    // Replaces all three callbacks at once; any left empty are skipped by the callbacks.
    m_pImpl->events = std::move(events);
}

void* CGtkDownloadWindow::NativeWindow() const
{
    return m_pImpl->pWindow;
}

void* CGtkDownloadWindow::NativeControl(int nId) const
{
    const Impl::Control* pControl = m_pImpl->Find(nId);
    return pControl ? pControl->pWidget : nullptr;
}

DialogBaseUnits CGtkDownloadWindow::BaseUnits() const
{
    return m_pImpl->base;
}

PixelRect CGtkDownloadWindow::ControlRect(int nId) const
{
    const Impl::Control* pControl = m_pImpl->Find(nId);
    // An unknown id gives an all-zero rectangle, the same as a control with an empty box.
    return pControl ? pControl->rect : PixelRect{};
}

void CGtkDownloadWindow::Show()
{
    // Shows the window only; each control keeps the visibility that Build or ShowControl gave it.
    gtk_widget_show(m_pImpl->pWindow);
}

void CGtkDownloadWindow::Hide()
{
    gtk_widget_hide(m_pImpl->pWindow);
}

bool CGtkDownloadWindow::IsShown() const
{
    return gtk_widget_get_visible(m_pImpl->pWindow);
}

void CGtkDownloadWindow::SetCaption(const std::string& strText)
{
    gtk_window_set_title(GTK_WINDOW(m_pImpl->pWindow), strText.c_str());
}

std::string CGtkDownloadWindow::Caption() const
{
    const char* pTitle = gtk_window_get_title(GTK_WINDOW(m_pImpl->pWindow));
    // A window without a title reads as an empty string.
    return pTitle ? pTitle : "";
}

bool CGtkDownloadWindow::SetControlText(int nId, const std::string& strText)
{
    Impl::Control* pControl = m_pImpl->Find(nId);
    if (!pControl)
        return false;
    switch (pControl->tmpl.kind)
    {
    case UiControlKind::Static:
        gtk_label_set_text(GTK_LABEL(pControl->pWidget), strText.c_str());
        return true;
    case UiControlKind::Button:
        gtk_button_set_label(GTK_BUTTON(pControl->pWidget), strText.c_str());
        EllipsizeCaption(pControl->pWidget);
        return true;
    case UiControlKind::ProgressBar:
        // Reports success without changing anything.
        return true;  // a bar shows no text
    }
    // Reached only for a kind outside the three handled above.
    return false;
}

std::string CGtkDownloadWindow::ControlText(int nId) const
{
    const Impl::Control* pControl = m_pImpl->Find(nId);
    if (!pControl)
        return {};
    const char* pText = nullptr;
    // A progress bar has no text, so it reads as empty.
    if (pControl->tmpl.kind == UiControlKind::Static)
        pText = gtk_label_get_text(GTK_LABEL(pControl->pWidget));
    else if (pControl->tmpl.kind == UiControlKind::Button)
        pText = gtk_button_get_label(GTK_BUTTON(pControl->pWidget));
    return pText ? pText : "";
}

bool CGtkDownloadWindow::ShowControl(int nId, bool bShow)
{
    Impl::Control* pControl = m_pImpl->Find(nId);
    if (!pControl)
        return false;
    // Works despite no_show_all, which affects only gtk_widget_show_all.
    gtk_widget_set_visible(pControl->pWidget, bShow);
    return true;
}

bool CGtkDownloadWindow::IsControlShown(int nId) const
{
    const Impl::Control* pControl = m_pImpl->Find(nId);
    return pControl && gtk_widget_get_visible(pControl->pWidget);
}

bool CGtkDownloadWindow::EnableControl(int nId, bool bEnable)
{
    Impl::Control* pControl = m_pImpl->Find(nId);
    if (!pControl)
        return false;
    // An insensitive button is also skipped by FocusFirstTabStop.
    gtk_widget_set_sensitive(pControl->pWidget, bEnable);
    return true;
}

bool CGtkDownloadWindow::IsControlEnabled(int nId) const
{
    const Impl::Control* pControl = m_pImpl->Find(nId);
    return pControl && gtk_widget_get_sensitive(pControl->pWidget);
}

bool CGtkDownloadWindow::FocusControl(int nId)
{
    Impl::Control* pControl = m_pImpl->Find(nId);
    if (!pControl)
        return false;
    gtk_widget_grab_focus(pControl->pWidget);
    return true;
}

void CGtkDownloadWindow::FocusFirstTabStop()
{
    for (const Impl::Control& control : m_pImpl->controls)
    {
        if (control.tmpl.kind == UiControlKind::Button && gtk_widget_get_visible(control.pWidget) &&
            gtk_widget_get_sensitive(control.pWidget))
        {
            gtk_widget_grab_focus(control.pWidget);
            // When no button qualifies, the focus is left where it was.
            return;
        }
    }
}

int CGtkDownloadWindow::FocusedControl() const
{
    GtkWidget* pFocus = gtk_window_get_focus(GTK_WINDOW(m_pImpl->pWindow));
    for (const Impl::Control& control : m_pImpl->controls)
    {
        // Only an exact match with a control's own widget counts.
        if (control.pWidget == pFocus)
            return control.tmpl.id;
    }
    return 0;
}

void CGtkDownloadWindow::Activate()
{
    gtk_window_present(GTK_WINDOW(m_pImpl->pWindow));
}

void CGtkDownloadWindow::SetProgressRange(int nId, std::uint64_t nUpper)
{
    Impl::Control* pControl = m_pImpl->Find(nId);
    if (!pControl || pControl->tmpl.kind != UiControlKind::ProgressBar)
        return;
    pControl->nUpper = nUpper;
    // Re-clamps the stored position against the new range and redraws.
    m_pImpl->UpdateBar(*pControl);
}

void CGtkDownloadWindow::SetProgressPosition(int nId, std::uint64_t nPosition)
{
    Impl::Control* pControl = m_pImpl->Find(nId);
    if (!pControl || pControl->tmpl.kind != UiControlKind::ProgressBar)
        return;
    pControl->nPosition = nPosition;
    m_pImpl->UpdateBar(*pControl);
}

double CGtkDownloadWindow::ProgressFraction(int nId) const
{
    const Impl::Control* pControl = m_pImpl->Find(nId);
    if (!pControl || pControl->tmpl.kind != UiControlKind::ProgressBar)
        return 0.0;
    // Reads the fraction back from the bar, so it shows the clamping done in UpdateBar.
    return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(pControl->pWidget));
}

void CGtkDownloadWindow::SetUrgent(bool bUrgent)
{
    m_pImpl->bUrgent = bUrgent;
    gtk_window_set_urgency_hint(GTK_WINDOW(m_pImpl->pWindow), bUrgent);
}

bool CGtkDownloadWindow::IsUrgent() const
{
    return m_pImpl->bUrgent;
}

bool CGtkDownloadWindow::IsActive() const
{
    return gtk_window_is_active(GTK_WINDOW(m_pImpl->pWindow));
}

void CGtkDownloadWindow::BlockInput(bool bBlock)
{
    // Repeated blocks share one sink, and an unblock with no sink does nothing.
    if (bBlock && !m_pImpl->pInputSink)
    {
        // GTK's own modality: while an invisible widget holds the grab, key and
        // button events for the window go to it and are dropped; drawing is not
        // an input event and goes on.
        m_pImpl->pInputSink = gtk_invisible_new();
        gtk_widget_show(m_pImpl->pInputSink);
        gtk_grab_add(m_pImpl->pInputSink);
    }
    else if (!bBlock && m_pImpl->pInputSink)
    {
        gtk_grab_remove(m_pImpl->pInputSink);
        gtk_widget_destroy(m_pImpl->pInputSink);
        // Cleared so that the next block creates a fresh sink and the destructor skips the grab
        // release.
        m_pImpl->pInputSink = nullptr;
    }
}
