#include "url/object.h"

#include <array>
#include <new>

#include "url/url.h"

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::Serialize(CArchive&)
{
    return true;
}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == nullptr)
        return nullptr;
    try
    {
        return m_pfnCreateObject();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass)
    {
        if (p == pBaseClass)
            return true;
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    // A fixed table rather than self-registration at load time: the set of classes is
    // known, and nothing has to run before main for a lookup to work.
    static constexpr std::array<const CRuntimeClass*, 2> kClasses = {
        &CObject::classCObject,
        &CUniformResourceLocator::classCUniformResourceLocator,
    };
    for (const CRuntimeClass* pClass : kClasses)
    {
        if (name == pClass->m_lpszClassName)
            return pClass;
    }
    return nullptr;
}
