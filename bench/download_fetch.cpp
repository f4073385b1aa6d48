// One download through the dialog's worker, as rizuda makes it, but on the headless UI:
// download_fetch URL TARGET. The benchmark times this process against curl -s -o.
// Exit status 0 when the file arrived complete (the completion view was reached).

#include <cstdio>
#include <string>

#include "app/options.h"
#include "dialog/control_ids.h"
#include "dialog/http_download_dlg.h"
#include "platform/curl/curl_http.h"
#include "platform/curl/curl_url_splitter.h"
#include "platform/posix/gpgv_trust_check.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/posix_target_file.h"
#include "platform/posix/posix_worker_thread.h"
#include "platform/posix/steady_tick_source.h"
#include "tests/support/headless_ui.h"

int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: download_fetch URL TARGET\n");
        return 2;
    }
    CCurlGlobal curlGlobal;
    if (!curlGlobal.Ok())
        return 3;
    auto pHttp = CreateCurlHttpFacility();
    auto pSplitter = CreateCurlUrlSplitter();
    CHeadlessUi ui;
    CPosixTargetFileFactory files;
    CPosixWorkerThreadFactory threads;
    CPosixShell shell;
    CGpgvTrustCheck trust;
    CSteadyTickSource ticks;

    bool bCompleted = false;
    ui.onRecord = [&bCompleted](CHeadlessUi& u, const std::string& entry) {
        if (entry == "timer:1:2000")
        {
            bCompleted = true;
            u.Click(IDC_ANSWER_NO);
        }
    };

    CDownloadOptions options("download_fetch", nullptr);
    options.m_strAddress = argv[1];
    options.m_strTargetPath = argv[2];
    CHttpDownloadDlg dialog(&options, DownloadDialogPlatform{ui, *pHttp, *pSplitter, files, threads, shell, trust,
                                                             ticks, "download_fetch"});
    dialog.DoModal();
    if (!bCompleted)
    {
        std::fprintf(stderr, "download_fetch: %s\n", dialog.GetFailureText().c_str());
        return 1;
    }
    return 0;
}
