/*
 * Starts a program with posix_spawnp, optionally sending its standard output and error into one
 * appended file, and tracks it by pid until it is reaped. Running polls without blocking, Wait
 * blocks, and Stop kills with SIGKILL and then waits; each clears the pid once the child is
 * reaped, so the object can start again.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

CChildProcess::~CChildProcess()
{
    Stop();
}

bool CChildProcess::Start(const std::vector<std::string>& argv, const std::string& outputFile)
{
    // A second Start while a child is still tracked is refused.
    if (m_pid > 0 || argv.empty())
        return false;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty())
    {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Standard error becomes a copy of the opened descriptor 1, so both streams land in the
        // same file in the order they are written.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The child must not hold the test's own sockets open: a server that inherited a
    // client's connection would keep it alive after the client closed it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    m_pid = pid;
    return true;
}

bool CChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == 0)
        return true;
    // Any other result (the child exited, or waitpid failed) forgets the pid, and the exit status
    // is not kept.
    m_pid = -1;
    return false;
}

int CChildProcess::Wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    pid_t done;
    do
        done = waitpid(m_pid, &status, 0);
    while (done < 0 && errno == EINTR);
    m_pid = -1;
    if (done < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void CChildProcess::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    Wait();
}

int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile)
{
    CChildProcess process;
    if (!process.Start(argv, outputFile))
        return -1;
    return process.Wait();
}
