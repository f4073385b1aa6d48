// The test server's request log as the launcher reads it back.

#include "tests/support/test_http_server.h"

#include <gtest/gtest.h>

namespace
{
TEST(TestServerLog, LinesParseWithEscapesAndWireBytes)
{
    LoggedRequest request;
    ASSERT_TRUE(ParseLoggedRequest(
        R"({"method": "GET", "path": "/a b?\"q\"", "headers": {"X-A": "1\\2\t", "X-B": "\u00e9\u20ac", "Host": "h"}})",
        request));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/a b?\"q\"");
    ASSERT_EQ(request.headers.size(), 3u);
    EXPECT_EQ(request.Header("x-a"), "1\\2\t");
    // Codes below 256 are the bytes read off the wire; others come back as UTF-8.
    EXPECT_EQ(request.Header("X-B"), "\xe9\xe2\x82\xac");
    EXPECT_TRUE(request.HasHeader("HOST"));
    EXPECT_FALSE(request.HasHeader("Accept"));

    for (const char* bad : {"", "{", R"({"method": 1})", R"({"method": "GET")", R"({"headers": {"a": "\u12"}})"})
        EXPECT_FALSE(ParseLoggedRequest(bad, request)) << bad;
}

TEST(TestServerLog, ServerThatCannotStartSaysWhy)
{
    TestHttpServerOptions options;
    options.tls = TestCertificates{"/nonexistent/ca.pem", "/nonexistent/cert.pem", "/nonexistent/key.pem"};
    CTestHttpServer server(options);
    EXPECT_FALSE(server.Started());
    EXPECT_NE(server.Failure().find("did not start"), std::string::npos) << server.Failure();
}
}  // namespace
