#pragma once
// The application object: one per process, constructed by main, whose InitInstance
// does the whole run and returns.

#include <string>
#include <string_view>

class IHttpFacility;

// The platform implementations the run uses. Only main (or a test) fills this in,
// so the application object itself never names an implementation. The user
// interface and the dialog's other platform operations join it with the GTK front end.
struct CDownloadAppPlatform
{
    // Null: the configuration is not fetched.
    IHttpFacility* pHttp = nullptr;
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

    // The whole run: builds the options record (command line, then configuration) and
    // returns when the run has ended. False when start-up failed before anything was
    // shown.
    virtual bool InitInstance();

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
};
