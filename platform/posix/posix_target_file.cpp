#include "platform/posix/posix_target_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Large enough that a download costs few system calls, small enough to stay cheap.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr int kNameAttempts = 100;
// Written data is handed to the disk in steps of this size while the download runs, so
// that the flush before the rename finds little left to do.
constexpr std::uint64_t kWritebackStep = 8 * 1024 * 1024;

std::string ErrorText(const char* pszWhat, int nError)
{
    return std::string(pszWhat) + ": " + std::strerror(nError) + ".";
}

// The folder of a path and its last component, as the path names them.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        folder = ".";
        name = path;
    }
    else
    {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

bool WriteAll(int fd, const char* pData, std::size_t nSize, int& nError)
{
    while (nSize > 0)
    {
        ssize_t nWritten = ::write(fd, pData, nSize);
        if (nWritten < 0)
        {
            if (errno == EINTR)
                continue;
            nError = errno;
            return false;
        }
        pData += nWritten;
        nSize -= static_cast<std::size_t>(nWritten);
    }
    return true;
}

class CPosixTargetFile : public ITargetFile
{
public:
    CPosixTargetFile(int fd, std::string tempPath, std::string targetPath, std::string folder)
        : m_fd(fd), m_strTempPath(std::move(tempPath)), m_strTargetPath(std::move(targetPath)),
          m_strFolder(std::move(folder))
    {
        m_buffer.reserve(kBufferSize);
    }

    ~CPosixTargetFile() override
    {
        if (!m_bDone)
            Discard();
    }

    bool Write(const void* pData, std::size_t nSize) override
    {
        if (m_bDone)
            return Fail("The file is closed already.");
        const char* pBytes = static_cast<const char*>(pData);
        if (m_buffer.size() + nSize > kBufferSize && !FlushBuffer())
            return false;
        if (nSize >= kBufferSize)
        {
            int nError = 0;
            if (!WriteAll(m_fd, pBytes, nSize, nError))
                return Fail(ErrorText("Writing failed", nError));
            m_nWritten += nSize;
            StartWriteback();
            return true;
        }
        m_buffer.insert(m_buffer.end(), pBytes, pBytes + nSize);
        return true;
    }

    bool Commit() override
    {
        if (m_bDone)
            return Fail("The file is closed already.");
        if (!FlushBuffer())
        {
            Discard();
            return false;
        }
        // The bytes reach the disk before the name does, so a crash leaves either the
        // old file or the complete new one at the target path.
        if (::fsync(m_fd) != 0)
        {
            int nError = errno;
            Discard();
            return Fail(ErrorText("Flushing to disk failed", nError));
        }
        int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
        {
            int nError = errno;
            Discard();
            return Fail(ErrorText("Closing failed", nError));
        }
        if (::rename(m_strTempPath.c_str(), m_strTargetPath.c_str()) != 0)
        {
            int nError = errno;
            Discard();
            return Fail(ErrorText("Replacing the target failed", nError));
        }
        m_bDone = true;
        int dirFd = ::open(m_strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0)
        {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }

    void Discard() override
    {
        if (m_bDone)
            return;
        m_bDone = true;
        if (m_fd >= 0)
        {
            ::close(m_fd);
            m_fd = -1;
        }
        ::unlink(m_strTempPath.c_str());
    }

    std::string FailureReason() const override { return m_strFailure; }

private:
    bool Fail(std::string reason)
    {
        m_strFailure = std::move(reason);
        return false;
    }

    bool FlushBuffer()
    {
        int nError = 0;
        bool bWritten = WriteAll(m_fd, m_buffer.data(), m_buffer.size(), nError);
        m_nWritten += m_buffer.size();
        m_buffer.clear();
        if (!bWritten)
            return Fail(ErrorText("Writing failed", nError));
        StartWriteback();
        return true;
    }

    // Starts (does not wait for) the disk writes of what was written since the last
    // step; a file system without the call loses nothing but the head start.
    void StartWriteback()
    {
        if (m_nWritten - m_nWritebackFrom < kWritebackStep)
            return;
        ::sync_file_range(m_fd, static_cast<off_t>(m_nWritebackFrom), static_cast<off_t>(m_nWritten - m_nWritebackFrom),
                          SYNC_FILE_RANGE_WRITE);
        m_nWritebackFrom = m_nWritten;
    }

    int m_fd = -1;
    std::string m_strTempPath;
    std::string m_strTargetPath;
    std::string m_strFolder;
    std::string m_strFailure;
    std::vector<char> m_buffer;
    std::uint64_t m_nWritten = 0;
    std::uint64_t m_nWritebackFrom = 0;
    bool m_bDone = false;
};
}  // namespace

std::unique_ptr<ITargetFile> CPosixTargetFileFactory::Create(const std::string& targetPath,
                                                            std::string& failureReason)
{
    failureReason.clear();
    std::string folder;
    std::string name;
    SplitPath(targetPath, folder, name);
    if (name.empty())
    {
        failureReason = "The target path names no file.";
        return nullptr;
    }
    struct stat info;
    if (::stat(targetPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    {
        failureReason = "The target path is a folder.";
        return nullptr;
    }

    std::random_device device;
    std::mt19937_64 generator(device());
    for (int nAttempt = 0; nAttempt < kNameAttempts; ++nAttempt)
    {
        // Hidden, beside the target (so the rename stays on one file system), and
        // unique; created with the usual mode so that the umask applies.
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(generator()));
        std::string tempPath = (folder == "/" ? "" : folder) + "/." + name + "." + suffix + ".part";
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::make_unique<CPosixTargetFile>(fd, tempPath, targetPath, folder);
        int nError = errno;
        if (nError != EEXIST)
        {
            failureReason = ErrorText(("Creating a file in " + folder + " failed").c_str(), nError);
            return nullptr;
        }
    }
    failureReason = "No free temporary name was found in " + folder + ".";
    return nullptr;
}
