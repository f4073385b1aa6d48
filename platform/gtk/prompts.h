#pragma once
// The two small windows the dialog raises over itself: the warning box and the
// credentials prompt. Internal to the GTK layer.

#include <gtk/gtk.h>

#include <string>

// A modal warning box with one OK button, titled strTitle, over pParent. Emits
// "response" when dismissed; the caller shows and destroys it.
GtkWidget* CreateWarningBox(GtkWindow* pParent, const std::string& strTitle, const std::string& strText);

// A modal prompt for a user name and a hidden password, with OK (the default) and
// Cancel, over pParent. Emits "response" with GTK_RESPONSE_OK on OK.
GtkWidget* CreateCredentialsPrompt(GtkWindow* pParent, const std::string& strTitle, bool bProxy,
                                   const std::string& strUser);
// The two texts as the user left them.
void ReadCredentialsPrompt(GtkWidget* pPrompt, std::string& strUser, std::string& strPassword);
