#pragma once
// Helpers shared by the HTTP suites.

#include "platform/curl/curl_http.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

// The body the test server sends for "body_fill": n.
inline std::string FillPattern(std::size_t n)
{
    std::string text;
    text.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>(32 + i % 95);
    return text;
}

// Sets (or, with nullopt, removes) an environment variable for one scope.
class CScopedEnv
{
public:
    CScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~CScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// libcurl's start-up for the whole test program, as main does it for rizuda.
class CCurlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The tests talk to 127.0.0.1 directly; a proxy of the machine's must not join in.
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"})
            unsetenv(name);
        m_global = std::make_unique<CCurlGlobal>();
        ASSERT_TRUE(m_global->Ok());
    }
    void TearDown() override { m_global.reset(); }

private:
    std::unique_ptr<CCurlGlobal> m_global;
};
