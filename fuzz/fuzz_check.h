#pragma once
// A property a fuzz target expects of the code under test. When one breaks, the run
// must stop on that input: under libFuzzer the abort makes the input a finding; in the
// replay test (built with RIZUDA_FUZZ_REPLAY) it becomes a test failure that names it.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace rizuda_fuzz {

struct CheckFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const char* condition, const char* file, int line)
{
    std::string what = std::string(file) + ":" + std::to_string(line) + ": " + condition;
#ifdef RIZUDA_FUZZ_REPLAY
    throw CheckFailure(what);
#else
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
#endif
}

}  // namespace rizuda_fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::rizuda_fuzz::Fail(#condition, __FILE__, __LINE__))
