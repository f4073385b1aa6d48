// The download dialog's template as a GTK window on a virtual display: layout,
// texts from another thread, keys and the close box, timers and the attention
// hint, the warning box, the credentials prompt and the blocking wait.

#include "platform/gtk/gtk_dialog_ui.h"

#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "tests/gtk/xvfb_environment.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The application name given to every CGtkDialogUi here; the warning box and credentials prompt
// tests expect it back as those windows' titles.
constexpr const char* kAppName = "rizuda-test";
// A guard against a test that would otherwise hang, not a measurement.
constexpr guint kHangGuardMs = 60000;

// A handler whose reactions the test sets, and that counts what reached it.
struct ScriptedHandler : IDialogHandler
{
    // The defaults let the dialog run with no scripted reaction: init succeeds and the other
    // callbacks do nothing until a test replaces them, usually to start a StepRunner or a worker
    // thread.
    std::function<bool()> onInit = [] { return true; };
    std::function<void(bool)> onTransferEnd = [](bool) {};
    std::function<void()> onDestroy = [] {};
    // Counters raised by the overrides below; step conditions such as nCancel == 1 wait on them,
    // and the final expectations check that nothing else reached the handler.
    int nCancel = 0, nClose = 0, nActivate = 0, nYes = 0, nNo = 0, nTimer = 0;
    std::function<void(unsigned)> onTimer = [](unsigned) {};

    bool OnInitDialog() override { return onInit(); }
    void OnCancel() override { ++nCancel; }
    void OnClose() override { ++nClose; }
    void OnActivate() override { ++nActivate; }
    void OnTransferEnd(bool bFailed) override { onTransferEnd(bFailed); }
    void OnAnswerYes() override { ++nYes; }
    void OnAnswerNo() override { ++nNo; }
    // The tick is counted before onTimer runs, so a step waiting for nTimer >= 2 sees each tick
    // even when onTimer does nothing.
    void OnTimer(unsigned nTimerId) override
    {
        ++nTimer;
        onTimer(nTimerId);
    }
    void OnDestroy() override { onDestroy(); }
};

// Steps that run on the main loop one after the other, each once its condition
// holds; a guard ends the dialog if they never finish.
class StepRunner
{
public:
    // ready is polled on each tick; act runs once, on the first tick where ready returns true and
    // every earlier step has already run.
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    // The runner keeps a reference to the dialog, so the dialog must outlive it; the steps are
    // moved in and never change afterwards.
    StepRunner(CGtkDialogUi& ui, std::vector<Step> steps) : m_ui(ui), m_steps(std::move(steps)) {}
    // Removing both sources here matters because each holds this as its data; a source left behind
    // would call Poll or Guard on a destroyed runner.
    ~StepRunner() { Stop(); }

    // Call from OnInitDialog: the steps start with the main loop.
    void Start()
    {
        // The poll runs every 10 ms and the guard once after kHangGuardMs. Both are added to the
        // default main context, so neither fires until RunModal's loop is running, which is why
        // Start belongs in OnInitDialog.
        m_nPoll = g_timeout_add(10, &StepRunner::Poll, this);
        m_nGuard = g_timeout_add(kHangGuardMs, &StepRunner::Guard, this);
    }
    void Stop()
    {
        // Stop zeroes both ids afterwards, so a second call (the destructor after an explicit
        // Stop) removes nothing twice.
        if (m_nPoll)
            g_source_remove(m_nPoll);
        if (m_nGuard)
            g_source_remove(m_nGuard);
        m_nPoll = m_nGuard = 0;
    }
    // True only when every step's act has run; tests check it after RunModal to tell a scripted
    // end from one forced by the guard.
    bool Finished() const { return m_nNext == m_steps.size(); }

private:
    // Runs as many consecutive steps as are ready within one tick: if step 0's act makes step 1
    // ready at once, both run now. The index is advanced before act is called, so a step whose act
    // fails an assertion still counts as done.
    static gboolean Poll(gpointer data)
    {
        auto* self = static_cast<StepRunner*>(data);
        while (self->m_nNext < self->m_steps.size() && self->m_steps[self->m_nNext].ready())
            self->m_steps[self->m_nNext++].act();
        // Polling continues after the last step until Stop removes it; the extra ticks find no
        // step left and do nothing.
        return G_SOURCE_CONTINUE;
    }
    // Fires only if the steps have not finished within the guard time. It records which step never
    // became ready and ends the dialog with IDCANCEL, so RunModal returns and the test fails
    // instead of hanging.
    static gboolean Guard(gpointer data)
    {
        auto* self = static_cast<StepRunner*>(data);
        // Zeroed first: returning G_SOURCE_REMOVE already removes this source, and Stop must not
        // remove it again.
        self->m_nGuard = 0;
        ADD_FAILURE() << "steps stuck before step " << self->m_nNext;
        self->m_ui.EndDialog(IDCANCEL);
        return G_SOURCE_REMOVE;
    }

