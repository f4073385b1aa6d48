#pragma once
// Target files on a POSIX file system: a temporary file beside the target, written
// through a buffer, flushed to the disk and renamed over the target on Commit.

#include "platform/target_file.h"

class CPosixTargetFileFactory : public ITargetFileFactory
{
public:
    std::unique_ptr<ITargetFile> Create(const std::string& targetPath, std::string& failureReason) override;
};
