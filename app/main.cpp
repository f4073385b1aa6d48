#include "app/download_app.h"
#include "app/raw_command_line.h"

int main(int argc, char* argv[])
{
    // No platform implementation is joined yet: without an HTTP facility the
    // configuration is not fetched.
    CDownloadAppPlatform platform;
    CDownloadApp app(CDownloadApp::AppNameFromProgramPath(argc > 0 && argv[0] != nullptr ? argv[0] : ""),
                     BuildRawCommandLine(argc, argv), platform);
    app.InitInstance();
    // The exit status says nothing about the download: the user has seen the outcome.
    return 0;
}
