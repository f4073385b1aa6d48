// The configuration fetch of the options record against the scripted test server.

#include "app/fetch_configuration.h"
#include "app/options.h"
#include "platform/curl/curl_http.h"
#include "tests/http/http_test_helpers.h"
#include "tests/http/recording_facility.h"
#include "tests/support/test_http_server.h"

#include <gtest/gtest.h>

namespace
{
// Registering at static initialisation makes gtest run the environment's SetUp (proxy variables
// removed, libcurl started) before any test here and its TearDown after the last one; the pointer
// is kept only so the call is made.
const auto* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CCurlEnvironment);

// Tests tell that a document was taken by m_strAddress becoming this text instead of the address
// given with -u.
const std::string kDownloadUrl = "http://example.invalid/files/setup.run";
const std::string kConfig =
    "<?xml version=\"1.0\"?>\n<DOWNLOAD_OPTIONS>\n  <DOWNLOADURL>" + kDownloadUrl +
    "</DOWNLOADURL>\n  <STATUSTEXT>Getting %1 from %2</STATUSTEXT>\n</DOWNLOAD_OPTIONS>\n";

// A valid configuration of exactly size bytes (padded with a comment).
std::string ConfigOfSize(std::size_t size)
{
    // With this head of 87 bytes and the tail of 22, ConfigOfSize(8192) pads with 8083 'p's; the
    // padding sits inside an XML comment so the document stays valid. size must be at least head
    // plus tail, because the subtraction is unsigned.
    const std::string head = "<DOWNLOAD_OPTIONS><DOWNLOADURL>" + kDownloadUrl + "</DOWNLOADURL><!--";
    const std::string tail = "--></DOWNLOAD_OPTIONS>";
    return head + std::string(size - head.size() - tail.size(), 'p') + tail;
}

bool DocumentIsEmpty(const CDownloadOptions& options)
{
    // Failed fetches and rejected bodies are expected to leave the options' document with no
    // descendants at all.
    return options.m_config.CountDescendants() == 0;
}

class FetchConfigurationTest : public ::testing::Test
{
protected:
    // An ASSERT here ends the test when the server did not start and prints its reason. The files
    // cover a full config, one without DOWNLOADURL, a body that is not XML, and one exactly two
    // 4096-byte reads long.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Started()) << m_server.Failure();
        m_server.AddFile("config.xml", kConfig);
        m_server.AddFile("plain.xml", "<DOWNLOAD_OPTIONS><STATUSTEXT>x</STATUSTEXT></DOWNLOAD_OPTIONS>");
        m_server.AddFile("bad.xml", "this is not XML <<<");
        m_server.AddFile("8192.xml", ConfigOfSize(8192));
    }

    // The options are built from a command line with -u and -t, and the fetch happens during
    // construction, so results can be checked straight after; passing m_recording routes it
    // through the recorder to real libcurl.
    std::unique_ptr<CDownloadOptions> Run(const std::string& address)
    {
        return std::make_unique<CDownloadOptions>("rizuda -u " + address + " -t out", &m_recording);
    }

    CTestHttpServer m_server;
    // m_facility is declared before m_recording, which keeps a reference to *m_facility, so the
    // facility is built first and destroyed last.
    std::unique_ptr<IHttpFacility> m_facility = CreateCurlHttpFacility();
    CRecordingFacility m_recording{*m_facility};
};

TEST_F(FetchConfigurationTest, DownloadUrlReplacesTheAddress)
{
    auto options = Run(m_server.Url("/config.xml"));
    EXPECT_EQ(options->m_strAddress, kDownloadUrl);
    ASSERT_NE(options->m_config.FindByPath("DOWNLOAD_OPTIONS.STATUSTEXT"), nullptr);

    // The session the fetch asks for: its user agent and its limits.
    ASSERT_EQ(m_recording.m_record.sessions.size(), 1u);
    // These are the limits the fetch itself asks for: a 30 s connect limit, 120 s overall and a 16
    // MiB body cap.
    const HttpSessionOptions& session = m_recording.m_record.sessions[0];
    EXPECT_EQ(session.userAgent, "RizUDA");
    EXPECT_EQ(session.connectTimeoutMs, 30000);
    EXPECT_EQ(session.totalTimeoutMs, 120000);
    EXPECT_EQ(session.maxBodyBytes, 16u * 1024 * 1024);

    // The request as the server saw it.
    auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/config.xml");
    EXPECT_EQ(requests[0].Header("User-Agent"), "RizUDA");
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    // The port appears in Host because the test server does not listen on the default HTTP port.
    EXPECT_EQ(requests[0].Header("Host"), "127.0.0.1:" + std::to_string(m_server.Port()));
    EXPECT_FALSE(requests[0].HasHeader("Cache-Control"));
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
}

// The test expects 4096-byte reads: two fill the 8192-byte body and a third returning 0 marks its
// end.
TEST_F(FetchConfigurationTest, BodyOf8192BytesTakesThreeReads)
{
    auto options = Run(m_server.Url("/8192.xml"));
    EXPECT_EQ(options->m_strAddress, kDownloadUrl);
    const auto& reads = m_recording.m_record.reads;
    ASSERT_EQ(reads.size(), 3u);
    for (std::size_t i = 0; i < reads.size(); ++i)
    {
        EXPECT_EQ(reads[i].size, 4096u);
        EXPECT_EQ(reads[i].result, i < 2 ? 4096 : 0);
    }
}

