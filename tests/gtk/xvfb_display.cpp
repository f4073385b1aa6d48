/*
 * Runs X clients against a private Xvfb server for tests. The constructor starts Xvfb, has it pick
 * a free display number and report it over a pipe, and keeps the pid so that Stop (also called by
 * the destructor) can end and reap it. StartOnDisplay and RunOnDisplay launch other programs
 * through SpawnOnDisplay, which sets DISPLAY in a copied environment and closes every descriptor
 * from 3 up in the child. RunOnDisplay waits for the exit status and can capture standard output,
 * while StartOnDisplay leaves reaping to its caller.
 */
#include "tests/gtk/xvfb_display.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// How long Xvfb may take to come up before the test gives up on it: a guard
// against a hang, not a measurement.
constexpr int kStartLimitMs = 60000;

// The pointers point into strings, so strings must outlive the result and must not grow or shrink
// meanwhile. A trailing null ends the list, as exec-style calls require.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Copies the process environment, leaving out any existing entry for name, and appends the new
// one. The '=' check keeps a longer name with the same prefix: with name "DISPLAY", "DISPLAY_X=1"
// is kept and "DISPLAY=:0" is replaced.
std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value)
{
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
    {
        if (std::strncmp(*p, name.c_str(), name.size()) != 0 || (*p)[name.size()] != '=')
            env.emplace_back(*p);
    }
    env.push_back(name + "=" + value);
    return env;
}

// Retries waitpid when a signal interrupts it. Returns -1 both when waiting fails and when the
// child did not exit normally, for example when it was killed by a signal.
int WaitFor(pid_t pid)
{
    int status = 0;
    pid_t done;
    do
        done = waitpid(pid, &status, 0);
    while (done < 0 && errno == EINTR);
    if (done < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Starts argv with DISPLAY set, after the caller's file actions; the test's own
// connections (its X connection, its servers) stay with it. Consumes the actions.
pid_t SpawnOnDisplay(const std::string& display, const std::vector<std::string>& argvIn,
                     posix_spawn_file_actions_t& actions)
{
    // Applied after the caller's actions, so a descriptor the caller moved to 0, 1 or 2 survives,
    // and everything from 3 up, including the caller's pipe ends, is closed in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Pointers needs writable strings, so the const argument is copied first.
    std::vector<std::string> argv = argvIn;
    std::vector<char*> args = Pointers(argv);
    std::vector<std::string> env = EnvironmentWith("DISPLAY", display);
    std::vector<char*> envp = Pointers(env);
    pid_t pid = -1;
    const int nError = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    // Destroyed on both success and failure, so the caller must not use or destroy the actions
    // after this call.
    posix_spawn_file_actions_destroy(&actions);
    return nError == 0 ? pid : -1;
}

}  // namespace

CXvfbDisplay::CXvfbDisplay(int nWidth, int nHeight)
{
    int fds[2];
    // O_CLOEXEC keeps both ends out of the child. The dup2 below gives the child a copy at fd 3
    // without that flag, so only fd 3 reaches Xvfb.
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        m_strFailure = "pipe failed";
        return;
    }
    // Xvfb writes the display number it took to fd 3 once it accepts clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // Xvfb's own output is discarded, so a failure here shows only as a missing display number.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {"Xvfb",    "-displayfd", "3", "-screen", "0",
                                     std::to_string(nWidth) + "x" + std::to_string(nHeight) + "x24",
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> args = Pointers(argv);
    pid_t pid = -1;
    const int nError = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so if Xvfb exits without writing, read returns 0 rather
    // than blocking for the full time limit.
    close(fds[1]);
    if (nError != 0)
    {
        close(fds[0]);
        m_strFailure = std::string("cannot start Xvfb: ") + std::strerror(nError);
        return;
    }
    m_pid = pid;

    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    // Reads until a newline arrives, because the number may come in more than one read. The loop
    // stops early on a poll timeout or error, or on end of file, and leaves number without a
    // newline.
    while (number.find('\n') == std::string::npos)
    {
        if (poll(&pfd, 1, kStartLimitMs) <= 0)
            break;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos)
    {
        m_strFailure = "Xvfb did not report a display number";
        // Xvfb was started, so it is stopped and reaped here even though the object reports
        // failure.
        Stop();
        return;
    }
    // Keeps only the text before the first newline: "5\n" gives ":5".
    m_strName = ":" + number.substr(0, number.find('\n'));
}

CXvfbDisplay::~CXvfbDisplay()
{
    Stop();
}

// Resetting m_pid makes repeated calls, and the destructor after an explicit Stop, do nothing.
void CXvfbDisplay::Stop()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        WaitFor(m_pid);
        m_pid = -1;
    }
}

bool CXvfbDisplay::Screenshot(const std::string& path) const
{
    // A nonzero exit status from import, as well as failing to start it, gives false.
    return Started() && RunOnDisplay(m_strName, {"import", "-window", "root", path}) == 0;
}

pid_t StartOnDisplay(const std::string& display, const std::vector<std::string>& argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams are discarded because nobody reads them once this returns.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    return SpawnOnDisplay(display, argv, actions);
}

int RunOnDisplay(const std::string& display, const std::vector<std::string>& argv, std::string* pOutput)
{
    int fds[2] = {-1, -1};
    // A pipe is made only when output is wanted. Without one, the child writes to the test's own
    // standard output and error.
    if (pOutput && pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pOutput)
    {
        // A caller that reads the output wants the answer, not the chatter.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    const pid_t pid = SpawnOnDisplay(display, argv, actions);
    // Closing the parent's write end is what lets the read loop below see end of file once the
    // child closes its copy.
    if (pOutput)
        close(fds[1]);
    if (pid < 0)
    {
        if (pOutput)
            close(fds[0]);
        return -1;
    }
    // The pipe is drained before waiting. If the parent waited first, a child with more output
    // than the pipe holds would block on write and never exit.
    if (pOutput)
    {
        pOutput->clear();
        char buffer[4096];
        ssize_t n;
        // An interrupted read is retried. Any other error ends the loop with whatever output
        // arrived so far.
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        {
            if (n > 0)
                pOutput->append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
    }
    return WaitFor(pid);
}
