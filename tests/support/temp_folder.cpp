/*
 * Makes a unique folder from a template with mkdtemp. When that fails the path stays empty, so
 * Write refuses. On destruction the whole tree is removed and errors are ignored.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

CTempFolder::CTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/rizuda-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr)
        m_strPath = buffer.data();
}

CTempFolder::~CTempFolder()
{
    if (!m_strPath.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_strPath, ignored);
    }
}

std::string CTempFolder::File(const std::string& name) const
{
    return m_strPath + "/" + name;
}

bool CTempFolder::Write(const std::string& name, const std::string& content) const
{
    if (m_strPath.empty())
        return false;
    std::filesystem::path path = File(name);
    std::error_code error;
    // A failure here is not reported by itself: the open below then fails, and the flush returns
    // false.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out.flush());
}
