#pragma once
// What a session shares with its requests: the multi handle that drives them (and
// keeps their connections for reuse) and the session's options. Requests hold it too,
// so a request that outlives its session by mistake still finds a valid multi handle.

#include "platform/http.h"

#include <curl/curl.h>

struct CurlSessionState
{
    explicit CurlSessionState(const HttpSessionOptions& options) : m_options(options), m_multi(curl_multi_init()) {}
    ~CurlSessionState()
    {
        if (m_multi)
            curl_multi_cleanup(m_multi);
    }
    CurlSessionState(const CurlSessionState&) = delete;
    CurlSessionState& operator=(const CurlSessionState&) = delete;

    bool CancelRequested() const { return m_options.cancelRequested && m_options.cancelRequested(); }

    HttpSessionOptions m_options;
    CURLM* m_multi;
};
