// Hostile configuration documents fetched the way the program fetches its own: the
// program goes on with the address it was given (no document, nothing taken from it),
// and neither a huge body nor a deep or looping one costs unbounded memory or a crash.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/curl/curl_http.h"
#include "tests/faults/child_run.h"
#include "tests/support/test_http_server.h"

namespace {

const std::string kOtherDownload = "http://127.0.0.1:9/elsewhere.bin";

// Writes a configuration naming kOtherDownload, with filler of the given size
// between its head and its tail, without holding it in memory.
void WriteConfiguration(const std::string& path, const std::string& head, const std::string& filler,
                        std::size_t fillerCount, const std::string& tail)
{
    std::ofstream out(path, std::ios::binary);
    out << head;
    for (std::size_t i = 0; i < fillerCount; ++i)
        out << filler;
    out << tail;
}

// The program's start-up against a configuration address: what the options record
// ends up with as the download address.
std::string AddressAfterFetch(const std::string& configurationAddress)
{
    CCurlGlobal curl;
    std::unique_ptr<IHttpFacility> http = CreateCurlHttpFacility();
    CDownloadOptions options("rizuda -u " + configurationAddress + " -t /nonexistent/target", http.get());
    return options.m_strAddress;
}

class ConfigurationFetchFaults : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Started()) << m_server.Failure(); }
    CTestHttpServer m_server;
};

// 100 MB of configuration: the fetch gives up at its size cap, the document is not
// parsed, and the memory the start-up took stays far below the size of the body.
TEST_F(ConfigurationFetchFaults, HundredMegabyteDocumentStopsAtTheCap)
{
    WriteConfiguration(m_server.Root() + "/huge.xml",
                       "<?xml version=\"1.0\"?><DOWNLOAD_OPTIONS><DOWNLOADURL>" + kOtherDownload +
                           "</DOWNLOADURL><PAD>",
                       std::string(1024 * 1024, 'x'), 100, "</PAD></DOWNLOAD_OPTIONS>");
    // Announced (refused before the body) and chunked (cut off while it streams in).
    ASSERT_TRUE(m_server.SetRoutes(R"({"/huge-chunked": {"body_file": "huge.xml", "chunked": true, "chunk_size": 65536}})"));
    for (const std::string path : {"/huge.xml", "/huge-chunked"})
    {
        SCOPED_TRACE(path);
        const std::string address = m_server.Url(path);
        const ChildReport report = RunInChild([&] {
            const long before = PeakResidentKiB();
            const std::string result = AddressAfterFetch(address);
            return std::vector<std::string>{result, std::to_string(PeakResidentKiB() - before)};
        });

        ASSERT_TRUE(report.bExited) << "the start-up crashed";
        ASSERT_EQ(report.lines.size(), 2u);
        EXPECT_EQ(report.lines[0], address);
        // The cap is 16 MiB; buffers and the allocator's slack (large under the address
        // sanitizer) come on top, but nothing near the 100 MB of the body.
        EXPECT_LT(std::stol(report.lines[1]), 80L * 1024) << "KiB of peak memory grew by";
    }
}

TEST_F(ConfigurationFetchFaults, DocumentNestedAMillionDeepIsRefused)
{
    WriteConfiguration(m_server.Root() + "/deep.xml", "", "<a>", 1000000, std::string());
    {
        std::ofstream out(m_server.Root() + "/deep.xml", std::ios::binary | std::ios::app);
        for (int i = 0; i < 1000000; ++i)
            out << "</a>";
    }
    const std::string address = m_server.Url("/deep.xml");
    EXPECT_EQ(AddressAfterFetch(address), address);
}

TEST_F(ConfigurationFetchFaults, ParameterEntityLoopIsRefused)
{
    ASSERT_TRUE(m_server.AddFile(
        "loop.xml", "<?xml version=\"1.0\"?><!DOCTYPE DOWNLOAD_OPTIONS [<!ENTITY % e \"&#37;e;\"> %e;]>"
                    "<DOWNLOAD_OPTIONS><DOWNLOADURL>" +
                        kOtherDownload + "</DOWNLOADURL></DOWNLOAD_OPTIONS>"));
    const std::string address = m_server.Url("/loop.xml");
    // The parse stops in the DOCTYPE, before the element that would name the download.
    EXPECT_EQ(AddressAfterFetch(address), address);
}

}  // namespace
