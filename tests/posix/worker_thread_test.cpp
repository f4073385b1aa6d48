/*
 * Checks the POSIX worker thread: its function runs only after Resume and only once, a second
 * Resume fails, Join returns at once before a start and after the end, and destroying a started
 * thread waits for its function.
 */
#include "platform/posix/posix_worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
TEST(WorkerThreadTest, RunsOnceWhenResumedAndJoinWaitsForTheEnd)
{
    CPosixWorkerThreadFactory factory;
    std::atomic<int> nRuns{0};
    auto pThread = factory.Create([&nRuns] { ++nRuns; });
    ASSERT_TRUE(pThread);
    pThread->Join();  // not started: nothing to wait for
    EXPECT_EQ(nRuns, 0);
    ASSERT_TRUE(pThread->Resume());
    EXPECT_FALSE(pThread->Resume());
    pThread->Join();
    EXPECT_EQ(nRuns, 1);
    pThread->Join();
}

TEST(WorkerThreadTest, DestroyingAStartedThreadWaitsForIt)
{
    CPosixWorkerThreadFactory factory;
    std::atomic<bool> bDone{false};
    {
        auto pThread = factory.Create([&bDone] { bDone = true; });
        ASSERT_TRUE(pThread->Resume());
    }
    EXPECT_TRUE(bDone);
}
}  // namespace
