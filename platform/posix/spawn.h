#pragma once
// Starting external programs with an argument vector, never through a shell.

#include <string>
#include <sys/types.h>
#include <vector>

// Starts argv[0] (looked up on PATH when bSearchPath, else taken as a path) with the
// process's environment. With bQuiet its standard input, output and error are
// /dev/null. The child's id, or -1 when it could not be started.
pid_t SpawnProgram(const std::vector<std::string>& argv, bool bSearchPath, bool bQuiet);

// Waits for a child: its exit status, or -1 when it did not exit normally.
int WaitForChild(pid_t pid);

// Starts argv[0] (a path) in the directory, in a session of its own, not as our child:
// nothing waits for it and it outlives us. False when it could not be started (the
// directory or the program failed).
bool SpawnDetached(const std::vector<std::string>& argv, const std::string& directory);
