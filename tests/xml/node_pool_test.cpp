// Node storage: nodes and attributes live in their document's pool, yet each stays owned by
// its unique_ptr and may outlive the document or move to another one. The sanitizer build
// turns any block freed too early or twice into a failure here.
#include "xml/document.h"
#include "xml/node_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A document parsed from text (default flags).
std::unique_ptr<CXmlDocument> ParseText(const std::string& text) {
    auto doc = std::make_unique<CXmlDocument>();
    const CByteArray bytes(text.begin(), text.end());
    CXmlDataSource source;
    source.Attach(&bytes);
    EXPECT_TRUE(doc->Parse(&source));
    return doc;
}

// Nodes taken out of a document keep their document links; a caller that keeps them past
// the document points them elsewhere first.
void Relink(CXmlElement& node, CXmlDocument* pDocument) {
    node.SetDocument(pDocument);
    for (const auto& child : node.m_children) Relink(*child, pDocument);
}

constexpr const char* kTree = "<r><a k='1' l='2'>one<b m='3'>two</b></a><c/></r>";

TEST(NodePool, RemovedSubtreeOutlivesItsDocument) {
    auto doc = ParseText(kTree);
    CXmlElement* r = doc->FindByPath("r");
    ASSERT_NE(r, nullptr);
    std::unique_ptr<CXmlElement> a = r->RemoveChild(doc->FindByPath("r.a"));
    ASSERT_NE(a, nullptr);
    Relink(*a, nullptr);
    doc.reset();
    std::string text, value;
    a->GetOwnText(text);
    a->GetText(text);
    EXPECT_EQ(text, "onetwo");
    EXPECT_TRUE(a->GetAttributeValue("l", value));
    EXPECT_EQ(value, "2");
    // Growing the orphaned tree takes heap blocks; freeing mixes both kinds.
    ASSERT_NE(a->AddNewChild("d", kindElement), nullptr);
    a->m_attributes.push_back(std::make_unique<CXmlAttribute>("n", "4"));
    EXPECT_EQ(a->CountDescendants(), 4);
}

TEST(NodePool, NodesMovedToAnotherDocumentSurviveTheFirst) {
    auto first = ParseText(kTree);
    auto second = ParseText("<s></s>");
    CXmlElement* s = second->FindByPath("s");
    CXmlElement* r = first->FindByPath("r");
    CXmlElement* moved = s->InsertChild(r->RemoveChild(first->FindByPath("r.a")));
    ASSERT_NE(moved, nullptr);
    Relink(*moved, second.get());
    first.reset();
    // New nodes beside the moved ones come from the second document's pool.
    ASSERT_NE(moved->AddNewChild("e", kindElement), nullptr);
    CByteArray out;
    second->Write(out);
    const std::string written(out.begin(), out.end());
    EXPECT_NE(written.find("<s><a k=\"1\" l=\"2\">one<b m=\"3\">two</b><e></e></a></s>"), std::string::npos) << written;
    // Freeing the moved nodes goes back to the orphaned chunks, the rest to the live pool.
    s->DeleteChildren();
    EXPECT_EQ(second->CountDescendants(), 1);
}

TEST(NodePool, ReusedDocumentGivesTheSameTrees) {
    // Reset and parse again: freed blocks come back through the free lists.
    CXmlDocument doc;
    std::string first;
    for (int round = 0; round < 3; ++round) {
        doc.Reset();
        const CByteArray bytes(kTree, kTree + std::char_traits<char>::length(kTree));
        CXmlDataSource source;
        source.Attach(&bytes);
        ASSERT_TRUE(doc.Parse(&source));
        CByteArray out;
        doc.Write(out);
        const std::string written(out.begin(), out.end());
        if (round == 0) first = written;
        EXPECT_EQ(written, first);
        CXmlDocument copy;
        copy.CopyFrom(doc);
        CByteArray copied;
        copy.Write(copied);
        EXPECT_EQ(copied, out);
    }
}

TEST(NodePool, BlocksOfEverySizeAndOrder) {
    std::vector<std::pair<void*, std::size_t>> blocks;
    {
        CXmlNodePool pool;
        // Sizes across the classes and beyond the largest one, enough to need several chunks.
        for (int i = 0; i < 4000; ++i) {
            const std::size_t size = 8 + static_cast<std::size_t>(i % 37) * 9;
            void* p = pool.Allocate(size);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
            std::memset(p, i & 0xFF, size);
            blocks.emplace_back(p, size);
        }
        blocks.emplace_back(CXmlNodePool::AllocateLoose(40), 40);
        // Free every other block while the pool lives, then take blocks again.
        for (std::size_t i = 0; i < blocks.size(); i += 2) CXmlNodePool::Free(blocks[i].first, blocks[i].second);
        for (std::size_t i = 0; i < blocks.size(); i += 2) {
            blocks[i].first = pool.Allocate(blocks[i].second);
            std::memset(blocks[i].first, 0x5A, blocks[i].second);
        }
    }
    // The pool is gone: the remaining blocks still free their chunks one by one.
    for (auto& [p, size] : blocks) CXmlNodePool::Free(p, size);
    CXmlNodePool::Free(nullptr, 8);
}

}  // namespace
