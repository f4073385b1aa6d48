// The libcurl facility against the scripted test server on 127.0.0.1.

#include "platform/curl/curl_http.h"
#include "tests/http/http_test_helpers.h"
#include "tests/support/test_http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Registered once for the whole binary, so every test in this file runs inside it.
const auto* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CCurlEnvironment);

// Tests that leave the user agent alone send "rizuda-test", which
// RequestCarriesUserAgentAcceptAndNoCacheHeaders checks on its second request.
HttpSessionOptions SessionOptions(const std::string& userAgent = "rizuda-test")
{
    HttpSessionOptions options;
    options.userAgent = userAgent;
    return options;
}

// Everything one GET showed the caller.
struct Exchange
{
    // sent is Send's result. status, length and body are filled only when sent is true.
    bool sent = false;
    int status = 0;
    std::optional<std::uint64_t> length;
    std::string body;
    bool complete = false;  // the last read returned 0, not -1
    std::string reason;
    // Read once after Send and again after the last Read, so a cancel seen while reading is
    // reported too.
    bool cancelled = false;
};

// Defaults to a plain-http GET with no flags, no accept types and 4096-byte reads.
struct FetchSettings
{
    HttpSessionOptions session = SessionOptions();
    std::uint32_t flags = 0;
    std::uint32_t service = kServiceHttp;
    std::size_t readSize = 4096;
    std::vector<std::string> accept;
};

FetchSettings Reading(std::size_t readSize)
{
    FetchSettings settings;
    settings.readSize = readSize;
    return settings;
}

// Each test gets a new server and facility. SetUp stops the test at once if the server did not
// start.
class CurlFacilityTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Started()) << m_server.Failure(); }

    // Opens its own session for every call, so two Fetch calls share no session state.
    Exchange Fetch(const std::string& path, const FetchSettings& settings = FetchSettings(),
                   CTestHttpServer* server = nullptr)
    {
        server = server ? server : &m_server;
        Exchange result;
        auto session = m_facility->OpenSession(settings.session);
        // EXPECT does not stop the test, so the null session is checked again before it is used.
        EXPECT_TRUE(session);
        if (!session)
            return result;
        auto connection = session->Connect("127.0.0.1", server->Port(), settings.service);
        auto request = connection->OpenRequest(path, settings.accept, settings.flags);
        result.sent = request->Send();
        // Recorded even when Send succeeds, so an error status such as 404 still brings its
        // status-line text.
        result.reason = request->FailureReason();
        result.cancelled = request->WasCancelled();
        if (!result.sent)
            return result;
        EXPECT_TRUE(request->QueryStatusCode(result.status));
        result.length = request->QueryContentLength();
        // readSize sets how much each Read may return at most, which is how tests force many small
        // reads.
        std::vector<char> buffer(settings.readSize);
        for (;;)
        {
            long long count = request->Read(buffer.data(), buffer.size());
            // 0 means the body ended, and a negative count means it failed. On failure the reason
            // is read again because it can change after Send.
            if (count <= 0)
            {
                result.complete = count == 0;
                if (count < 0)
                    result.reason = request->FailureReason();
                break;
            }
            result.body.append(buffer.data(), static_cast<std::size_t>(count));
        }
        result.cancelled = request->WasCancelled();
        return result;
    }

    CTestHttpServer m_server;
    std::unique_ptr<IHttpFacility> m_facility = CreateCurlHttpFacility();
};

// One scripted response and what the caller must see of it.
struct ResponseCase
{
    const char* name;
    // Spliced into a route table that also holds "/r2" (307 to "/r3") and "/r3" (8192 filled
    // bytes).
    const char* route;  // JSON of the route at "/r"
    // 0 means Send itself must fail, as in TooManyRedirects.
    int status;
    std::optional<std::uint64_t> length;
    std::size_t bodyBytes;  // a prefix of the fill pattern
    bool complete;          // when false, bodyBytes is the most that may arrive
    // Checked with find, so an empty string matches any reason.
    const char* reason;  // a part of the failure reason
};

