#pragma once
// Starting the graphical user interface, before any window is made.

#include <string>

// Connects to the display; strAppName names the program to the desktop (the
// window class that window managers and test tools see). False when there is no
// display (no graphical session): then no window can be shown and nothing else of
// the GTK layer may be used.
bool StartGtkUi(const std::string& strAppName);
