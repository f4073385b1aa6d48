#pragma once
// The whole GTK suite shares one virtual display: GTK connects to a display once
// per process. The environment starts Xvfb and GTK before the first test.

#include "tests/gtk/xvfb_display.h"

// The display the suite runs on; null before the environment is set up.
const CXvfbDisplay* SuiteDisplay();
