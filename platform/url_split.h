#pragma once
// Splitting a download address into what a connection needs. The address is
// canonicalised first; the scheme maps to a service number of platform/http.h.

#include <cstdint>
#include <string>

struct UrlParts
{
    std::uint32_t service = 0;  // kServiceHttp, kServiceHttps, ... kServiceUnknown
    std::string host;
    std::string object;  // the path of the address, with its query
    std::uint16_t port = 0;  // the address's port, else the scheme's default
};

class IUrlSplitter
{
public:
    virtual ~IUrlSplitter() = default;
    // False when the address can't be split (for instance one without a scheme).
    virtual bool Split(const std::string& address, UrlParts& parts) = 0;
};
