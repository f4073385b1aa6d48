/*
 * Tests the libcurl-backed URL splitter. Each scheme maps to a service code with its default port
 * unless a port is given. The host keeps its case and its IPv6 brackets, and the object defaults
 * to "/" with spaces percent-encoded. Addresses with no scheme or host, an unclosed bracket or a
 * port past 16 bits are refused.
 */
#include "platform/curl/curl_url_splitter.h"

#include <gtest/gtest.h>

#include "platform/http.h"

namespace
{
TEST(UrlSplitTest, SchemesMapToServicesWithTheirDefaultPorts)
{
    struct Case
    {
        const char* pszAddress;
        std::uint32_t service;
        const char* pszHost;
        const char* pszObject;
        std::uint16_t port;
    } cases[] = {
        {"http://example.org/dir/setup.exe", kServiceHttp, "example.org", "/dir/setup.exe", 80},
        {"https://example.org/setup.exe", kServiceHttps, "example.org", "/setup.exe", 443},
        {"http://127.0.0.1:8080/a?b=c&d", kServiceHttp, "127.0.0.1", "/a?b=c&d", 8080},
        {"HTTP://Example.ORG", kServiceHttp, "Example.ORG", "/", 80},
        {"ftp://example.org/f", kServiceFtp, "example.org", "/f", 21},
        {"gopher://example.org/1", kServiceGopher, "example.org", "/1", 70},
        {"file:///tmp/f", kServiceFile, "", "/tmp/f", 0},
        {"news://example.org/g", kServiceNews, "example.org", "/g", 0},
        {"foo://example.org/x", kServiceUnknown, "example.org", "/x", 0},
        {"http://example.org/a b", kServiceHttp, "example.org", "/a%20b", 80},
        {"http://[::1]:81/x", kServiceHttp, "[::1]", "/x", 81},
    };
    auto pSplitter = CreateCurlUrlSplitter();
    for (const Case& c : cases)
    {
        UrlParts parts;
        // ASSERT rather than EXPECT, so the parts of a refused split are never compared.
        ASSERT_TRUE(pSplitter->Split(c.pszAddress, parts)) << c.pszAddress;
        EXPECT_EQ(parts.service, c.service) << c.pszAddress;
        EXPECT_EQ(parts.host, c.pszHost) << c.pszAddress;
        EXPECT_EQ(parts.object, c.pszObject) << c.pszAddress;
        EXPECT_EQ(parts.port, c.port) << c.pszAddress;
    }
}

TEST(UrlSplitTest, AddressesWithoutSchemeOrHostAreRefused)
{
    auto pSplitter = CreateCurlUrlSplitter();
    // The port 99999 does not fit the 16-bit port field and must make the split fail.
    for (const char* pszAddress : {"example.org/setup.exe", "", "http://", "http://[::1", "http://h:99999/x"})
    {
        UrlParts parts;
        EXPECT_FALSE(pSplitter->Split(pszAddress, parts)) << pszAddress;
    }
}
}  // namespace
