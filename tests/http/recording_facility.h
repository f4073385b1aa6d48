#pragma once
// A facility in front of the real one for the fetch tests: it records what the caller
// asked for (session options, every Read's size and result) and can shorten the time
// limits, so that a test of a stalled server takes a second instead of two minutes.
// Every operation still goes to the real facility and the real server.

#include "platform/http.h"

#include <memory>
#include <vector>

struct RecordedRead
{
    std::size_t size;
    long long result;
};

struct FetchRecord
{
    std::vector<HttpSessionOptions> sessions;
    std::vector<RecordedRead> reads;
};

class CRecordingFacility final : public IHttpFacility
{
public:
    explicit CRecordingFacility(IHttpFacility& real) : m_real(real) {}

    // Nonzero: replaces the time limits a caller asks for.
    long m_connectTimeoutMs = 0;
    long m_totalTimeoutMs = 0;
    FetchRecord m_record;

    std::unique_ptr<IHttpSession> OpenSession(const HttpSessionOptions& options) override;

private:
    IHttpFacility& m_real;
};
