#include "app/download_app.h"

#include <utility>

#include "app/options.h"

CDownloadApp::CDownloadApp(std::string strAppName, std::string strCommandLine, const CDownloadAppPlatform& platform)
    : m_strAppName(std::move(strAppName)), m_strCommandLine(std::move(strCommandLine)), m_platform(platform)
{
}

bool CDownloadApp::InitInstance()
{
    // Still to come before this line: the network start-up, since building the record
    // fetches the configuration over the network.

    // The configuration is complete before anything of the user interface exists.
    CDownloadOptions options(m_strCommandLine, m_platform.pHttp);

    // Still to come here, in this order: the user-interface start-up, then the download
    // dialog run modally with a pointer to the options record. The record outlives the
    // dialog: it is destroyed when this function returns.
    return true;
}

std::string CDownloadApp::AppNameFromProgramPath(std::string_view programPath)
{
    const std::size_t nSlash = programPath.rfind('/');
    std::string_view name = nSlash == std::string_view::npos ? programPath : programPath.substr(nSlash + 1);
    const std::size_t nDot = name.rfind('.');
    if (nDot != std::string_view::npos && nDot > 0)
        name = name.substr(0, nDot);
    return std::string(name);
}
