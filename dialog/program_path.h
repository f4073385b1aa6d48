#pragma once
// Where the first answer's program lives: a path below the Program Files folder.

#include <string>

// Joins the folder and the configured relative path, backslashes read as "/". False
// when the relative path would leave the folder (an absolute path or a ".."
// component). directory is the program path up to its last "/".
bool ConfinedProgramPath(const std::string& folder, const std::string& relative, std::string& program,
                         std::string& directory);
