#pragma once
// The HTTP facility on libcurl, and libcurl's process-wide start-up.

#include "platform/http.h"

#include <memory>

// The facility. Each session drives its requests on the thread that calls them.
std::unique_ptr<IHttpFacility> CreateCurlHttpFacility();

// libcurl's global start-up for the life of the object; the program makes one in main
// before any other thread exists. Ok() is false when the start-up failed.
class CCurlGlobal
{
public:
    CCurlGlobal();
    ~CCurlGlobal();
    CCurlGlobal(const CCurlGlobal&) = delete;
    CCurlGlobal& operator=(const CCurlGlobal&) = delete;
    bool Ok() const { return m_bOk; }

private:
    bool m_bOk = false;
};
