/*
 * Drives one child process of the program on a given X display and acts on its windows through the
 * xdotool command. Start spawns the executable with a merged environment and its output sent to a
 * log, and stores the pid. Running, Wait and the destructor use that pid and reset it to -1 once
 * the child is reaped. The window helpers all go through Xdotool, which runs the command with
 * RunOnDisplay on the session's display. DialogWindow builds on Windows, and PressKey, Type,
 * ClickDialogUnits and Capture act on a window id those return.
 */
#include "tests/e2e/rizuda_session.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{

// The dialog template's size in dialog units.
constexpr int kTemplateWidth = 230;
// ClickDialogUnits scales by the window's pixel size over these, so a window of 460 by 202 pixels
// gives two pixels per unit on each axis.
constexpr int kTemplateHeight = 101;

}  // namespace

bool WaitUntil(const std::function<bool()>& cond, int nLimitMs)
{
    // cond is checked once more after the sleep that crosses the deadline, so a condition that
    // holds by then still counts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

CRizudaSession::~CRizudaSession()
{
    if (m_pid > 0)
    {
        // SIGKILL followed by a blocking waitpid reaps the child, so a test that ends early leaves
        // neither a running program nor a zombie behind.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool CRizudaSession::Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                           const std::string& logFile)
{
    // Starts from the test's own environment, split at the first '=' into name and value; an entry
    // without '=' is dropped.
    std::map<std::string, std::string> merged;
    for (char** p = environ; *p; ++p)
    {
        const std::string entry = *p;
        const std::size_t nEq = entry.find('=');
        if (nEq != std::string::npos)
            merged[entry.substr(0, nEq)] = entry.substr(nEq + 1);
    }
    // These make the toolkit use X11 on the session's display, with no accessibility bridge and
    // settings held in memory; removing WAYLAND_DISPLAY keeps it from choosing Wayland.
    merged["DISPLAY"] = m_strDisplay;
    merged["GDK_BACKEND"] = "x11";
    merged["NO_AT_BRIDGE"] = "1";
    merged["GSETTINGS_BACKEND"] = "memory";
    merged.erase("WAYLAND_DISPLAY");
    // The machine's proxies have nothing to do with a server on 127.0.0.1.
    for (const char* pszProxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        merged.erase(pszProxy);
    // Caller entries come last so they win over the defaults above; an empty value removes the
    // variable, e.g. {"LANG", ""} leaves LANG unset in the child.
    for (const auto& [name, value] : env)
    {
        if (value.empty())
            merged.erase(name);
        else
            merged[name] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : merged)
        envStrings.push_back(name + "=" + value);
    // envp and argv point into envStrings and argvStrings, which must stay alive and unchanged
    // until posix_spawn returns.
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    // argv[0] is also the path posix_spawn runs, since posix_spawn, unlike posix_spawnp, does no
    // PATH search.
    std::vector<std::string> argvStrings = {RIZUDA_EXECUTABLE};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 is opened on the log in append mode and 2 becomes a copy of it,
    // so both streams go to one file. Every descriptor from 3 up is closed, so the program
    // inherits none of the test's files or sockets.
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int nError = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // On failure m_pid is reset, so Running, Wait and the destructor treat the session as never
    // started.
    if (nError != 0)
        m_pid = -1;
    return nError == 0;
}

bool CRizudaSession::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // WNOHANG gives 0 while the child still runs; any other result, a reaped child or an error,
    // marks the session as ended.
    if (waitpid(m_pid, &status, WNOHANG) == 0)
        return true;
    m_pid = -1;
    return false;
}

int CRizudaSession::Wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    // Polls instead of blocking so a hung program costs at most the step limit; EINTR means try
    // again, and any other error ends the wait.
    bool bEnded = WaitUntil([&] {
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        return done == m_pid || (done < 0 && errno != EINTR);
    });
    // On timeout m_pid is kept, so the destructor still kills and reaps the child.
    if (!bEnded)
        return -1;
    m_pid = -1;
    // A child ended by a signal gives -1, the same as a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CRizudaSession::Xdotool(const std::vector<std::string>& args, int* pStatus) const
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    const int nStatus = RunOnDisplay(m_strDisplay, argv, &output);
    // The status is handed back only when a pointer is given.
    if (pStatus)
        *pStatus = nStatus;
    return output;
}

std::vector<std::string> CRizudaSession::Windows(const std::string& captionRegex) const
{
    // Visible windows whose class matches rizuda, one id per line.
    std::vector<std::string> args = {"search", "--onlyvisible", "--class", "rizuda"};
    std::istringstream ids(Xdotool(args));
    std::vector<std::string> windows;
    for (std::string id; std::getline(ids, id);)
    {
        if (id.empty())
            continue;
        // Each id is kept only if it also appears in the name search, so the result is the
        // intersection of the two searches.
        if (!captionRegex.empty())
        {
            // Filtered here rather than by xdotool, which would match class or name.
            std::istringstream named(Xdotool({"search", "--onlyvisible", "--name", captionRegex}));
            bool bMatch = false;
            for (std::string other; std::getline(named, other);)
                bMatch = bMatch || other == id;
            if (!bMatch)
                continue;
        }
        windows.push_back(id);
    }
    return windows;
}

std::string CRizudaSession::DialogWindow() const
{
    // The dialog is the program's first window; the boxes it raises come later
    // and so have higher ids.
    std::string dialog;
    for (const std::string& window : Windows())
    {
        // Keeps the numerically smallest id; with no window on screen the result stays empty.
        if (dialog.empty() || std::stoul(window) < std::stoul(dialog))
            dialog = window;
    }
    return dialog;
}

std::string CRizudaSession::Caption(const std::string& window) const
{
    std::string caption = Xdotool({"getwindowname", window});
    // One trailing newline from xdotool's output is removed so the caption compares exactly.
    if (!caption.empty() && caption.back() == '\n')
        caption.pop_back();
    return caption;
}

bool CRizudaSession::PressKey(const std::string& window, const std::string& key) const
{
    int nStatus = -1;
    // --sync makes xdotool wait until the window has the focus before the key is sent.
    Xdotool({"windowfocus", "--sync", window, "key", key}, &nStatus);
    return nStatus == 0;
}

bool CRizudaSession::Type(const std::string& window, const std::string& text) const
{
    int nStatus = -1;
    // --delay 20 leaves 20 ms between typed characters.
    Xdotool({"windowfocus", "--sync", window, "type", "--delay", "20", text}, &nStatus);
    return nStatus == 0;
}

bool CRizudaSession::ClickDialogUnits(const std::string& window, int x, int y, int cx, int cy) const
{
    // --shell prints lines such as WIDTH=460 and HEIGHT=202; a missing or zero size means no click
    // is made.
    std::istringstream lines(Xdotool({"getwindowgeometry", "--shell", window}));
    int nWidth = 0, nHeight = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("WIDTH=", 0) == 0)
            nWidth = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0)
            nHeight = std::stoi(line.substr(7));
    }
    if (nWidth == 0 || nHeight == 0)
        return false;
    // The box's middle is x + cx/2 units; doubling keeps integer math exact until the last
    // division. For x=10, cx=50 in a 460-pixel window: (20+50)*460/460 = 70 pixels, i.e. 35 units
    // at 2 pixels each.
    const int nX = (2 * x + cx) * nWidth / (2 * kTemplateWidth);
    const int nY = (2 * y + cy) * nHeight / (2 * kTemplateHeight);
    int nStatus = -1;
    // Coordinates are relative to the window; --sync waits for the pointer to arrive before button
    // 1 is clicked.
    Xdotool({"mousemove", "--window", window, "--sync", std::to_string(nX), std::to_string(nY), "click", "1"},
            &nStatus);
    return nStatus == 0;
}

bool CRizudaSession::Capture(const std::string& window, const std::string& path) const
{
    // ImageMagick's import grabs the window into path; success is its zero exit status.
    return RunOnDisplay(m_strDisplay, {"import", "-window", window, path}) == 0;
}
