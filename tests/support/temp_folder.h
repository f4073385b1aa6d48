#pragma once
// A folder of its own under $TMPDIR (or /tmp) for one test, removed with everything
// in it when the object goes away.

#include <string>

class CTempFolder
{
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return m_strPath; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;
    // Writes a file below the folder (creating its parent folders); false on failure.
    bool Write(const std::string& name, const std::string& content) const;

private:
    std::string m_strPath;
};
