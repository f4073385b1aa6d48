/*
 * Holds an address as separate parts (scheme, server, port text and resource) plus the full
 * address text rebuilt from them. It also joins the object model through a class record, a factory
 * for creation by name, and Serialize. Parse and SetFromFileLocation each clear the record, fill
 * the parts and finish with BuildUrl, so m_strUrl follows from the parts. Compare and IsEqual look
 * only at m_strUrl. Parse, SetFromFileLocation, CopyFrom and BuildUrl catch bad_alloc and fall
 * back to an empty record or empty address text.
 */
#include "url/url.h"

#include <new>
#include <string_view>

#include "url/archive.h"

// Schema 1 is the archive form of Serialize below: five strings in field order.
const CRuntimeClass CUniformResourceLocator::classCUniformResourceLocator = {
    "CUniformResourceLocator", 1, &CUniformResourceLocator::CreateObject, &CObject::classCObject};

CUniformResourceLocator::CUniformResourceLocator(const char* pszAddress)
{
    // A null address leaves the record empty, because Parse clears it first.
    Parse(pszAddress);
}

CUniformResourceLocator::CUniformResourceLocator(const CUniformResourceLocator& other) : CObject()
{
    // If memory runs out, CopyFrom leaves the new copy empty rather than partly filled.
    CopyFrom(other);
}

CUniformResourceLocator::~CUniformResourceLocator()
{
    Empty();
}

const CRuntimeClass* CUniformResourceLocator::GetRuntimeClass() const
{
    return &classCUniformResourceLocator;
}

// This function is the factory stored in the class record, so CRuntimeClass::CreateObject can make
// one from its name. It returns null when memory runs out.
std::unique_ptr<CObject> CUniformResourceLocator::CreateObject()
{
    try
    {
        return std::make_unique<CUniformResourceLocator>();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool CUniformResourceLocator::Serialize(CArchive& ar)
{
    // This field order is the schema-1 archive form. Changing the order or the count would misread
    // archives stored earlier.
    std::string* const fields[] = {&m_strScheme, &m_strServer, &m_strResource, &m_strPortText, &m_strUrl};
    if (ar.IsStoring())
    {
        for (const std::string* pField : fields)
        {
            if (!ar.WriteString(*pField))
                return false;
        }
        return true;
    }
    // Loaded into a scratch record first, so that a truncated archive leaves an empty
    // record rather than a mix of old and new parts. The address is taken as stored,
    // not rebuilt.
    CUniformResourceLocator loaded;
    std::string* const loadedFields[] = {&loaded.m_strScheme, &loaded.m_strServer, &loaded.m_strResource,
                                         &loaded.m_strPortText, &loaded.m_strUrl};
    for (std::string* pField : loadedFields)
    {
        if (!ar.ReadString(*pField))
        {
            // On a failed load this record is emptied, and its earlier contents are lost.
            Empty();
            return false;
        }
    }
    // Swapping moves the loaded strings in without copying. The old values leave with the scratch
    // record.
    for (int i = 0; i < 5; ++i)
        fields[i]->swap(*loadedFields[i]);
    return true;
}

namespace
{
unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
}  // namespace

int CUniformResourceLocator::Compare(const CUniformResourceLocator& other) const
{
    // Only ASCII letters are folded: in UTF-8 that never touches a byte of a multibyte
    // character, which a locale-dependent fold could.
    const std::string& a = m_strUrl;
    const std::string& b = other.m_strUrl;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const int ca = LowerAscii(static_cast<unsigned char>(a[i]));
        const int cb = LowerAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void CUniformResourceLocator::Parse(const char* pszAddress)
{
    Empty();
    if (pszAddress == nullptr)
        return;
    try
    {
        // ':' and '/' are ASCII, so a byte search never matches inside a multibyte
        // UTF-8 character.
        const std::string_view address(pszAddress);
        const std::size_t nColon = address.find(':');
        // Without a colon there is no scheme, and the record stays empty.
        if (nColon == std::string_view::npos)
            return;
        m_strScheme.assign(address.substr(0, nColon));

        std::string_view rest = address.substr(nColon + 1);
        const std::size_t nFirstNonSlash = rest.find_first_not_of('/');
        // When only slashes follow the colon, the rest becomes empty and so does the server.
        rest.remove_prefix(nFirstNonSlash == std::string_view::npos ? rest.size() : nFirstNonSlash);

        const std::size_t nSlash = rest.find('/');
        if (nSlash == std::string_view::npos)
        {
            m_strServer.assign(rest);
        }
        else
        {
            m_strServer.assign(rest.substr(0, nSlash));
            m_strResource.assign(rest.substr(nSlash + 1));
        }

        // User information in front of the host is not recognised: its ':' is taken
        // for the port separator.
        const std::size_t nPortColon = m_strServer.find(':');
        if (nPortColon != std::string::npos)
        {
            // The port is kept as text and never checked for being a number.
            m_strPortText.assign(m_strServer, nPortColon + 1);
            m_strServer.erase(nPortColon);
        }
        BuildUrl();
    }
    catch (const std::bad_alloc&)
    {
        Empty();
    }
}

void CUniformResourceLocator::SetFromFileLocation(const CNetworkFileLocation& location)
{
    Empty();
    try
    {
        m_strScheme = "file";
        m_strServer = location.m_strMachineName;
        m_strResource = location.m_strShareName + "/" + location.m_strPath;
        for (char& c : m_strResource)
        {
            if (c == '\\')
                c = '/';
        }
        BuildUrl();
    }
    catch (const std::bad_alloc&)
    {
        Empty();
    }
}

void CUniformResourceLocator::CopyFrom(const CUniformResourceLocator& other)
{
    if (&other == this)
        return;
    try
    {
        // Fields are assigned one at a time. A failure part way through empties the record instead
        // of leaving it half-copied.
        m_strScheme = other.m_strScheme;
        m_strServer = other.m_strServer;
        m_strResource = other.m_strResource;
        m_strPortText = other.m_strPortText;
        m_strUrl = other.m_strUrl;
    }
    catch (const std::bad_alloc&)
    {
        Empty();
    }
}

void CUniformResourceLocator::Empty()
{
    m_strScheme.clear();
    m_strServer.clear();
    m_strResource.clear();
    m_strPortText.clear();
    m_strUrl.clear();
}

void CUniformResourceLocator::BuildUrl()
{
    try
    {
        std::string url;
        // The extra 5 covers "://", the port ':' and the '/' before the resource.
        url.reserve(m_strScheme.size() + m_strServer.size() + m_strPortText.size() + m_strResource.size() + 5);
        url += m_strScheme;
        url += "://";
        url += m_strServer;
        if (!m_strPortText.empty())
        {
            url += ':';
            url += m_strPortText;
        }
        // The '/' is always added, even when the resource is empty.
        url += '/';
        url += m_strResource;
        m_strUrl.swap(url);
    }
    catch (const std::bad_alloc&)
    {
        // On failure only the address text is cleared. The parts stay as they were.
        m_strUrl.clear();
    }
}

bool CUniformResourceLocator::IsEqual(const CUniformResourceLocator& other) const
{
    return Compare(other) == 0;
}

CUniformResourceLocator& CUniformResourceLocator::operator=(const char* pszAddress)
{
    Parse(pszAddress);
    return *this;
}

CUniformResourceLocator& CUniformResourceLocator::operator=(const CUniformResourceLocator& other)
{
    CopyFrom(other);
    return *this;
}

CUniformResourceLocator& CUniformResourceLocator::operator=(const CNetworkFileLocation& location)
{
    SetFromFileLocation(location);
    return *this;
}
