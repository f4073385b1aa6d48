#pragma once
// The trust check of a downloaded file: a detached signature made by a publisher
// the user trusts.

#include <string>

class ITrustCheck
{
public:
    virtual ~ITrustCheck() = default;
    // True only when signature is a valid detached signature of the file by a key
    // of the trusted keyring. An empty signature, a missing keyring or any failure
    // of the check gives false.
    virtual bool IsTrusted(const std::string& filePath, const std::string& signature) = 0;
};
