#pragma once
// Starts tests/support/http_test_server.py on 127.0.0.1 (a port of the kernel's
// choice) for the life of the object. Scripted routes, files to serve and the request
// log live in a temporary folder of the server's own; see the script's head for the
// route vocabulary.
//
//     CTestHttpServer server;             // TLS: TestHttpServerOptions o; o.tls = certs; CTestHttpServer server(o);
//     ASSERT_TRUE(server.Started()) << server.Failure();
//     server.AddFile("config.xml", "<DOWNLOAD_OPTIONS/>");
//     server.SetRoutes(R"({"/gone": {"status": 404}, "/slow": {"body_fill": 100, "stall_after": 10}})");
//     fetch(server.Url("/config.xml"));
//     EXPECT_EQ(server.Requests().at(0).Header("user-agent"), "RizUDA");

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificates.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TestHttpServerOptions
{
    // Serve over TLS with these files (see CreateTestCertificates); empty: plain HTTP.
    std::optional<TestCertificates> tls;
    // Folder of files to serve; empty: the server's own "files" folder (see AddFile).
    std::string root;
};

// One request as the server logged it.
struct LoggedRequest
{
    std::string method;
    std::string path;  // the request target as sent
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of a header, name compared without case; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class CTestHttpServer
{
public:
    explicit CTestHttpServer(TestHttpServerOptions options = {});
    ~CTestHttpServer();
    CTestHttpServer(const CTestHttpServer&) = delete;
    CTestHttpServer& operator=(const CTestHttpServer&) = delete;

    bool Started() const { return m_port != 0; }
    // Why the server did not start.
    const std::string& Failure() const { return m_strFailure; }
    std::uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path (https when serving TLS); path starts with '/'.
    std::string Url(const std::string& path) const;
    // The folder the server serves files from.
    const std::string& Root() const { return m_strRoot; }

    // Puts a file under Root() (name may hold subfolders).
    bool AddFile(const std::string& name, const std::string& content) const;
    // Replaces the routes with a JSON object of path -> route; the next request sees them.
    bool SetRoutes(const std::string& json) const;
    // Every request logged so far, oldest first.
    std::vector<LoggedRequest> Requests() const;

    // Kills the server (the destructor does it too).
    void Stop();

private:
    CTempFolder m_folder;
    CChildProcess m_process;
    std::string m_strRoot;
    std::string m_strFailure;
    std::uint16_t m_port = 0;
    bool m_bTls = false;
};

// Parses one line of the server's request log; false when it isn't one.
bool ParseLoggedRequest(const std::string& line, LoggedRequest& request);
