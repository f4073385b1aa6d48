#pragma once
// The trust check with gpgv: a detached OpenPGP signature verified against the
// keyring $RIZUDA_KEYRING, else ${XDG_CONFIG_HOME:-~/.config}/rizuda/trustedkeys.gpg.

#include "platform/trust_check.h"

class CGpgvTrustCheck : public ITrustCheck
{
public:
    bool IsTrusted(const std::string& filePath, const std::string& signature) override;

    // The keyring the check uses; empty when none can be named.
    static std::string KeyringPath();
};
