#include "platform/gtk/ui_startup.h"

#include <gtk/gtk.h>

bool StartGtkUi(const std::string& strAppName)
{
    if (!strAppName.empty())
        g_set_prgname(strAppName.c_str());
    // No arguments are handed over: the command line belongs to the program's own
    // scanner, and GTK options on it would only confuse it.
    return gtk_init_check(nullptr, nullptr);
}
