// The entities a document knows: names written as references ("&name;") with their
// replacement texts, kept sorted by name so look-ups are binary searches.
//
// Parameter entities share the table with general entities, in the same "&name;" form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CXmlEntityTable {
public:
    CXmlEntityTable() = default;
    CXmlEntityTable(const CXmlEntityTable& other) = default;

    // Checks the name ("&", Letter/'_'/':', NameChars, ";") and the value (no '%'),
    // replaces character references in the value by their byte, then inserts the entity
    // or replaces the value of an existing one. False changes nothing.
    bool Add(std::string_view strName, std::string_view strValue);

    void CopyFrom(const CXmlEntityTable& other);
    void RemoveAll();

    // Walks the entities in name order.
    bool GetFirstPosition(int& nPosition) const;
    bool GetNext(int& nPosition, std::string& strName, std::string& strValue) const;
    int GetCount() const { return static_cast<int>(m_names.size()); }

    // Is the reference well formed and known? On failure nRule names the XML 1.0 production
    // broken: 68 EntityRef, 66 CharRef, 5 Name, or 0 for a well-formed unknown name.
    bool CheckReference(std::string_view strReference, std::uint32_t& nRule) const;

    // The replacement of a named reference, or the byte of a character reference.
    bool LookUp(std::string_view strReference, std::string& strValue) const;

    CXmlEntityTable& operator=(const CXmlEntityTable& other);

    // Index of a name, or -1. Binary search.
    int FindName(std::string_view strName) const;

    std::vector<std::string> m_names;   // "&name;", sorted byte-wise, unique
    std::vector<std::string> m_values;  // at the index of their name
};
