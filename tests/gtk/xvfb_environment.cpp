/*
 * Registers a gtest global environment that, before the first test, starts one CXvfbDisplay,
 * points DISPLAY at it, sets GDK to X11 with the accessibility bridge and GSettings kept local,
 * and starts GTK. The variables are set before StartGtkUi so that GTK sees them when it starts.
 * TearDown destroys the display after the last test, and SuiteDisplay hands it out.
 */
#include "tests/gtk/xvfb_environment.h"

#include "platform/gtk/ui_startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

std::unique_ptr<CXvfbDisplay> g_pDisplay;

class XvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_pDisplay = std::make_unique<CXvfbDisplay>();
        ASSERT_TRUE(g_pDisplay->Started()) << g_pDisplay->Failure();
        setenv("DISPLAY", g_pDisplay->Name().c_str(), 1);
        // The session's own desktop services are not the tests' business.
        setenv("GDK_BACKEND", "x11", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(StartGtkUi("rizuda-test"));
    }
    void TearDown() override { g_pDisplay.reset(); }
};

// Initialised during static initialisation, so the environment is registered before main runs the
// tests. gtest owns the object passed in.
[[maybe_unused]] ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

const CXvfbDisplay* SuiteDisplay()
{
    return g_pDisplay.get();
}