    CGtkDialogUi& m_ui;
    std::vector<Step> m_steps;
    // Index of the step whose ready is being waited for; equal to m_steps.size() once all have
    // run.
    std::size_t m_nNext = 0;
    // GLib source ids; zero means no source is installed.
    guint m_nPoll = 0;
    guint m_nGuard = 0;
};

// Looks up the native widget that the window holds for a template control id.
GtkWidget* Widget(CGtkDialogUi& ui, int nId)
{
    return static_cast<GtkWidget*>(ui.Window()->NativeControl(nId));
}

GtkWindow* MainWindow(CGtkDialogUi& ui)
{
    return GTK_WINDOW(ui.Window()->NativeWindow());
}

// True once the dialog window has been mapped on the display; most first steps wait for this
// before measuring or sending input.
bool Mapped(CGtkDialogUi& ui)
{
    return gtk_widget_get_mapped(GTK_WIDGET(MainWindow(ui)));
}

// Keys go to the window with the X input focus; there is no window manager to
// give it, so the window asks for it itself.
bool MappedAndActive(CGtkDialogUi& ui)
{
    // The check is repeated on each poll: it asks for focus through ActivateControl whenever the
    // window is not active and reports true only once it is.
    if (!Mapped(ui))
        return false;
    if (!ui.Window()->IsActive())
        ui.ActivateControl(IDC_CANCEL);
    return ui.Window()->IsActive();
}

// The toplevel other than the dialog that is transient for it, if any.
GtkWindow* ChildWindow(CGtkDialogUi& ui)
{
    // Scans every toplevel; if more than one visible window is transient for the dialog, the last
    // one in the list is returned.
    GtkWindow* pFound = nullptr;
    GList* pList = gtk_window_list_toplevels();
    for (GList* p = pList; p; p = p->next)
    {
        GtkWindow* pWindow = GTK_WINDOW(p->data);
        if (gtk_window_get_transient_for(pWindow) == MainWindow(ui) && gtk_widget_get_visible(GTK_WIDGET(pWindow)))
            pFound = pWindow;
    }
    // gtk_window_list_toplevels does not add references to the windows, so only the list itself is
    // freed.
    g_list_free(pList);
    return pFound;
}

// A real key press through the X server, as a person's would arrive; it goes to
// the window that has the input focus.
void PressKey(const char* pszKey)
{
    // An ASSERT inside this void helper only returns from PressKey; the failure is still recorded,
    // but the calling step goes on.
    ASSERT_EQ(RunOnDisplay(SuiteDisplay()->Name(), {"xdotool", "key", pszKey}), 0);
}

class GtkDialogUiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // On failure, and only when a suite display exists, the screen is saved under the build
        // directory with the test's name so the failed layout can be inspected.
        if (HasFailure() && SuiteDisplay())
        {
            const std::string path = std::string(RIZUDA_BINARY_DIR) + "/gtk-ui-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
            SuiteDisplay()->Screenshot(path);
            std::printf("screenshot of the failure: %s\n", path.c_str());
        }
    }

    // Each test gets a new dialog and handler; the fixture's default handler accepts init and
    // ignores everything else.
    CGtkDialogUi m_ui{kAppName};
    ScriptedHandler m_handler;
};

