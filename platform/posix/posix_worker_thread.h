/*
 * Declares the factory for worker threads that run on std::thread.
 */
#pragma once
// Worker threads on std::thread.

#include "platform/worker_thread.h"

class CPosixWorkerThreadFactory : public IWorkerThreadFactory
{
public:
    std::unique_ptr<IWorkerThread> Create(std::function<void()> entry) override;
};
