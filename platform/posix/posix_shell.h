#pragma once
// Shell actions on Linux: executables run directly, other files through xdg-open;
// the Program Files folder is $RIZUDA_PROGRAM_FILES or /opt.

#include "platform/shell.h"

class CPosixShell : public IShell
{
public:
    std::unique_ptr<IProcess> OpenFile(const std::string& path) override;
    bool GetProgramFilesFolder(std::string& folder) override;
    bool Launch(const std::string& program, const std::string& directory) override;
};
