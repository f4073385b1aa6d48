/*
 * Builds the two modal windows the dialog raises over itself: a warning box with a single OK
 * button, and a prompt for a user name and a hidden password. Each Create function returns an
 * unshown widget; the caller connects "response", shows it and destroys it. The credentials prompt
 * stores its two entries on the dialog object under two keys. ReadCredentialsPrompt finds them by
 * those keys, so it only works on a widget made by CreateCredentialsPrompt that has not yet been
 * destroyed.
 */
#include "platform/gtk/prompts.h"

GtkWidget* CreateWarningBox(GtkWindow* pParent, const std::string& strTitle, const std::string& strText)
{
    // The text goes through "%s" so that a percent sign in a message is shown as it is instead of
    // being read as a format directive.
    GtkWidget* pBox = gtk_message_dialog_new(pParent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", strText.c_str());
    gtk_window_set_title(GTK_WINDOW(pBox), strTitle.c_str());
    // GTK 3 message boxes show no icon of their own any more; a warning box without
    // its warning sign reads like any other question.
    GtkWidget* pIcon = gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(pBox), pIcon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(pIcon);
    // Setting an image makes the box an "other" one; it stays a warning (what
    // assistive technology announces).
    g_object_set(pBox, "message-type", GTK_MESSAGE_WARNING, nullptr);
    return pBox;
}

GtkWidget* CreateCredentialsPrompt(GtkWindow* pParent, const std::string& strTitle, bool bProxy,
                                   const std::string& strUser)
{
    // The button list is text and response pairs ended by nullptr: Cancel answers
    // GTK_RESPONSE_CANCEL and OK answers GTK_RESPONSE_OK.
    GtkWidget* pPrompt = gtk_dialog_new_with_buttons(strTitle.c_str(), pParent,
                                                     static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                                                                 GTK_DIALOG_DESTROY_WITH_PARENT),
                                                     "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
    // Together with activates_default on both entries, pressing Enter in either field answers OK.
    gtk_dialog_set_default_response(GTK_DIALOG(pPrompt), GTK_RESPONSE_OK);
    gtk_window_set_resizable(GTK_WINDOW(pPrompt), FALSE);

    GtkWidget* pGrid = gtk_grid_new();
    gtk_container_set_border_width(GTK_CONTAINER(pGrid), 12);
    gtk_grid_set_row_spacing(GTK_GRID(pGrid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(pGrid), 12);

    GtkWidget* pQuestion = gtk_label_new(bProxy ? "The proxy asks for a user name and a password."
                                                : "The server asks for a user name and a password.");
    gtk_label_set_xalign(GTK_LABEL(pQuestion), 0.0f);
    // Row 0 holds the question across both columns; the label and entry pairs sit in rows 1 and 2.
    gtk_grid_attach(GTK_GRID(pGrid), pQuestion, 0, 0, 2, 1);

    GtkWidget* pUserLabel = gtk_label_new_with_mnemonic("_User name:");
    gtk_label_set_xalign(GTK_LABEL(pUserLabel), 0.0f);
    GtkWidget* pUser = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(pUser), strUser.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(pUser), TRUE);
    gtk_label_set_mnemonic_widget(GTK_LABEL(pUserLabel), pUser);
    gtk_grid_attach(GTK_GRID(pGrid), pUserLabel, 0, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(pGrid), pUser, 1, 1, 1, 1);

    GtkWidget* pPasswordLabel = gtk_label_new_with_mnemonic("_Password:");
    gtk_label_set_xalign(GTK_LABEL(pPasswordLabel), 0.0f);
    GtkWidget* pPassword = gtk_entry_new();
    // Typed characters are hidden, and the input purpose tells input methods that this is a
    // password field.
    gtk_entry_set_visibility(GTK_ENTRY(pPassword), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(pPassword), GTK_INPUT_PURPOSE_PASSWORD);
    gtk_entry_set_activates_default(GTK_ENTRY(pPassword), TRUE);
    gtk_label_set_mnemonic_widget(GTK_LABEL(pPasswordLabel), pPassword);
    gtk_grid_attach(GTK_GRID(pGrid), pPasswordLabel, 0, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(pGrid), pPassword, 1, 2, 1, 1);

    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(pPrompt))), pGrid);
    // Only the grid is shown here; showing the prompt itself is left to the caller.
    gtk_widget_show_all(pGrid);
    // A user name that is already known puts the cursor straight in the password field; an empty
    // one starts at the user name.
    gtk_widget_grab_focus(strUser.empty() ? pUser : pPassword);

    // ReadCredentialsPrompt looks the entries up by exactly these keys. The entries belong to the
    // prompt, so the pointers hold until it is destroyed.
    g_object_set_data(G_OBJECT(pPrompt), "rizuda-user", pUser);
    g_object_set_data(G_OBJECT(pPrompt), "rizuda-password", pPassword);
    return pPrompt;
}

void ReadCredentialsPrompt(GtkWidget* pPrompt, std::string& strUser, std::string& strPassword)
{
    auto* pUser = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(pPrompt), "rizuda-user"));
    auto* pPassword = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(pPrompt), "rizuda-password"));
    // The entry owns the returned text, so it is copied into the strings here and must be read
    // before the prompt is destroyed.
    strUser = gtk_entry_get_text(GTK_ENTRY(pUser));
    strPassword = gtk_entry_get_text(GTK_ENTRY(pPassword));
}
