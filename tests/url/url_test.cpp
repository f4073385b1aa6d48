#include "url/url.h"

#include <gtest/gtest.h>

#include <string>

#include "url/archive.h"

namespace
{
struct ParseCase
{
    const char* address;
    const char* scheme;
    const char* server;
    const char* port;
    const char* resource;
    const char* url;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.address << '"';
}

void ExpectParts(const CUniformResourceLocator& u, const ParseCase& c)
{
    EXPECT_EQ(u.m_strScheme, c.scheme);
    EXPECT_EQ(u.m_strServer, c.server);
    EXPECT_EQ(u.m_strPortText, c.port);
    EXPECT_EQ(u.m_strResource, c.resource);
    EXPECT_EQ(u.m_strUrl, c.url);
}

class ParseTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTest, SplitsAndRebuilds)
{
    const ParseCase& c = GetParam();
    ExpectParts(CUniformResourceLocator(c.address), c);

    // Parsing over a filled record leaves nothing of the old parts behind.
    CUniformResourceLocator reused("old://host:1/old");
    reused = c.address;
    ExpectParts(reused, c);
}

const ParseCase kParseCases[] = {
    {"proto://server:81/dir/file.xml?x=1", "proto", "server", "81", "dir/file.xml?x=1",
     "proto://server:81/dir/file.xml?x=1"},
    {"proto://server", "proto", "server", "", "", "proto://server/"},
    {"PROTO://Server/a", "PROTO", "Server", "", "a", "PROTO://Server/a"},
    // No ':' at all: nothing is taken, the rebuilt address included.
    {"server/path.xml", "", "", "", "", ""},
    {"", "", "", "", "", ""},
    // Every leading slash goes, so the first path segment becomes the host.
    {"proto:///path", "proto", "path", "", "", "proto://path/"},
    {"proto:////a/b", "proto", "a", "", "b", "proto://a/b"},
    // User information is not recognised: its ':' separates the port.
    {"http://name:secret@host/x/y", "http", "name", "secret@host", "x/y", "http://name:secret@host/x/y"},
    {"abc:def", "abc", "def", "", "", "abc://def/"},
    // An empty port text is dropped from the rebuilt address.
    {"http://h:/x", "http", "h", "", "x", "http://h/x"},
    {"http://h/a//b/", "http", "h", "", "a//b/", "http://h/a//b/"},
    {":", "", "", "", "", ":///"},
    {"a:b:c:d/e:f", "a", "b", "c:d", "e:f", "a://b:c:d/e:f"},
    // Bytes outside ASCII pass through untouched.
    {"http://h\xC3\xA9te/f\xC3\xBC.xml", "http", "h\xC3\xA9te", "", "f\xC3\xBC.xml",
     "http://h\xC3\xA9te/f\xC3\xBC.xml"},
};

INSTANTIATE_TEST_SUITE_P(Addresses, ParseTest, testing::ValuesIn(kParseCases));

TEST(UrlTest, NullAddressEmptiesTheRecord)
{
    CUniformResourceLocator u("http://h/x");
    u.Parse(nullptr);
    ExpectParts(u, {"", "", "", "", "", ""});
    ExpectParts(CUniformResourceLocator(static_cast<const char*>(nullptr)), {"", "", "", "", "", ""});
}

TEST(UrlTest, CompareIgnoresAsciiCaseOnly)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    } const cases[] = {
        {"PROTO://Server/a", "proto://server/a", 0},
        {"http://h/a", "http://h/b", -1},
        {"http://h/B", "http://h/a", 1},
        {"http://h/a", "http://h/ab", -1},
        {"http://h/ab", "http://h/a", 1},
        {"", "", 0},
        // Only ASCII letters fold: the two bytes of an upper- and a lower-case e-acute differ.
        {"http://h/\xC3\x89", "http://h/\xC3\xA9", -1},
        // Bytes compare unsigned: a byte above 0x7F sorts after every ASCII byte.
        {"http://h/\xC3", "http://h/z", 1},
    };
    for (const Case& c : cases)
    {
        const CUniformResourceLocator a(c.a), b(c.b);
        const int n = a.Compare(b);
        const int sign = (n > 0) - (n < 0);
        EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(-sign, [&] { int m = b.Compare(a); return (m > 0) - (m < 0); }()) << c.b << " vs " << c.a;
        EXPECT_EQ(a.IsEqual(b), c.sign == 0) << c.a << " vs " << c.b;
    }
}

TEST(UrlTest, FileLocationTurnsBackslashesOfShareAndPath)
{
    CUniformResourceLocator u("http://h:8/x");
    u.SetFromFileLocation({"machine", "share\\sub", "dir\\file.txt"});
    ExpectParts(u, {"", "file", "machine", "", "share/sub/dir/file.txt", "file://machine/share/sub/dir/file.txt"});

    CUniformResourceLocator assigned;
    assigned = CNetworkFileLocation{"m\\x", "s", ""};
    // The machine name is taken as given; only the resource has its backslashes turned.
    ExpectParts(assigned, {"", "file", "m\\x", "", "s/", "file://m\\x/s/"});
}

