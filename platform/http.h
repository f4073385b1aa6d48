#pragma once
// The HTTP facility: handle-shaped operations that the configuration fetch and the
// download worker use. One implementation lives in platform/curl/; only the
// program's main (and tests) choose it.
//
// Handles are owned objects: closing a handle is destroying it. A request must be
// destroyed before its connection, and a connection before its session.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Service numbers of a split address (the scheme's number as the URL splitter gives it).
constexpr std::uint32_t kServiceFtp = 1;
constexpr std::uint32_t kServiceGopher = 2;
constexpr std::uint32_t kServiceHttp = 3;
constexpr std::uint32_t kServiceFile = 4097;
constexpr std::uint32_t kServiceMailto = 4098;
constexpr std::uint32_t kServiceNews = 4102;
constexpr std::uint32_t kServiceHttps = 4107;
constexpr std::uint32_t kServiceUnknown = 4096;

// Request flags.
constexpr std::uint32_t kRequestReload = 0x80000000u;        // always ask the origin server
constexpr std::uint32_t kRequestNoCacheWrite = 0x04000000u;  // no-cache request headers
constexpr std::uint32_t kRequestKeepConnection = 0x00400000u;

struct HttpSessionOptions
{
    std::string userAgent;
    // Polled during every blocking call; returning true abandons the call (it fails
    // with a reason saying it was cancelled). May be empty.
    std::function<bool()> cancelRequested;
    // Zero means no limit.
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
    std::uint64_t maxBodyBytes = 0;
};

class IHttpRequest
{
public:
    virtual ~IHttpRequest() = default;

    // Sends the request (again, after SetCredentials) and waits for the final
    // response's headers (redirects followed). False on failure; FailureReason() then
    // says why. A response of any status is a success here: the caller judges it.
    virtual bool Send() = 0;
    // The status code of the last response; false when there is none.
    virtual bool QueryStatusCode(int& status) = 0;
    // The announced body length; empty when the server announced none.
    virtual std::optional<std::uint64_t> QueryContentLength() = 0;
    // The reason phrase of the last response ("Not Found"), possibly empty.
    virtual std::string QueryStatusText() = 0;
    // Reads the next size bytes of the body, waiting for them: the count read (fewer
    // than size only where the body ends or fails), 0 at the end of a complete body,
    // -1 on failure (including a body shorter than announced). A failure that follows
    // some bytes is reported by the next call.
    virtual long long Read(void* buffer, std::size_t size) = 0;
    // Credentials for the next Send, after a 401 (server) or 407 (proxy).
    // Never logged or stored beyond this request.
    virtual void SetCredentials(const std::string& user, const std::string& password) = 0;
    // One line saying why the last operation failed; after a successful Send, the
    // status and reason of the response ("404 Not Found"), for a caller that refuses it.
    virtual std::string FailureReason() const = 0;
    // True when the last operation failed because the session's cancel check asked for it.
    virtual bool WasCancelled() const { return false; }
};

class IHttpConnection
{
public:
    virtual ~IHttpConnection() = default;
    // A GET request for an object (the path and query of the address).
    virtual std::unique_ptr<IHttpRequest> OpenRequest(const std::string& object,
                                                      const std::vector<std::string>& acceptTypes,
                                                      std::uint32_t flags) = 0;
};

class IHttpSession
{
public:
    virtual ~IHttpSession() = default;
    // A connection to host:port for a service (kServiceHttp or kServiceHttps; any
    // other service gives a connection whose requests fail). Port 0 is the service's
    // default port. Null on failure.
    virtual std::unique_ptr<IHttpConnection> Connect(const std::string& host, std::uint16_t port,
                                                     std::uint32_t service) = 0;
    virtual std::string FailureReason() const = 0;
};

class IHttpFacility
{
public:
    virtual ~IHttpFacility() = default;
    // Null on failure.
    virtual std::unique_ptr<IHttpSession> OpenSession(const HttpSessionOptions& options) = 0;
};