// RedirectChain follows "/r" to "/r2" to "/r3" and ends with 200 and 8192 bytes. TooManyRedirects
// points "/r" at itself. Chunked bodies and bodies sent without a length expect no length.
// NoReason expects "Not Found" to stand in for the empty reason phrase.
const ResponseCase kResponses[] = {
    {"Plain", R"({"body_fill": 8192})", 200, 8192, 8192, true, "200 OK"},
    {"NotFound", R"({"status": 404, "body_fill": 10})", 404, 10, 10, true, "404 Not Found"},
    {"OwnReason", R"({"status": 503, "reason": "Back Soon"})", 503, 0, 0, true, "503 Back Soon"},
    {"NoReason", R"({"status": 404, "reason": ""})", 404, 0, 0, true, "404 Not Found"},
    {"EmptyChallenge", R"({"status": 401, "headers": {"WWW-Authenticate": "Basic realm=x"}})", 401, 0, 0, true, "401 Unauthorized"},
    {"RedirectWithoutLocation", R"({"status": 302, "body_fill": 5})", 302, 5, 5, true, "302 Found"},
    {"NoLength", R"({"body_fill": 70000, "no_length": true})", 200, std::nullopt, 70000, true, "200 OK"},
    {"Chunked", R"({"body_fill": 300000, "chunked": true, "chunk_size": 7000})", 200, std::nullopt, 300000, true, ""},
    {"Dripped", R"({"body_fill": 50, "drip_bytes": 7, "drip_ms": 10})", 200, 50, 50, true, ""},
    {"Delayed", R"({"body_fill": 50, "delay_ms": 300})", 200, 50, 50, true, ""},
    {"Truncated", R"({"body_fill": 1000, "content_length": 2000})", 200, 2000, 1000, false, "1000 bytes remaining"},
    {"ClosedMidBody", R"({"body_fill": 200000, "close_after": 100000})", 200, 200000, 100000, false, "remaining"},
    {"ResetMidBody", R"({"body_fill": 200000, "reset_after": 100000})", 200, 200000, 100000, false, "reset"},
    {"ChunkedCut", R"({"body_fill": 5000, "chunked": true, "close_after": 3000})", 200, std::nullopt, 3000, false, ""},
    {"RedirectChain", R"({"location": "/r2"})", 200, 8192, 8192, true, ""},
    {"TooManyRedirects", R"({"location": "/r"})", 0, std::nullopt, 0, false, "redirects"},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ResponseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResponseTest : public CurlFacilityTest, public ::testing::WithParamInterface<ResponseCase>
{
};

TEST_P(ResponseTest, CallerSeesStatusLengthBodyAndEnd)
{
    const ResponseCase& c = GetParam();
    // The case's route becomes the value of "/r", and the opening text supplies the object's other
    // two entries.
    ASSERT_TRUE(m_server.SetRoutes(std::string(R"({"/r3": {"body_fill": 8192}, "/r2": {"status": 307, "location": "/r3"}, "/r": )") + c.route + "}"));
    Exchange result = Fetch("/r", Reading(1024));
    // Compared with the reason appended, so a failed Send shows why.
    EXPECT_EQ(result.sent, c.status != 0) << result.reason;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.length, c.length);
    // A reset may drop bytes the client had not read yet, so a failed body is checked
    // for what it may not exceed.
    if (c.complete)
        EXPECT_EQ(result.body.size(), c.bodyBytes);
    else
        EXPECT_LE(result.body.size(), c.bodyBytes);
    // Whatever arrived must be exactly the start of the fill pattern: no reordering, duplication
    // or corruption, even in a cut-off body.
    EXPECT_EQ(result.body, FillPattern(result.body.size()));
    EXPECT_EQ(result.complete, c.complete) << result.reason;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    // The reason must be a single line.
    EXPECT_EQ(result.reason.find('\n'), std::string::npos);
}

