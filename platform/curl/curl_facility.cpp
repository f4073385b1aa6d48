/*
 * Builds libcurl-backed HTTP objects in a chain. OpenSession creates one shared state holding the
 * options and a multi handle. Connect turns host, port and service into a base URL. Each
 * connection adds an object path to that base to make a request. The session, its connections and
 * every request share the one state. A service other than http or https still yields connections
 * and requests; serviceOk false makes every Send of those requests fail.
 */
#include "platform/curl/curl_http.h"
#include "platform/curl/curl_request.h"
#include "platform/curl/curl_session_state.h"

namespace
{
class CCurlConnection final : public IHttpConnection
{
public:
    CCurlConnection(std::shared_ptr<CurlSessionState> session, std::string base, bool serviceOk)
        : m_session(std::move(session)), m_strBase(std::move(base)), m_bServiceOk(serviceOk)
    {
    }

    std::unique_ptr<IHttpRequest> OpenRequest(const std::string& object, const std::vector<std::string>& acceptTypes,
                                              std::uint32_t flags) override
    {
        // The object is the path and query; the request target needs its leading slash.
        std::string url = m_strBase + (object.empty() || object[0] != '/' ? "/" : "") + object;
        auto request = std::make_unique<CCurlRequest>(m_session, std::move(url), m_bServiceOk, acceptTypes, flags);
        if (!request->Valid())
            return nullptr;
        return request;
    }

private:
    std::shared_ptr<CurlSessionState> m_session;
    std::string m_strBase;
    bool m_bServiceOk;
};

class CCurlSession final : public IHttpSession
{
public:
    explicit CCurlSession(std::shared_ptr<CurlSessionState> state) : m_state(std::move(state)) {}

    std::unique_ptr<IHttpConnection> Connect(const std::string& host, std::uint16_t port,
                                             std::uint32_t service) override
    {
        bool https = service == kServiceHttps;
        bool serviceOk = https || service == kServiceHttp;
        std::string base = https ? "https://" : "http://";
        // An IPv6 literal needs its brackets inside a URL.
        const bool bracket = host.find(':') != std::string::npos && host.front() != '[';
        if (bracket)
            base += '[';
        base += host;
        if (bracket)
            base += ']';
        // Port 0 adds no port, so the scheme's default port is used.
        if (port != 0)
        {
            base += ':';
            base += std::to_string(port);
        }
        return std::make_unique<CCurlConnection>(m_state, std::move(base), serviceOk);
    }

    // Connect cannot fail here, so there is never a reason to report.
    std::string FailureReason() const override { return {}; }

private:
    std::shared_ptr<CurlSessionState> m_state;
};

class CCurlFacility final : public IHttpFacility
{
public:
    std::unique_ptr<IHttpSession> OpenSession(const HttpSessionOptions& options) override
    {
        auto state = std::make_shared<CurlSessionState>(options);
        // When the multi handle cannot be made there is no session; the state is freed with this
        // scope.
        if (!state->m_multi)
            return nullptr;
        return std::make_unique<CCurlSession>(std::move(state));
    }
};
}  // namespace

std::unique_ptr<IHttpFacility> CreateCurlHttpFacility()
{
    return std::make_unique<CCurlFacility>();
}
