/*
 * Makes a throwaway gpg identity: the constructor creates a private home folder, generates an
 * ed25519 signing key with an empty passphrase there and exports its public key to KeyringFile.
 * Each failing step stores a reason and returns, leaving Ok false. Sign writes detached signatures
 * with the key, and the destructor stops the agent gpg started for the home.
 */
#include "tests/posix/signing_key.h"

#include <sys/stat.h>

#include "tests/support/child_process.h"

CTestSigningKey::CTestSigningKey()
{
    m_strHome = m_folder.File("gnupg");
    // An empty Path means the temp folder was not made; 0700 keeps the home readable by its owner
    // only.
    if (m_folder.Path().empty() || ::mkdir(m_strHome.c_str(), 0700) != 0)
    {
        m_strFailure = "no folder for the gpg home";
        return;
    }
    std::string log = m_folder.File("gpg.log");
    // An empty passphrase with loopback pinentry lets batch mode make the key without any prompt;
    // "never" gives it no expiry.
    if (RunProgram({"gpg", "--homedir", m_strHome, "--batch", "--pinentry-mode", "loopback", "--passphrase", "",
                    "--quick-gen-key", "rizuda test <test@example.invalid>", "ed25519", "sign", "never"},
                   log) != 0)
    {
        m_strFailure = "gpg could not make a key (see " + log + ")";
        return;
    }
    if (RunProgram({"gpg", "--homedir", m_strHome, "--batch", "--yes", "--export", "--output", KeyringFile()}, log) !=
        0)
    {
        m_strFailure = "gpg could not export the key";
        return;
    }
    m_bOk = true;
}

CTestSigningKey::~CTestSigningKey()
{
    // The agent is stopped even when set-up failed after the home was named.
    if (!m_strHome.empty())
        RunProgram({"gpgconf", "--homedir", m_strHome, "--kill", "gpg-agent"}, m_folder.File("gpgconf.log"));
}

bool CTestSigningKey::Sign(const std::string& file, const std::string& signatureFile) const
{
    return RunProgram({"gpg", "--homedir", m_strHome, "--batch", "--yes", "--pinentry-mode", "loopback",
                       "--passphrase", "", "--detach-sign", "--output", signatureFile, file},
                      m_folder.File("sign.log")) == 0;
}
