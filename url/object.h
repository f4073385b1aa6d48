#pragma once
// The small object model the URL record lives in: a base class with a run-time class
// record, so that a record can be named, created from its name and serialised through
// an archive without knowing its type at the call site.

#include <memory>
#include <string_view>

class CArchive;
class CObject;

// One record per class: its name, the version of its archive form and how to make one.
struct CRuntimeClass
{
    const char* m_lpszClassName;
    unsigned m_wSchema;
    // Null for classes that cannot be created from their record.
    std::unique_ptr<CObject> (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new default-constructed object; null when the class is not creatable or
    // memory ran out.
    std::unique_ptr<CObject> CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The record of a class known to this module, looked up by its exact name; null
    // for an unknown name.
    static const CRuntimeClass* FromName(std::string_view name);
};

class CObject
{
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Stores the object into a storing archive or loads it from a loading one. False
    // when a load found malformed or truncated data, or a store ran out of memory.
    virtual bool Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* pClass) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
