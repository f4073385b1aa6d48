#include "app/download_app.h"

#include <utility>

#include "app/options.h"
#include "dialog/dialog_platform.h"
#include "dialog/http_download_dlg.h"

CDownloadApp::CDownloadApp(std::string strAppName, std::string strCommandLine, const CDownloadAppPlatform& platform)
    : m_strAppName(std::move(strAppName)), m_strCommandLine(std::move(strCommandLine)), m_platform(platform)
{
}

bool CDownloadApp::InitInstance()
{
    m_nStartFailure = StartFailure::None;
    // The network comes first: the configuration fetch below already uses it, and
    // libcurl's start-up must happen before any other thread exists.
    if (m_platform.startNetwork && !m_platform.startNetwork())
    {
        m_nStartFailure = StartFailure::Network;
        return false;
    }

    // The configuration is complete before anything of the user interface exists.
    CDownloadOptions options(m_strCommandLine, m_platform.pHttp);

    if (m_platform.startUserInterface && !m_platform.startUserInterface())
    {
        m_nStartFailure = StartFailure::UserInterface;
        return false;
    }

    const CDownloadAppPlatform& p = m_platform;
    if (p.pHttp && p.pUi && p.pUrlSplitter && p.pTargetFiles && p.pThreads && p.pShell && p.pTrust && p.pTicks)
    {
        const DownloadDialogPlatform dialogPlatform{*p.pUi,     *p.pHttp,  *p.pUrlSplitter, *p.pTargetFiles,
                                                    *p.pThreads, *p.pShell, *p.pTrust,       *p.pTicks,
                                                    m_strAppName};
        // The dialog goes before the options record it points to.
        CHttpDownloadDlg dialog(&options, dialogPlatform);
        dialog.DoModal();  // its result changes nothing that follows
    }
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
