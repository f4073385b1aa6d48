// What the parser builds: kinds, names, texts, attributes, flags and positions of the nodes,
// the parse options, the document's declaration values and the completion callbacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/xml_parser/parser_test_support.h"

using namespace parser_test;

namespace {

// The base flag set for rows whose input has no XML declaration in front; rows add further flags
// to it with "|".
constexpr std::uint32_t kDefault = XMLF_DECL_OPTIONAL;

// The only child of the document node, for inputs that are one item.
CXmlElement& Only(const Parsed& parsed) {
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void. at()
    // throws on an empty list instead of reading past it, so a wrong count fails the test rather
    // than crashing it.
    EXPECT_EQ(parsed.Root().m_children.size(), 1u);
    return *parsed.Root().m_children.at(0);
}

// One node as the parser left it.
struct NodeCase {
    // Raw input bytes, parsed as the whole document.
    const char* input;
    std::uint32_t flags;
    int kind;
    // For comments whose text starts without a blank, the whole item between "<" and ">" is the
    // name. For DOCTYPE the name is empty and the keyword moves into the text.
    const char* name;
    const char* text;
    // Expected true for every item that is not an element, and for the "<a/>" forms; false for
    // "<a></a>".
    bool selfContained;
};

// Lets gtest print a failing parameter as its input text instead of as a byte dump of the struct.
void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.input; }

class SingleItem : public testing::TestWithParam<NodeCase> {};

TEST_P(SingleItem, BecomesOneNode) {
    const NodeCase& c = GetParam();
    const Parsed parsed = ParseBytes(c.input, c.flags);
    // Stops the case before Only() when the parse failed, so the child checks never run on an
    // empty tree.
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& node = Only(parsed);
    EXPECT_EQ(node.m_nKind, c.kind);
    EXPECT_EQ(node.m_strName, c.name);
    EXPECT_EQ(node.m_strText, c.text);
    EXPECT_EQ(node.m_bSelfContained, c.selfContained);
    // Every item kind comes back closed, including comments, sections and declarations.
    EXPECT_TRUE(node.m_bClosed);
    EXPECT_TRUE(node.m_children.empty());
}

