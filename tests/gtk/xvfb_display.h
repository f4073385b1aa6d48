#pragma once
// A virtual X display of the test's own: Xvfb on the first free display number,
// started for the life of the object and stopped with it.
//
//     CXvfbDisplay display;
//     ASSERT_TRUE(display.Started()) << display.Failure();
//     setenv("DISPLAY", display.Name().c_str(), 1);

#include <string>
#include <sys/types.h>
#include <vector>

class CXvfbDisplay
{
public:
    CXvfbDisplay(int nWidth = 1024, int nHeight = 768);
    ~CXvfbDisplay();
    CXvfbDisplay(const CXvfbDisplay&) = delete;
    CXvfbDisplay& operator=(const CXvfbDisplay&) = delete;

    bool Started() const { return !m_strName.empty(); }
    const std::string& Failure() const { return m_strFailure; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return m_strName; }

    // Saves the whole screen as a PNG (ImageMagick's import). False on failure.
    bool Screenshot(const std::string& path) const;

    void Stop();

private:
    pid_t m_pid = -1;
    std::string m_strName;
    std::string m_strFailure;
};

// Starts a program with DISPLAY set to display and returns at once: its process
// id, or -1. The caller stops and reaps it.
pid_t StartOnDisplay(const std::string& display, const std::vector<std::string>& argv);

// Runs a program with DISPLAY set to display; its standard output in output when
// given. The exit status, or -1 when it could not run or died.
int RunOnDisplay(const std::string& display, const std::vector<std::string>& argv, std::string* pOutput = nullptr);
