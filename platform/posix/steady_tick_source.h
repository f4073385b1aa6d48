#pragma once
// Milliseconds of the monotonic clock, cut to 32 bits like a tick counter.

#include "platform/tick_source.h"

class CSteadyTickSource : public ITickSource
{
public:
    std::uint32_t GetTickCount() override;
};