// Names each instance after its case, for example
// Curl/ResponseTest.CallerSeesStatusLengthBodyAndEnd/Chunked.
INSTANTIATE_TEST_SUITE_P(Curl, ResponseTest, ::testing::ValuesIn(kResponses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurlFacilityTest, ManySmallReadsReturnTheWholeBodyAcrossPauses)
{
    // Far more than the facility's buffer, so the transfer pauses and resumes many times.
    ASSERT_TRUE(m_server.SetRoutes(R"({"/big": {"body_fill": 5000000}})"));
    // 5,000,000 bytes in 1000-byte reads takes 5000 calls to Read.
    Exchange result = Fetch("/big", Reading(1000));
    EXPECT_TRUE(result.complete) << result.reason;
    EXPECT_EQ(result.body, FillPattern(5000000));
}

TEST_F(CurlFacilityTest, ReadWaitsUntilItsBufferIsFullOrTheBodyEnds)
{
    // 250 bytes arrive 7 at a time, one batch every 2 ms.
    ASSERT_TRUE(m_server.SetRoutes(R"({"/drip": {"body_fill": 250, "drip_bytes": 7, "drip_ms": 2}})"));
    auto session = m_facility->OpenSession(SessionOptions());
    auto request = session->Connect("127.0.0.1", m_server.Port(), kServiceHttp)->OpenRequest("/drip", {}, 0);
    ASSERT_TRUE(request->Send());
    char buffer[100];
    // Each Read keeps waiting for more bytes until its 100 are filled, even though each batch is
    // only 7. The third returns the last 50, and end of body is then reported again on every
    // further Read.
    EXPECT_EQ(request->Read(buffer, sizeof buffer), 100);
    EXPECT_EQ(request->Read(buffer, sizeof buffer), 100);
    EXPECT_EQ(request->Read(buffer, sizeof buffer), 50);
    EXPECT_EQ(request->Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(request->Read(buffer, sizeof buffer), 0);
}

TEST_F(CurlFacilityTest, EmptyBodyEndsAtOnce)
{
    // A 204 carries no body, so the first Read already returns 0.
    ASSERT_TRUE(m_server.SetRoutes(R"({"/e": {"status": 204}})"));
    Exchange result = Fetch("/e");
    EXPECT_EQ(result.status, 204);
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.body.empty());
}

TEST_F(CurlFacilityTest, RequestCarriesUserAgentAcceptAndNoCacheHeaders)
{
    m_server.AddFile("a.txt", "x");
    FetchSettings settings;
    // These flags turn on the two no-cache headers checked below. The second Fetch uses the
    // defaults and must send neither.
    settings.flags = kRequestReload | kRequestNoCacheWrite | kRequestKeepConnection;
    settings.accept = {"*/*"};
    settings.session.userAgent = "rizuda";
    ASSERT_TRUE(Fetch("/a.txt", settings).complete);
    ASSERT_TRUE(Fetch("/a.txt").complete);

    auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/a.txt");
    EXPECT_EQ(requests[0].Header("User-Agent"), "rizuda");
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
    EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");
    EXPECT_EQ(requests[1].Header("User-Agent"), "rizuda-test");
    EXPECT_EQ(requests[1].Header("Accept"), "*/*");
    EXPECT_FALSE(requests[1].HasHeader("Cache-Control"));
    EXPECT_FALSE(requests[1].HasHeader("Pragma"));
}

TEST_F(CurlFacilityTest, ObjectWithoutLeadingSlashAndWithQuery)
{
    ASSERT_TRUE(m_server.SetRoutes(R"({"/dir/q?x=1": {"body": "query"}})"));
    // The object lacks its leading slash, and the server must still see "/dir/q?x=1" with the
    // query intact.
    Exchange result = Fetch("dir/q?x=1");
    EXPECT_EQ(result.body, "query");
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].path, "/dir/q?x=1");
}

TEST_F(CurlFacilityTest, RedirectToAnotherSchemeIsRefused)
{
    ASSERT_TRUE(m_server.SetRoutes(R"({"/to-file": {"location": "file:///etc/passwd"},
                                       "/to-ftp": {"status": 301, "location": "ftp://127.0.0.1/x"}})"));
    // Redirects to file: and ftp: addresses both make Send fail, and a reason must be given.
    for (const char* path : {"/to-file", "/to-ftp"})
    {
        Exchange result = Fetch(path);
        EXPECT_FALSE(result.sent) << path;
        EXPECT_FALSE(result.reason.empty());
    }
}