TEST_F(GtkDialogUiTest, LaysOutTemplateFromDialogUnitsWithTemplateTextsAndVisibility)
{
    // The template supplies the expected values: sizes in dialog units, texts and initial
    // visibility.
    const UiDialogTemplate& tmpl = DownloadDialogTemplate();
    StepRunner steps(m_ui, {{[&] { return Mapped(m_ui); },
                             [&] {
                                 CGtkDownloadWindow& window = *m_ui.Window();
                                 const DialogBaseUnits base = window.BaseUnits();
                                 // Bounds that any real font meets; they catch base units that
                                 // were never measured.
                                 EXPECT_GT(base.nCharWidth, 2);
                                 EXPECT_GT(base.nCharHeight, 6);
                                 EXPECT_EQ(window.Caption(), "Downloading...");
                                 EXPECT_FALSE(gtk_window_get_resizable(MainWindow(m_ui)));

                                 int nWidth = 0, nHeight = 0;
                                 gtk_window_get_size(MainWindow(m_ui), &nWidth, &nHeight);
                                 // The window is exactly the template's size converted through the
                                 // measured base units, with no extra room added.
                                 EXPECT_EQ(nWidth, DialogUnitsToPixelsX(tmpl.cx, base));
                                 EXPECT_EQ(nHeight, DialogUnitsToPixelsY(tmpl.cy, base));

                                 for (const UiControl& control : tmpl.controls)
                                 {
                                     // Adds the control id to each failure in this pass, since the
                                     // same expectations run for every control.
                                     SCOPED_TRACE(control.id);
                                     const PixelRect expected =
                                         DialogUnitsToPixels(control.x, control.y, control.cx, control.cy, base);
                                     EXPECT_EQ(window.IsControlShown(control.id), control.visible);
                                     // A progress bar has no text to compare, so only its
                                     // visibility and box are checked.
                                     if (control.kind != UiControlKind::ProgressBar)
                                     {
                                         EXPECT_EQ(window.ControlText(control.id), control.text);
                                     }
                                     // Hidden controls are checked for text and visibility but
                                     // their allocation is not compared.
                                     if (!control.visible)
                                         continue;
                                     GtkAllocation allocation;
                                     gtk_widget_get_allocation(Widget(m_ui, control.id), &allocation);
                                     // Exactly the template's box: a theme's larger minimum
                                     // would push a button over its neighbours.
                                     EXPECT_EQ(allocation.x, expected.x);
                                     EXPECT_EQ(allocation.y, expected.y);
                                     EXPECT_EQ(allocation.width, expected.cx);
                                     EXPECT_EQ(allocation.height, expected.cy);
                                 }
                                 // The first tab stop has the focus.
                                 EXPECT_EQ(window.FocusedControl(), IDC_CANCEL);
                                 // RunModal returns this code, which the test then expects.
                                 m_ui.EndDialog(IDOK);
                             }}});
    // The steps start inside OnInitDialog, so polling begins with RunModal's own main loop.
    m_handler.onInit = [&] {
        steps.Start();
        return true;
    };
    EXPECT_EQ(m_ui.RunModal(tmpl, m_handler), IDOK);
    EXPECT_TRUE(steps.Finished());
}

