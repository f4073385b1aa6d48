// One XML document: the document node at the top of the tree, the entity table, the
// completion callbacks, the parse and write settings, the declared version/encoding/
// standalone values and the first error of the last parse.
//
// Where the members are implemented:
//   document.cpp        construction, Reset, copying and appending, entities, callbacks,
//                       error record, settings and the forwarding operations
//   parse_*.cpp         Parse (the parse entry)
//   write_*.cpp         Write
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/data_source.h"
#include "xml/element.h"
#include "xml/entity_table.h"
#include "xml/flags.h"

// One registration of AddCallback.
struct CXmlCallbackRecord {
    std::string m_strName;
    ElementCallback m_pfnCallback = nullptr;
    void* m_pContext = nullptr;
};

class CXmlDocument {
public:
    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;  // copies go through CopyFrom / operator=

    // Replaces the document node by a new, empty one; null if it cannot be created.
    CXmlElement* CreateDocumentNode();
    void AddPredefinedEntities();
    void RemoveAllCallbacks() { m_callbacks.clear(); }
    // Adds an entity ("&name;" form); the five predefined names only with XMLF_REDEFINE_BUILTIN.
    bool AddEntity(std::string_view strName, std::string_view strValue);
    // Appends deep copies of the other document's top-level nodes.
    void Append(const CXmlDocument& other);
    void CopyFrom(const CXmlDocument& other);
    void CopyCallbacks(const CXmlDocument& other);
    int CountByPath(std::string_view strPath) const;
    // Back to the constructed state; writer layout, path separator and code page stay.
    void Reset();
    CXmlElement* FindByPath(std::string_view strPath) const;
    void GetWriteLayout(int& bIndent, int& nIndent, int& nIndentStep) const;
    // "UTF-16" when writeUtf16 is set, else the declared encoding.
    void GetEncoding(std::string& strEncoding) const;
    CXmlEntityTable* GetEntityTable() { return &m_entityTable; }
    const CXmlEntityTable* GetEntityTable() const { return &m_entityTable; }
    bool IsSkippingWhitespaceText() const { return m_bSkipWhitespaceText; }
    void GetNamePrefix(std::string& strPrefix) const { strPrefix = m_strNamePrefix; }
    int CountDescendants() const;
    char GetPathSeparator() const { return m_chPathSeparator; }
    std::uint32_t GetParseFlags() const { return m_nParseFlags; }
    // The error record; the message only when pstrMessage is given.
    void GetError(std::string& strName, CXmlParseCursor& start, CXmlParseCursor& end,
                  std::string* pstrMessage) const;
    CXmlElement* GetDocumentNode() const { return m_XML.get(); }
    void GetVersion(std::string& strVersion) const { strVersion = m_strVersion; }
    std::uint32_t GetOutputEncoding() const { return m_nWriteFlags; }
    bool GetStandalone() const { return m_bStandalone; }
    // The parse entry (parse_*.cpp): detects the encoding and parses the source's bytes.
    bool Parse(CXmlDataSource* pSource);
    bool LookUpEntity(std::string_view strReference, std::string& strValue) const;
    void SetWriteLayout(int bIndent, int nIndent, int nIndentStep);
    void SetCodePage(std::uint32_t nCodePage) { m_nCodePage = nCodePage; }
    void SetEncoding(const char* pszEncoding) { m_strEncoding = pszEncoding ? pszEncoding : ""; }
    // Returns the previous value.
    bool SetSkippingWhitespaceText(bool bSkip);
    void SetNamePrefix(const char* pszPrefix);
    // Refuses 0.
    bool SetPathSeparator(char chSeparator);
    // Returns the previous flags.
    std::uint32_t SetParseFlags(std::uint32_t nFlags);
    // Records the error unless one is recorded already: the first error wins.
    void SetError(std::string_view strName, const CXmlParseCursor& start, const CXmlParseCursor& end,
                  const char* pszMessage);
    bool SetStandalone(bool bStandalone) {
        m_bStandalone = bStandalone;
        return m_bStandalone;
    }
    std::uint32_t SetStrictParseFlags() { return SetParseFlags(XMLF_STRICT_PRESET); }
    void SetVersion(const char* pszVersion) { m_strVersion = pszVersion ? pszVersion : ""; }
    // Stores the write flags and picks the code page; returns the previous flags.
    std::uint32_t SetOutputEncoding(std::uint32_t nFlags);
    bool HasNamePrefix() const { return m_bNamePrefix; }
    // Serialises the document (write_*.cpp).
    void Write(CByteArray& output);
    bool AddCallback(const char* pszName, ElementCallback pfnCallback, void* pContext);
    bool GetFirstCallbackPosition(int& nPosition) const;
    // Calls the callbacks registered for the node's name; an exception thrown by one is
    // swallowed and the walk goes on.
    void NotifyElementComplete(CXmlElement* pNode);
    bool GetNextCallback(int& nPosition, std::string& strName, ElementCallback& pfnCallback,
                         void*& pContext) const;
    bool RemoveCallback(const char* pszName, ElementCallback pfnCallback, void* pContext);
    CXmlDocument& operator=(const CXmlDocument& other);
    CXmlDocument& operator+=(const CXmlDocument& other);

    // Fields, in their documented order.
    std::unique_ptr<CXmlElement> m_XML;
    std::vector<std::unique_ptr<CXmlCallbackRecord>> m_callbacks;
    CXmlEntityTable m_entityTable;
    bool m_bSkipWhitespaceText = false;
    int m_bIndent = 0;
    int m_nIndent = 0;
    int m_nIndentStep = 0;
    std::uint32_t m_nParseFlags = XMLF_DEFAULT;
    std::uint32_t m_nWriteFlags = writeSingleByte;
    bool m_bError = false;
    CXmlParseCursor m_errorStart;
    CXmlParseCursor m_errorEnd;
    std::string m_strErrorName;
    std::string m_strError;
    std::string m_strEncoding;
    bool m_bStandalone = true;
    std::string m_strVersion;
    std::string m_strNamePrefix;
    bool m_bNamePrefix = false;
    char m_chPathSeparator = '.';
    std::uint32_t m_nCodePage = XML_CODEPAGE_UTF8;
    // Storage of the document's nodes and attributes (see node_pool.h).
    CXmlNodePool m_nodePool;

    // Clears the error record: no error, positions (0, 1, 1), name and message empty.
    void ClearErrorRecord();
};
