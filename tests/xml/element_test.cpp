/*
 * Exercises CXmlElement, the tree node type: path lookup with a per-document separator and "(n)"
 * indexes, text assembly with entity expansion through the owning document, child insertion and
 * removal through unique_ptr ownership, attribute search, deep copy and per-name child visits. A
 * fixture builds one tree under a document node. Most path and text tests run against it, so that
 * index, count and full-path results can be compared with known nodes. Nodes made by CreateElement
 * without a parent have no document, and several tests use them to show what happens without an
 * entity table, separator or error record.
 */
#include "xml/element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/document.h"

namespace {

// A small tree below the document node of a document:
//   A
//     B "b0" / B "b1" (with child C "c") / B "b2" / X
//   A
//     B "second A"
//   (text child with empty name)
class TreeTest : public ::testing::Test {
protected:
    // Children are appended in order, so the first A's three B's have indexes 0 to 2 and the
    // second A has index 1 among the A's. The nameless text node comes last.
    void SetUp() override {
        root = doc.GetDocumentNode();
        a0 = root->AddNewChild("A", kindElement);
        for (int i = 0; i < 3; ++i) {
            CXmlElement* b = a0->AddNewChild("B", kindElement);
            b->SetText("b" + std::to_string(i));
            bs.push_back(b);
        }
        // C sits under the middle B, so its path needs an index: A.B(1).C.
        c = bs[1]->AddNewChild("C", kindElement);
        c->SetText("c");
        a0->AddNewChild("X", kindElement);
        a1 = root->AddNewChild("A", kindElement);
        a1->AddNewChild("B", kindElement)->SetText("second A");
        text = root->AddNewChild(nullptr, kindText);
        text->SetText("t");
    }