TEST_F(GtkDialogUiTest, LongTextsStayInsideTheirBoxes)
{
    // 600 characters with no space between them cannot be wrapped at a word boundary, so this text
    // tests overflow rather than wrapping.
    const std::string longText(600, 'x');
    const std::string words =
        "The download is complete and the publisher's signature was checked; the program that opened it has "
        "ended. Would you like to start the program now, or later, or perhaps not at all? ";
    StepRunner steps(
        m_ui,
        {{[&] { return Mapped(m_ui); },
          [&] {
              m_ui.SetControlText(IDC_DESCRIPTION, words + words);
              m_ui.ShowControl(IDC_DONE_TEXT, true);
              m_ui.SetControlText(IDC_DONE_TEXT, longText + words + words + words + words);
              m_ui.ShowControl(IDC_ANSWER_YES, true);
              m_ui.SetControlText(IDC_ANSWER_YES, "A caption far too long for its button");
          }},
         {[&] {
              // A newly shown control may not have been laid out yet; the check waits until both
              // have a width greater than 1 before measuring.
              return gtk_widget_get_allocated_width(Widget(m_ui, IDC_DONE_TEXT)) > 1 &&
                     gtk_widget_get_allocated_width(Widget(m_ui, IDC_ANSWER_YES)) > 1;
          },
          [&] {
              const DialogBaseUnits base = m_ui.Window()->BaseUnits();
              for (int nId : {IDC_DESCRIPTION, IDC_DONE_TEXT, IDC_ANSWER_YES})
              {
                  SCOPED_TRACE(nId);
                  GtkAllocation allocation;
                  gtk_widget_get_allocation(Widget(m_ui, nId), &allocation);
                  // Every control must keep the box the window computed for it, however long its
                  // text is.
                  const PixelRect expected = m_ui.Window()->ControlRect(nId);
                  EXPECT_EQ(allocation.width, expected.cx);
                  EXPECT_EQ(allocation.height, expected.cy);
              }
              // Several lines where the box is tall enough, wrapped at its width.
              PangoLayout* pLayout = gtk_label_get_layout(GTK_LABEL(Widget(m_ui, IDC_DONE_TEXT)));
              EXPECT_GT(pango_layout_get_line_count(pLayout), 1);
              // The line count is bounded above by how many character heights fit in 57 dialog
              // units converted to pixels.
              EXPECT_LE(pango_layout_get_line_count(pLayout), DialogUnitsToPixelsY(57, base) / base.nCharHeight);
              m_ui.EndDialog(IDOK);
          }}});
    m_handler.onInit = [&] {
        steps.Start();
        return true;
    };
    m_ui.RunModal(DownloadDialogTemplate(), m_handler);
    EXPECT_TRUE(steps.Finished());
}

TEST_F(GtkDialogUiTest, WorkerTextsAndBarAreInPlaceBeforeItsEndArrives)
{
    std::thread worker;
    bool bChecked = false;
    m_handler.onInit = [&] {
        // Every setter runs on the worker thread, and the transfer end is posted last; the handler
        // expects all earlier texts and the bar to be in place when that end arrives on the UI
        // thread.
        worker = std::thread([&] {
            m_ui.SetCaption("50% of setup.run");
            m_ui.SetControlText(IDC_DESCRIPTION, "Fetching the demo");
            m_ui.SetControlText(IDC_RATE, "12 KB/s");  // hidden controls still take their texts
            // Worked number: position 75000 in a range of 100000 gives the fraction 0.75 checked
            // below.
            m_ui.SetProgressRange(100000);             // past 16 bits
            m_ui.SetProgressPosition(75000);
            m_ui.PostTransferEnd(false);
        });
        return true;
    };
    m_handler.onTransferEnd = [&](bool bFailed) {
        EXPECT_FALSE(bFailed);
        CGtkDownloadWindow& window = *m_ui.Window();
        EXPECT_EQ(window.Caption(), "50% of setup.run");
        EXPECT_EQ(window.ControlText(IDC_DESCRIPTION), "Fetching the demo");
        EXPECT_EQ(window.ControlText(IDC_RATE), "12 KB/s");
        EXPECT_FALSE(window.IsControlShown(IDC_RATE));
        EXPECT_DOUBLE_EQ(window.ProgressFraction(IDC_PROGRESS), 0.75);
        bChecked = true;
        m_ui.EndDialog(IDOK);
    };
    // The worker's last call is PostTransferEnd, which comes before OnTransferEnd ends the dialog,
    // so this join cannot wait long.
    m_handler.onDestroy = [&] { worker.join(); };
    EXPECT_EQ(m_ui.RunModal(DownloadDialogTemplate(), m_handler), IDOK);
    EXPECT_TRUE(bChecked);
}

TEST_F(GtkDialogUiTest, BarHoldsPositionWithinItsRange)
{
    // ready is always true, so this step runs on the first poll, whether or not the window is
    // mapped yet.
    StepRunner steps(m_ui, {{[] { return true; },
                             [&] {
                                 // Position 25 in a range of 10 is held at the end of the bar
                                 // (fraction 1.0), and a range of 0 gives 0.0.
                                 m_ui.SetProgressRange(10);
                                 m_ui.SetProgressPosition(25);
                                 EXPECT_DOUBLE_EQ(m_ui.Window()->ProgressFraction(IDC_PROGRESS), 1.0);
                                 m_ui.SetProgressRange(0);
                                 EXPECT_DOUBLE_EQ(m_ui.Window()->ProgressFraction(IDC_PROGRESS), 0.0);
                                 m_ui.EndDialog(IDOK);
                             }}});
    m_handler.onInit = [&] {
        steps.Start();
        return true;
    };
    m_ui.RunModal(DownloadDialogTemplate(), m_handler);
    EXPECT_TRUE(steps.Finished());
}

