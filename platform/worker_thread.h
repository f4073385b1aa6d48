#pragma once
// The download worker's thread: made first, started later, waited for once.

#include <functional>
#include <memory>

class IWorkerThread
{
public:
    // Destroying a started thread that was not joined waits for it.
    virtual ~IWorkerThread() = default;
    // Starts the entry function on its own thread. False when the thread can't start.
    virtual bool Resume() = 0;
    // Waits without limit for the entry function to return. Nothing when not started.
    virtual void Join() = 0;
};

class IWorkerThreadFactory
{
public:
    virtual ~IWorkerThreadFactory() = default;
    // A thread object that will run entry once resumed. Null on failure.
    virtual std::unique_ptr<IWorkerThread> Create(std::function<void()> entry) = 0;
};