    CXmlDocument doc;
    CXmlElement* root = nullptr;
    CXmlElement* a0 = nullptr;
    CXmlElement* a1 = nullptr;
    CXmlElement* c = nullptr;
    CXmlElement* text = nullptr;
    std::vector<CXmlElement*> bs;
};

// At each level FindByPath takes the child with the given name and occurrence index, then
// continues only into that child. Spaces and a sign inside the brackets are accepted, and text
// after ")" is ignored. Empty brackets are read as part of the name.
TEST_F(TreeTest, FindByPathIndexes) {
    const std::vector<std::pair<std::string, CXmlElement*>> cases = {
        {"", nullptr},
        {"A", a0},
        {"A(0)", a0},
        {"A(1)", a1},
        {"A(2)", nullptr},
        {"A(-1)", nullptr},
        {"A.B", bs[0]},
        {"A.B(1)", bs[1]},
        {"A.B( 2 )", bs[2]},
        {"A.B(2)xyz", bs[2]},
        {"A.B(+1)", bs[1]},
        {"A.B(1).C", c},
        {"A.B.C", nullptr},  // no backtracking to the second B
        {"A(1).B", a1->m_children[0].get()},
        {"A.B(2", nullptr},
        {"A.B)2(", nullptr},
        {"A.B()", nullptr},  // looks for a child named "B()"
        {"A.X.", a0->m_children[3].get()},  // an empty rest ends the walk
        {".B", nullptr},
        {"Q", nullptr},
    };
    // Every case is searched from the document node, and a failure names the path.
    for (const auto& [path, expected] : cases) EXPECT_EQ(root->FindByPath(path), expected) << path;
    EXPECT_EQ(doc.FindByPath("A(1).B"), a1->m_children[0].get());

    // Once a child is actually named "B()", the same path finds it.
    CXmlElement* odd = a0->AddNewChild("B()", kindElement);
    EXPECT_EQ(root->FindByPath("A.B()"), odd);
    // An empty first component matches a child with an empty name: the text node.
    EXPECT_EQ(root->FindByPath("(0)"), text);
}

// SplitPath yields the first name, its index and the remainder after the separator, with index 0
// when no number is read. Empty input returns false before touching index or rest. "A)2(.B" also
// returns false, yet it still fills the name, resets the index and sets the rest, so a false
// result does not mean the outputs are unchanged.
TEST_F(TreeTest, SplitPathResults) {
    std::string first, rest = "untouched";
    int index = 99;
    EXPECT_FALSE(root->SplitPath("", first, index, rest));
    EXPECT_EQ(index, 99);
    EXPECT_EQ(rest, "untouched");
    EXPECT_TRUE(root->SplitPath("A(3).B.C", first, index, rest));
    EXPECT_EQ(first, "A");
    EXPECT_EQ(index, 3);
    EXPECT_EQ(rest, "B.C");
    rest.clear();
    EXPECT_TRUE(root->SplitPath("A()", first, index, rest));
    EXPECT_EQ(first, "A()");
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(root->SplitPath("A(x)", first, index, rest));
    EXPECT_EQ(first, "A");
    EXPECT_EQ(index, 0);
    index = 5;
    EXPECT_FALSE(root->SplitPath("A)2(.B", first, index, rest));
    EXPECT_EQ(first, "A)2(");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(rest, "B");
    // An index too large for int still gives true and the bare name; only the name is checked
    // here.
    EXPECT_TRUE(root->SplitPath("A(99999999999)", first, index, rest));
    EXPECT_EQ(first, "A");
}

// The separator belongs to the document. A nul separator is refused and '.' kept. After switching
// to '/', dots are ordinary name characters, so "A.B" finds a node with that name, and GetFullPath
// builds paths with '/'.
TEST_F(TreeTest, PathSeparatorOfTheDocument) {
    EXPECT_FALSE(doc.SetPathSeparator('\0'));
    EXPECT_EQ(doc.GetPathSeparator(), '.');
    ASSERT_TRUE(doc.SetPathSeparator('/'));
    EXPECT_EQ(doc.FindByPath("A/B(1)/C"), c);
    EXPECT_EQ(doc.FindByPath("A.B"), nullptr);
    CXmlElement* dotted = root->AddNewChild("A.B", kindElement);
    EXPECT_EQ(doc.FindByPath("A.B"), dotted);
    std::string path;
    c->GetFullPath(path);
    EXPECT_EQ(path, "A/B(1)/C");
    // CountByPath splits on the new separator as well.
    EXPECT_EQ(doc.CountByPath("A/B"), 3);
}

// CountByPath walks to the node named by all components but the last, then counts that node's
// children matching the last name while ignoring any index on it. For example, A.B(3) still counts
// the three B's under the first A. An empty last name, as in "A.(2)", matches nothing.
TEST_F(TreeTest, CountByPath) {
    EXPECT_EQ(doc.CountByPath(""), 0);
    EXPECT_EQ(doc.CountByPath("A"), 2);
    EXPECT_EQ(doc.CountByPath("A(1)"), 0);  // no index syntax without a separator
    EXPECT_EQ(doc.CountByPath("A.B"), 3);
    EXPECT_EQ(doc.CountByPath("A.B(3)"), 3);
    EXPECT_EQ(doc.CountByPath("A(1).B"), 1);
    EXPECT_EQ(doc.CountByPath("A.B(1).C"), 1);
    EXPECT_EQ(doc.CountByPath("A.(2)"), 0);
    EXPECT_EQ(doc.CountByPath("Q.B"), 0);
    EXPECT_EQ(a0->CountByPath("B"), 3);
}

// GetIndexedName appends "(n)" only for an occurrence index above zero, so the first occurrence
// shows the bare name. Nodes with empty names, the document node included, give "".
TEST_F(TreeTest, IndexedNamesAndFullPaths) {
    std::string name;
    bs[0]->GetIndexedName(name);
    EXPECT_EQ(name, "B");
    bs[1]->GetIndexedName(name);
    EXPECT_EQ(name, "B(1)");
    bs[2]->GetIndexedName(name);
    EXPECT_EQ(name, "B(2)");
    c->GetIndexedName(name);
    EXPECT_EQ(name, "C");
    text->GetIndexedName(name);
    EXPECT_EQ(name, "");
    root->GetIndexedName(name);
    EXPECT_EQ(name, "");

    // GetFullPath joins indexed names from just below the document node down to the node, so the
    // result feeds straight back into FindByPath.
    std::string path;
    c->GetFullPath(path);
    EXPECT_EQ(path, "A.B(1).C");
    EXPECT_EQ(doc.FindByPath(path), c);
    a1->m_children[0]->GetFullPath(path);
    EXPECT_EQ(path, "A(1).B");
    a0->GetFullPath(path);
    EXPECT_EQ(path, "A");
    root->GetFullPath(path);
    EXPECT_EQ(path, "");
    // Every named node's full path finds it again.
    for (CXmlElement* node : {a0, a1, c, bs[0], bs[1], bs[2]}) {
        node->GetFullPath(path);
        EXPECT_EQ(doc.FindByPath(path), node) << path;
    }
}

// FindAncestor starts at the parent, so C never finds itself. CountDescendants excludes the node
// itself: a0 has three B's, C and X, which makes 5. The document counts two A's, those 5, the
// second A's B and the text node, which makes 9.
TEST_F(TreeTest, AncestorsAndCounts) {
    EXPECT_EQ(c->FindAncestor("A"), a0);
    EXPECT_EQ(c->FindAncestor("C"), nullptr);
    EXPECT_EQ(c->FindAncestor("B"), bs[1]);
    EXPECT_EQ(a0->CountDescendants(), 5);
    EXPECT_EQ(doc.CountDescendants(), 9);
    EXPECT_TRUE(root->IsParentless());
    EXPECT_FALSE(c->IsParentless());
    EXPECT_EQ(c->GetDocument(), &doc);
}

// GetText works depth first in document order, each node's own text before its children's, so "b1"
// precedes C's "c". GetOwnText returns only the node's own text.
TEST_F(TreeTest, TextIsAssembledInDocumentOrder) {
    std::string out;
    a0->GetText(out);
    EXPECT_EQ(out, "b0b1cb2");
    root->GetText(out);
    EXPECT_EQ(out, "b0b1cb2second At");
    std::string own;
    bs[1]->GetOwnText(own);
    EXPECT_EQ(own, "b1");
}

// Each case fills a new element E with children of the listed kinds and checks the joined text.
// Only text-kind children are expanded: CDATA keeps "&amp;". An unknown reference or a bare "&"
// leaves that child's whole text unexpanded, including an "&lt;" that would otherwise expand.
// Expansion runs once, so "&amp;lt;" becomes "&lt;" and not "<". Numeric references are expanded
// too.
TEST(ElementText, GetTextExpandsTextNodesOnly) {
    CXmlDocument doc;
    CXmlElement* root = doc.GetDocumentNode();
    struct Part {
        int kind;
        const char* text;
    };
    struct Case {
        std::vector<Part> parts;
        const char* expected;
    };
    const Case cases[] = {
        {{{kindText, "x"}, {kindElement, ""}, {kindText, "z"}}, "xz"},
        {{{kindComment, "c"}, {kindText, "t"}}, "ct"},
        {{{kindText, "&lt;b&gt;"}}, "<b>"},
        {{{kindCdata, "&amp;"}}, "&amp;"},
        {{{kindText, "a &lt; b &nosuch; c"}}, "a &lt; b &nosuch; c"},
        {{{kindText, "a & b"}}, "a & b"},
        {{{kindText, "&amp;lt;"}}, "&lt;"},
        {{{kindText, "x&#65;y"}}, "xAy"},
        {{{kindInstruction, "pi"}, {kindDeclaration, "d"}}, "pid"},
    };
    for (const auto& c : cases) {
        CXmlElement* e = root->AddNewChild("E", kindElement);
        for (const auto& p : c.parts) e->AddNewChild(nullptr, p.kind)->SetText(p.text);
        // The output is seeded with "junk" to show that GetText replaces it.
        std::string out = "junk";
        e->GetText(out);
        EXPECT_EQ(out, c.expected);
    }
    // An element's own text is not expanded, and a node without document expands nothing.
    CXmlElement* own = root->AddNewChild("O", kindElement);
    own->SetText("&lt;");
    std::string out;
    own->GetText(out);
    EXPECT_EQ(out, "&lt;");
    // This node has no document and so no entity table to consult, which leaves "&lt;" literal.
    auto loose = CXmlElement::CreateElement(nullptr, kindText, nullptr);
    loose->SetText("&lt;");
    loose->GetText(out);
    EXPECT_EQ(out, "&lt;");
}

// Whitespace-only text nodes, flagged by hand, surround an element B holding "x". The document's
// skipping setting decides whether GetText drops the flagged nodes.
TEST(ElementText, WhiteSpaceSkipping) {
    CXmlDocument doc;
    CXmlElement* a = doc.GetDocumentNode()->AddNewChild("A", kindElement);
    for (const char* t : std::initializer_list<const char*>{" ", nullptr, " "}) {
        if (t == nullptr) {
            a->AddNewChild("B", kindElement)->AddNewChild(nullptr, kindText)->SetText("x");
        } else {
            CXmlElement* blank = a->AddNewChild(nullptr, kindText);
            blank->SetText(t);
            blank->m_bWhitespaceOnly = true;
        }
    }
    std::string out;
    a->GetText(out);
    EXPECT_EQ(out, " x ");
    EXPECT_FALSE(doc.SetSkippingWhitespaceText(true));
    a->GetText(out);
    EXPECT_EQ(out, "x");
    // The return value true is the skipping state set two steps earlier.
    EXPECT_TRUE(doc.SetSkippingWhitespaceText(false));
}

// AddTextChild stores its input with the five predefined characters escaped, so GetText gives the
// input back. An existing "&amp;" is escaped again to "&amp;amp;", and empty input still adds a
// child.
TEST(ElementText, AddTextChildEscapes) {
    CXmlDocument doc;
    CXmlElement* e = doc.GetDocumentNode()->AddNewChild("E", kindElement);
    const std::pair<const char*, const char*> cases[] = {
        {"a<b&c", "a&lt;b&amp;c"},
        {"plain", "plain"},
        {"\"'<>&", "&quot;&apos;&lt;&gt;&amp;"},
        {"&amp;", "&amp;amp;"},
        {"", ""},
    };
    for (const auto& [in, stored] : cases) {
        ASSERT_TRUE(e->AddTextChild(in));
        CXmlElement* child = e->m_children.back().get();
        EXPECT_EQ(child->GetKind(), kindText);
        EXPECT_EQ(child->m_strText, stored);
        std::string back;
        child->GetText(back);
        EXPECT_EQ(back, in);
    }
}

// StripQuotes trims whitespace, removes a leading quote, then removes a trailing quote from what
// remains. It returns true only if that trailing quote was found. A lone quote counts as leading,
// so it gives "" and false.
TEST(ElementText, StripQuotesAndBracketedText) {
    const CXmlElement e;
    struct Case {
        const char* in;
        char quote;
        const char* out;
        bool result;
    };
    const Case cases[] = {
        {"  'abc'  ", '\'', "abc", true}, {"\"a b \"", '"', "a b", true}, {"'abc", '\'', "abc", false},
        {"abc'", '\'', "abc", true},      {"'", '\'', "", false},          {"''", '\'', "", true},
        {" \t\v\f\r\n", '\'', "", false}, {"'x\"", '"', "'x", true},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(e.StripQuotes(text, c.quote), c.result) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
    std::string out = "junk";
    // The result is the text between the first "<" and the next ">": "x<abc>y>" gives "abc". When
    // there is no such pair the output is cleared, not left as it was.
    e.GetBracketedText("x<abc>y>", out);
    EXPECT_EQ(out, "abc");
    e.GetBracketedText("x>abc", out);
    EXPECT_EQ(out, "");
    out = "junk";
    e.GetBracketedText("<abc", out);
    EXPECT_EQ(out, "");
    e.GetBracketedText("><>", out);
    EXPECT_EQ(out, "");
}

// Searching resumes after each inserted replacement, so replacing "a" with "aa" in "aaa" gives six
// a's instead of looping. An empty search string changes nothing.
TEST(ElementText, ReplaceAllDoesNotRescan) {
    std::string s = "aaa";
    ReplaceAll(s, "a", "aa");
    EXPECT_EQ(s, "aaaaaa");
    s = "abab";
    ReplaceAll(s, "", "x");
    EXPECT_EQ(s, "abab");
    ReplaceAll(s, "ab", "");
    EXPECT_EQ(s, "");
}

// InsertChild takes ownership, places the node at the given index, sets its parent and document
// from the parent, and returns the raw pointer. An index equal to the child count, or the default
// -1, appends.
TEST(ElementTree, InsertChildPositionsAndRefusals) {
    CXmlDocument doc;
    CXmlElement* parent = doc.GetDocumentNode()->AddNewChild("P", kindElement);
    CXmlElement* first = parent->AddNewChild("1", kindElement);
    CXmlElement* second = parent->AddNewChild("2", kindElement);

    auto front = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    front->SetName("0");
    CXmlElement* raw = parent->InsertChild(std::move(front), 0);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(parent->m_children[0].get(), raw);
    EXPECT_EQ(raw->GetParent(), parent);
    EXPECT_EQ(raw->GetDocument(), &doc);

    auto end = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    CXmlElement* endRaw = parent->InsertChild(std::move(end), 3);  // equal to the count: appended
    EXPECT_EQ(parent->m_children.back().get(), endRaw);
    auto end2 = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    CXmlElement* end2Raw = parent->InsertChild(std::move(end2));  // -1: appended
    EXPECT_EQ(parent->m_children.back().get(), end2Raw);

    // A null node is refused, and null is returned.
    EXPECT_EQ(parent->InsertChild(nullptr, 0), nullptr);
    // A node already among the children, or the node itself, changes nothing.
    EXPECT_EQ(parent->InsertChild(std::unique_ptr<CXmlElement>(first), 0), nullptr);
    EXPECT_EQ(parent->InsertChild(std::unique_ptr<CXmlElement>(parent), 0), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 5);
    EXPECT_EQ(parent->m_children[1].get(), first);
    EXPECT_EQ(parent->m_children[2].get(), second);

    // A removed child keeps its links and can be put back.
    std::unique_ptr<CXmlElement> removed = parent->RemoveChild(second);
    ASSERT_EQ(removed.get(), second);
    EXPECT_EQ(second->GetParent(), parent);
    EXPECT_EQ(parent->GetChildCount(), 4);
    EXPECT_EQ(parent->RemoveChild(second), nullptr);
    EXPECT_EQ(parent->InsertChild(std::move(removed), 1), second);
    EXPECT_EQ(parent->m_children[1].get(), second);
    // DestroyElement disposes of the node it is given and accepts null.
    CXmlElement::DestroyElement(parent->RemoveChild(second));
    CXmlElement::DestroyElement(nullptr);
    EXPECT_EQ(parent->GetChildCount(), 4);
}

// Walks use an int cursor. GetFirstChildPosition sets it to 0 and reports whether any child
// exists. GetNextChild returns the child at the cursor and advances; at the end, or with a cursor
// of -1, it returns false and nulls the output.
TEST(ElementTree, ChildAndAttributeWalks) {
    auto node = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    int pos = 5;
    CXmlElement* child = node.get();
    EXPECT_FALSE(node->GetFirstChildPosition(pos));
    EXPECT_EQ(pos, 0);
    EXPECT_FALSE(node->GetNextChild(pos, child));
    EXPECT_EQ(child, nullptr);
    // A null name is stored as "". Children of a node without a document have no document either.
    CXmlElement* x = node->AddNewChild("x", kindText);
    CXmlElement* y = node->AddNewChild(nullptr, kindElement);
    EXPECT_EQ(x->GetDocument(), nullptr);
    EXPECT_EQ(y->m_strName, "");
    ASSERT_TRUE(node->GetFirstChildPosition(pos));
    std::vector<CXmlElement*> seen;
    while (node->GetNextChild(pos, child)) seen.push_back(child);
    EXPECT_EQ(seen, (std::vector<CXmlElement*>{x, y}));
    pos = -1;
    EXPECT_FALSE(node->GetNextChild(pos, child));

    // Duplicate attribute names are kept. FindAttribute and both LookUp functions return the first
    // match in insertion order, with case-sensitive names. LookUpAttributeByName fills in the
    // value and LookUpAttributeByValue fills in the name; when nothing matches, the probe's name
    // stays as it was.
    node->m_attributes.push_back(std::make_unique<CXmlAttribute>("k", "v"));
    node->m_attributes.push_back(std::make_unique<CXmlAttribute>("k2", "v"));
    node->m_attributes.push_back(std::make_unique<CXmlAttribute>("k", "w"));
    EXPECT_EQ(node->GetAttributeCount(), 3);
    ASSERT_NE(node->FindAttribute("k"), nullptr);
    EXPECT_EQ(node->FindAttribute("k")->m_strValue, "v");
    EXPECT_EQ(node->FindAttribute("K"), nullptr);
    CXmlAttribute probe("k2", "");
    EXPECT_TRUE(node->LookUpAttributeByName(probe));
    EXPECT_EQ(probe.m_strValue, "v");
    CXmlAttribute byValue("", "w");
    EXPECT_TRUE(node->LookUpAttributeByValue(byValue));
    EXPECT_EQ(byValue.m_strName, "k");
    CXmlAttribute none("zz", "zz");
    EXPECT_FALSE(node->LookUpAttributeByName(none));
    EXPECT_FALSE(node->LookUpAttributeByValue(none));
    EXPECT_EQ(none.m_strName, "zz");

    CXmlAttribute* attribute = nullptr;
    // The attribute walk mirrors the child walk and leaves the output null once it ends.
    ASSERT_TRUE(node->GetFirstAttributePosition(pos));
    int count = 0;
    while (node->GetNextAttribute(pos, attribute)) ++count;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(attribute, nullptr);

    // RemoveAttributesByValue removes every attribute with that value, here both holding "v". That
    // leaves k=w for RemoveAttributesByName to remove.
    node->RemoveAttributesByValue("v");
    EXPECT_EQ(node->GetAttributeCount(), 1);
    node->RemoveAttributesByName("k");
    EXPECT_EQ(node->GetAttributeCount(), 0);
}

// GetAttributeValue expands entities through the owning document without changing the stored
// value. A value with an unknown reference comes back as stored. A missing attribute returns false
// and clears the output.
TEST(ElementTree, AttributeValuesExpandThroughTheDocument) {
    CXmlDocument doc;
    CXmlElement* e = doc.GetDocumentNode()->AddNewChild("E", kindElement);
    e->m_attributes.push_back(std::make_unique<CXmlAttribute>("a", "x &amp; y"));
    e->m_attributes.push_back(std::make_unique<CXmlAttribute>("b", "x &bad; y"));
    std::string value = "junk";
    EXPECT_TRUE(e->GetAttributeValue("a", value));
    EXPECT_EQ(value, "x & y");
    EXPECT_EQ(e->FindAttribute("a")->m_strValue, "x &amp; y");
    EXPECT_TRUE(e->GetAttributeValue("b", value));
    EXPECT_EQ(value, "x &bad; y");
    EXPECT_FALSE(e->GetAttributeValue("c", value));
    EXPECT_EQ(value, "");
}

// Kinds up to 6 are kept, and larger values read back as 0. SetAborted returns the value it was
// given in both cases shown.
TEST(ElementTree, KindsAndFlags) {
    CXmlElement e;
    const std::pair<std::uint32_t, int> kinds[] = {{0, 0}, {4, 4}, {6, 6}, {7, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& [in, stored] : kinds) {
        e.SetKind(in);
        EXPECT_EQ(e.GetKind(), stored) << in;
    }
    EXPECT_TRUE(e.SetAborted(true));
    EXPECT_TRUE(e.IsAborted());
    EXPECT_FALSE(e.SetAborted(false));
    CXmlParseCursor p;
    e.m_startPosition.m_nOffset = 7;
    e.GetStartPosition(p);
    EXPECT_EQ(p.m_nOffset, 7u);
    e.m_endPosition.m_nLine = 3;
    e.GetEndPosition(p);
    EXPECT_EQ(p.m_nLine, 3);
    // Clear keeps kind, positions and flags other than m_bClosed.
    e.SetKind(kindElement);
    e.SetName("n");
    e.SetText("t");
    e.m_bClosed = e.m_bSelfContained = true;
    e.AddNewChild("c", kindText);
    e.m_attributes.push_back(std::make_unique<CXmlAttribute>("k", "v"));
    e.Clear();
    EXPECT_EQ(e.GetKind(), kindElement);
    EXPECT_EQ(e.m_strName, "");
    EXPECT_EQ(e.m_strText, "");
    EXPECT_FALSE(e.m_bClosed);
    EXPECT_TRUE(e.m_bSelfContained);
    EXPECT_EQ(e.GetChildCount(), 0);
    EXPECT_EQ(e.GetAttributeCount(), 0);
    EXPECT_EQ(e.m_endPosition.m_nLine, 3);
}

// A tree with every field worth copying, below the document node.
void Build(CXmlElement* parent, int depth) {
    for (int i = 0; i < 2; ++i) {
        CXmlElement* e = parent->AddNewChild(("N" + std::to_string(depth) + std::to_string(i)).c_str(),
                                             depth % 2 ? kindElement : kindDeclaration);
        e->SetText("t" + std::to_string(i));
        e->m_bSelfContained = i == 0;
        e->m_bWhitespaceOnly = i == 1;
        e->m_bClosed = true;
        e->m_attributes.push_back(std::make_unique<CXmlAttribute>("a", std::to_string(depth)));
        if (depth < 3) Build(e, depth + 1);
    }
}

// Compares every copied field and each attribute pair recursively and requires the attributes to
// be distinct objects. It also checks that each child of b links to b as parent and to bDoc as
// document.
void ExpectSameTree(const CXmlElement& a, const CXmlElement& b, CXmlDocument* bDoc) {
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_strText, b.m_strText);
    EXPECT_EQ(a.m_nKind, b.m_nKind);
    EXPECT_EQ(a.m_bSelfContained, b.m_bSelfContained);
    EXPECT_EQ(a.m_bWhitespaceOnly, b.m_bWhitespaceOnly);
    EXPECT_EQ(a.m_bClosed, b.m_bClosed);
    ASSERT_EQ(a.GetAttributeCount(), b.GetAttributeCount());
    for (std::size_t i = 0; i < a.m_attributes.size(); ++i) {
        EXPECT_EQ(a.m_attributes[i]->m_strName, b.m_attributes[i]->m_strName);
        EXPECT_EQ(a.m_attributes[i]->m_strValue, b.m_attributes[i]->m_strValue);
        EXPECT_NE(a.m_attributes[i].get(), b.m_attributes[i].get());
    }
    ASSERT_EQ(a.GetChildCount(), b.GetChildCount());
    for (std::size_t i = 0; i < a.m_children.size(); ++i) {
        EXPECT_EQ(b.m_children[i]->GetParent(), &b);
        EXPECT_EQ(b.m_children[i]->GetDocument(), bDoc);
        ExpectSameTree(*a.m_children[i], *b.m_children[i], bDoc);
    }
}

// Assigning into a node that already sits in another document keeps that node's parent and
// document, drops its old children and deep-copies the content. The start position and abort flag
// are not copied, as the expectations show.
TEST(ElementTree, CopyFromIsDeepAndKeepsTheTargetsLinks) {
    CXmlDocument source;
    CXmlElement* top = source.GetDocumentNode()->AddNewChild("Top", kindElement);
    Build(top, 0);
    top->m_startPosition.m_nOffset = 42;
    top->m_bAborted = true;

    CXmlDocument target;
    CXmlElement* holder = target.GetDocumentNode()->AddNewChild("H", kindElement);
    CXmlElement* copy = holder->AddNewChild("old", kindText);
    copy->AddNewChild("stale", kindElement);
    *copy = *top;
    ExpectSameTree(*top, *copy, &target);
    EXPECT_EQ(copy->GetParent(), holder);
    EXPECT_EQ(copy->GetDocument(), &target);
    EXPECT_EQ(copy->m_startPosition.m_nOffset, 0u);
    EXPECT_FALSE(copy->IsAborted());
    EXPECT_EQ(copy->CountDescendants(), top->CountDescendants());

    // Copying a node from its own subtree, or onto itself, keeps the content sound.
    auto snapshot = CXmlElement::CreateElement(nullptr, kindNone, nullptr);
    snapshot->CopyFrom(*copy->m_children[1]);
    copy->CopyFrom(*copy->m_children[1]);
    ExpectSameTree(*snapshot, *copy, &target);
    const CXmlElement& self = *copy;
    copy->CopyFrom(self);
    ExpectSameTree(*snapshot, *copy, &target);
}

// Records each visited node's text and names the text at which Record sets the abort flag.
struct Seen {
    std::vector<std::string> texts;
    std::string abortAt;
};

void Record(void* context, CXmlElement* node) {
    auto* seen = static_cast<Seen*>(context);
    seen->texts.push_back(node->m_strText);
    if (node->m_strText == seen->abortAt) node->SetAborted(true);
}

// ForEachChildNamed visits, in order, only element-kind children whose name matches exactly; the
// text-kind "a" with text 2 is skipped. Once the callback aborts a node, the walk stops after it.
// The result is true even after an early stop, and an empty or null name visits nothing.
TEST(ElementTree, ForEachChildNamedVisitsElementsUntilAborted) {
    auto parent = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    const std::pair<const char*, int> children[] = {
        {"a", kindElement}, {"b", kindElement}, {"a", kindText}, {"a", kindElement}, {"a", kindElement}};
    int i = 0;
    for (const auto& [name, kind] : children) parent->AddNewChild(name, kind)->SetText(std::to_string(i++));
    Seen seen;
    EXPECT_TRUE(parent->ForEachChildNamed("a", Record, &seen));
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"0", "3", "4"}));
    Seen stop{{}, "3"};
    EXPECT_TRUE(parent->ForEachChildNamed("a", Record, &stop));
    EXPECT_EQ(stop.texts, (std::vector<std::string>{"0", "3"}));
    Seen none;
    EXPECT_TRUE(parent->ForEachChildNamed("", Record, &none));
    EXPECT_TRUE(parent->ForEachChildNamed(nullptr, Record, &none));
    EXPECT_TRUE(none.texts.empty());
}

