/*
 * Builds the path of the program the first answer starts, refusing any configured path that could
 * escape the given folder.
 */
#include "dialog/program_path.h"

#include <algorithm>

bool ConfinedProgramPath(const std::string& folder, const std::string& relative, std::string& program,
                         std::string& directory)
{
    std::string path = relative;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.front() == '/')
        return false;
    std::string::size_type start = 0;
    while (start <= path.size())
    {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Only whole components match, so a..b passes.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    program = folder + "/" + path;
    // Folder F with a\b.exe gives program F/a/b.exe and directory F/a.
    directory = program.substr(0, program.rfind('/'));
    return true;
}
