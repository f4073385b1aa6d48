/*
 * Exercises CXmlDocument, which owns a tree rooted at a document node together with an entity
 * table, parse and output settings, an error record and a list of per-name element callbacks. Each
 * test builds a tree through the document node's AddNewChild and then checks how these parts act
 * on it. Callbacks fire from NotifyElementComplete. Reset restores the defaults except for a few
 * kept fields. Copy and append re-link the copied nodes to the receiving document. Several tests
 * read public members such as m_nCodePage and m_callbacks directly, to observe state that no
 * getter exposes.
 */
#include "xml/document.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A fresh document already has a document node of instruction kind, with no parent and pointing
// back at the document. It also has the five predefined entities and empty version, encoding and
// prefix.
TEST(Document, ConstructedState) {
    CXmlDocument doc;
    CXmlElement* node = doc.GetDocumentNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetKind(), kindInstruction);
    EXPECT_TRUE(node->IsParentless());
    EXPECT_EQ(node->GetDocument(), &doc);
    EXPECT_EQ(doc.GetParseFlags(), XMLF_DECL_OPTIONAL);
    EXPECT_EQ(doc.GetOutputEncoding(), static_cast<std::uint32_t>(writeSingleByte));
    EXPECT_EQ(doc.m_nCodePage, 65001u);
    EXPECT_EQ(doc.GetPathSeparator(), '.');
    EXPECT_TRUE(doc.GetStandalone());
    EXPECT_FALSE(doc.HasNamePrefix());
    EXPECT_FALSE(doc.IsSkippingWhitespaceText());
    // The outputs start at 9 so that the check fails if GetWriteLayout leaves them untouched.
    int on = 9, current = 9, step = 9;
    doc.GetWriteLayout(on, current, step);
    EXPECT_EQ(on + current + step, 0);
    const CXmlEntityTable* table = doc.GetEntityTable();
    ASSERT_EQ(table->GetCount(), 5);
    // The test expects the names to keep their ampersand and semicolon, in this order, each paired
    // by index with the value in m_values.
    EXPECT_EQ(table->m_names, (std::vector<std::string>{"&amp;", "&apos;", "&gt;", "&lt;", "&quot;"}));
    EXPECT_EQ(table->m_values, (std::vector<std::string>{"&", "'", ">", "<", "\""}));
    // The strings are seeded with "x" so that an empty concatenation shows each getter replaces
    // the string's contents.
    std::string version = "x", encoding = "x", prefix = "x";
    doc.GetVersion(version);
    doc.GetEncoding(encoding);
    doc.GetNamePrefix(prefix);
    EXPECT_EQ(version + encoding + prefix, "");
}

// AddEntity refuses the five predefined names while XMLF_REDEFINE_BUILTIN is unset, and it refuses
// a name containing a space. A name that merely begins like a predefined one, such as "&ampx;", is
// accepted.
TEST(Document, AddEntityProtectsThePredefinedNames) {
    CXmlDocument doc;
    for (const char* name : {"&amp;", "&apos;", "&gt;", "&lt;", "&quot;"})
        EXPECT_FALSE(doc.AddEntity(name, "x")) << name;
    EXPECT_TRUE(doc.AddEntity("&ampx;", "y"));
    std::string value;
    ASSERT_TRUE(doc.LookUpEntity("&ampx;", value));
    EXPECT_EQ(value, "y");
    // With the redefinition flag set, "&amp;" can be replaced, and LookUpEntity then returns "and"
    // instead of "&".
    doc.SetParseFlags(XMLF_REDEFINE_BUILTIN);
    EXPECT_TRUE(doc.AddEntity("&amp;", "and"));
    ASSERT_TRUE(doc.LookUpEntity("&amp;", value));
    EXPECT_EQ(value, "and");
    EXPECT_FALSE(doc.AddEntity("&bad name;", "v"));
    EXPECT_FALSE(doc.LookUpEntity("&nosuch;", value));
}

