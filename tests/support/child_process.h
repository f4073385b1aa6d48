#pragma once
// A child process started without a shell (posix_spawnp), killed and reaped when the
// object goes away unless it has been waited for.

#include <string>
#include <sys/types.h>
#include <vector>

class CChildProcess
{
public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // argv[0] is looked up on PATH unless it holds a '/'. Standard output and error go
    // to outputFile when one is given (else they are inherited). False when the
    // process could not be started.
    bool Start(const std::vector<std::string>& argv, const std::string& outputFile = {});
    // True while the process runs.
    bool Running();
    // Waits for the end: the exit status, or -1 when it did not exit normally.
    int Wait();
    // Kills the process (SIGKILL) and reaps it.
    void Stop();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Runs a program to its end: its exit status, or -1 when it could not run or died.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = {});
