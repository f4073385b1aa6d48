#pragma once
// Shell actions of the completion view: opening the downloaded file and waiting for
// what opened it, the Program Files folder, and starting the configured program.
// External programs are started with an argument vector, never through a shell.

#include <memory>
#include <string>

// A started process that can be waited for.
class IProcess
{
public:
    // Destroying the handle does not stop the process.
    virtual ~IProcess() = default;
    // Waits without limit until the process has ended. Safe to call from any
    // thread, once.
    virtual void Wait() = 0;
};

class IShell
{
public:
    virtual ~IShell() = default;
    // Opens a downloaded file: an executable is run directly, any other file is
    // handed to the desktop's opener. Null when nothing could be started.
    virtual std::unique_ptr<IProcess> OpenFile(const std::string& path) = 0;
    // The folder that configured programs live in, without a trailing separator.
    // False when it can't be determined.
    virtual bool GetProgramFilesFolder(std::string& folder) = 0;
    // Starts a program detached, with the directory as its working directory, and
    // does not wait for it. False when it could not be started.
    virtual bool Launch(const std::string& program, const std::string& directory) = 0;
};
