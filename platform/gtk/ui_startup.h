#pragma once
// Starting the graphical user interface, before any window is made.

// Connects to the display. False when there is none (no graphical session): then
// no window can be shown and nothing else of the GTK layer may be used.
bool StartGtkUi();
