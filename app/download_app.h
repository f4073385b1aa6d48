#pragma once
// The application object: one per process, constructed by main, whose InitInstance
// does the whole run and returns.

#include <functional>
#include <string>
#include <string_view>

class IHttpFacility;
class IDialogUi;
class IUrlSplitter;
class ITargetFileFactory;
class IWorkerThreadFactory;
class IShell;
class ITrustCheck;
class ITickSource;

// The platform implementations the run uses. Only main (or a test) fills this in,
// so the application object itself never names an implementation.
struct CDownloadAppPlatform
{
    // Null: the configuration is not fetched (and no dialog can download).
    IHttpFacility* pHttp = nullptr;
    // Network start-up; false ends the run before anything is fetched or shown.
    // Empty: nothing to start.
    std::function<bool()> startNetwork;
    // User-interface start-up; false when no window can be shown (no graphical
    // session). Empty: nothing to start.
    std::function<bool()> startUserInterface;
    // The download dialog's platform. When any of these is null no dialog is run.
    IDialogUi* pUi = nullptr;
    IUrlSplitter* pUrlSplitter = nullptr;
    ITargetFileFactory* pTargetFiles = nullptr;
    IWorkerThreadFactory* pThreads = nullptr;
    IShell* pShell = nullptr;
    ITrustCheck* pTrust = nullptr;
    ITickSource* pTicks = nullptr;
};

// Why InitInstance returned false.
enum class StartFailure
{
    None,
    Network,        // the network start-up failed: a silent end
    UserInterface,  // no graphical session to show the dialog in
};

class CDownloadApp
{
public:
    // strAppName is the name the run goes by (the download's user agent, the caption
    // of message boxes); strCommandLine is the raw line the options are scanned from.
    CDownloadApp(std::string strAppName, std::string strCommandLine, const CDownloadAppPlatform& platform);
    virtual ~CDownloadApp() = default;

    CDownloadApp(const CDownloadApp&) = delete;
    CDownloadApp& operator=(const CDownloadApp&) = delete;

    // The whole run: network start-up, the options record (command line, then
    // configuration), user-interface start-up, then the download dialog run modally;
    // returns when the dialog has ended. False when start-up failed before anything
    // was shown; GetStartFailure says which step.
    virtual bool InitInstance();
    StartFailure GetStartFailure() const { return m_nStartFailure; }

    const std::string& GetAppName() const { return m_strAppName; }
    const std::string& GetCommandLine() const { return m_strCommandLine; }

    // The executable's file name without its directory and without its extension:
    // "/usr/bin/rizuda" and "rizuda.bin" both give "rizuda". A name whose only dot
    // is its first character (".rizuda") keeps it.
    static std::string AppNameFromProgramPath(std::string_view programPath);

private:
    std::string m_strAppName;
    std::string m_strCommandLine;
    CDownloadAppPlatform m_platform;
    StartFailure m_nStartFailure = StartFailure::None;
};