// Worked cases. In "<![CDATA[a]]>]]>b]]>", a "]]>" directly followed by another "]]>" counts as
// one literal "]]>", giving "a]]>b". Four in a row give two, as in "a]]>]]>b". Lower-case "cdata"
// is no section and becomes a declaration named after the whole item. Two quoted DOCTYPE literals
// lose the blank between them. An ENTITY's text stops at its first ">", so "'a>b'" leaves "e 'a".
const NodeCase kItems[] = {
    {"<a/>", kDefault, kindElement, "a", "", true},
    {"<a />", kDefault, kindElement, "a", "", true},
    {"<a></a>", kDefault, kindElement, "a", "", false},
    {"<a></a >", kDefault, kindElement, "a", "", false},
    {"<a\n></a\t>", kDefault, kindElement, "a", "", false},
    {"<_x-1.b:c/>", kDefault, kindElement, "_x-1.b:c", "", true},
    {"<!--x-->", kDefault, kindComment, "!--x--", "x", true},  // a first word without blanks stays the name
    {"<!-- x -->", kDefault, kindComment, "", " x ", true},
    {"<!---->", kDefault, kindComment, "!----", "", true},
    {"<!-- a--b -->", kDefault | XMLF_LENIENT_COMMENTS, kindComment, "", " a--b ", true},
    {"<!--->x-->", kDefault | XMLF_LENIENT_COMMENTS, kindComment, "!---", "->x", true},
    {"<![CDATA[<a>&amp;]]>", kDefault, kindCdata, "[CDATA[", "<a>&amp;", true},
    {"<![CDATA[]]>", kDefault, kindCdata, "[CDATA[", "", true},
    {"<![CDATA[a]]>]]>b]]>", kDefault, kindCdata, "[CDATA[", "a]]>b", true},
    {"<![CDATA[a]]>]]>]]>]]>b]]>", kDefault, kindCdata, "[CDATA[", "a]]>]]>b", true},
    {"<![cdata[x]]>", kDefault, kindDeclaration, "![cdata[x]]", "", true},
    {"<?pi a>b?>", kDefault, kindInstruction, "", "pi a>b", true},
    {"<?1a?>", kDefault, kindInstruction, "", "1a", true},
    {"<?pi data here?>", kDefault, kindInstruction, "", "pi data here", true},
    {"<!ELEMENT a (#PCDATA)>", kDefault, kindDeclaration, "ELEMENT", "a (#PCDATA)", true},
    {"<!ATTLIST a b CDATA #IMPLIED>", kDefault, kindDeclaration, "ATTLIST", "a b CDATA #IMPLIED", true},
    {"<!NOTATION>", kDefault, kindDeclaration, "NOTATION", "", true},
    {"<!DOCTYPE doc>", kDefault, kindDeclaration, "", "DOCTYPE doc", true},
    {"<!DOCTYPE doc SYSTEM 'doc.dtd'>", kDefault, kindDeclaration, "", "DOCTYPE doc SYSTEM 'doc.dtd'", true},
    {"<!DOCTYPE doc PUBLIC '-//A//B' 'doc.dtd'>", kDefault, kindDeclaration, "",
     "DOCTYPE doc PUBLIC '-//A//B''doc.dtd'", true},
    {"<!DOCTYPE doc PUBLIC \"-//A//B\"\"doc.dtd\" >", kDefault, kindDeclaration, "",
     "DOCTYPE doc PUBLIC \"-//A//B\"\"doc.dtd\"", true},
    {"<!DOCTYPE doc []>", kDefault, kindDeclaration, "", "DOCTYPE doc []", true},
    {"<!DOCTYPE doc SYSTEM 'x' [ ]>", kDefault, kindDeclaration, "", "DOCTYPE doc SYSTEM 'x' [ ]", true},
    {"<!DOCTYPE \xC0\xE9\xB7>", kDefault, kindDeclaration, "", "DOCTYPE \xC0\xE9\xB7", true},  // Latin-1 name
    {"<!ENTITY e 'x'>", kDefault, kindDeclaration, "ENTITY", "e 'x'", true},
    {"<!ENTITY e 'a>b'>", kDefault, kindDeclaration, "ENTITY", "e 'a", true},
    {"<!ENTITY e PUBLIC '-//A' 'e.ent'>", kDefault, kindDeclaration, "ENTITY", "e PUBLIC '-//A' 'e.ent'", true},
};
// Runs BecomesOneNode once per row of kItems; gtest numbers each instance by its index.
INSTANTIATE_TEST_SUITE_P(Items, SingleItem, testing::ValuesIn(kItems));