TEST_F(GtkDialogUiTest, EscapeCancelButtonAndCloseBoxReachTheirHandlers)
{
    // Each step waits for the previous input to reach the handler: Escape through the X server and
    // the button click each count as a cancel, and closing the window counts as a close.
    StepRunner steps(m_ui, {
                               {[&] { return MappedAndActive(m_ui); }, [&] { PressKey("Escape"); }},
                               {[&] { return m_handler.nCancel == 1; },
                                [&] { gtk_button_clicked(GTK_BUTTON(Widget(m_ui, IDC_CANCEL))); }},
                               {[&] { return m_handler.nCancel == 2; }, [&] { gtk_window_close(MainWindow(m_ui)); }},
                               {[&] { return m_handler.nClose == 1; },
                                [&] {
                                    // The close box never destroys the window by itself.
                                    EXPECT_TRUE(Mapped(m_ui));
                                    m_ui.EndDialog(IDCANCEL);
                                }},
                           });
    m_handler.onInit = [&] {
        steps.Start();
        return true;
    };
    EXPECT_EQ(m_ui.RunModal(DownloadDialogTemplate(), m_handler), IDCANCEL);
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(m_handler.nCancel, 2);
    EXPECT_EQ(m_handler.nClose, 1);
}

TEST_F(GtkDialogUiTest, ReturnPressesTheFocusedAnswerButton)
{
    StepRunner steps(m_ui, {{[&] { return MappedAndActive(m_ui); },
                             [&] {
                                 // Switches to the answer view: the progress controls are hidden,
                                 // the answer buttons and done text shown, and focus moved to No
                                 // before the window is activated.
                                 for (int nId : {IDC_CANCEL, IDC_PROGRESS, IDC_DESCRIPTION})
                                     m_ui.ShowControl(nId, false);
                                 for (int nId : {IDC_ANSWER_YES, IDC_ANSWER_NO, IDC_DONE_TEXT})
                                     m_ui.ShowControl(nId, true);
                                 m_ui.FocusControl(IDC_ANSWER_NO);
                                 m_ui.ActivateControl(IDC_ANSWER_NO);
                             }},
                            {[&] { return gtk_widget_get_mapped(Widget(m_ui, IDC_ANSWER_NO)); },
                             [&] { PressKey("Return"); }},
                            {[&] { return m_handler.nNo == 1; }, [&] { m_ui.EndDialog(kResultZero); }}});
    m_handler.onInit = [&] {
        steps.Start();
        return true;
    };
    // Return must press only the focused No button; the test ends with kResultZero once OnAnswerNo
    // has been seen.
    EXPECT_EQ(m_ui.RunModal(DownloadDialogTemplate(), m_handler), kResultZero);
    EXPECT_EQ(m_handler.nYes, 0);
    EXPECT_EQ(m_handler.nNo, 1);
}

TEST_F(GtkDialogUiTest, DialogEndedDuringInitIsNeverShown)
{
    bool bDestroyed = false;
    // Ending the dialog inside OnInitDialog: RunModal still returns the code and calls OnDestroy,
    // but the window is never mapped.
    m_handler.onInit = [&] {
        m_ui.EndDialog(IDCANCEL);
        return true;
    };
    m_handler.onDestroy = [&] {
        bDestroyed = true;
        EXPECT_FALSE(Mapped(m_ui));
    };
    EXPECT_EQ(m_ui.RunModal(DownloadDialogTemplate(), m_handler), IDCANCEL);
    EXPECT_TRUE(bDestroyed);
    // After RunModal returns, the dialog no longer exposes a window.
    EXPECT_EQ(m_ui.Window(), nullptr);
}

