#pragma once
// The options record: everything the command line and the configuration document give
// the rest of the program. It is built once at start-up, before any window exists, and
// the download dialog reads it (document included) for its whole life without owning it.

#include <cstdint>
#include <string>

#include "xml/document.h"

class IHttpFacility;

class CDownloadOptions
{
public:
    // Does all the work of start-up, in this order: every field takes its default; the
    // raw command line is split and scanned with "p:u:l:t:" (a later option replaces
    // an earlier one; '?' results are ignored); then FetchConfiguration(pHttp).
    // The line is the one BuildRawCommandLine makes from argv. With a null facility
    // nothing is fetched: the document stays empty and m_strAddress keeps the -u value.
    CDownloadOptions(const std::string& strCommandLine, IHttpFacility* pHttp);

    CDownloadOptions(const CDownloadOptions&) = delete;
    CDownloadOptions& operator=(const CDownloadOptions&) = delete;

    // Fetches the configuration document from m_strAddress, parses it into m_config and,
    // when the document names a DOWNLOAD_OPTIONS.DOWNLOADURL, replaces m_strAddress by
    // it. Reports nothing: without a document every setting takes its absent default.
    // Defined in app/fetch_configuration.cpp.
    void FetchConfiguration(IHttpFacility* pHttp);

    // -u: first the configuration address, after the fetch the download address.
    std::string m_strAddress;
    // -t: the local file the download is written to, used exactly as given.
    std::string m_strTargetPath;
    // -l: accepted for compatibility and never read.
    std::string m_strOptionL;
    // The configuration document; empty until the fetch fills it.
    CXmlDocument m_config;
    // -p: seconds to wait after the opened file's program has ended; 0 or less is no wait.
    std::int32_t m_nPauseSeconds = 0;

private:
    void ScanCommandLine(const std::string& strCommandLine);
};
