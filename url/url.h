#pragma once
// An address split into scheme, server, port and resource, with the address rebuilt
// from those parts. Every part is a plain substring of the text given: nothing is
// validated, case-folded, decoded or canonicalised. Only the server and resource parts
// matter to the configuration fetch; the rest of the interface is for other users.

#include <memory>
#include <string>

#include "url/object.h"

class CArchive;

// A file on another machine: machine name, share name and the path within the share.
struct CNetworkFileLocation
{
    std::string m_strMachineName;
    std::string m_strShareName;
    std::string m_strPath;
};

class CUniformResourceLocator : public CObject
{
public:
    CUniformResourceLocator() = default;
    // Parses the address (null leaves the record empty).
    explicit CUniformResourceLocator(const char* pszAddress);
    CUniformResourceLocator(const CUniformResourceLocator& other);
    ~CUniformResourceLocator() override;

    const CRuntimeClass* GetRuntimeClass() const override;
    bool Serialize(CArchive& ar) override;

    // Negative, 0 or positive as m_strUrl sorts before, equal to or after the other's,
    // ignoring the case of ASCII letters.
    virtual int Compare(const CUniformResourceLocator& other) const;
    // Splits the address. Without a ':' (or with a null address) the record ends empty.
    virtual void Parse(const char* pszAddress);
    // file://machine/share/path, with backslashes of share and path turned into '/'.
    virtual void SetFromFileLocation(const CNetworkFileLocation& location);
    virtual void CopyFrom(const CUniformResourceLocator& other);
    virtual void Empty();
    // m_strUrl = scheme "://" server [":" port] "/" resource; the '/' is always there.
    virtual void BuildUrl();
    virtual bool IsEqual(const CUniformResourceLocator& other) const;

    CUniformResourceLocator& operator=(const char* pszAddress);
    CUniformResourceLocator& operator=(const CUniformResourceLocator& other);
    CUniformResourceLocator& operator=(const CNetworkFileLocation& location);

    // A new empty record, or null when memory ran out.
    static std::unique_ptr<CObject> CreateObject();
    static const CRuntimeClass classCUniformResourceLocator;

    std::string m_strScheme;
    std::string m_strServer;
    std::string m_strResource;
    std::string m_strPortText;
    std::string m_strUrl;
};