TEST_F(GtkDialogUiTest, TimerTicksFlashTogglesUrgencyAndActivationClearsIt)
{
    // Every tick flashes, so the urgency hint may be raised or lowered by the time the next step
    // reads it; that step reads the current state instead of assuming one.
    m_handler.onTimer = [&](unsigned nTimerId) {
        EXPECT_EQ(nTimerId, 1u);
        m_ui.Flash();
    };
    // SetTimer returns the id it was given.
    StepRunner steps(m_ui, {{[&] { return Mapped(m_ui); }, [&] { EXPECT_EQ(m_ui.SetTimer(1, 20), 1u); }},
                            {[&] { return m_handler.nTimer >= 2; },
                             [&] {
                                 // Killing the timer twice, or killing an id never set, must be
                                 // harmless.
                                 m_ui.KillTimer(1);
                                 m_ui.KillTimer(1);  // again: nothing
                                 m_ui.KillTimer(7);  // never set: nothing
                                 const bool bUrgent = gtk_window_get_urgency_hint(MainWindow(m_ui));
                                 // Flash toggles the urgency hint: one flash flips it and a second
                                 // restores it.
                                 m_ui.Flash();
                                 EXPECT_NE(gtk_window_get_urgency_hint(MainWindow(m_ui)), bUrgent);
                                 m_ui.Flash();
                                 EXPECT_EQ(gtk_window_get_urgency_hint(MainWindow(m_ui)), bUrgent);
                                 if (!bUrgent)
                                     m_ui.Flash();  // leave it raised: activation must clear it
                                 // Reset so the next step waits for an activation caused here
                                 // rather than an earlier one.
                                 m_handler.nActivate = 0;
                                 m_ui.ActivateControl(IDC_CANCEL);
                             }},
                            {[&] { return m_handler.nActivate > 0; },
                             [&] {
                                 EXPECT_FALSE(gtk_window_get_urgency_hint(MainWindow(m_ui)));
                                 m_ui.EndDialog(IDOK);
                             }}});
    m_handler.onInit = [&] {
        steps.Start();
        return true;
    };
    m_ui.RunModal(DownloadDialogTemplate(), m_handler);
    EXPECT_TRUE(steps.Finished());
}

TEST_F(GtkDialogUiTest, WarningBoxCarriesTheAppNameAndHoldsInputUntilDismissed)
{
    bool bDismissed = false;
    StepRunner steps(
        m_ui,
        {{[&] { return Mapped(m_ui); },
          [&] {
              // The callback runs once the box is dismissed; here it ends the dialog, which is why
              // RunModal returns IDCANCEL.
              m_ui.MessageBox("The download failed: 404 Not Found", [&] {
                  bDismissed = true;
                  m_ui.EndDialog(IDCANCEL);
              });
          }},
         {[&] { return ChildWindow(m_ui) != nullptr; },
          [&] {
              GtkWindow* pBox = ChildWindow(m_ui);
              ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(pBox));
              EXPECT_STREQ(gtk_window_get_title(pBox), kAppName);
              EXPECT_TRUE(gtk_window_get_modal(pBox));
              GtkMessageType type;
              gchar* pText = nullptr;
              g_object_get(pBox, "message-type", &type, "text", &pText, nullptr);
              EXPECT_EQ(type, GTK_MESSAGE_WARNING);
              EXPECT_STREQ(pText, "The download failed: 404 Not Found");
              g_free(pText);
              // The image accessor is deprecated in GTK 3, so deprecation warnings are silenced
              // around that one call.
              G_GNUC_BEGIN_IGNORE_DEPRECATIONS
              GtkWidget* pIcon = gtk_message_dialog_get_image(GTK_MESSAGE_DIALOG(pBox));
              G_GNUC_END_IGNORE_DEPRECATIONS
              ASSERT_TRUE(GTK_IS_IMAGE(pIcon));
              const gchar* pszIcon = nullptr;
              gtk_image_get_icon_name(GTK_IMAGE(pIcon), &pszIcon, nullptr);
              EXPECT_STREQ(pszIcon, "dialog-warning");
              EXPECT_TRUE(gtk_widget_get_visible(pIcon));
              // The dialog behind takes no input while the box is up.
              gtk_button_clicked(GTK_BUTTON(Widget(m_ui, IDC_CANCEL)));
              gtk_window_close(MainWindow(m_ui));
              // Dismissing the box runs the callback given to MessageBox; the click and close just
              // before must not have reached the handler, as the counts checked after RunModal
              // show.
              gtk_dialog_response(GTK_DIALOG(pBox), GTK_RESPONSE_OK);
          }}});
    m_handler.onInit = [&] {
        steps.Start();
        return true;
    };
    EXPECT_EQ(m_ui.RunModal(DownloadDialogTemplate(), m_handler), IDCANCEL);
    EXPECT_TRUE(bDismissed);
    EXPECT_EQ(m_handler.nCancel, 0);
    EXPECT_EQ(m_handler.nClose, 0);
}

