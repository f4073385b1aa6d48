// CUniformResourceLocator: Parse keeps every part a plain substring of the address,
// BuildUrl's address parses back into the same parts, and the archive form loads back
// what was stored. The same bytes are also fed to the archive loader as a stored
// record, the way a corrupt file would reach it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "url/archive.h"
#include "url/url.h"

namespace {

bool SameParts(const CUniformResourceLocator& a, const CUniformResourceLocator& b)
{
    return a.m_strScheme == b.m_strScheme && a.m_strServer == b.m_strServer && a.m_strPortText == b.m_strPortText &&
           a.m_strResource == b.m_strResource && a.m_strUrl == b.m_strUrl;
}

void CheckParse(const std::string& address)
{
    CUniformResourceLocator url(address.c_str());
    const std::string text = address.c_str();  // Parse reads up to the first NUL
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
    {
        FUZZ_CHECK(url.m_strScheme.empty() && url.m_strServer.empty() && url.m_strPortText.empty() &&
                   url.m_strResource.empty() && url.m_strUrl.empty());
        return;
    }
    FUZZ_CHECK(url.m_strScheme == text.substr(0, colon));
    FUZZ_CHECK(url.m_strServer.find_first_of(":/") == std::string::npos);
    FUZZ_CHECK(url.m_strPortText.find('/') == std::string::npos);
    FUZZ_CHECK(text.size() >= url.m_strResource.size() &&
               text.compare(text.size() - url.m_strResource.size(), std::string::npos, url.m_strResource) == 0);
    std::string rebuilt = url.m_strScheme + "://" + url.m_strServer;
    if (!url.m_strPortText.empty())
        rebuilt += ":" + url.m_strPortText;
    rebuilt += "/" + url.m_strResource;
    FUZZ_CHECK(url.m_strUrl == rebuilt);

    // The rebuilt address splits into the same parts, except where the host and the
    // port are both empty: then nothing separates the slashes before the host from the
    // resource's, and the resource becomes the host.
    CUniformResourceLocator again(url.m_strUrl.c_str());
    if (!(url.m_strServer.empty() && url.m_strPortText.empty() && !url.m_strResource.empty()))
        FUZZ_CHECK(SameParts(url, again));
    FUZZ_CHECK(url.Compare(CUniformResourceLocator(url)) == 0);
    FUZZ_CHECK(url.IsEqual(again) == (url.Compare(again) == 0));

    std::string stored;
    {
        CArchive ar(stored, CArchive::store);
        FUZZ_CHECK(url.Serialize(ar));
    }
    CUniformResourceLocator loaded;
    CArchive ar(stored, CArchive::load);
    FUZZ_CHECK(loaded.Serialize(ar));
    FUZZ_CHECK(ar.GetPosition() == stored.size());
    FUZZ_CHECK(SameParts(url, loaded));
}

void CheckLoad(std::string bytes)
{
    CUniformResourceLocator loaded;
    CArchive ar(bytes, CArchive::load);
    if (!loaded.Serialize(ar))
    {
        FUZZ_CHECK(loaded.m_strScheme.empty() && loaded.m_strUrl.empty());
        return;
    }
    FUZZ_CHECK(ar.GetPosition() <= bytes.size());
    std::string stored;
    {
        CArchive out(stored, CArchive::store);
        FUZZ_CHECK(loaded.Serialize(out));
    }
    CUniformResourceLocator reloaded;
    CArchive in(stored, CArchive::load);
    FUZZ_CHECK(reloaded.Serialize(in));
    FUZZ_CHECK(SameParts(loaded, reloaded));
}

}  // namespace

int rizuda_fuzz_url_round_trip(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckParse(bytes);
    CheckLoad(bytes);
    return 0;
}
