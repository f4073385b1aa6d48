#include "platform/posix/spawn.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/close_range.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}
}  // namespace

pid_t SpawnProgram(const std::vector<std::string>& argv, bool bSearchPath, bool bQuiet)
{
    if (argv.empty())
        return -1;
    std::vector<char*> pointers = ArgumentPointers(argv);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // The child gets no descriptor of ours beyond the standard three: an opened file's
    // program must not hold our connections or files open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (bQuiet)
    {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    int nResult = bSearchPath ? posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ)
                              : posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return nResult == 0 ? pid : -1;
}

int WaitForChild(pid_t pid)
{
    int nStatus = 0;
    for (;;)
    {
        pid_t nDone = ::waitpid(pid, &nStatus, 0);
        if (nDone == pid)
            break;
        if (nDone < 0 && errno != EINTR)
            return -1;
    }
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

bool SpawnDetached(const std::vector<std::string>& argv, const std::string& directory)
{
    if (argv.empty())
        return false;
    // Everything the children need is made before fork: after it, a child of a
    // threaded process may only make async-signal-safe calls.
    std::vector<char*> pointers = ArgumentPointers(argv);
    const char* pszDirectory = directory.empty() ? nullptr : directory.c_str();
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return false;

    pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return false;
    }
    if (pid == 0)
    {
        // The middle child: starts the program as a grandchild and leaves at once, so
        // the program is reparented and never becomes our zombie.
        ::close(errorPipe[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild < 0)
        {
            int nError = errno;
            (void)!::write(errorPipe[1], &nError, sizeof nError);
            ::_exit(1);
        }
        if (grandchild == 0)
        {
            int nError = 0;
            // Everything of ours beyond the standard three closes on exec.
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            if (pszDirectory == nullptr || ::chdir(pszDirectory) == 0)
                ::execve(pointers[0], pointers.data(), environ);
            nError = errno;
            (void)!::write(errorPipe[1], &nError, sizeof nError);
            ::_exit(127);
        }
        ::_exit(0);
    }

    ::close(errorPipe[1]);
    WaitForChild(pid);
    // The write end closes on a successful exec (close-on-exec), so nothing to read
    // means the program runs.
    int nError = 0;
    ssize_t nRead;
    do
        nRead = ::read(errorPipe[0], &nError, sizeof nError);
    while (nRead < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    return nRead == 0;
}