struct PromptCase
{
    // The fields are the case name, the bProxy flag passed to PromptCredentials, the response sent
    // to the prompt and the result PromptCredentials should return.
    const char* name;
    bool bProxy;
    GtkResponseType response;
    bool bExpectOk;
};

class CredentialsPromptTest : public GtkDialogUiTest, public ::testing::WithParamInterface<PromptCase>
{
};

TEST_P(CredentialsPromptTest, WorkerWaitsForTheUsersAnswer)
{
    const PromptCase& param = GetParam();
    std::thread worker;
    // Starts as the opposite of the expected result, so the test fails if PromptCredentials never
    // assigns its result.
    bool bResult = !param.bExpectOk;
    // The prompt must show this value in its user entry when it opens.
    std::string user = "previous";
    std::string password;
    StepRunner steps(m_ui, {{[&] { return ChildWindow(m_ui) != nullptr; },
                             [&] {
                                 GtkWindow* pPrompt = ChildWindow(m_ui);
                                 EXPECT_STREQ(gtk_window_get_title(pPrompt), kAppName);
                                 EXPECT_TRUE(gtk_window_get_modal(pPrompt));
                                 // The prompt's entries are found through object data keys
                                 // attached to the prompt window.
                                 auto* pUser = GTK_ENTRY(g_object_get_data(G_OBJECT(pPrompt), "rizuda-user"));
                                 auto* pPassword = GTK_ENTRY(g_object_get_data(G_OBJECT(pPrompt), "rizuda-password"));
                                 ASSERT_TRUE(pUser && pPassword);
                                 EXPECT_STREQ(gtk_entry_get_text(pUser), "previous");
                                 EXPECT_FALSE(gtk_entry_get_visibility(pPassword));  // typed out of sight
                                 gtk_entry_set_text(pUser, "alice");
                                 gtk_entry_set_text(pPassword, "s3cret pass");
                                 gtk_dialog_response(GTK_DIALOG(pPrompt), param.response);
                             }}});
    m_handler.onInit = [&] {
        steps.Start();
        worker = std::thread([&] {
            // The worker blocks here until the prompt is answered on the UI thread; it then posts
            // the transfer end, which ends the dialog, and OnDestroy joins it.
            bResult = m_ui.PromptCredentials(param.bProxy, user, password);
            m_ui.PostTransferEnd(false);
        });
        return true;
    };
    m_handler.onTransferEnd = [&](bool) { m_ui.EndDialog(IDOK); };
    m_handler.onDestroy = [&] { worker.join(); };
    m_ui.RunModal(DownloadDialogTemplate(), m_handler);
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(bResult, param.bExpectOk);
    // The user and password are checked only when the prompt is accepted.
    if (param.bExpectOk)
    {
        EXPECT_EQ(user, "alice");
        EXPECT_EQ(password, "s3cret pass");
    }
}

// Two accepting cases, one for the server and one for the proxy; a Cancel and a delete event from
// the window's close box must both return false.
INSTANTIATE_TEST_SUITE_P(Answers, CredentialsPromptTest,
                         ::testing::Values(PromptCase{"ServerOk", false, GTK_RESPONSE_OK, true},
                                           PromptCase{"ProxyOk", true, GTK_RESPONSE_OK, true},
                                           PromptCase{"Cancel", false, GTK_RESPONSE_CANCEL, false},
                                           PromptCase{"ClosedBox", true, GTK_RESPONSE_DELETE_EVENT, false}),
                         [](const ::testing::TestParamInfo<PromptCase>& info) { return info.param.name; });

