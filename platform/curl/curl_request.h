#pragma once
// One GET request on libcurl's multi interface, read pull-style: libcurl delivers the
// body into a buffer of ours, the transfer pauses when that buffer is full, and the
// next Read that finds it empty resumes the transfer on the calling thread. A Read is
// therefore mostly a copy out of the buffer, whatever size the caller asks for.

#include "platform/curl/curl_session_state.h"
#include "platform/http.h"

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCurlRequest final : public IHttpRequest
{
public:
    // serviceOk false: every Send fails (the address's scheme is not http or https).
    CCurlRequest(std::shared_ptr<CurlSessionState> session, std::string url, bool serviceOk,
                 const std::vector<std::string>& acceptTypes, std::uint32_t flags);
    ~CCurlRequest() override;
    CCurlRequest(const CCurlRequest&) = delete;
    CCurlRequest& operator=(const CCurlRequest&) = delete;

    // False when libcurl could not make the handle.
    bool Valid() const { return m_easy != nullptr; }

    bool Send() override;
    bool QueryStatusCode(int& status) override;
    std::optional<std::uint64_t> QueryContentLength() override;
    std::string QueryStatusText() override;
    long long Read(void* buffer, std::size_t size) override;
    void SetCredentials(const std::string& user, const std::string& password) override;
    std::string FailureReason() const override;
    bool WasCancelled() const override { return m_bCancelled; }

    // The multi handle reported the end of this transfer.
    void Finish(CURLcode result);

private:
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    std::size_t TakeBody(const char* data, std::size_t size);
    void TakeHeaderLine(std::string line);

    // Runs the transfer until done() holds, polling the cancel check between waits.
    bool Drive(const std::function<bool()>& done);
    // Hands the ends the multi handle reports to their requests.
    void CollectEnds();
    void Detach();
    bool Fail(const std::string& reason);

    std::shared_ptr<CurlSessionState> m_session;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    bool m_bServiceOk;
    char m_errorText[CURL_ERROR_SIZE] = {};

    // Received body bytes not yet read: [m_begin, m_end) of m_buffer.
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::uint64_t m_received = 0;
    bool m_bOverCap = false;
    // A response announced a Content-Length that is not a plain 63-bit number.
    bool m_bBadLength = false;

    bool m_bAttached = false;
    bool m_bPaused = false;
    bool m_bSent = false;
    bool m_bHeadersFinal = false;
    bool m_bDone = false;
    bool m_bCancelled = false;
    CURLcode m_result = CURLE_OK;

    // The response whose headers are being read or were read last.
    int m_nStatus = 0;
    std::string m_strReason;
    bool m_bLocation = false;

    std::string m_strFailure;
};
