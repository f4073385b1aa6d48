#include "app/fetch_configuration.h"

#include "app/options.h"
#include "platform/http.h"
#include "url/url.h"
#include "xml/data_source.h"
#include "xml/element.h"

#include <strings.h>

namespace
{
// The service number of a scheme the fetch accepts; 0 for any other.
std::uint32_t ServiceOf(const std::string& strScheme)
{
    if (strcasecmp(strScheme.c_str(), "http") == 0)
        return kServiceHttp;
    if (strcasecmp(strScheme.c_str(), "https") == 0)
        return kServiceHttps;
    return 0;
}

// The port written in the address: 0 (the scheme's default) when none is written,
// false when what is written is not a port.
bool PortOf(const std::string& strPortText, std::uint16_t& nPort)
{
    nPort = 0;
    if (strPortText.empty())
        return true;
    if (strPortText.size() > 5)
        return false;
    unsigned nValue = 0;
    for (char ch : strPortText)
    {
        if (ch < '0' || ch > '9')
            return false;
        nValue = nValue * 10 + static_cast<unsigned>(ch - '0');
    }
    if (nValue == 0 || nValue > 65535)
        return false;
    nPort = static_cast<std::uint16_t>(nValue);
    return true;
}

// GET of the configuration document: true with the whole body when the server answered
// 200 and the body arrived complete. Anything else (another status, a transport failure,
// the time limit, a body over the cap, an address we do not fetch) is false.
bool DownloadDocument(IHttpFacility& http, const std::string& strAddress, CByteArray& body)
{
    CUniformResourceLocator url(strAddress.c_str());
    const std::uint32_t nService = ServiceOf(url.m_strScheme);
    std::uint16_t nPort = 0;
    if (nService == 0 || url.m_strServer.empty() || !PortOf(url.m_strPortText, nPort))
        return false;

    HttpSessionOptions options;
    options.userAgent = "RizUDA";
    options.connectTimeoutMs = kConfigurationConnectTimeoutMs;
    options.totalTimeoutMs = kConfigurationTotalTimeoutMs;
    options.maxBodyBytes = kConfigurationMaxBytes;
    std::unique_ptr<IHttpSession> session = http.OpenSession(options);
    if (!session)
        return false;
    std::unique_ptr<IHttpConnection> connection = session->Connect(url.m_strServer, nPort, nService);
    if (!connection)
        return false;
    std::unique_ptr<IHttpRequest> request = connection->OpenRequest(url.m_strResource, {}, 0);
    if (!request || !request->Send())
        return false;
    int nStatus = 0;
    if (!request->QueryStatusCode(nStatus) || nStatus != 200)
        return false;

    // Read to the end of the body: a short block is not the end, only 0 is, and -1 means
    // the body broke off.
    unsigned char block[kConfigurationReadBlock];
    for (;;)
    {
        const long long nRead = request->Read(block, sizeof block);
        if (nRead < 0)
            return false;
        if (nRead == 0)
            return true;
        body.insert(body.end(), block, block + nRead);
    }
}
}  // namespace

void CDownloadOptions::FetchConfiguration(IHttpFacility* pHttp)
{
    if (pHttp != nullptr)
    {
        CByteArray body;
        if (DownloadDocument(*pHttp, m_strAddress, body))
        {
            CXmlDataSource source;
            source.Reset();
            source.Attach(&body);
            // A body the parser rejects leaves whatever it built; the lookups below find
            // what there is.
            m_config.Parse(&source);
            source.Reset();
        }
    }
    if (CXmlElement* pElement = m_config.FindByPath("DOWNLOAD_OPTIONS.DOWNLOADURL"))
        pElement->GetText(m_strAddress);
}
