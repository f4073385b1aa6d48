/*
 * Describes the download dialog's window and its ten controls as one static value built on first
 * use, so each DoModal passes the same object to RunModal.
 */
#include "dialog/dialog_template.h"

#include "dialog/control_ids.h"

// ShowCompletionView swaps the two groups of controls: it hides the bar, Cancel and the texts, and
// shows the done text and both answers.
const UiDialogTemplate& DownloadDialogTemplate()
{
    // Template order is tab order: the bar, the hidden texts, Cancel, then the
    // completion view's controls, which start hidden.
    static const UiDialogTemplate dialogTemplate{
        "Downloading...",
        230,
        101,
        "MS Shell Dlg",
        8,
        {
            {IDC_PROGRESS, UiControlKind::ProgressBar, 7, 43, 214, 13, "", true},
            {IDC_AMOUNT, UiControlKind::Static, 23, 78, 142, 8, "", false},
            {IDC_RATE, UiControlKind::Static, 82, 65, 141, 8, "", false},
            {IDC_CANCEL, UiControlKind::Button, 173, 80, 50, 14, "Cancel", true},
            {IDC_STATUS, UiControlKind::Static, 7, 67, 214, 8, "", false},
            {IDC_BLANK, UiControlKind::Static, 9, 49, 214, 8, "", true},
            {IDC_DESCRIPTION, UiControlKind::Static, 7, 7, 216, 22, "Static", true},
            {IDC_DONE_TEXT, UiControlKind::Static, 7, 7, 217, 57, "DESCRIPTION", false},
            {IDC_ANSWER_YES, UiControlKind::Button, 71, 82, 60, 13, "Play", false},
            {IDC_ANSWER_NO, UiControlKind::Button, 142, 82, 60, 13, "Play", false},
        },
    };
    return dialogTemplate;
}