// ReportError records through the node's document, using the node's name as the error name and its
// start and end positions as the range. Once the first report is stored, the parent's later report
// is not recorded.
TEST(ElementTree, ReportErrorNeedsADocumentAndTheFirstErrorWins) {
    auto loose = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    loose->ReportError("nowhere");  // no document: nothing to record, nothing to crash

    CXmlDocument doc;
    CXmlElement* b = doc.GetDocumentNode()->AddNewChild("b", kindElement);
    b->m_startPosition.m_nOffset = 3;
    b->m_endPosition.m_nOffset = 9;
    b->ReportError("Premature end of data.");
    b->GetParent()->ReportError("later");
    std::string name, message;
    CXmlParseCursor start, end;
    doc.GetError(name, start, end, &message);
    EXPECT_EQ(name, "b");
    EXPECT_EQ(message, "Premature end of data.");
    EXPECT_EQ(start.m_nOffset, 3u);
    EXPECT_EQ(end.m_nOffset, 9u);
    EXPECT_TRUE(doc.m_bError);
}

// Given a parent, CreateElement appends the new node to it and links the node to the parent's
// document, ignoring the document argument. With a typed null parent it returns null. The form
// without a parent takes the given document and maps the out-of-range kind 9 to kindNone.
TEST(ElementTree, CreateElementLinksToTheParentsDocument) {
    CXmlDocument doc, other;
    CXmlElement* child = CXmlElement::CreateElement(doc.GetDocumentNode(), kindText, &other);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetDocument(), &doc);
    EXPECT_EQ(child->GetKind(), kindText);
    EXPECT_EQ(doc.GetDocumentNode()->m_children.back().get(), child);
    CXmlElement* nullParent = nullptr;
    EXPECT_EQ(CXmlElement::CreateElement(nullParent, kindText, &doc), nullptr);
    auto root = CXmlElement::CreateElement(nullptr, 9, &other);
    EXPECT_EQ(root->GetKind(), kindNone);
    EXPECT_EQ(root->GetDocument(), &other);
    root->ClearParent();
    EXPECT_TRUE(root->IsParentless());
}

}  // namespace
