#include "platform/posix/posix_shell.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/spawn.h"

namespace
{
class CChildProcessHandle : public IProcess
{
public:
    explicit CChildProcessHandle(pid_t pid) : m_pid(pid) {}
    void Wait() override
    {
        if (m_pid > 0)
            WaitForChild(m_pid);
        m_pid = -1;
    }

private:
    pid_t m_pid;
};

// An ELF binary or a script with an interpreter line: something to run, not to view.
bool IsExecutableFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char head[4] = {};
    ssize_t nRead = ::read(fd, head, sizeof head);
    ::close(fd);
    if (nRead >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0)
        return true;
    return nRead >= 2 && head[0] == '#' && head[1] == '!';
}

// A relative path that starts with "-" would read as an option of the program it is
// handed to.
std::string AsArgument(const std::string& path)
{
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}
}  // namespace

std::unique_ptr<IProcess> CPosixShell::OpenFile(const std::string& path)
{
    pid_t pid = -1;
    if (IsExecutableFile(path))
    {
        struct stat info;
        if (::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) == 0)
            ::chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR);
        // A name without a "/" would otherwise be looked up nowhere but here anyway;
        // "./" keeps that plain.
        std::string program = path.find('/') == std::string::npos ? "./" + path : path;
        pid = SpawnProgram({program}, false, false);
    }
    else
    {
        pid = SpawnProgram({"xdg-open", AsArgument(path)}, true, false);
    }
    if (pid < 0)
        return nullptr;
    return std::make_unique<CChildProcessHandle>(pid);
}

bool CPosixShell::GetProgramFilesFolder(std::string& folder)
{
    const char* pszFolder = std::getenv("RIZUDA_PROGRAM_FILES");
    folder = pszFolder != nullptr && *pszFolder != '\0' ? pszFolder : "/opt";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return true;
}

bool CPosixShell::Launch(const std::string& program, const std::string& directory)
{
    return SpawnDetached({program}, directory);
}