// Each setter returns the value it replaced, so the expectations chain. SetParseFlags returns the
// default. SetStrictParseFlags returns the 0x41 just set and installs its own set, which the next
// line reads back whole rather than merged with 0x41.
TEST(Document, SettingsReturnTheirPreviousValues) {
    CXmlDocument doc;
    EXPECT_EQ(doc.SetParseFlags(0x41), XMLF_DECL_OPTIONAL);
    EXPECT_EQ(doc.SetStrictParseFlags(), 0x41u);
    EXPECT_EQ(doc.GetParseFlags(), 0x0324u);
    // The first call returns false because skipping starts off; the second returns the true set by
    // the first.
    EXPECT_FALSE(doc.SetSkippingWhitespaceText(true));
    EXPECT_TRUE(doc.SetSkippingWhitespaceText(true));
    EXPECT_FALSE(doc.SetStandalone(false));
    EXPECT_FALSE(doc.GetStandalone());

    doc.SetNamePrefix("p");
    EXPECT_TRUE(doc.HasNamePrefix());
    std::string prefix;
    doc.GetNamePrefix(prefix);
    EXPECT_EQ(prefix, "p");
    // An empty string and a null pointer both clear the prefix, and afterwards GetNamePrefix
    // yields "".
    doc.SetNamePrefix("");
    EXPECT_FALSE(doc.HasNamePrefix());
    doc.SetNamePrefix("q");
    doc.SetNamePrefix(nullptr);
    EXPECT_FALSE(doc.HasNamePrefix());
    doc.GetNamePrefix(prefix);
    EXPECT_EQ(prefix, "");

    doc.SetVersion("1.1");
    doc.SetEncoding("latin1");
    std::string text;
    doc.GetVersion(text);
    EXPECT_EQ(text, "1.1");
    doc.GetEncoding(text);
    EXPECT_EQ(text, "latin1");
    // Choosing a UTF-16 output encoding makes GetEncoding report "UTF-16" in place of the "latin1"
    // stored by SetEncoding.
    doc.SetOutputEncoding(writeUtf16 | writeBigEndian);
    doc.GetEncoding(text);
    EXPECT_EQ(text, "UTF-16");
    // A null version reads back as an empty string.
    doc.SetVersion(nullptr);
    doc.SetEncoding(nullptr);
    doc.GetVersion(text);
    EXPECT_EQ(text, "");

    doc.SetWriteLayout(1, 4, 2);
    int on = 0, current = 0, step = 0;
    doc.GetWriteLayout(on, current, step);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(current, 4);
    EXPECT_EQ(step, 2);
}

// Each case sets a flag combination and checks the code page it selects. Only combinations with
// writeUtf8 and without writeSingleByte give 65001; the others give 0. The setter's return value
// is compared with the flags of the previous case, starting from the constructed default.
TEST(Document, OutputEncodingChoosesTheCodePage) {
    struct Case {
        std::uint32_t flags;
        std::uint32_t codePage;
    };
    const Case cases[] = {
        {writeUtf8, 65001},
        {writeUtf8 | writeSingleByte, 0},
        {writeSingleByte, 0},
        {writeCodePage, 0},
        {writeUtf16, 0},
        {writeUtf8 | writeUtf16, 65001},
    };
    CXmlDocument doc;
    std::uint32_t previous = doc.GetOutputEncoding();
    for (const auto& c : cases) {
        EXPECT_EQ(doc.SetOutputEncoding(c.flags), previous);
        EXPECT_EQ(doc.m_nCodePage, c.codePage) << c.flags;
        EXPECT_EQ(doc.GetOutputEncoding(), c.flags);
        previous = c.flags;
    }
    // SetCodePage writes m_nCodePage directly, independent of the encoding flags.
    doc.SetCodePage(1252);
    EXPECT_EQ(doc.m_nCodePage, 1252u);
}

// SetError records only while no error is recorded, so the second call is ignored. After
// ClearErrorRecord a new error is taken, and its null message reads back as "".
TEST(Document, FirstErrorWinsUntilCleared) {
    CXmlDocument doc;
    CXmlParseCursor start, end;
    start.m_nOffset = 1;
    end.m_nOffset = 2;
    doc.SetError("first", start, end, "one");
    doc.SetError("second", end, end, "two");
    std::string name;
    CXmlParseCursor s, e;
    // A null message pointer is accepted and only skips the message output.
    doc.GetError(name, s, e, nullptr);
    EXPECT_EQ(name, "first");
    EXPECT_EQ(s, start);
    EXPECT_EQ(e, end);
    std::string message;
    doc.GetError(name, s, e, &message);
    EXPECT_EQ(message, "one");
    doc.ClearErrorRecord();
    doc.SetError("n", start, end, nullptr);
    doc.GetError(name, s, e, &message);
    EXPECT_EQ(name, "n");
    EXPECT_EQ(message, "");
}

// Collects one entry per callback invocation, so the order and count of several callbacks sharing
// a context can be checked.
struct Calls {
    std::vector<std::string> log;
};

void First(void* context, CXmlElement* node) { static_cast<Calls*>(context)->log.push_back("first:" + node->m_strName); }
void Second(void* context, CXmlElement* node) { static_cast<Calls*>(context)->log.push_back("second:" + node->m_strName); }
// The callback logs before throwing, so the log shows that it ran even though its exception does
// not reach the test.
void Throws(void* context, CXmlElement*) {
    static_cast<Calls*>(context)->log.push_back("throws");
    throw std::runtime_error("callback failure");
}
// Aborts marks the completed node instead of logging, so a test can see the abort on the node
// itself.
void Aborts(void*, CXmlElement* node) { node->SetAborted(true); }

