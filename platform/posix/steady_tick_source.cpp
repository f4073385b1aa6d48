/*
 * Gives milliseconds of the steady clock cut to 32 bits, so readings wrap about every 49.7 days.
 */
#include "platform/posix/steady_tick_source.h"

#include <chrono>

std::uint32_t CSteadyTickSource::GetTickCount()
{
    auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
