/*
 * Isolates a piece of test code in a forked child and carries its text result back through a pipe.
 * It also provides two helpers for the child: a private tmpfs mount and a peak-memory reading. The
 * child writes the lines body returns, and the parent reads to end of file before reaping it. A
 * crash therefore shows in the exit status, with whatever was written before it.
 */
#include "tests/faults/child_run.h"

#include <cerrno>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

ChildReport RunInChild(const std::function<std::vector<std::string>()>& body)
{
    ChildReport report;
    int fds[2];
    // If the pipe or the fork fails, the default report comes back: not exited, status -1, no
    // lines.
    if (pipe(fds) != 0)
        return report;
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return report;
    }
    if (pid == 0)
    {
        close(fds[0]);
        std::string out;
        for (const std::string& line : body())
            out += line + "\n";
        const char* p = out.data();
        std::size_t left = out.size();
        // write may take less than asked, so the loop moves past each partial write; an error ends
        // the loop and the parent gets what was sent so far.
        while (left > 0)
        {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        close(fds[1]);
        // No exit handlers: they belong to the test program, which the parent still runs.
        _exit(0);
    }
    close(fds[1]);
    std::string in;
    char buffer[4096];
    // End of file comes only once the child's write end is closed or the child dies, which is why
    // the parent closed its own copy first; EINTR retries.
    for (;;)
    {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        in.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    report.bExited = WIFEXITED(status);
    report.nStatus = report.bExited ? WEXITSTATUS(status) : -1;
    // Only text ending in a newline becomes a line; a last fragment without one is dropped.
    std::size_t start = 0;
    for (std::size_t end = in.find('\n'); end != std::string::npos; end = in.find('\n', start))
    {
        report.lines.push_back(in.substr(start, end - start));
        start = end + 1;
    }
    return report;
}

bool MountPrivateTmpfs(const std::string& folder, unsigned nSizeKiB, bool bReadOnly)
{
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // Mounts made from here on stay in this namespace.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    // For example, 512 gives the option size=512k.
    const std::string options = "size=" + std::to_string(nSizeKiB) + "k";
    return mount("rizuda-faults", folder.c_str(), "tmpfs", bReadOnly ? MS_RDONLY : 0, options.c_str()) == 0;
}

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is already in kilobytes, so it is returned unscaled.
    return usage.ru_maxrss;
}
