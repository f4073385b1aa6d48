#include "app/download_app.h"
#include "app/raw_command_line.h"
#include "platform/curl/curl_http.h"
#include "platform/curl/curl_url_splitter.h"
#include "platform/gtk/gtk_dialog_ui.h"
#include "platform/gtk/ui_startup.h"
#include "platform/posix/gpgv_trust_check.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/posix_target_file.h"
#include "platform/posix/posix_worker_thread.h"
#include "platform/posix/steady_tick_source.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace
{

// Without a display nothing can be shown; the one message the program ever prints.
constexpr int kExitNoGraphicalSession = 2;

}  // namespace

int main(int argc, char* argv[])
{
    // A write past the user's file-size limit must fail like a full disk (the failure
    // box says why, the old target stays) instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::string strAppName =
        CDownloadApp::AppNameFromProgramPath(argc > 0 && argv[0] != nullptr ? argv[0] : "");

    // libcurl's start-up lives as long as the run; InitInstance decides when it happens.
    std::optional<CCurlGlobal> curlGlobal;
    std::unique_ptr<IHttpFacility> pHttp = CreateCurlHttpFacility();
    std::unique_ptr<IUrlSplitter> pUrlSplitter = CreateCurlUrlSplitter();
    CGtkDialogUi ui(strAppName);
    CPosixTargetFileFactory targetFiles;
    CPosixWorkerThreadFactory threads;
    CPosixShell shell;
    CGpgvTrustCheck trust;
    CSteadyTickSource ticks;

    CDownloadAppPlatform platform;
    platform.pHttp = pHttp.get();
    platform.startNetwork = [&curlGlobal] {
        curlGlobal.emplace();
        return curlGlobal->Ok();
    };
    platform.startUserInterface = [&strAppName] { return StartGtkUi(strAppName); };
    platform.pUi = &ui;
    platform.pUrlSplitter = pUrlSplitter.get();
    platform.pTargetFiles = &targetFiles;
    platform.pThreads = &threads;
    platform.pShell = &shell;
    platform.pTrust = &trust;
    platform.pTicks = &ticks;

    CDownloadApp app(strAppName, BuildRawCommandLine(argc, argv), platform);
    if (!app.InitInstance() && app.GetStartFailure() == StartFailure::UserInterface)
    {
        std::fprintf(stderr, "%s needs a graphical session: no display could be opened\n", strAppName.c_str());
        return kExitNoGraphicalSession;
    }
    // Otherwise the exit status says nothing about the download: the user has seen
    // the outcome.
    return 0;
}