// A response, and whether the fetch takes its document.
struct FetchCase
{
    const char* name;
    const char* route;  // JSON of the route at "/c"; files: config.xml, plain.xml, bad.xml
    bool replaced;      // the address became DOWNLOADURL's text
    bool parsed;        // the document holds something
};

// Each route is the JSON for "/c". A status other than 200, even another success such as 203, is
// not taken. NoDownloadUrl parses yet keeps the address. Truncated announces 1000 bytes, more than
// config.xml has. Challenge demands credentials the fetch does not give. RedirectLoop points "/c"
// at itself.
const FetchCase kFetchCases[] = {
    {"FromFile", R"({"body_file": "config.xml"})", true, true},
    {"NotFound", R"({"status": 404, "body_file": "config.xml"})", false, false},
    {"OtherSuccess", R"({"status": 203, "body_file": "config.xml"})", false, false},
    {"NoDownloadUrl", R"({"body_file": "plain.xml"})", false, true},
    {"BodyTheParserRejects", R"({"body_file": "bad.xml"})", false, false},
    {"NoContentLength", R"({"body_file": "config.xml", "no_length": true})", true, true},
    {"Chunked", R"({"body_file": "config.xml", "chunked": true, "chunk_size": 17})", true, true},
    {"Dripped", R"({"body_file": "config.xml", "drip_bytes": 40, "drip_ms": 5})", true, true},
    {"RedirectChain", R"({"location": "/hop1"})", true, true},
    {"RedirectToFile", R"({"location": "file:///etc/passwd"})", false, false},
    {"RedirectLoop", R"({"location": "/c"})", false, false},
    {"Truncated", R"({"body_file": "config.xml", "content_length": 1000})", false, false},
    {"ResetInBody", R"({"body_file": "config.xml", "reset_after": 100})", false, false},
    {"ClosedInChunkedBody", R"({"body_file": "config.xml", "chunked": true, "close_after": 100})", false, false},
    {"NonNumericLength", R"({"body_file": "config.xml", "content_length": "lots"})", false, false},
    {"Challenge", R"({"body_file": "config.xml", "auth": {"user": "u", "password": "p"}})", false, false},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const FetchCase& c, std::ostream* os)
{
    *os << c.name;
}

// Deriving from the fixture gives each case its own server, files and recorder.
class FetchCaseTest : public FetchConfigurationTest, public ::testing::WithParamInterface<FetchCase>
{
};

TEST_P(FetchCaseTest, AddressAndDocument)
{
    const FetchCase& c = GetParam();
    // "/hop1" and "/hop2" are defined for every case so RedirectChain can go /c to /hop1 (301) to
    // /hop2 (307) to /config.xml; the case's JSON is spliced in as the value of "/c".
    ASSERT_TRUE(m_server.SetRoutes(std::string(R"({"/hop1": {"status": 301, "location": "/hop2"},
        "/hop2": {"status": 307, "location": "/config.xml"}, "/c": )") + c.route + "}"));
    const std::string address = m_server.Url("/c");
    auto options = Run(address);
    // Whenever the document is not taken, the address must stay exactly what was passed.
    EXPECT_EQ(options->m_strAddress, c.replaced ? kDownloadUrl : address);
    EXPECT_EQ(!DocumentIsEmpty(*options), c.parsed);
}

// The generator names each instance after its case, for example
// Fetch/FetchCaseTest.AddressAndDocument/Chunked.
INSTANTIATE_TEST_SUITE_P(Fetch, FetchCaseTest, ::testing::ValuesIn(kFetchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FetchConfigurationTest, OnlyHttpAndHttpsAddressesAreFetched)
{
    const std::string port = std::to_string(m_server.Port());
    // These cover schemes other than http and https, a missing scheme, a port above 65535, a port
    // with trailing text, an empty host and a bare word.
    const std::string addresses[] = {
        "ftp://127.0.0.1:" + port + "/config.xml",
        "file:///etc/passwd",
        "gopher://127.0.0.1:" + port + "/config.xml",
        "127.0.0.1:" + port + "/config.xml",
        "http://127.0.0.1:99999/config.xml",
        "http://127.0.0.1:" + port + "x/config.xml",
        "http:///config.xml",
        "nothing",
    };
    for (const std::string& address : addresses)
    {
        auto options = Run(address);
        EXPECT_EQ(options->m_strAddress, address);
        EXPECT_TRUE(DocumentIsEmpty(*options)) << address;
    }
    // None of the addresses reached the server, so each one is refused before any request is sent.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(FetchConfigurationTest, SchemeIsKeptNotDowngraded)
{
    // https to a plain-HTTP server fails instead of falling back to plain HTTP.
    const std::string address = "https://127.0.0.1:" + std::to_string(m_server.Port()) + "/config.xml";
    auto options = Run(address);
    EXPECT_EQ(options->m_strAddress, address);
    EXPECT_TRUE(DocumentIsEmpty(*options));
}

TEST_F(FetchConfigurationTest, SchemeLetterCaseDoesNotMatter)
{
    auto options = Run("HTTP://127.0.0.1:" + std::to_string(m_server.Port()) + "/config.xml");
    EXPECT_EQ(options->m_strAddress, kDownloadUrl);
}

TEST_F(FetchConfigurationTest, RefusedConnectionLeavesTheAddress)
{
    // Starting and then stopping a server yields a local address that no server answers at, so the
    // connection is refused.
    CTestHttpServer gone;
    ASSERT_TRUE(gone.Started()) << gone.Failure();
    gone.Stop();
    const std::string address = gone.Url("/config.xml");
    auto options = Run(address);
    EXPECT_EQ(options->m_strAddress, address);
    EXPECT_TRUE(DocumentIsEmpty(*options));
}

TEST_F(FetchConfigurationTest, StalledServerIsCutOffByTheTimeLimit)
{
    ASSERT_TRUE(m_server.SetRoutes(R"({"/stall-body": {"body_file": "config.xml", "stall_after": 60},
                                       "/stall-headers": {"body_file": "config.xml", "delay_ms": 30000}})"));
    // Set before Run, because the recorder reads it when the fetch opens its session; 700 ms keeps
    // both stalls (after 60 body bytes, or 30 s before headers) short.
    m_recording.m_totalTimeoutMs = 700;
    for (const char* path : {"/stall-body", "/stall-headers"})
    {
        const std::string address = m_server.Url(path);
        auto options = Run(address);
        EXPECT_EQ(options->m_strAddress, address);
        EXPECT_TRUE(DocumentIsEmpty(*options)) << path;
    }
}

TEST_F(FetchConfigurationTest, BodyIsCappedAt16MiB)
{
    // This equals the maxBodyBytes the session asks for: a body of exactly the cap is taken, one
    // byte more is not, both with a Content-Length and chunked, where no length is known up front.
    const std::size_t cap = 16 * 1024 * 1024;
    m_server.AddFile("at-cap.xml", ConfigOfSize(cap));
    m_server.AddFile("over-cap.xml", ConfigOfSize(cap + 1));
    ASSERT_TRUE(m_server.SetRoutes(R"({"/over-cap-chunked": {"body_file": "over-cap.xml", "chunked": true, "chunk_size": 65536}})"));

    EXPECT_EQ(Run(m_server.Url("/at-cap.xml"))->m_strAddress, kDownloadUrl);
    for (const char* path : {"/over-cap.xml", "/over-cap-chunked"})
    {
        const std::string address = m_server.Url(path);
        auto options = Run(address);
        EXPECT_EQ(options->m_strAddress, address);
        EXPECT_TRUE(DocumentIsEmpty(*options)) << path;
    }
}

TEST_F(FetchConfigurationTest, WithoutAFacilityNothingIsFetched)
{
    const std::string address = m_server.Url("/config.xml");
    // With a null facility the constructor keeps the address and the server sees no request.
    CDownloadOptions options("rizuda -u " + address + " -t out", nullptr);
    EXPECT_EQ(options.m_strAddress, address);
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST(FetchConfigurationTls, HttpsWithATestAuthority)
{
    CTempFolder folder;
    TestCertificates certificates;
    std::string failure;
    ASSERT_TRUE(CreateTestCertificates(folder.Path(), certificates, failure)) << failure;
    TestHttpServerOptions serverOptions;
    serverOptions.tls = certificates;
    // The server gets its own TLS certificates, so this test does not use the plain-HTTP fixture.
    CTestHttpServer server(serverOptions);
    ASSERT_TRUE(server.Started()) << server.Failure();
    server.AddFile("config.xml", kConfig);
    auto facility = CreateCurlHttpFacility();
    const std::string address = server.Url("/config.xml");
    ASSERT_EQ(address.rfind("https://", 0), 0u);

    {
        // RIZUDA_CA_BUNDLE names the test authority's file; each block's CScopedEnv restores the
        // variable when the block ends.
        CScopedEnv bundle("RIZUDA_CA_BUNDLE", certificates.caFile);
        CDownloadOptions options("rizuda -u " + address + " -t out", facility.get());
        EXPECT_EQ(options.m_strAddress, kDownloadUrl);
    }
    {
        // Without the authority the certificate is not trusted and nothing is taken.
        CScopedEnv bundle("RIZUDA_CA_BUNDLE", std::nullopt);
        CDownloadOptions options("rizuda -u " + address + " -t out", facility.get());
        EXPECT_EQ(options.m_strAddress, address);
        EXPECT_TRUE(DocumentIsEmpty(options));
    }
    {
        // Plain HTTP to the TLS port is not an https fetch in disguise.
        const std::string plain = "http://127.0.0.1:" + std::to_string(server.Port()) + "/config.xml";
        CDownloadOptions options("rizuda -u " + plain + " -t out", facility.get());
        EXPECT_EQ(options.m_strAddress, plain);
    }
}
}  // namespace