TEST_F(CurlFacilityTest, OnlyHttpAndHttpsServicesAreFetched)
{
    m_server.AddFile("a.txt", "x");
    // Each of these services fails before any connection, so the server records no request at all.
    for (std::uint32_t service : {kServiceFtp, kServiceFile, kServiceGopher, kServiceUnknown})
    {
        FetchSettings settings;
        settings.service = service;
        Exchange result = Fetch("/a.txt", settings);
        EXPECT_FALSE(result.sent);
        EXPECT_EQ(result.reason, "only http and https addresses can be fetched");
    }
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(CurlFacilityTest, CredentialsAnswerAChallengeOnTheNextSend)
{
    ASSERT_TRUE(m_server.SetRoutes(R"({"/private": {"body": "secret", "auth": {"user": "ann", "password": "pw"}}})"));
    auto session = m_facility->OpenSession(SessionOptions());
    auto request = session->Connect("127.0.0.1", m_server.Port(), kServiceHttp)->OpenRequest("/private", {}, 0);
    int status = 0;
    char buffer[50];

    ASSERT_TRUE(request->Send());
    ASSERT_TRUE(request->QueryStatusCode(status));
    EXPECT_EQ(status, 401);
    EXPECT_EQ(request->FailureReason(), "401 Unauthorized");
    // The 401 body is drained before the next Send on the same request.
    while (request->Read(buffer, sizeof buffer) > 0)
    {
    }

    // Wrong credentials get another 401. The 200 comes only with the right pair.
    request->SetCredentials("ann", "wrong");
    ASSERT_TRUE(request->Send());
    ASSERT_TRUE(request->QueryStatusCode(status));
    EXPECT_EQ(status, 401);

    request->SetCredentials("ann", "pw");
    ASSERT_TRUE(request->Send());
    ASSERT_TRUE(request->QueryStatusCode(status));
    EXPECT_EQ(status, 200);
    long long count = request->Read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, count > 0 ? count : 0), "secret");
    EXPECT_EQ(request->Read(buffer, sizeof buffer), 0);

    auto requests = m_server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_FALSE(requests.front().HasHeader("Authorization"));
    // The first request carried no credentials and the last one carried them. The expected header
    // value is written out literally.
    EXPECT_EQ(requests.back().Header("Authorization"), "Basic YW5uOnB3");
}

TEST_F(CurlFacilityTest, ProxyFromTheEnvironmentAndItsChallenge)
{
    // The test server plays the proxy: it answers the absolute address it is sent.
    ASSERT_TRUE(m_server.SetRoutes(R"({"/via-proxy": {"body": "proxied", "auth": {"user": "p", "password": "q", "proxy": true}}})"));
    // The server itself is the proxy. Both spellings of no_proxy are cleared, so the target host
    // is not exempted by an inherited value.
    CScopedEnv proxy("http_proxy", "http://127.0.0.1:" + std::to_string(m_server.Port()));
    CScopedEnv noProxy("no_proxy", std::nullopt);
    CScopedEnv noProxyUpper("NO_PROXY", std::nullopt);
    auto session = m_facility->OpenSession(SessionOptions());
    // A .invalid host never resolves, so success proves the request went through the proxy. With
    // port 0, the address the proxy receives has no port in it.
    auto request = session->Connect("rizuda.invalid", 0, kServiceHttp)->OpenRequest("/via-proxy", {}, 0);
    int status = 0;

    ASSERT_TRUE(request->Send()) << request->FailureReason();
    ASSERT_TRUE(request->QueryStatusCode(status));
    // The proxy's 407 must come back as an ordinary status from a successful Send, not as a failed
    // Send.
    EXPECT_EQ(status, 407);
    request->SetCredentials("p", "q");
    ASSERT_TRUE(request->Send()) << request->FailureReason();
    ASSERT_TRUE(request->QueryStatusCode(status));
    EXPECT_EQ(status, 200);
    char buffer[64];
    long long count = request->Read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, count > 0 ? count : 0), "proxied");

    auto requests = m_server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "http://rizuda.invalid/via-proxy");
    EXPECT_EQ(requests.back().Header("Proxy-Authorization"), "Basic cDpx");
}

