// The libFuzzer entry of one target: every fuzz executable is this file compiled with
// RIZUDA_FUZZ_FUNCTION naming the target's body, so that the same bodies can be
// replayed by an ordinary test (tests/regressions) without libFuzzer.

#include <cstddef>
#include <cstdint>

int RIZUDA_FUZZ_FUNCTION(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RIZUDA_FUZZ_FUNCTION(data, size);
}
