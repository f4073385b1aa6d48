#include "platform/curl/curl_request.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// The body buffer. libcurl hands over at most 16 KiB per call, so this holds several
// deliveries and a run of small reads costs one transfer step per 128 KiB.
constexpr std::size_t kBufferBytes = 128 * 1024;
// The longest wait for network activity before the cancel check is polled again.
constexpr int kPollMs = 100;

// The usual phrase of a status, for responses that carry none (HTTP/2 has no reason
// phrase), so that a failure still reads "404 Not Found".
const char* UsualReason(int status)
{
    switch (status)
    {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
    }
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A Content-Length value: digits only (blanks around them aside), at most 2^63 - 1.
bool IsContentLength(const std::string& value)
{
    std::size_t begin = value.find_first_not_of(" \t");
    std::size_t end = value.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    std::uint64_t length = 0;
    for (std::size_t i = begin; i <= end; ++i)
    {
        if (value[i] < '0' || value[i] > '9')
            return false;
        length = length * 10 + static_cast<std::uint64_t>(value[i] - '0');
        if (length > 0x7FFFFFFFFFFFFFFFull)
            return false;
    }
    return true;
}
}  // namespace

CCurlRequest::CCurlRequest(std::shared_ptr<CurlSessionState> session, std::string url, bool serviceOk,
                           const std::vector<std::string>& acceptTypes, std::uint32_t flags)
    : m_session(std::move(session)), m_easy(curl_easy_init()), m_bServiceOk(serviceOk), m_buffer(kBufferBytes)
{
    if (!m_easy)
        return;
    const HttpSessionOptions& options = m_session->m_options;
    curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(m_easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CCurlRequest::OnBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CCurlRequest::OnHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    // libcurl's receive buffer (16 KiB by default) sets how many bytes each socket
    // read and each write callback moves; 100 KiB keeps a loopback transfer at
    // curl's own pace. Reads from the facility still copy out of our buffer.
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, 102400L);
    // A proxy tunnel's own "200 Connection established" is not the response.
    curl_easy_setopt(m_easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    // Only http and https, for the first request and for every redirect: a redirect to
    // file: or any other scheme ends the transfer with an error.
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, 10L);

    // Peer and host verification stay at libcurl's default, on. A bundle named in the
    // environment replaces the system's store (tests, users behind an inspecting proxy).
    const char* bundle = std::getenv("RIZUDA_CA_BUNDLE");
    if (bundle && *bundle)
    {
        curl_easy_setopt(m_easy, CURLOPT_CAINFO, bundle);
        curl_easy_setopt(m_easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(m_easy, CURLOPT_PROXY_CAINFO, bundle);
        curl_easy_setopt(m_easy, CURLOPT_PROXY_CAPATH, nullptr);
    }

    if (options.connectTimeoutMs > 0)
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    if (options.totalTimeoutMs > 0)
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    if (options.maxBodyBytes > 0)
        curl_easy_setopt(m_easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));

    // Without accept types libcurl sends "Accept: */*" itself.
    if (!acceptTypes.empty())
    {
        std::string accept = "Accept: ";
        for (std::size_t i = 0; i < acceptTypes.size(); ++i)
            accept += (i ? ", " : "") + acceptTypes[i];
        m_headers = curl_slist_append(m_headers, accept.c_str());
    }
    if (flags & (kRequestReload | kRequestNoCacheWrite))
    {
        m_headers = curl_slist_append(m_headers, "Cache-Control: no-cache");
        m_headers = curl_slist_append(m_headers, "Pragma: no-cache");
    }
    if (m_headers)
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
}

CCurlRequest::~CCurlRequest()
{
    Detach();
    if (m_easy)
        curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headers);
}

