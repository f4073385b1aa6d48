#include "platform/curl/curl_url_splitter.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/http.h"

namespace
{
struct CurlUrlDeleter
{
    void operator()(CURLU* pUrl) const { curl_url_cleanup(pUrl); }
};

// One part of a parsed address; false when the part is absent.
bool GetPart(CURLU* pUrl, CURLUPart part, unsigned int flags, std::string& value)
{
    char* pszValue = nullptr;
    if (curl_url_get(pUrl, part, &pszValue, flags) != CURLUE_OK || pszValue == nullptr)
        return false;
    value = pszValue;
    curl_free(pszValue);
    return true;
}

std::uint32_t ServiceOf(std::string_view scheme)
{
    static constexpr struct
    {
        std::string_view scheme;
        std::uint32_t service;
    } kServices[] = {
        {"ftp", kServiceFtp},       {"gopher", kServiceGopher}, {"http", kServiceHttp},
        {"https", kServiceHttps},   {"file", kServiceFile},     {"news", kServiceNews},
        {"mailto", kServiceMailto},
    };
    for (const auto& entry : kServices)
        if (entry.scheme == scheme)
            return entry.service;
    return kServiceUnknown;
}

class CCurlUrlSplitter : public IUrlSplitter
{
public:
    bool Split(const std::string& address, UrlParts& parts) override
    {
        std::unique_ptr<CURLU, CurlUrlDeleter> pUrl(curl_url());
        if (!pUrl)
            return false;
        // An address without a scheme is refused here, so the caller can put one in
        // front; unsafe characters are percent-encoded on the way in.
        if (curl_url_set(pUrl.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) !=
            CURLUE_OK)
            return false;

        std::string scheme;
        if (!GetPart(pUrl.get(), CURLUPART_SCHEME, 0, scheme))
            return false;
        UrlParts result;
        result.service = ServiceOf(scheme);
        GetPart(pUrl.get(), CURLUPART_HOST, 0, result.host);
        if (!GetPart(pUrl.get(), CURLUPART_PATH, 0, result.object) || result.object.empty())
        {
            // push_back, not assignment of "/": GCC 12 at -O3 warns falsely (-Wrestrict)
            // about assigning a short literal to a string.
            result.object.clear();
            result.object.push_back('/');
        }
        std::string query;
        if (GetPart(pUrl.get(), CURLUPART_QUERY, 0, query))
            result.object += "?" + query;
        std::string port;
        if (GetPart(pUrl.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, port))
            result.port = static_cast<std::uint16_t>(std::strtoul(port.c_str(), nullptr, 10));
        parts = std::move(result);
        return true;
    }
};
}  // namespace

std::unique_ptr<IUrlSplitter> CreateCurlUrlSplitter()
{
    return std::make_unique<CCurlUrlSplitter>();
}