TEST(UrlTest, CopyAssignAndEmpty)
{
    CUniformResourceLocator source("proto://server:81/dir");
    // Parts that disagree with the rebuilt address show that copying takes all five
    // strings as they are instead of rebuilding.
    source.m_strUrl = "kept as is";

    CUniformResourceLocator copied;
    copied.CopyFrom(source);
    ExpectParts(copied, {"", "proto", "server", "81", "dir", "kept as is"});

    CUniformResourceLocator assigned("x://y");
    assigned = source;
    ExpectParts(assigned, {"", "proto", "server", "81", "dir", "kept as is"});

    CUniformResourceLocator constructed(source);
    ExpectParts(constructed, {"", "proto", "server", "81", "dir", "kept as is"});

    assigned = assigned;
    ExpectParts(assigned, {"", "proto", "server", "81", "dir", "kept as is"});

    assigned.Empty();
    ExpectParts(assigned, {"", "", "", "", "", ""});
}

TEST(UrlTest, BuildUrlFollowsTheParts)
{
    CUniformResourceLocator u;
    u.BuildUrl();
    EXPECT_EQ(u.m_strUrl, ":///");
    u.m_strScheme = "https";
    u.m_strServer = "example.org";
    u.m_strPortText = "8443";
    u.m_strResource = "a b?c";
    u.BuildUrl();
    EXPECT_EQ(u.m_strUrl, "https://example.org:8443/a b?c");
}

TEST(RuntimeClassTest, CreatesARecordFromItsName)
{
    const CRuntimeClass* pClass = CRuntimeClass::FromName("CUniformResourceLocator");
    ASSERT_NE(pClass, nullptr);
    EXPECT_STREQ(pClass->m_lpszClassName, "CUniformResourceLocator");
    EXPECT_EQ(pClass->m_wSchema, 1u);
    EXPECT_TRUE(pClass->IsDerivedFrom(&CObject::classCObject));

    std::unique_ptr<CObject> pObject = pClass->CreateObject();
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetRuntimeClass(), pClass);
    EXPECT_TRUE(pObject->IsKindOf(&CObject::classCObject));
    const auto* pUrl = dynamic_cast<CUniformResourceLocator*>(pObject.get());
    ASSERT_NE(pUrl, nullptr);
    ExpectParts(*pUrl, {"", "", "", "", "", ""});

    EXPECT_NE(CUniformResourceLocator::CreateObject(), nullptr);
}

TEST(RuntimeClassTest, UnknownNamesAndTheBaseClass)
{
    EXPECT_EQ(CRuntimeClass::FromName("cuniformresourcelocator"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CUniformResourceLocatorX"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(""), nullptr);

    const CRuntimeClass* pBase = CRuntimeClass::FromName("CObject");
    ASSERT_EQ(pBase, &CObject::classCObject);
    EXPECT_EQ(pBase->CreateObject(), nullptr);
    EXPECT_FALSE(pBase->IsDerivedFrom(&CUniformResourceLocator::classCUniformResourceLocator));
}

TEST(UrlSerializeTest, StoresTheFiveStringsInFieldOrder)
{
    CUniformResourceLocator u("ab://cd:1/e");
    std::string bytes;
    CArchive store(bytes, CArchive::store);
    ASSERT_TRUE(u.Serialize(store));
    EXPECT_EQ(bytes, std::string("\x02" "ab" "\x02" "cd" "\x01" "e" "\x01" "1" "\x0B" "ab://cd:1/e"));
}

TEST(UrlSerializeTest, LoadGivesBackTheSameStrings)
{
    CUniformResourceLocator u("proto://server:81/dir/file.xml?x=1");
    u.m_strResource.assign(300, 'r');  // long enough for the three-byte prefix
    u.m_strUrl = "not rebuilt on load";
    std::string bytes;
    CArchive store(bytes, CArchive::store);
    ASSERT_TRUE(u.Serialize(store));
    // scheme (1 + 5), server (1 + 6), then the 300-byte resource with its prefix.
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(13, 3), std::string("\xFF\x2C\x01"));

    CUniformResourceLocator loaded("old://host/");
    CArchive load(bytes, CArchive::load);
    ASSERT_TRUE(loaded.Serialize(load));
    EXPECT_EQ(load.GetPosition(), bytes.size());
    ExpectParts(loaded, {"", u.m_strScheme.c_str(), u.m_strServer.c_str(), u.m_strPortText.c_str(),
                         u.m_strResource.c_str(), "not rebuilt on load"});
}

TEST(UrlSerializeTest, TruncatedArchiveLeavesAnEmptyRecord)
{
    CUniformResourceLocator u("proto://server:81/dir");
    std::string bytes;
    CArchive store(bytes, CArchive::store);
    ASSERT_TRUE(u.Serialize(store));
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        std::string truncated = bytes.substr(0, cut);
        CArchive load(truncated, CArchive::load);
        CUniformResourceLocator loaded("old://host:2/old");
        EXPECT_FALSE(loaded.Serialize(load)) << "cut at " << cut;
        ExpectParts(loaded, {"", "", "", "", "", ""});
    }
}

TEST(UrlSerializeTest, ArchiveOfTheWrongDirectionIsRefused)
{
    std::string bytes = "\x01x";
    CArchive load(bytes, CArchive::load);
    CUniformResourceLocator u("a://b/c");
    // A store into a loading archive writes nothing.
    EXPECT_FALSE(load.WriteString("zz"));
    EXPECT_EQ(bytes, "\x01x");

    std::string empty;
    CArchive store(empty, CArchive::store);
    std::string s;
    EXPECT_FALSE(store.ReadString(s));
}
}  // namespace
