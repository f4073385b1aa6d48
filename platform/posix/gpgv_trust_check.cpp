/*
 * Checks a detached OpenPGP signature over a file by running gpgv against a single keyring.
 * IsTrusted returns false early on an empty argument or when the keyring is missing or not a
 * regular file. It then writes the signature to a temporary file, runs gpgv and counts only exit
 * status 0 as trusted. Any failure along the way also gives false.
 */
#include "platform/posix/gpgv_trust_check.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/spawn.h"

namespace
{
// gpgv reads a keyring name without a "/" from its own home folder; a path with one
// is taken as it is.
std::string AsPath(const std::string& path)
{
    // For example, "trustedkeys.gpg" becomes "./trustedkeys.gpg", while "/tmp/k.gpg" stays
    // unchanged.
    return path.find('/') == std::string::npos ? "./" + path : path;
}

// The signature in a file of its own, removed with the object.
class CSignatureFile
{
public:
    explicit CSignatureFile(const std::string& signature)
    {
        const char* pszTemp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        std::string pattern = std::string(pszTemp != nullptr && *pszTemp != '\0' ? pszTemp : "/tmp") +
                              "/rizuda-signature-XXXXXX";
        // On failure the path stays empty, so Ready() is false and the destructor unlinks nothing.
        int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return;
        // The path is recorded before writing, so the destructor removes even a partly written
        // file.
        m_strPath = pattern;
        const char* pData = signature.data();
        std::size_t nLeft = signature.size();
        while (nLeft > 0)
        {
            ssize_t nWritten = ::write(fd, pData, nLeft);
            // Any error or zero-byte write stops the loop and leaves nLeft above zero, so Ready()
            // reports false.
            if (nWritten <= 0)
                break;
            pData += nWritten;
            nLeft -= static_cast<std::size_t>(nWritten);
        }
        ::close(fd);
        m_bWritten = nLeft == 0;
    }
    ~CSignatureFile()
    {
        if (!m_strPath.empty())
            ::unlink(m_strPath.c_str());
    }
    CSignatureFile(const CSignatureFile&) = delete;
    CSignatureFile& operator=(const CSignatureFile&) = delete;

    bool Ready() const { return m_bWritten; }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
    bool m_bWritten = false;
};
}  // namespace

// The order is $RIZUDA_KEYRING, then $XDG_CONFIG_HOME, then $HOME/.config. When all are unset or
// empty, the result is empty.
std::string CGpgvTrustCheck::KeyringPath()
{
    const char* pszKeyring = std::getenv("RIZUDA_KEYRING");
    if (pszKeyring != nullptr && *pszKeyring != '\0')
        return pszKeyring;
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    std::string configFolder;
    if (pszConfig != nullptr && *pszConfig != '\0')
        configFolder = pszConfig;
    else
    {
        const char* pszHome = std::getenv("HOME");
        if (pszHome == nullptr || *pszHome == '\0')
            return {};
        configFolder = std::string(pszHome) + "/.config";
    }
    return configFolder + "/rizuda/trustedkeys.gpg";
}

bool CGpgvTrustCheck::IsTrusted(const std::string& filePath, const std::string& signature)
{
    if (signature.empty() || filePath.empty())
        return false;
    std::string keyring = KeyringPath();
    struct stat info;
    // Without a keyring nobody is trusted; gpgv must not fall back to one of its own.
    if (keyring.empty() || ::stat(keyring.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    CSignatureFile signatureFile(signature);
    if (!signatureFile.Ready())
        return false;
    // "--" ends the options, so neither path can be read as one. The signature comes first, then
    // the signed file.
    pid_t pid = SpawnProgram({"gpgv", "--quiet", "--keyring", AsPath(keyring), "--", signatureFile.Path(),
                              AsPath(filePath)},
                             true, true);
    if (pid < 0)
        return false;
    return WaitForChild(pid) == 0;
}
