// The hand-over between a worker and the main loop, on a plain GLib loop.

#include "platform/gtk/main_loop_bridge.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <atomic>
#include <thread>

namespace
{

// Runs a GLib main loop on the test's thread until quit() is called from it.
class MainLoopFixture : public ::testing::Test
{
protected:
    MainLoopFixture() : m_pLoop(g_main_loop_new(nullptr, FALSE)) {}
    ~MainLoopFixture() override { g_main_loop_unref(m_pLoop); }

    void Run() { g_main_loop_run(m_pLoop); }
    void Quit() { g_main_loop_quit(m_pLoop); }

    GMainLoop* m_pLoop;
};

TEST_F(MainLoopFixture, WorkerCallRunsOnTheMainLoopAndIsDoneWhenItReturns)
{
    CMainLoopBridge bridge;
    const std::thread::id mainThread = std::this_thread::get_id();
    int nValue = 0;  // plain int: the bridge's hand-over must order the accesses
    std::thread::id ranOn;
    bool bReturned = false;
    int nSeenAfterReturn = -1;

    std::thread worker([&] {
        bReturned = bridge.InvokeAndWait([&] {
            ranOn = std::this_thread::get_id();
            nValue = 42;
        });
        nSeenAfterReturn = nValue;
        bridge.Post([&] { Quit(); });
    });
    Run();
    worker.join();

    EXPECT_TRUE(bReturned);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(nSeenAfterReturn, 42);
}

TEST_F(MainLoopFixture, PostFromTheMainLoopRunsLaterNotInline)
{
    CMainLoopBridge bridge;
    std::vector<int> order;
    bridge.Post([&] {
        bridge.Post([&] {
            order.push_back(3);
            Quit();
        });
        order.push_back(2);
    });
    order.push_back(1);
    Run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainLoopFixture, InvokeOnTheOwnerThreadRunsAtOnce)
{
    CMainLoopBridge bridge;
    bool bRan = false;
    EXPECT_TRUE(bridge.InvokeAndWait([&] { bRan = true; }));
    EXPECT_TRUE(bRan);
}

TEST_F(MainLoopFixture, CloseReleasesAWaitingWorkerAndDropsItsCall)
{
    CMainLoopBridge bridge;
    std::atomic<bool> bRan{false};
    std::atomic<int> nResult{-1};
    // The main loop is not running, so the call stays queued until Close.
    std::thread worker([&] { nResult = bridge.InvokeAndWait([&] { bRan = true; }) ? 1 : 0; });
    // Waiting for the worker to be parked needs no clock: closing first is also
    // a valid order (the call is then refused outright).
    bridge.Close();
    worker.join();
    EXPECT_EQ(nResult, 0);
    // The queued call, if any, must not run once the loop turns again.
    bridge.Post([&] { Quit(); });  // dropped too: quit through GLib directly
    g_idle_add(
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        m_pLoop);
    Run();
    EXPECT_FALSE(bRan);
}

TEST_F(MainLoopFixture, WaitUntilSeesWhatThePublisherSet)
{
    CMainLoopBridge bridge;
    bool bAnswer = false;  // guarded by the bridge's lock
    bool bSeen = false;
    std::thread worker([&] {
        bSeen = bridge.WaitUntil([&] { return bAnswer; });
        bridge.Post([&] { Quit(); });
    });
    bridge.Post([&] { bridge.Publish([&] { bAnswer = true; }); });
    Run();
    worker.join();
    EXPECT_TRUE(bSeen);
}

}  // namespace
