#pragma once
// A millisecond counter for rate measurement; only differences of two readings
// mean anything, taken in unsigned 32-bit arithmetic.

#include <cstdint>

class ITickSource
{
public:
    virtual ~ITickSource() = default;
    // Any thread.
    virtual std::uint32_t GetTickCount() = 0;
};
