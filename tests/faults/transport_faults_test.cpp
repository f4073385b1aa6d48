// Downloads from a server that misbehaves in the middle of a transfer. Whatever the
// fault, the dialog ends by itself with a clear result: either the completion view
// with the whole announced body in the target, or a failure box that says why, with
// the old file at the target path untouched and no temporary file left beside it.

#include <gtest/gtest.h>

#include <string>

#include "dialog/control_ids.h"
#include "platform/ui.h"
#include "tests/faults/download_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_http_server.h"

namespace {

const std::string kOldContent = "the previous download, which must survive a failed one\n";

enum class Expect
{
    failure,     // a failure box, the old file intact
    completion,  // the completion view, the target holding expectedBody
};

struct TransportFault
{
    const char* name;
    const char* route;  // the route of /file.bin, as the test server reads it
    Expect expect;
    std::size_t expectedBodySize;  // with Expect::completion: the body's pattern length
    const char* reasonPart;        // with Expect::failure: the box contains one of these ('|' between)
};

class TransportFaults : public testing::TestWithParam<TransportFault>
{
};

TEST_P(TransportFaults, EndWithAClearResultAndNothingLost)
{
    const TransportFault& fault = GetParam();
    CTestHttpServer server;
    ASSERT_TRUE(server.Started()) << server.Failure();
    ASSERT_TRUE(server.SetRoutes(std::string(R"({"/file.bin": )") + fault.route + "}"));
    CTempFolder folder;
    ASSERT_TRUE(folder.Write("target.bin", kOldContent));
    const std::string address = server.Url("/file.bin");

    const DownloadOutcome outcome = RunDownload(address, folder.File("target.bin"));

    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"target.bin"});
    if (fault.expect == Expect::failure)
    {
        EXPECT_EQ(outcome.nResult, IDCANCEL);
        EXPECT_FALSE(outcome.bCompleted);
        ASSERT_EQ(outcome.messageBoxes.size(), 1u);
        const std::string& box = outcome.messageBoxes[0];
        EXPECT_EQ(box.rfind("The download of " + address + " failed. ", 0), 0u) << box;
        bool bSaysWhy = false;
        std::string parts = fault.reasonPart;
        for (std::size_t start = 0, bar = 0; bar != std::string::npos; start = bar + 1)
        {
            bar = parts.find('|', start);
            bSaysWhy = bSaysWhy || box.find(parts.substr(start, bar - start)) != std::string::npos;
        }
        EXPECT_TRUE(bSaysWhy) << box;
        EXPECT_EQ(ReadWholeFile(folder.File("target.bin")), kOldContent);
    }
    else
    {
        EXPECT_EQ(outcome.nResult, kResultZero);
        EXPECT_TRUE(outcome.bCompleted);
        EXPECT_TRUE(outcome.messageBoxes.empty()) << outcome.messageBoxes[0];
        const std::string content = ReadWholeFile(folder.File("target.bin"));
        EXPECT_EQ(content.size(), fault.expectedBodySize);
        EXPECT_TRUE(content == FillPattern(fault.expectedBodySize));
    }
}

const TransportFault kTransportFaults[] = {
    {"Complete", R"({"body_fill": 300000})", Expect::completion, 300000, ""},
    {"ResetMidBody", R"({"body_fill": 300000, "reset_after": 100000})", Expect::failure, 0, "reset|closed|ended"},
    {"ClosedMidBody", R"({"body_fill": 300000, "close_after": 100000})", Expect::failure, 0, "closed|ended"},
    {"BodyFarLongerThanAnnounced", R"({"body_fill": 2000000, "content_length": 1000})", Expect::completion, 1000,
     ""},
    // A Content-Length that is not a plain number of at most 63 bits frames nothing: the
    // response is refused rather than cut to a guess (libcurl alone would take "12abc"
    // as 12 bytes and call a 5000-byte body complete).
    {"LengthNotANumber", R"({"body_fill": 5000, "content_length": "12abc"})", Expect::failure, 0, "Content-Length"},
    {"LengthOver2To63", R"({"body_fill": 5000, "content_length": "9223372036854775808"})", Expect::failure, 0,
     "Content-Length"},
    {"LengthOver2To64", R"({"body_fill": 5000, "content_length": "99999999999999999999999"})", Expect::failure, 0,
     "Content-Length"},
    {"LengthNegative", R"({"body_fill": 5000, "content_length": "-1"})", Expect::failure, 0, "Content-Length"},
    {"NotFound", R"({"status": 404})", Expect::failure, 0, "404"},
};

INSTANTIATE_TEST_SUITE_P(Server, TransportFaults, testing::ValuesIn(kTransportFaults),
                         [](const testing::TestParamInfo<TransportFault>& info) { return info.param.name; });

// A server that stops sending in the middle of the body leaves the worker blocked in a
// read; Cancel must still end the dialog (the test would hang otherwise), as a cancel:
// no failure box, the old file kept.
TEST(StalledServer, CancelEndsTheDialogAndKeepsTheOldFile)
{
    CTestHttpServer server;
    ASSERT_TRUE(server.Started()) << server.Failure();
    ASSERT_TRUE(server.SetRoutes(R"({"/file.bin": {"body_fill": 1000000, "stall_after": 20000}})"));
    CTempFolder folder;
    ASSERT_TRUE(folder.Write("target.bin", kOldContent));

    DownloadScript script;
    script.bCancelOnProgress = true;
    const DownloadOutcome outcome = RunDownload(server.Url("/file.bin"), folder.File("target.bin"), script);

    EXPECT_EQ(outcome.nResult, IDCANCEL);
    EXPECT_TRUE(outcome.messageBoxes.empty());
    EXPECT_FALSE(outcome.bCompleted);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"target.bin"});
    EXPECT_EQ(ReadWholeFile(folder.File("target.bin")), kOldContent);
}

}  // namespace