TEST_F(GtkDialogUiTest, PromptRefusedOnTheUiThread)
{
    std::string user, password;
    m_handler.onInit = [&] {
        // Called on the UI thread, from OnInitDialog, PromptCredentials returns false.
        EXPECT_FALSE(m_ui.PromptCredentials(false, user, password));
        m_ui.EndDialog(IDOK);
        return true;
    };
    m_ui.RunModal(DownloadDialogTemplate(), m_handler);
}

TEST_F(GtkDialogUiTest, PromptWaitingWhenTheDialogEndsGivesUp)
{
    std::thread worker;
    bool bResult = true;
    // The dialog is ended while the worker is still waiting on the prompt; the waiting call must
    // then return false, and the join in OnDestroy must not hang.
    StepRunner steps(m_ui, {{[&] { return ChildWindow(m_ui) != nullptr; }, [&] { m_ui.EndDialog(IDCANCEL); }}});
    m_handler.onInit = [&] {
        steps.Start();
        worker = std::thread([&] {
            std::string user, password;
            bResult = m_ui.PromptCredentials(false, user, password);
        });
        return true;
    };
    m_handler.onDestroy = [&] { worker.join(); };
    m_ui.RunModal(DownloadDialogTemplate(), m_handler);
    EXPECT_FALSE(bResult);
}

TEST_F(GtkDialogUiTest, BlockingWaitKeepsPaintingAndSwallowsInput)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int nDraws = 0;
    int nDrawsAtRelease = -1;
    bool bThenRan = false;
    std::thread::id thenThread;
    StepRunner steps(
        m_ui,
        {{[&] { return MappedAndActive(m_ui); },
          [&] {
              // The unary plus turns the capture-free lambda into a plain function pointer for
              // G_CALLBACK; returning FALSE lets the label draw as usual while the count rises.
              g_signal_connect(Widget(m_ui, IDC_DESCRIPTION), "draw",
                               G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                                   ++*static_cast<int*>(data);
                                   return FALSE;
                               }),
                               &nDraws);
              // The first function waits on a copy of the shared future until the test releases
              // it; the second must run only afterwards and on the test's own thread, as the final
              // checks show.
              m_ui.RunBlocking([released] { released.wait(); },
                               [&] {
                                   bThenRan = true;
                                   thenThread = std::this_thread::get_id();
                               });
              // Reset so that only draws after this point count as proof that painting goes on
              // during the wait.
              nDraws = 0;
              // A click, a real Escape and a window close during the wait must all be swallowed;
              // the step after the release checks that none reached the handler.
              gtk_button_clicked(GTK_BUTTON(Widget(m_ui, IDC_CANCEL)));
              PressKey("Escape");
              gtk_window_close(MainWindow(m_ui));
              // New text must reach the screen while the wait goes on.
              m_ui.SetControlText(IDC_DESCRIPTION, "Waiting for the installer");
          }},
         {[&] { return nDraws > 0; },
          [&] {
              // The wait is still blocked at this point, so the follow-up must not have run yet.
              EXPECT_FALSE(bThenRan);
              nDrawsAtRelease = nDraws;
              release.set_value();
          }},
         {[&] { return bThenRan; },
          [&] {
              EXPECT_EQ(m_handler.nCancel, 0);
              EXPECT_EQ(m_handler.nClose, 0);
              // Input flows again once the wait is over.
              gtk_button_clicked(GTK_BUTTON(Widget(m_ui, IDC_CANCEL)));
          }},
         {[&] { return m_handler.nCancel == 1; }, [&] { m_ui.EndDialog(IDOK); }}});
    m_handler.onInit = [&] {
        steps.Start();
        return true;
    };
    m_ui.RunModal(DownloadDialogTemplate(), m_handler);
    EXPECT_TRUE(steps.Finished());
    // At least one draw happened before the release, that is, while the blocking wait was still
    // running.
    EXPECT_GT(nDrawsAtRelease, 0);
    EXPECT_EQ(thenThread, std::this_thread::get_id());
}

}  // namespace
