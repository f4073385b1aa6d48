#pragma once
// An OpenPGP signing key made with gpg for one test suite, in a home folder of its
// own, with its public key exported as a keyring that gpgv reads.

#include <string>

#include "tests/support/temp_folder.h"

class CTestSigningKey
{
public:
    CTestSigningKey();
    // Stops the gpg-agent that gpg started for the home folder.
    ~CTestSigningKey();
    CTestSigningKey(const CTestSigningKey&) = delete;
    CTestSigningKey& operator=(const CTestSigningKey&) = delete;

    bool Ok() const { return m_bOk; }
    const std::string& Failure() const { return m_strFailure; }
    // The exported public key.
    std::string KeyringFile() const { return m_folder.File("trustedkeys.gpg"); }
    // Writes a detached signature of file to signatureFile.
    bool Sign(const std::string& file, const std::string& signatureFile) const;

private:
    CTempFolder m_folder;
    std::string m_strHome;
    bool m_bOk = false;
    std::string m_strFailure;
};