TEST(Elements, ChildrenInInputOrderAndEndTagsDropped) {
    const Parsed parsed = ParseBytes("<a>x<b>y</b><!--c-->z<c/></a>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& a = Only(parsed);
    // The five children are text "x", element b, the comment, text "z" and element c. Neither
    // "</b>" nor "</a>" adds a node.
    ASSERT_EQ(a.m_children.size(), 5u);
    const int kinds[] = {kindText, kindElement, kindComment, kindText, kindElement};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(a.m_children[i]->m_nKind, kinds[i]) << i;
    EXPECT_EQ(a.m_children[1]->m_children.size(), 1u);
    EXPECT_EQ(a.m_children[3]->m_strText, "z");
    std::string text;
    a.GetText(text);
    // GetText joins the text of all descendants in input order, the comment's text included: "x" +
    // "y" + "c" + "z".
    EXPECT_EQ(text, "xycz");
    // The path names element a and then its child c, separated by "."; the call must return the
    // very node held in the tree.
    EXPECT_EQ(parsed.document->FindByPath("a.c"), a.m_children[4].get());
}

TEST(Elements, PositionsCountLinesAndColumns) {
    const Parsed parsed = ParseBytes("\n<a>\n  <b k='v'/>\n</a>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& a = Only(parsed);
    EXPECT_EQ(ToPos(a.m_startPosition), (Pos{1, 2, 1}));
    EXPECT_EQ(ToPos(a.m_endPosition), (Pos{22, 4, 5}));
    const CXmlElement& blank = *a.m_children[0];
    EXPECT_TRUE(blank.m_bWhitespaceOnly);
    EXPECT_EQ(ToPos(blank.m_startPosition), (Pos{4, 2, 4}));
    // The blank text "\n  " runs from just after "<a>" (offset 4) up to "<b" (offset 7). Each end
    // position equals the next node's start.
    EXPECT_EQ(ToPos(blank.m_endPosition), (Pos{7, 3, 3}));
    const CXmlElement& b = *a.m_children[1];
    EXPECT_EQ(ToPos(b.m_startPosition), (Pos{7, 3, 3}));
    EXPECT_EQ(ToPos(b.m_endPosition), (Pos{17, 3, 13}));
}

TEST(Elements, TextAfterRootEndsTheInputAsTopLevelText) {
    const Parsed parsed = ParseBytes("<?xml version='1.0'?><a/>tail");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& root = parsed.Root();
    // The declaration is stored on the document node, not as a child, so only element a and the
    // trailing text remain.
    ASSERT_EQ(root.m_children.size(), 2u);
    EXPECT_EQ(root.m_children[1]->m_nKind, kindText);
    // "tail" takes offsets 25 to 28, after the 21-byte declaration and the 4-byte "<a/>".
    EXPECT_EQ(root.m_children[1]->m_strText, "tail");
    // Skipping the last character of the input moves only the offset.
    EXPECT_EQ(ToPos(root.m_children[1]->m_endPosition), (Pos{29, 1, 29}));
}

TEST(Elements, BlankTextIsKeptUnlessDropped) {
    const char* input = "<a>\n  <b/>\n</a>";
    for (const std::uint32_t flags : {kDefault, kDefault | XMLF_CHECK_TEXT_REFS, kDefault | XMLF_DROP_BLANK_TEXT}) {
        const Parsed parsed = ParseBytes(input, flags);
        ASSERT_TRUE(parsed.ok) << parsed.Error().message;
        // Without the drop flag, a holds three children: "\n  ", b and "\n". XMLF_CHECK_TEXT_REFS
        // alone keeps all three.
        const std::size_t expected = (flags & XMLF_DROP_BLANK_TEXT) ? 1u : 3u;
        // The flag value tags a failing iteration.
        EXPECT_EQ(Only(parsed).m_children.size(), expected) << flags;
    }
}

TEST(Elements, ReferencesInTextAreStoredAsWrittenAndCheckedOnlyOnRequest) {
    // A reference without ";", an unknown name and a bad digit in a character reference are all
    // accepted while reference checking is off.
    for (const char* text : {"a &amp b", "a &nosuch; b", "x &#12a;"}) {
        const Parsed parsed = ParseBytes(std::string("<a>") + text + "</a>");
        ASSERT_TRUE(parsed.ok) << text;
        EXPECT_EQ(Only(parsed).m_children[0]->m_strText, text);
    }
    // With checking on, these references are all known and well formed, so the parse succeeds.
    const Parsed checked = ParseBytes("<a>&lt;&#65;&#x41;&amp;&quot;</a>", kDefault | XMLF_CHECK_TEXT_REFS);
    ASSERT_TRUE(checked.ok) << checked.Error().message;
    std::string text;
    Only(checked).GetText(text);
    // GetText expands the references on the way out: &lt; gives "<", decimal &#65; and hex &#x41;
    // both give "A", &amp; gives "&", &quot; gives a double quote.
    EXPECT_EQ(text, "<AA&\"");
}

TEST(Attributes, ListsAreSplitWithOrWithoutBlanks) {
    // Three elements. The first has no blank between its two attributes, the second ends with the
    // bare word "junk", and the third has blanks around "=" and control characters inside the
    // quotes.
    const Parsed parsed = ParseBytes("<r><a b='1'c=\"2\"/><a b='1' junk/><a\tx = ' v\tw\r\nz\ry\n ' /></r>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& r = Only(parsed);
    ASSERT_EQ(r.m_children.size(), 3u);
    const auto& two = r.m_children[0]->m_attributes;
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]->m_strName, "b");
    EXPECT_EQ(two[0]->m_strValue, "1");
    EXPECT_EQ(two[1]->m_strName, "c");
    EXPECT_EQ(two[1]->m_strValue, "2");
    // "junk" has no "=" and no value, so it adds no attribute and raises no error.
    EXPECT_EQ(r.m_children[1]->m_attributes.size(), 1u);
    // Trimmed, then CR LF gives one space and lone CR, LF and tab one each.
    ASSERT_EQ(r.m_children[2]->m_attributes.size(), 1u);
    EXPECT_EQ(r.m_children[2]->m_attributes[0]->m_strName, "x");
    // " v\tw\r\nz\ry\n " trims to "v\tw\r\nz\ry", then becomes "v w z y".
    EXPECT_EQ(r.m_children[2]->m_attributes[0]->m_strValue, "v w z y");
    // The blank before "/>" still leaves the element self-contained.
    EXPECT_TRUE(r.m_children[2]->m_bSelfContained);
}

TEST(Attributes, ReferencesAreKeptAsWritten) {
    const Parsed parsed = ParseBytes("<a b='x&amp;y' c='&nosuch;'/>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    // The stored value keeps the reference unexpanded; the unknown reference in c does not fail
    // the parse.
    EXPECT_EQ(Only(parsed).m_attributes[0]->m_strValue, "x&amp;y");
    std::string value;
    // GetAttributeValue expands the stored value on lookup.
    EXPECT_TRUE(Only(parsed).GetAttributeValue("b", value));
    EXPECT_EQ(value, "x&y");
}

TEST(Attributes, AddAttributeNormalisesAndRefuses) {
    CXmlDocument document;
    CXmlElement& node = *document.GetDocumentNode()->AddNewChild("n", kindElement);
    // Worked trace: "\r\n" becomes one space, and the tab, lone "\n" and lone "\r" each become
    // one, giving "1 2 3 4 5".
    EXPECT_TRUE(node.AddAttribute("a", "1\r\n2\t3\n4\r5"));
    EXPECT_EQ(node.m_attributes[0]->m_strValue, "1 2 3 4 5");
    EXPECT_TRUE(node.AddAttribute("b", "x&y;&z"));  // only the first "&" is checked
    // A repeated name returns false, leaves the list at two and writes the Rule 40 message into
    // the document's error record.
    EXPECT_FALSE(node.AddAttribute("a", "2"));
    EXPECT_EQ(node.m_attributes.size(), 2u);
    EXPECT_EQ(ErrorOf(document).message, "Attributes must be unique (Rule 40). An attribute named \"a\" was repeated.");
}

TEST(Doctype, SubsetDeclarationsBecomeChildrenAndEntitiesAreStored) {
    const Parsed parsed = ParseBytes("<!DOCTYPE doc [ <!ENTITY e 'x'> ]><doc>&e;</doc>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& doctype = *parsed.Root().m_children[0];
    // The node's text stops where the subset begins, keeping the blank after "[". The subset's
    // content turns into children.
    EXPECT_EQ(doctype.m_strText, "DOCTYPE doc [ ");
    ASSERT_EQ(doctype.m_children.size(), 2u);
    EXPECT_EQ(doctype.m_children[0]->m_strName, "ENTITY");
    EXPECT_EQ(doctype.m_children[0]->m_nKind, kindDeclaration);
    EXPECT_EQ(doctype.m_children[1]->m_nKind, kindText);
    // The blank between the ENTITY item and "]" becomes a text child of its own.
    EXPECT_EQ(doctype.m_children[1]->m_strText, " ");
    // "<!DOCTYPE doc [ " is 16 bytes, the ENTITY item 15 and " ]>" 3, so the doctype ends at
    // offset 34, column 35.
    EXPECT_EQ(ToPos(doctype.m_endPosition), (Pos{34, 1, 35}));
    std::string value;
    // Look-ups take the reference with its "&" and ";".
    EXPECT_TRUE(parsed.document->LookUpEntity("&e;", value));
    EXPECT_EQ(value, "x");
    std::string text;
    parsed.document->FindByPath("doc")->GetText(text);
    EXPECT_EQ(text, "x");
}

TEST(Doctype, SubsetStartsAtItsFirstDeclarationInWideInput) {
    // The item ends at the first ">" inside the subset; the subset is found again by walking
    // back over the characters, whatever their width. Here in 16-bit input.
    std::string wide = "\xFF\xFE";
    for (const char ch : std::string("<!DOCTYPE d [\n<!ENTITY e 'x'>\n]><d/>")) {
        wide += ch;
        wide += '\0';
    }
    const Parsed parsed = ParseBytes(wide);
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& doctype = *parsed.Root().m_children[0];
    EXPECT_EQ(doctype.m_strText, "DOCTYPE d [\n");
    ASSERT_EQ(doctype.m_children.size(), 2u);
    EXPECT_EQ(doctype.m_children[0]->m_strName, "ENTITY");
    // Offsets count bytes, including the two-byte mark: 2 + 14 characters × 2 = 30. Line and
    // column count characters.
    EXPECT_EQ(ToPos(doctype.m_children[0]->m_startPosition), (Pos{30, 2, 1}));
}

TEST(Doctype, ParameterEntitiesExpandIntoChildren) {
    const Parsed parsed =
        ParseBytes("<!DOCTYPE doc [<!ENTITY % d '<!ELEMENT a ANY> ignored'>%d;<!ENTITY % s 'x'>]><doc/>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& doctype = *parsed.Root().m_children[0];
    // The children are the ENTITY for d, the ELEMENT expanded from "%d;" and the ENTITY for s. The
    // " ignored" in d's value adds no node.
    ASSERT_EQ(doctype.m_children.size(), 3u);
    const CXmlElement& expanded = *doctype.m_children[1];
    EXPECT_EQ(expanded.m_strName, "ELEMENT");
    EXPECT_EQ(expanded.m_strText, "a ANY");
    EXPECT_EQ(ToPos(expanded.m_startPosition), (Pos{0, 1, 1}));  // in the entity's own text
    // 15 bytes of "<!DOCTYPE doc [", 40 for the first ENTITY item and 3 for "%d;" give offset 58.
    EXPECT_EQ(ToPos(expanded.m_endPosition), (Pos{58, 1, 59}));  // back in the input, after "%d;"
    std::string value;
    EXPECT_TRUE(parsed.document->LookUpEntity("&s;", value));  // parameter entities share the table
}

TEST(Doctype, UnterminatedSubsetIsAcceptedAtTheEndOfInput) {
    const Parsed parsed = ParseBytes("<!DOCTYPE doc [<!ENTITY e 'x'>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    // The doctype is the only top-level node, with its ENTITY as its one child, even though "]>"
    // never comes.
    EXPECT_EQ(Only(parsed).m_children.size(), 1u);
}

TEST(Entities, ValuesChecksAndTable) {
    struct Row {
        const char* input;
        std::uint32_t flags;
        const char* name;
        // Each row parses one declaration and looks up one reference.
        const char* value;  // null: no entity under that name
    };
    const Row rows[] = {
        {"<!ENTITY e 'a>b'>", kDefault, "&e;", "a>b"},
        {"<!ENTITY e '&amp;'>", kDefault, "&e;", "&amp;"},
        {"<!ENTITY e 'a&#65;b'>", kDefault, "&e;", "aAb"},
        {"<!ENTITY e SYSTEM \"e.txt\">", kDefault, "&e;", "e.txt"},
        {"<!ENTITY % p 'v'>", kDefault, "&p;", "v"},
        {"<!ENTITY e PUBLIC '-//A' 'e.ent'>", kDefault, "&e;", nullptr},
        {"<!ENTITY amp 'x'>", kDefault | XMLF_REDEFINE_BUILTIN, "&amp;", "x"},
    };
    for (const Row& row : rows) {
        const Parsed parsed = ParseBytes(row.input, row.flags);
        ASSERT_TRUE(parsed.ok) << row.input << ": " << parsed.Error().message;
        std::string value;
        // The look-up result must match whether the row expects an entity at all.
        EXPECT_EQ(parsed.document->LookUpEntity(row.name, value), row.value != nullptr) << row.input;
        if (row.value != nullptr) {
            EXPECT_EQ(value, row.value) << row.input;
        }
    }
}

TEST(Document, DefaultDeclarationWithoutOne) {
    const Parsed parsed = ParseBytes("<a>x</a>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& root = parsed.Root();
    // Without a declaration the document node gets the default declaration text, with double
    // quotes and standalone="yes".
    EXPECT_EQ(root.m_strText, "xml version=\"1.0\" standalone=\"yes\"");
    ASSERT_EQ(root.m_attributes.size(), 2u);
    EXPECT_EQ(root.m_attributes[0]->m_strName, "version");
    EXPECT_EQ(root.m_attributes[1]->m_strValue, "yes");
    std::string version;
    parsed.document->GetVersion(version);
    EXPECT_EQ(version, "1.0");
    // Follows the default standalone="yes".
    EXPECT_TRUE(parsed.document->GetStandalone());
    EXPECT_EQ(root.m_children.size(), 1u);
}

TEST(Document, DeclarationPathKeepsValuesAndTopLevelNodes) {
    const Parsed parsed = ParseBytes(
        "<?xml version='1.1' encoding='ISO-8859-1' standalone='no'?>\n<!-- c -->\n<?pi x?>\n<a/>\n");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    const CXmlElement& root = parsed.Root();
    // A parsed declaration is kept as written, single quotes included, and produces no attributes.
    EXPECT_EQ(root.m_strText, "xml version='1.1' encoding='ISO-8859-1' standalone='no'");
    EXPECT_TRUE(root.m_attributes.empty());
    EXPECT_FALSE(root.m_bSelfContained);
    // Seven children: the comment, the PI and element a, plus four "\n" texts, one after the
    // declaration and one after each of those three items.
    EXPECT_EQ(root.m_children.size(), 7u);
    std::string version, encoding;
    parsed.document->GetVersion(version);
    parsed.document->GetEncoding(encoding);
    EXPECT_EQ(version, "1.1");
    EXPECT_EQ(encoding, "ISO-8859-1");
    EXPECT_FALSE(parsed.document->GetStandalone());
}

TEST(Document, FailedDeclarationPathGetsTheDefaultDeclaration) {
    const Parsed parsed = ParseBytes("<?xml version='1.0' standalone='no'?><a>");
    EXPECT_FALSE(parsed.ok);
    // "<a>" is never closed.
    EXPECT_EQ(parsed.Error().message, "Premature end of data.");
    // After a failure the document node shows the default declaration, not the parsed one.
    EXPECT_EQ(parsed.Root().m_attributes.size(), 2u);
    EXPECT_EQ(parsed.Root().m_strText, "xml version=\"1.0\" standalone=\"yes\"");
    EXPECT_FALSE(parsed.document->GetStandalone());  // stored before the failure
}

TEST(Document, ElementCountRulesOnlyOnTheDeclarationPath) {
    // Two elements are accepted when there is no declaration, even with XMLF_SINGLE_ELEMENT set.
    EXPECT_TRUE(ParseBytes("<a/><b/>", kDefault | XMLF_SINGLE_ELEMENT).ok);
    // XMLF_REQUIRE_ELEMENT on its own lets a declaration with no element through.
    EXPECT_TRUE(ParseBytes("<?xml version='1.0'?>", kDefault | XMLF_REQUIRE_ELEMENT).ok);
    EXPECT_TRUE(ParseBytes("<?xml version='1.0'?><!--c--><a/>", XMLF_STRICT_PRESET).ok);
    const Parsed strict = ParseBytes("<?xml version='1.0'?><!--c-->", XMLF_STRICT_PRESET);
    // The strict preset refuses a document that has a declaration but no element, with the Rule 1
    // message.
    EXPECT_EQ(strict.Error().message, "There must be only one element (Rule 1).");
}

TEST(Document, FailureWithoutDeclarationLeavesNoChildren) {
    const Parsed parsed = ParseBytes("<a/><b>");
    EXPECT_FALSE(parsed.ok);
    // Even the "<a/>" read before the failing "<b>" is gone from the tree.
    EXPECT_TRUE(parsed.Root().m_children.empty());
    EXPECT_EQ(parsed.Error().name, "b");
}

TEST(Document, DeepestErrorIsKept) {
    const Parsed parsed = ParseBytes("<a><b>x");
    EXPECT_EQ(parsed.Error().message, "Premature end of data.");
    // The error names the innermost open element, b, not its parent a.
    EXPECT_EQ(parsed.Error().name, "b");
}

TEST(Document, OddEndTagClosesTheDocumentNode) {
    // "</>" is an end tag with an empty name, which matches the document node's empty name.
    const Parsed parsed = ParseBytes("<?xml version='1.0'?><a/></><b>");
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    // Nothing after "</>" is read, so the unclosed "<b>" raises no error.
    EXPECT_EQ(parsed.Root().m_children.size(), 1u);
}

TEST(ParseContent, RefusesNodesItCannotParse) {
    CXmlDocument document;
    CByteArray bytes{'<', 'a', '/', '>'};
    CXmlDataSource source;
    source.Attach(&bytes);
    // kindNone gives ParseContent no way to read the node, so the first call must fail.
    CXmlElement& node = *document.GetDocumentNode()->AddNewChild(nullptr, kindNone);
    CXmlParseCursor cursor;
    EXPECT_FALSE(node.ParseContent(cursor, source));
    EXPECT_EQ(ErrorOf(document).message, "Type of element is unknown. Could not parse element data.");

    // Clears the record so that ErrorOf returns only the next message.
    document.ClearErrorRecord();
    node.SetKind(kindElement);
    // Offset 4 equals the four input bytes, so nothing is left to read.
    cursor.m_nOffset = 4;
    EXPECT_FALSE(node.ParseContent(cursor, source));
    EXPECT_EQ(ErrorOf(document).message,
              "There are no more bytes to parse. We ran out of bytes before we rand out of XML.");

    document.ClearErrorRecord();
    // Back to offset 0, so the same node now reads "<a/>".
    cursor.Reset();
    EXPECT_TRUE(node.ParseContent(cursor, source));
    EXPECT_EQ(node.m_strName, "a");
}

// Completion callbacks: the order of notifications, and the two abort messages.
struct Recorder {
    std::vector<std::string> names;
    // Set by the callback on the node that matches the name.
    std::string abortOn;        // aborts this node
    std::string abortParentOn;  // aborts this node's parent, which checks once it completes
};

void Record(void* context, CXmlElement* node) {
    auto* recorder = static_cast<Recorder*>(context);
    recorder->names.push_back(node->m_strName);
    if (node->m_strName == recorder->abortOn) node->SetAborted(true);
    // Aborts the parent instead of the node itself.
    if (node->m_strName == recorder->abortParentOn) node->GetParent()->SetAborted(true);
}

Parsed ParseWithCallbacks(const char* input, Recorder& recorder, std::initializer_list<const char*> names) {
    Parsed parsed;
    // Callbacks are registered before Parse, one per name, each with the recorder as its context.
    for (const char* name : names) parsed.document->AddCallback(name, Record, &recorder);
    // The bytes live in the returned Parsed, so the buffer attached to the source stays alive for
    // the whole parse.
    parsed.bytes.assign(input, input + std::char_traits<char>::length(input));
    CXmlDataSource source;
    source.Attach(&parsed.bytes);
    parsed.ok = parsed.document->Parse(&source);
    return parsed;
}

TEST(Callbacks, CompletionOrderIsChildBeforeParent) {
    Recorder recorder;
    const Parsed parsed = ParseWithCallbacks("<?xml version='1.0'?><a><a/>x</a>", recorder, {"a", "/a"});
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    // The inner "<a/>" completes first, then the end-tag item named "/a", then the outer a. The
    // text "x" has no registered name.
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"a", "/a", "a"}));
}

TEST(Callbacks, AbortMessages) {
    struct Row {
        const char* input;
        const char* abortOn;
        const char* abortParentOn;
        const char* message;
    };
    const Row rows[] = {
        {"<a><b/></a>", "b", "", "Parsing aborted by Callback function."},
        {"<a><b/></a>", "a", "", "Parsing was aborted by Callback function."},
        {"<a><b/></a>", "", "b", "Parsing was aborted by Callback function."},
        {"<?xml version='1.0'?><a/>", "", "a", "Parsing was aborted by Callback function."},  // document node
    };
    for (const Row& row : rows) {
        // A fresh recorder per row, so names and abort targets never carry over.
        Recorder recorder;
        recorder.abortOn = row.abortOn;
        recorder.abortParentOn = row.abortParentOn;
        const Parsed parsed = ParseWithCallbacks(row.input, recorder, {"a", "b"});
        EXPECT_FALSE(parsed.ok) << row.input;
        EXPECT_EQ(parsed.Error().message, row.message) << row.input;
    }
}

}  // namespace