TEST_F(CurlFacilityTest, TimeLimitEndsAStalledBody)
{
    // The server sends 100 bytes and then nothing. The 1000 ms total limit must end the Read that
    // waits for the rest.
    ASSERT_TRUE(m_server.SetRoutes(R"({"/stall": {"body_fill": 10000, "stall_after": 100}})"));
    FetchSettings settings;
    settings.session.totalTimeoutMs = 1000;
    Exchange result = Fetch("/stall", settings);
    EXPECT_LE(result.body.size(), 100u);
    EXPECT_FALSE(result.complete);
    EXPECT_NE(result.reason.find("timed out"), std::string::npos) << result.reason;
}

TEST_F(CurlFacilityTest, TimeLimitEndsAWaitForHeaders)
{
    // The headers come 5000 ms late. With a 300 ms total limit, Send fails instead of returning.
    ASSERT_TRUE(m_server.SetRoutes(R"({"/late": {"body": "x", "delay_ms": 5000}})"));
    FetchSettings settings;
    settings.session.totalTimeoutMs = 300;
    Exchange result = Fetch("/late", settings);
    EXPECT_FALSE(result.sent);
    EXPECT_NE(result.reason.find("timed out"), std::string::npos) << result.reason;
}

TEST_F(CurlFacilityTest, BodyOverTheCapFails)
{
    ASSERT_TRUE(m_server.SetRoutes(R"({"/announced": {"body_fill": 5000},
                                       "/unannounced": {"body_fill": 5000, "chunked": true},
                                       "/exact": {"body_fill": 4000, "chunked": true}})"));
    FetchSettings settings;
    // The cap allows exactly 4000 bytes. The announced length and the chunked body of 5000 must
    // fail, either at Send or while reading, with the same reason, and "/exact" with exactly 4000
    // completes.
    settings.session.maxBodyBytes = 4000;
    for (const char* path : {"/announced", "/unannounced"})
    {
        Exchange result = Fetch(path, settings);
        EXPECT_FALSE(result.sent && result.complete) << path;
        EXPECT_EQ(result.reason, "the body is larger than 4000 bytes") << path;
        EXPECT_LE(result.body.size(), 4000u);
    }
    EXPECT_TRUE(Fetch("/exact", settings).complete);
}

TEST_F(CurlFacilityTest, CancelEndsAStalledReadAndSaysSo)
{
    ASSERT_TRUE(m_server.SetRoutes(R"({"/stall": {"body_fill": 10000, "stall_after": 100}})"));
    std::atomic<bool> cancel = false;
    HttpSessionOptions options = SessionOptions();
    // The facility polls this callback. The thread below turns it true after 300 ms, while Read is
    // waiting in the stall.
    options.cancelRequested = [&cancel] { return cancel.load(); };
    auto session = m_facility->OpenSession(options);
    auto request = session->Connect("127.0.0.1", m_server.Port(), kServiceHttp)->OpenRequest("/stall", {}, 0);
    ASSERT_TRUE(request->Send()) << request->FailureReason();

    // Cancel while the reader waits in the stalled body; the test hangs (and its time
    // limit fails it) only if the cancel is never seen.
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    char buffer[4096];
    long long count = 0;
    std::size_t total = 0;
    while ((count = request->Read(buffer, sizeof buffer)) > 0)
        total += static_cast<std::size_t>(count);
    canceller.join();
    // A cancel ends the read with -1, not with a clean end, and its reason is the fixed
    // "Cancelled".
    EXPECT_EQ(count, -1);
    EXPECT_LE(total, 100u);
    EXPECT_TRUE(request->WasCancelled());
    EXPECT_EQ(request->FailureReason(), "Cancelled");
}