bool CCurlRequest::Send()
{
    Detach();
    m_begin = m_end = 0;
    m_received = 0;
    m_bOverCap = m_bBadLength = m_bPaused = m_bHeadersFinal = m_bDone = m_bCancelled = false;
    m_result = CURLE_OK;
    m_nStatus = 0;
    m_strReason.clear();
    m_bLocation = false;
    m_strFailure.clear();
    m_errorText[0] = '\0';
    m_bSent = true;

    if (!m_bServiceOk)
        return Fail("only http and https addresses can be fetched");
    if (!m_session->m_multi)
        return Fail("the HTTP session could not be opened");
    if (curl_multi_add_handle(m_session->m_multi, m_easy) != CURLM_OK)
        return Fail("the request could not be started");
    m_bAttached = true;

    if (!Drive([this] { return m_bHeadersFinal || m_bDone; }))
        return false;
    if (m_bHeadersFinal)
        return true;
    // A proxy that wants credentials before it opens a tunnel ends the transfer with an
    // error; it is still a 407 that the caller can answer with SetCredentials.
    long connectCode = 0;
    curl_easy_getinfo(m_easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (connectCode == 407)
    {
        m_nStatus = 407;
        m_strReason = "Proxy Authentication Required";
        m_bHeadersFinal = true;
        m_result = CURLE_OK;
        m_strFailure.clear();
        return true;
    }
    return m_result == CURLE_OK;
}

bool CCurlRequest::QueryStatusCode(int& status)
{
    if (!m_bHeadersFinal || m_nStatus <= 0)
        return false;
    status = m_nStatus;
    return true;
}

std::optional<std::uint64_t> CCurlRequest::QueryContentLength()
{
    if (!m_bHeadersFinal || m_nStatus == 407)
        return std::nullopt;
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

std::string CCurlRequest::QueryStatusText()
{
    return m_bHeadersFinal ? m_strReason : std::string();
}

long long CCurlRequest::Read(void* buffer, std::size_t size)
{
    if (!m_bSent || !m_bHeadersFinal)
        return Fail("the request has not been sent"), -1;
    // Fills the caller's buffer unless the body ends first, so that a short count means
    // the end is near; a failure after some bytes is reported by the next call.
    char* out = static_cast<char*>(buffer);
    std::size_t copied = 0;
    while (copied < size)
    {
        if (m_end > m_begin)
        {
            std::size_t count = std::min(size - copied, m_end - m_begin);
            std::memcpy(out + copied, m_buffer.data() + m_begin, count);
            copied += count;
            m_begin += count;
            if (m_begin == m_end)
                m_begin = m_end = 0;
            continue;
        }
        if (m_bDone)
            break;
        if (m_bPaused)
        {
            // Resuming hands the held-back data to OnBody at once, inside this call.
            m_bPaused = false;
            if (curl_easy_pause(m_easy, CURLPAUSE_CONT) != CURLE_OK)
            {
                Finish(CURLE_RECV_ERROR);
                m_strFailure = "the transfer could not be resumed";
            }
            continue;
        }
        if (!Drive([this] { return m_end > m_begin || m_bDone; }))
        {
            // Drive failed without an end from libcurl (cancel, or the multi handle broke).
            if (!m_bDone)
            {
                std::string reason = m_strFailure;
                Finish(CURLE_RECV_ERROR);
                m_strFailure = reason;
            }
            break;
        }
    }
    if (copied > 0)
        return static_cast<long long>(copied);
    return m_bDone && m_result != CURLE_OK ? -1 : 0;
}

void CCurlRequest::SetCredentials(const std::string& user, const std::string& password)
{
    if (!m_easy)
        return;
    // libcurl keeps its own copies; we keep none.
    if (m_nStatus == 407)
    {
        curl_easy_setopt(m_easy, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(m_easy, CURLOPT_PROXYPASSWORD, password.c_str());
        curl_easy_setopt(m_easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
    else
    {
        curl_easy_setopt(m_easy, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(m_easy, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(m_easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
}

std::string CCurlRequest::FailureReason() const
{
    if (!m_strFailure.empty())
        return m_strFailure;
    if (m_bHeadersFinal && m_nStatus > 0)
        return std::to_string(m_nStatus) + (m_strReason.empty() ? "" : " " + m_strReason);
    return {};
}

void CCurlRequest::Finish(CURLcode result)
{
    Detach();
    m_bDone = true;
    m_bPaused = false;
    m_result = result;
    if (result == CURLE_OK)
    {
        // A complete transfer ends with its final response, even one without a body
        // (a challenge libcurl could not answer, say) that never reached OnBody.
        if (m_nStatus > 0)
            m_bHeadersFinal = true;
        return;
    }
    if (m_bBadLength)
        m_strFailure = "the server sent an invalid Content-Length";
    else if (m_bOverCap || result == CURLE_FILESIZE_EXCEEDED)
        m_strFailure = "the body is larger than " + std::to_string(m_session->m_options.maxBodyBytes) + " bytes";
    else if (m_errorText[0])
        m_strFailure = Trimmed(m_errorText);
    else
        m_strFailure = curl_easy_strerror(result);
}

std::size_t CCurlRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self)
{
    return static_cast<CCurlRequest*>(self)->TakeBody(data, size * count);
}

std::size_t CCurlRequest::TakeBody(const char* data, std::size_t size)
{
    // libcurl passes only the final response's body here: bodies of redirects and of
    // challenges it answers itself are skipped.
    m_bHeadersFinal = true;
    const std::uint64_t cap = m_session->m_options.maxBodyBytes;
    if (cap > 0 && m_received + size > cap)
    {
        m_bOverCap = true;
        return 0;  // anything short of size ends the transfer with a write error
    }
    if (size > m_buffer.size() - m_end)
    {
        if (m_begin > 0)
        {
            std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
        }
        if (size > m_buffer.size() - m_end)
        {
            if (m_end > 0)
            {
                // Full: libcurl keeps this piece and offers it again once Read resumes.
                m_bPaused = true;
                return CURL_WRITEFUNC_PAUSE;
            }
            m_buffer.resize(size);
        }
    }
    std::memcpy(m_buffer.data() + m_end, data, size);
    m_end += size;
    m_received += size;
    return size;
}

std::size_t CCurlRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    CCurlRequest* request = static_cast<CCurlRequest*>(self);
    request->TakeHeaderLine(std::string(data, size * count));
    // Anything short of the size ends the transfer with a write error.
    return request->m_bBadLength ? 0 : size * count;
}

void CCurlRequest::TakeHeaderLine(std::string line)
{
    line = Trimmed(std::move(line));
    if (line.rfind("HTTP/", 0) == 0)
    {
        // "HTTP/1.1 404 Not Found": a new response begins (a redirect's, a challenge's
        // or the final one).
        m_nStatus = 0;
        m_strReason.clear();
        m_bLocation = false;
        std::size_t code = line.find(' ');
        if (code != std::string::npos)
        {
            m_nStatus = std::atoi(line.c_str() + code + 1);
            std::size_t reason = line.find(' ', code + 1);
            if (reason != std::string::npos)
                m_strReason = line.substr(reason + 1);
            if (m_strReason.empty())
                m_strReason = UsualReason(m_nStatus);
        }
        return;
    }
    if (line.empty())
    {
        // The end of a response's headers. It is the final response unless libcurl is
        // going to follow it (a redirect) or may answer it (a challenge); for those the
        // first body byte or the end of the transfer tells.
        bool followed = m_nStatus >= 300 && m_nStatus < 400 && m_bLocation;
        bool challenge = m_nStatus == 401 || m_nStatus == 407;
        if (m_nStatus >= 200 && !followed && !challenge)
            m_bHeadersFinal = true;
        return;
    }
    if (strncasecmp(line.c_str(), "location:", 9) == 0)
        m_bLocation = true;
    // libcurl reads the leading digits of "12abc" as 12 and ignores a value too large
    // for 63 bits; such a length frames nothing, and the response is refused instead.
    if (strncasecmp(line.c_str(), "content-length:", 15) == 0 && !IsContentLength(line.substr(15)))
        m_bBadLength = true;
}

bool CCurlRequest::Drive(const std::function<bool()>& done)
{
    CURLM* multi = m_session->m_multi;
    for (;;)
    {
        if (done())
            return true;
        if (m_session->CancelRequested())
        {
            Detach();
            m_bDone = true;
            m_bCancelled = true;
            m_result = CURLE_ABORTED_BY_CALLBACK;
            return Fail("Cancelled");
        }
        int running = 0;
        CURLMcode code = curl_multi_perform(multi, &running);
        if (code != CURLM_OK)
            return Fail(curl_multi_strerror(code));
        CollectEnds();
        if (done())
            return true;
        code = curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        if (code != CURLM_OK)
            return Fail(curl_multi_strerror(code));
    }
}

void CCurlRequest::CollectEnds()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_session->m_multi, &left))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        char* owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        if (owner)
            reinterpret_cast<CCurlRequest*>(owner)->Finish(result);
    }
}

void CCurlRequest::Detach()
{
    if (m_bAttached)
    {
        curl_multi_remove_handle(m_session->m_multi, m_easy);
        m_bAttached = false;
    }
}

bool CCurlRequest::Fail(const std::string& reason)
{
    m_strFailure = reason;
    return false;
}
