/*
 * Runs a worker's entry function on a std::thread. The entry is kept until Resume moves it into a
 * new thread. Join, which the destructor also calls, waits for that thread.
 */
#include "platform/posix/posix_worker_thread.h"

#include <system_error>
#include <thread>

namespace
{
class CPosixWorkerThread : public IWorkerThread
{
public:
    explicit CPosixWorkerThread(std::function<void()> entry) : m_entry(std::move(entry)) {}
    ~CPosixWorkerThread() override { Join(); }

    bool Resume() override
    {
        if (m_thread.joinable() || !m_entry)
            return false;
        try
        {
            m_thread = std::thread(std::move(m_entry));
        }
        catch (const std::system_error&)
        {
            return false;
        }
        return true;
    }

    void Join() override
    {
        // When the worker thread itself calls Join, the call does nothing: a thread cannot join
        // itself.
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

private:
    std::function<void()> m_entry;
    std::thread m_thread;
};
}  // namespace

std::unique_ptr<IWorkerThread> CPosixWorkerThreadFactory::Create(std::function<void()> entry)
{
    return std::make_unique<CPosixWorkerThread>(std::move(entry));
}
