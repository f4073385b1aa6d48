/*
 * Checks CGpgvTrustCheck::IsTrusted against a real signing key. The key is made once for the
 * suite, and each test writes a file whose name starts with a dash and holds a semicolon, signs
 * it, and keeps the detached signature as a string. The cases cover a good signature, empty or
 * garbled signatures, a missing or changed file, a keyring that is absent or is a folder, and
 * where the keyring is looked for when RIZUDA_KEYRING is not set.
 */
#include "platform/posix/gpgv_trust_check.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/posix/file_helpers.h"
#include "tests/posix/signing_key.h"
#include "tests/support/temp_folder.h"

namespace
{
class TrustCheckTest : public ::testing::Test
{
protected:
    // One key serves the whole suite; SetUp stops every test at once, with the reason, when it
    // could not be made.
    static void SetUpTestSuite() { s_pKey = std::make_unique<CTestSigningKey>(); }
    static void TearDownTestSuite() { s_pKey.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_pKey->Ok()) << s_pKey->Failure();
        ASSERT_TRUE(m_folder.Write(m_name, "payload\n"));
        ASSERT_TRUE(s_pKey->Sign(m_folder.File(m_name), m_folder.File("good.sig")));
        // The signature reaches IsTrusted as its contents, not as a path, so the .sig file is read
        // back here.
        m_goodSignature = ReadFile(m_folder.File("good.sig"));
        ASSERT_FALSE(m_goodSignature.empty());
    }

    static std::unique_ptr<CTestSigningKey> s_pKey;
    CTempFolder m_folder;
    // A name that an option parser or a shell would misread.
    std::string m_name = "-setup file;.run";
    std::string m_goodSignature;
    CGpgvTrustCheck m_check;
};

std::unique_ptr<CTestSigningKey> TrustCheckTest::s_pKey;

TEST_F(TrustCheckTest, OnlyAGoodSignatureByATrustedKeyPasses)
{
    CScopedEnv keyring("RIZUDA_KEYRING", s_pKey->KeyringFile().c_str());
    std::string file = m_folder.File(m_name);
    EXPECT_TRUE(m_check.IsTrusted(file, m_goodSignature));
    EXPECT_FALSE(m_check.IsTrusted(file, ""));
    EXPECT_FALSE(m_check.IsTrusted(file, "not a signature"));
    EXPECT_FALSE(m_check.IsTrusted(m_folder.File("absent"), m_goodSignature));
    // Rewriting the file after signing must make the same signature fail.
    ASSERT_TRUE(m_folder.Write(m_name, "payload, changed\n"));
    EXPECT_FALSE(m_check.IsTrusted(file, m_goodSignature));
}

TEST_F(TrustCheckTest, AMissingKeyringTrustsNothing)
{
    CScopedEnv keyring("RIZUDA_KEYRING", m_folder.File("no-keyring.gpg").c_str());
    EXPECT_FALSE(m_check.IsTrusted(m_folder.File(m_name), m_goodSignature));
    CScopedEnv folderKeyring("RIZUDA_KEYRING", m_folder.Path().c_str());
    EXPECT_FALSE(m_check.IsTrusted(m_folder.File(m_name), m_goodSignature));
}

TEST_F(TrustCheckTest, KeyringFallsBackToTheConfigFolder)
{
    CTempFolder config;
    ASSERT_TRUE(config.Write("rizuda/trustedkeys.gpg", ReadFile(s_pKey->KeyringFile())));
    // With RIZUDA_KEYRING gone, the keyring comes from XDG_CONFIG_HOME first and then from
    // HOME/.config.
    CScopedEnv keyring("RIZUDA_KEYRING", nullptr);
    {
        CScopedEnv xdg("XDG_CONFIG_HOME", config.Path().c_str());
        EXPECT_EQ(CGpgvTrustCheck::KeyringPath(), config.File("rizuda/trustedkeys.gpg"));
        EXPECT_TRUE(m_check.IsTrusted(m_folder.File(m_name), m_goodSignature));
    }
    CTempFolder home;
    ASSERT_TRUE(home.Write(".config/rizuda/trustedkeys.gpg", ReadFile(s_pKey->KeyringFile())));
    CScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    CScopedEnv homeVar("HOME", home.Path().c_str());
    EXPECT_EQ(CGpgvTrustCheck::KeyringPath(), home.File(".config/rizuda/trustedkeys.gpg"));
    EXPECT_TRUE(m_check.IsTrusted(m_folder.File(m_name), m_goodSignature));
}
}  // namespace