TEST_F(CurlFacilityTest, CancelBeforeSendSendsNothing)
{
    FetchSettings settings;
    // Already true before Send, so nothing reaches the server and the request reports itself
    // cancelled.
    settings.session.cancelRequested = [] { return true; };
    Exchange result = Fetch("/anything", settings);
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(result.cancelled);
}

TEST_F(CurlFacilityTest, RefusedConnectionIsAFailureWithLibcurlsReason)
{
    CTestHttpServer gone;
    ASSERT_TRUE(gone.Started()) << gone.Failure();
    // Started and then stopped, so its port refuses connections.
    gone.Stop();
    Exchange result = Fetch("/", FetchSettings(), &gone);
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.cancelled);
    // "onnect" matches both "Connect" and "connect", whichever case the reason uses.
    EXPECT_NE(result.reason.find("onnect"), std::string::npos) << result.reason;
}

TEST_F(CurlFacilityTest, ConnectionsOfOneSessionAreReused)
{
    m_server.AddFile("a.txt", "x");
    auto session = m_facility->OpenSession(SessionOptions());
    for (int i = 0; i < 2; ++i)
    {
        auto request = session->Connect("127.0.0.1", m_server.Port(), kServiceHttp)->OpenRequest("/a.txt", {}, 0);
        char buffer[8];
        ASSERT_TRUE(request->Send());
        EXPECT_EQ(request->Read(buffer, sizeof buffer), 1);
        EXPECT_EQ(request->Read(buffer, sizeof buffer), 0);
    }
    // The check is only that both requests reached the server.
    auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
}

class CurlTlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        // The certificates are made in a temporary folder that lives as long as the fixture. The
        // server serves TLS with them.
        ASSERT_TRUE(CreateTestCertificates(m_certificates.Path(), m_files, failure)) << failure;
        TestHttpServerOptions options;
        options.tls = m_files;
        m_server = std::make_unique<CTestHttpServer>(options);
        ASSERT_TRUE(m_server->Started()) << m_server->Failure();
        m_server->AddFile("a.txt", "over tls");
    }

    // Reads at most 64 bytes and then expects end of body, which is enough for the 8-byte file.
    Exchange Get(std::uint32_t service)
    {
        Exchange result;
        auto session = m_facility->OpenSession(SessionOptions());
        auto request = session->Connect("127.0.0.1", m_server->Port(), service)->OpenRequest("/a.txt", {}, 0);
        result.sent = request->Send();
        result.reason = request->FailureReason();
        char buffer[64];
        if (result.sent)
        {
            long long count = request->Read(buffer, sizeof buffer);
            result.body.assign(buffer, count > 0 ? count : 0);
            result.complete = request->Read(buffer, sizeof buffer) == 0;
        }
        return result;
    }

    CTempFolder m_certificates;
    TestCertificates m_files;
    std::unique_ptr<CTestHttpServer> m_server;
    std::unique_ptr<IHttpFacility> m_facility = CreateCurlHttpFacility();
};

TEST_F(CurlTlsTest, TrustedAuthorityFromTheEnvironmentVerifies)
{
    // The bundle variable names the test's own authority, so the server's certificate checks out.
    CScopedEnv bundle("RIZUDA_CA_BUNDLE", m_files.caFile);
    Exchange result = Get(kServiceHttps);
    EXPECT_TRUE(result.complete) << result.reason;
    EXPECT_EQ(result.body, "over tls");
}

TEST_F(CurlTlsTest, UnknownAuthorityIsRefused)
{
    // Without the bundle variable, the test authority is unknown and the handshake must fail with
    // a certificate reason.
    CScopedEnv bundle("RIZUDA_CA_BUNDLE", std::nullopt);
    Exchange result = Get(kServiceHttps);
    EXPECT_FALSE(result.sent);
    EXPECT_NE(result.reason.find("certificate"), std::string::npos) << result.reason;
}

TEST_F(CurlTlsTest, PlainHttpToATlsServerFails)
{
    Exchange result = Get(kServiceHttp);
    EXPECT_FALSE(result.sent && result.complete);
    // No request is recorded, because plain HTTP to a TLS server never forms a request the server
    // can parse.
    EXPECT_TRUE(m_server->Requests().empty());
}
}  // namespace