// A registration is identified by name, function and context together. The same triple is refused
// a second time, but a different context or name makes a new entry. Empty or null names and a null
// function are refused.
TEST(Document, CallbacksRegisterOnceAndRunInOrder) {
    CXmlDocument doc;
    Calls calls, other;
    EXPECT_TRUE(doc.AddCallback("a", First, &calls));
    EXPECT_FALSE(doc.AddCallback("a", First, &calls));
    EXPECT_TRUE(doc.AddCallback("a", First, &other));
    EXPECT_TRUE(doc.AddCallback("b", First, &calls));
    EXPECT_FALSE(doc.AddCallback("", First, &calls));
    EXPECT_FALSE(doc.AddCallback(nullptr, First, &calls));
    EXPECT_FALSE(doc.AddCallback("a", nullptr, &calls));
    EXPECT_TRUE(doc.AddCallback("a", Throws, &calls));
    EXPECT_TRUE(doc.AddCallback("a", Second, &calls));

    CXmlElement* a = doc.GetDocumentNode()->AddNewChild("a", kindElement);
    doc.NotifyElementComplete(a);  // the throwing callback does not stop the others
    doc.NotifyElementComplete(nullptr);
    // The callbacks for "a" run in registration order, each with its own context. Notifying a null
    // node runs nothing.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"first:a", "throws", "second:a"}));
    EXPECT_EQ(other.log, (std::vector<std::string>{"first:a"}));
    // Name matching is case-sensitive: an element named "A" triggers none of the "a" callbacks, so
    // the log stays at three entries.
    CXmlElement* upper = doc.GetDocumentNode()->AddNewChild("A", kindElement);
    doc.NotifyElementComplete(upper);
    EXPECT_EQ(calls.log.size(), 3u);

    int pos = 0;
    std::string name;
    ElementCallback fn = nullptr;
    void* ctx = nullptr;
    // The walk follows registration order. When it ends, GetNextCallback returns false and clears
    // the name, function and context outputs.
    ASSERT_TRUE(doc.GetFirstCallbackPosition(pos));
    std::vector<std::string> names;
    while (doc.GetNextCallback(pos, name, fn, ctx)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a", "b", "a", "a"}));
    EXPECT_EQ(name, "");
    EXPECT_EQ(fn, nullptr);
    EXPECT_EQ(ctx, nullptr);

    // RemoveCallback returns true even when nothing matches or the name is null. Only the first
    // call takes an entry away, leaving four of five.
    EXPECT_TRUE(doc.RemoveCallback("a", First, &calls));
    EXPECT_TRUE(doc.RemoveCallback("nothing", First, &calls));
    EXPECT_TRUE(doc.RemoveCallback(nullptr, First, &calls));
    EXPECT_EQ(doc.m_callbacks.size(), 4u);

    // CopyCallbacks replaces the target's list rather than appending to it. The "z" entry
    // disappears, and the first copied entry is the surviving "a" registration with context other.
    CXmlDocument copy;
    copy.AddCallback("z", Second, &calls);
    copy.CopyCallbacks(doc);
    EXPECT_EQ(copy.m_callbacks.size(), 4u);
    EXPECT_EQ(copy.m_callbacks[0]->m_pContext, &other);
    doc.RemoveAllCallbacks();
    EXPECT_FALSE(doc.GetFirstCallbackPosition(pos));
}

// An abort set inside a callback is still on the node after NotifyElementComplete returns.
TEST(Document, CallbackAbortIsVisibleOnTheNode) {
    CXmlDocument doc;
    doc.AddCallback("a", Aborts, nullptr);
    CXmlElement* a = doc.GetDocumentNode()->AddNewChild("a", kindElement);
    doc.NotifyElementComplete(a);
    EXPECT_TRUE(a->IsAborted());
}

// Fill adds an element with the given name holding a child with one text node, then a top-level
// comment. That gives two top-level nodes and four nodes in all.
void Fill(CXmlDocument& doc, const char* name) {
    CXmlElement* e = doc.GetDocumentNode()->AddNewChild(name, kindElement);
    e->AddNewChild("child", kindElement)->AddTextChild("x");
    doc.GetDocumentNode()->AddNewChild(nullptr, kindComment)->SetText("c");
}

// Every setting is changed before Reset, so each expectation below shows whether that setting was
// restored to its constructed value or kept.
TEST(Document, ResetKeepsLayoutSeparatorAndCodePage) {
    CXmlDocument doc;
    Fill(doc, "R");
    doc.AddEntity("&e;", "v");
    doc.AddCallback("R", First, nullptr);
    doc.SetParseFlags(0);
    doc.SetOutputEncoding(writeUtf8);
    doc.SetPathSeparator('/');
    doc.SetWriteLayout(1, 2, 3);
    doc.SetNamePrefix("p");
    doc.SetVersion("1.0");
    doc.SetEncoding("e");
    doc.SetStandalone(false);
    doc.SetSkippingWhitespaceText(true);
    doc.SetError("n", {}, {}, "m");
    doc.Reset();

    ASSERT_NE(doc.GetDocumentNode(), nullptr);
    EXPECT_EQ(doc.GetDocumentNode()->GetChildCount(), 0);
    EXPECT_EQ(doc.GetDocumentNode()->GetDocument(), &doc);
    EXPECT_EQ(doc.GetEntityTable()->GetCount(), 5);
    EXPECT_TRUE(doc.m_callbacks.empty());
    EXPECT_FALSE(doc.m_bError);
    EXPECT_EQ(doc.m_strError, "");
    EXPECT_EQ(doc.GetParseFlags(), XMLF_DECL_OPTIONAL);
    EXPECT_EQ(doc.GetOutputEncoding(), static_cast<std::uint32_t>(writeSingleByte));
    EXPECT_FALSE(doc.HasNamePrefix());
    EXPECT_TRUE(doc.GetStandalone());
    EXPECT_FALSE(doc.IsSkippingWhitespaceText());
    EXPECT_EQ(doc.m_strVersion + doc.m_strEncoding + doc.m_strNamePrefix, "");
    // Kept:
    EXPECT_EQ(doc.GetPathSeparator(), '/');
    EXPECT_EQ(doc.m_nCodePage, 65001u);
    int on = 0, current = 0, step = 0;
    doc.GetWriteLayout(on, current, step);
    // The three layout values are packed as digits so one comparison checks them all: 1, 2 and 3
    // give 123.
    EXPECT_EQ(on * 100 + current * 10 + step, 123);
}

// Copy assignment replaces the target's top-level nodes with deep copies, including the document
// node's text and kind, and re-links them to the target. The target keeps its own entity table.
// The += operator appends copies of the source's top-level nodes.
TEST(Document, CopyAndAppendTopLevelNodes) {
    CXmlDocument a, b;
    Fill(a, "R");
    a.AddEntity("&e;", "v");
    a.GetDocumentNode()->SetText("xml version=\"1.0\"");

    b = a;
    ASSERT_EQ(b.GetDocumentNode()->GetChildCount(), 2);
    EXPECT_EQ(b.GetDocumentNode()->m_strText, "xml version=\"1.0\"");
    EXPECT_EQ(b.GetDocumentNode()->GetKind(), kindInstruction);
    EXPECT_EQ(b.GetDocumentNode()->m_children[1]->GetKind(), kindComment);
    EXPECT_EQ(b.FindByPath("R.child")->GetDocument(), &b);
    EXPECT_EQ(b.GetEntityTable()->GetCount(), 5);  // entities are not copied
    std::string text;
    // GetText on R gathers the text below it, here the "x" of the child's text node.
    b.FindByPath("R")->GetText(text);
    EXPECT_EQ(text, "x");

    b += a;
    EXPECT_EQ(b.GetDocumentNode()->GetChildCount(), 4);
    EXPECT_EQ(b.CountByPath("R"), 2);
    EXPECT_EQ(b.FindByPath("R(1).child")->GetDocument(), &b);

    // Appending a document to itself copies its original top-level nodes once.
    b += b;
    // Four top-level nodes double to eight, and assigning the document to itself leaves those
    // eight in place.
    EXPECT_EQ(b.GetDocumentNode()->GetChildCount(), 8);
    const CXmlDocument& self = b;
    b = self;
    EXPECT_EQ(b.GetDocumentNode()->GetChildCount(), 8);
    // The count covers the eight top-level nodes plus the child and text node under each of the
    // four R copies.
    EXPECT_EQ(b.CountDescendants(), 8 + 4 * 2);

    // Without a document node nothing is appended or found.
    CXmlDocument empty;
    // Dropping the document node puts the document in the state where append does nothing and find
    // and count return null or zero.
    empty.m_XML.reset();
    empty += a;
    EXPECT_EQ(empty.FindByPath("R"), nullptr);
    EXPECT_EQ(empty.CountByPath("R"), 0);
    EXPECT_EQ(empty.CountDescendants(), 0);
    b += empty;
    EXPECT_EQ(b.GetDocumentNode()->GetChildCount(), 8);
    // Assigning from a document without a document node gives the target a fresh, empty document
    // node rather than none.
    b = empty;
    ASSERT_NE(b.GetDocumentNode(), nullptr);
    EXPECT_EQ(b.GetDocumentNode()->GetChildCount(), 0);
    // CreateDocumentNode installs a new document node that GetDocumentNode returns and that links
    // back to its document.
    CXmlElement* fresh = empty.CreateDocumentNode();
    EXPECT_EQ(fresh, empty.GetDocumentNode());
    EXPECT_EQ(fresh->GetDocument(), &empty);
}

}  // namespace
