#include "app/options.h"

#include "app/command_line.h"
#include "app/decimal.h"

namespace
{
constexpr const char* kOptionLetters = "p:u:l:t:";
}

CDownloadOptions::CDownloadOptions(const std::string& strCommandLine, IHttpFacility* pHttp)
{
    ScanCommandLine(strCommandLine);
    FetchConfiguration(pHttp);
}

void CDownloadOptions::ScanCommandLine(const std::string& strCommandLine)
{
    const int nWords = SplitCommandLine(strCommandLine.c_str());
    // Each record scans its own line from the start. The program builds one record, so
    // this changes nothing there; it lets a second record (a test's) scan too.
    g_nNextArgument = 0;
    for (;;)
    {
        const int nOption = ScanNextOption(nWords, g_argumentTable, kOptionLetters);
        if (nOption == -1)
            break;
        switch (nOption)
        {
        case 'u':
            m_strAddress = g_pszOptionArgument;
            break;
        case 't':
            m_strTargetPath = g_pszOptionArgument;
            break;
        case 'l':
            m_strOptionL = g_pszOptionArgument;
            break;
        case 'p':
            m_nPauseSeconds = ReadDecimalInteger(g_pszOptionArgument);
            break;
        default:
            // An unknown letter or a missing argument: ignored, the scan goes on.
            break;
        }
    }
}
