#pragma once
// The file a download is written to. The bytes go to a temporary file beside the
// target; the target itself is replaced only by Commit, so an existing file at the
// target path survives a failed or cancelled download unchanged.

#include <cstddef>
#include <memory>
#include <string>

class ITargetFile
{
public:
    // Destroying an uncommitted file discards it.
    virtual ~ITargetFile() = default;
    // Appends bytes (writes may be buffered). False on failure; FailureReason says why.
    virtual bool Write(const void* pData, std::size_t nSize) = 0;
    // Writes out what is buffered, flushes it to the disk and moves the file over the
    // target path. False on failure (the temporary file is then removed).
    virtual bool Commit() = 0;
    // Removes the temporary file; the target path is left as it was.
    virtual void Discard() = 0;
    // One line saying why the last operation failed.
    virtual std::string FailureReason() const = 0;
};

class ITargetFileFactory
{
public:
    virtual ~ITargetFileFactory() = default;
    // Creates the temporary file for the target path. Null on failure, with the
    // reason in failureReason (for instance a folder that can't be written).
    virtual std::unique_ptr<ITargetFile> Create(const std::string& targetPath,
                                                std::string& failureReason) = 0;
};
