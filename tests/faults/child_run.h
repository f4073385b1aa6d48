#pragma once
// Runs a piece of a test in a child process of its own, for faults that must not touch
// the test program: a file-size limit, a private mount of a tiny or read-only file
// system, a measure of peak memory. The child reports back lines of text.

#include <functional>
#include <string>
#include <vector>

struct ChildReport
{
    bool bExited = false;  // the child ran to its end (it did not crash or get killed)
    int nStatus = -1;      // its exit status
    std::vector<std::string> lines;
};

// Forks, runs body in the child and ends it with _exit(0); whatever body returns is
// sent back line by line. Call it before the test starts threads of its own.
ChildReport RunInChild(const std::function<std::vector<std::string>()>& body);

// In the child only: gives this process a mount namespace of its own and mounts a
// tmpfs of the given size (in KiB), optionally read-only, on folder. False when the
// system does not allow it (not root, no namespaces).
bool MountPrivateTmpfs(const std::string& folder, unsigned nSizeKiB, bool bReadOnly);

// Peak resident memory of this process so far, in KiB.
long PeakResidentKiB();
