#pragma once
// Limits of the configuration fetch. It runs before any window exists, so nobody could
// cancel it: a server that stalls or sends without end is cut off by these instead.

#include <cstdint>

constexpr long kConfigurationConnectTimeoutMs = 30 * 1000;
constexpr long kConfigurationTotalTimeoutMs = 120 * 1000;
constexpr std::uint64_t kConfigurationMaxBytes = 16 * 1024 * 1024;
// The configuration is read in blocks of this size.
constexpr std::size_t kConfigurationReadBlock = 4096;
