/*
 * Wraps each layer of the real HTTP facility (session, connection, request) in a forwarding object
 * that shares one FetchRecord, so a test sees what a fetch asked for while every call still
 * reaches the real facility. OpenSession records the caller's options, may shorten the time
 * limits, then wraps the real session. Connect and OpenRequest wrap whatever the real layer
 * returns, and each Read on a request appends its size and result. A null from the real layer is
 * passed back unwrapped. The record is held by reference, so the facility that owns it must
 * outlive every wrapper it hands out.
 */
#include "tests/http/recording_facility.h"

namespace
{
class CRecordingRequest final : public IHttpRequest
{
public:
    CRecordingRequest(std::unique_ptr<IHttpRequest> real, FetchRecord& record)
        : m_real(std::move(real)), m_record(record)
    {
    }
    bool Send() override { return m_real->Send(); }
    bool QueryStatusCode(int& status) override { return m_real->QueryStatusCode(status); }
    std::optional<std::uint64_t> QueryContentLength() override { return m_real->QueryContentLength(); }
    std::string QueryStatusText() override { return m_real->QueryStatusText(); }
    long long Read(void* buffer, std::size_t size) override
    {
        // Recording after the real call keeps the result the caller sees, including the 0 that
        // ends a body, which is how the 8192-byte test counts three reads.
        long long result = m_real->Read(buffer, size);
        m_record.reads.push_back({size, result});
        return result;
    }
    void SetCredentials(const std::string& user, const std::string& password) override
    {
        m_real->SetCredentials(user, password);
    }
    std::string FailureReason() const override { return m_real->FailureReason(); }
    bool WasCancelled() const override { return m_real->WasCancelled(); }

private:
    std::unique_ptr<IHttpRequest> m_real;
    FetchRecord& m_record;
};

class CRecordingConnection final : public IHttpConnection
{
public:
    CRecordingConnection(std::unique_ptr<IHttpConnection> real, FetchRecord& record)
        : m_real(std::move(real)), m_record(record)
    {
    }
    std::unique_ptr<IHttpRequest> OpenRequest(const std::string& object, const std::vector<std::string>& acceptTypes,
                                              std::uint32_t flags) override
    {
        // A null request is returned as it is, so the caller's handling of a failed open is the
        // same with or without the recorder.
        auto request = m_real->OpenRequest(object, acceptTypes, flags);
        if (!request)
            return nullptr;
        return std::make_unique<CRecordingRequest>(std::move(request), m_record);
    }

private:
    std::unique_ptr<IHttpConnection> m_real;
    FetchRecord& m_record;
};

class CRecordingSession final : public IHttpSession
{
public:
    CRecordingSession(std::unique_ptr<IHttpSession> real, FetchRecord& record)
        : m_real(std::move(real)), m_record(record)
    {
    }
    std::unique_ptr<IHttpConnection> Connect(const std::string& host, std::uint16_t port,
                                             std::uint32_t service) override
    {
        // Same pass-through as OpenRequest: only a real connection gets wrapped.
        auto connection = m_real->Connect(host, port, service);
        if (!connection)
            return nullptr;
        return std::make_unique<CRecordingConnection>(std::move(connection), m_record);
    }
    std::string FailureReason() const override { return m_real->FailureReason(); }

private:
    std::unique_ptr<IHttpSession> m_real;
    FetchRecord& m_record;
};
}  // namespace

std::unique_ptr<IHttpSession> CRecordingFacility::OpenSession(const HttpSessionOptions& options)
{
    // The options are stored before the overrides below, so a test reads the caller's own limits
    // (for example 120000 ms) even when the session really runs with 700.
    m_record.sessions.push_back(options);
    HttpSessionOptions changed = options;
    // Zero keeps the caller's value; only a nonzero field replaces it.
    if (m_connectTimeoutMs)
        changed.connectTimeoutMs = m_connectTimeoutMs;
    if (m_totalTimeoutMs)
        changed.totalTimeoutMs = m_totalTimeoutMs;
    auto session = m_real.OpenSession(changed);
    if (!session)
        return nullptr;
    return std::make_unique<CRecordingSession>(std::move(session), m_record);
}
