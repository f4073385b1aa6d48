#pragma once
// One run of the real rizuda program on a virtual display, and the few things a
// person does to its window: find it, read its caption, press keys, click.

#include "tests/gtk/xvfb_display.h"

#include <functional>
#include <map>
#include <utility>
#include <string>
#include <sys/types.h>
#include <vector>

// How long a step may wait for what it expects before the test gives up on it:
// a guard against a hang, never a measurement.
constexpr int kStepLimitMs = 60000;

// Polls cond every 50 ms until it holds; false when the limit passed first.
bool WaitUntil(const std::function<bool()>& cond, int nLimitMs = kStepLimitMs);

class CRizudaSession
{
public:
    // display: the X display name (":N") the program runs on; empty for none.
    explicit CRizudaSession(std::string display) : m_strDisplay(std::move(display)) {}
    ~CRizudaSession();
    CRizudaSession(const CRizudaSession&) = delete;
    CRizudaSession& operator=(const CRizudaSession&) = delete;

    // Starts rizuda with these arguments; env adds to (or, with an empty value,
    // removes from) the test's environment. Output goes to logFile.
    bool Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& logFile);
    bool Running();
    // Waits for the end within the step limit: the exit status, -1 when it did not
    // end normally or in time.
    int Wait();

    // The windows of the program that are on screen now, by class; with a caption
    // filter (a regular expression for xdotool), only those whose caption matches.
    std::vector<std::string> Windows(const std::string& captionRegex = {}) const;
    // The dialog's window once it is on screen (empty until then): the program's
    // first window.
    std::string DialogWindow() const;
    std::string Caption(const std::string& window) const;
    // Gives the window the keyboard focus and presses a key there.
    bool PressKey(const std::string& window, const std::string& key) const;
    // Gives the window the keyboard focus and types text there.
    bool Type(const std::string& window, const std::string& text) const;
    // Clicks the middle of a box given in the dialog template's units, converted
    // with the base units that the window's own size implies.
    bool ClickDialogUnits(const std::string& window, int x, int y, int cx, int cy) const;
    // Saves the window's contents as a PNG.
    bool Capture(const std::string& window, const std::string& path) const;

private:
    std::string Xdotool(const std::vector<std::string>& args, int* pStatus = nullptr) const;

    std::string m_strDisplay;
    pid_t m_pid = -1;
};
