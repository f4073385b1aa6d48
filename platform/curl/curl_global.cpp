/*
 * Runs libcurl's global start-up for the object's lifetime and cleans up only after a successful
 * start-up.
 */
#include "platform/curl/curl_http.h"

#include <curl/curl.h>

CCurlGlobal::CCurlGlobal() : m_bOk(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
{
}

CCurlGlobal::~CCurlGlobal()
{
    if (m_bOk)
        curl_global_cleanup();
}
