// The writer on trees built by hand: exact bytes for every encoding flag, every node kind,
// the layout, the name prefix and the document's declaration and byte order mark.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/xml_writer/writer_test_support.h"
#include "xml/document.h"
#include "xml/element.h"

using namespace writer_test;

namespace {

// ---- PutCharacter --------------------------------------------------------------------------

struct CharCase {
    const char* label;
    std::uint32_t flags;
    std::uint32_t ch;
    std::string expected;
};

// For each case the flags select one byte layout; values above the layout's width lose their high
// bits, e.g. 0x13C written as a single byte becomes 0x3C, '<'.
TEST(PutCharacter, EachFixedWidthFlagGivesItsByteOrder) {
    const std::vector<CharCase> cases = {
        {"single byte keeps the low byte", writeSingleByte, 0x13C, "<"},
        {"single byte of a high byte", writeSingleByte, 0xE9, Bytes({0xE9})},
        {"utf16 little-endian", writeUtf16, '<', Bytes({0x3C, 0x00})},
        {"utf16 big-endian", writeUtf16 | writeBigEndian, '<', Bytes({0x00, 0x3C})},
        {"utf16 keeps the low 16 bits", writeUtf16, 0x1263C, Bytes({0x3C, 0x26})},
        {"ucs4 4321", writeUcs4, '<', Bytes({0x3C, 0, 0, 0})},
        {"ucs4 1234", writeUcs4 | writeBigEndian, '<', Bytes({0, 0, 0, 0x3C})},
        {"ucs4 2143", writeUcs4Order2143, '<', Bytes({0, 0, 0x3C, 0})},
        {"ucs4 3412", writeUcs4Order3412, '<', Bytes({0, 0x3C, 0, 0})},
        {"ucs4 4321 all bytes", writeUcs4, 0x11223344, Bytes({0x44, 0x33, 0x22, 0x11})},
        {"ucs4 1234 all bytes", writeUcs4 | writeBigEndian, 0x11223344, Bytes({0x11, 0x22, 0x33, 0x44})},
        {"ucs4 2143 all bytes", writeUcs4Order2143, 0x11223344, Bytes({0x22, 0x11, 0x44, 0x33})},
        {"ucs4 3412 all bytes", writeUcs4Order3412, 0x11223344, Bytes({0x33, 0x44, 0x11, 0x22})},
        // The first flag in the fixed order wins when several are set.
        {"single byte before utf16", writeSingleByte | writeUtf16, '<', "<"},
        {"utf16 before ucs4", writeUtf16 | writeUcs4 | writeBigEndian, '<', Bytes({0x00, 0x3C})},
        {"ucs4 before 2143", writeUcs4 | writeUcs4Order2143, '<', Bytes({0x3C, 0, 0, 0})},
        {"2143 before 3412", writeUcs4Order2143 | writeUcs4Order3412, '<', Bytes({0, 0, 0x3C, 0})},
        {"3412 before utf8", writeUcs4Order3412 | writeUtf8, '<', Bytes({0, 0x3C, 0, 0})},
        // Big-endian alone, the declaration switch alone, or nothing at all name no encoding.
        {"no flags", 0, '<', ""},
        {"big-endian alone", writeBigEndian, '<', ""},
        {"no declaration alone", writeNoDeclaration, '<', ""},
    };
    for (const CharCase& c : cases) {
        CXmlElement node;
        // The output starts with '#' so the check also proves PutCharacter appends instead of
        // replacing.
        CByteArray out = {'#'};
        node.PutCharacter(c.ch, c.flags, out);
        EXPECT_EQ(Str(out), "#" + c.expected) << c.label;
    }
}

TEST(PutCharacter, Utf8CodePageWritesEachCharacterAsUtf8) {
    CXmlDocument document;
    document.SetOutputEncoding(writeUtf8);
    // Asking for UTF-8 output sets the document's code page, and a node reached through
    // GetDocumentNode converts through it.
    ASSERT_EQ(document.m_nCodePage, XML_CODEPAGE_UTF8);
    CXmlElement* node = document.GetDocumentNode();
    // Only the low 16 bits are converted, e.g. 0x10041 becomes 0x0041, 'A'; a lone surrogate such
    // as 0xD800 has no UTF-8 form and adds nothing.
    const std::vector<CharCase> cases = {
        {"ASCII", writeUtf8, 'A', "A"},
        {"0x80, the first byte above ASCII", writeUtf8, 0x80, Bytes({0xC2, 0x80})},
        {"e acute", writeUtf8, 0xE9, Bytes({0xC3, 0xA9})},
        {"0xFF", writeUtf8, 0xFF, Bytes({0xC3, 0xBF})},
        {"euro sign", writeUtf8, 0x20AC, Bytes({0xE2, 0x82, 0xAC})},
        {"only the low 16 bits count", writeUtf8, 0x10041, "A"},
        {"a lone surrogate has no form", writeUtf8, 0xD800, ""},
        {"writeCodePage converts the same way", writeCodePage, 0xE9, Bytes({0xC3, 0xA9})},
    };
    for (const CharCase& c : cases) {
        CByteArray out;
        node->PutCharacter(c.ch, c.flags, out);
        EXPECT_EQ(Visible(Str(out)), Visible(c.expected)) << c.label;
    }
}

// The system code page (0) is the character set of the process's locale; the fixture puts
// LC_CTYPE back as it found it.
class SystemCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        // The name returned by a setlocale query may be overwritten by later setlocale calls, so
        // it is copied into a std::string before the test changes the locale.
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        m_saved = current != nullptr ? current : "C";
        m_document.SetOutputEncoding(writeCodePage);
        ASSERT_EQ(m_document.m_nCodePage, XML_CODEPAGE_SYSTEM);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, m_saved.c_str()); }

    std::string Put(std::uint32_t ch) {
        CByteArray out;
        m_document.GetDocumentNode()->PutCharacter(ch, writeCodePage, out);
        return Str(out);
    }

    std::string m_saved;
    CXmlDocument m_document;
};

TEST_F(SystemCodePage, FollowsTheLocaleAndDropsWhatItCannotRepresent) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(Put('A'), "A");
    // Under the C locale only ASCII converts; a character outside it is dropped without any
    // replacement byte.
    EXPECT_EQ(Put(0xE9), "") << "ASCII has no e acute, and nothing replaces it";

    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(Visible(Put(0xE9)), Visible(Bytes({0xC3, 0xA9})));
    EXPECT_EQ(Visible(Put(0x20AC)), Visible(Bytes({0xE2, 0x82, 0xAC})));
    // 0xDC00 is a lone low surrogate, so it is dropped even under a UTF-8 locale.
    EXPECT_EQ(Put(0xDC00), "");
}

TEST_F(SystemCodePage, ANodeWithoutDocumentUsesTheSystemCodePage) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    CXmlElement node;
    CByteArray out;
    // This node has no document, so the writeUtf8 flag does not select UTF-8; the locale decides,
    // and under C the same character writes nothing.
    node.PutCharacter(0xE9, writeUtf8, out);
    EXPECT_EQ(Visible(Str(out)), Visible(Bytes({0xC3, 0xA9})));
    std::setlocale(LC_CTYPE, "C");
    out.clear();
    node.PutCharacter(0xE9, writeUtf8, out);
    EXPECT_TRUE(out.empty());
}

TEST(PutCharacter, NumberedCodePagesGoThroughTheirCharacterSet) {
    CXmlDocument document;
    document.SetOutputEncoding(writeCodePage);
    CXmlElement* node = document.GetDocumentNode();
    // SetCodePage changes the code page of the same document between calls, so one node is reused
    // for every code page.
    auto put = [&](std::uint32_t codePage, std::uint32_t ch) {
        document.SetCodePage(codePage);
        CByteArray out;
        node->PutCharacter(ch, writeCodePage, out);
        return Str(out);
    };
    // In code page 1252 the euro sign is the single byte 0x80, while 0xE9 maps to itself.
    EXPECT_EQ(put(1252, 0x20AC), Bytes({0x80}));
    EXPECT_EQ(put(1252, 0xE9), Bytes({0xE9}));
    EXPECT_EQ(put(1252, 0x81), "") << "a hole in the code page";
    EXPECT_EQ(put(4000000000u, 'A'), "") << "an unknown code page converts nothing";
}

// ---- Write by node kind, without a document (single bytes, no layout) ----------------------

std::string WriteNode(CXmlElement& node) {
    CByteArray out;
    node.Write(out);
    return Str(out);
}

// Text, comment, instruction and CDATA bodies are written verbatim with no escaping, so "]]>"
// inside CDATA is not split.
TEST(WriteKinds, LeafKindsAreWrittenAsStored) {
    auto root = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    struct Case {
        int kind;
        std::string name, text, expected;
    };
    // A declaration writes its name, one space and its text, so an empty text keeps the space
    // ("<!FOO >"); with an empty name the text follows "<!" directly.
    const std::vector<Case> cases = {
        {kindText, "", "a&amp;b > c", "a&amp;b > c"},
        {kindComment, "", " c ", "<!-- c -->"},
        {kindComment, "", "", "<!---->"},
        {kindCdata, "[CDATA[", "<a>&amp;", "<![CDATA[<a>&amp;]]>"},
        {kindCdata, "[CDATA[", "", "<![CDATA[]]>"},
        {kindCdata, "[CDATA[", "a]]>b", "<![CDATA[a]]>]]>b]]>"},
        {kindCdata, "[CDATA[", "]]>]]>", "<![CDATA[]]>]]>]]>]]>]]>"},
        {kindCdata, "[CDATA[", "x]]", "<![CDATA[x]]]]>"},
        {kindInstruction, "", "pi a>b", "<?pi a>b?>"},
        {kindDeclaration, "ELEMENT", "a (#PCDATA)", "<!ELEMENT a (#PCDATA)>"},
        {kindDeclaration, "FOO", "", "<!FOO >"},
        {kindDeclaration, "", "DOCTYPE R", "<!DOCTYPE R>"},
        {kindDeclaration, "", "DOCTYPE", "<!DOCTYPE>"},
        {kindDeclaration, "", "DOCTYP", "<!DOCTYP>"},
        {kindElement, "E", "", "<E></E>"},
        {kindElement, "E", "own", "<E>own</E>"},
        {kindNone, "N", "t", ""},
    };
    for (const Case& c : cases) {
        // Each node is added under one shared root but written alone, so only its own bytes
        // appear.
        CXmlElement* node = Add(root.get(), c.kind, c.name, c.text);
        EXPECT_EQ(WriteNode(*node), c.expected) << "kind " << c.kind << " text " << c.text;
    }
}

TEST(WriteKinds, ChildrenAreWrittenWhereTheKindPutsThem) {
    auto root = CXmlElement::CreateElement(nullptr, kindElement, nullptr);

    CXmlElement* text = Add(root.get(), kindText, "", "t");
    Add(text, kindElement, "lost");
    EXPECT_EQ(WriteNode(*text), "t") << "a text node writes no children";

    CXmlElement* none = Add(root.get(), kindNone, "N");
    Add(none, kindText, "", "lost");
    EXPECT_EQ(WriteNode(*none), "") << "nothing of a kindNone subtree";

    // A DOCTYPE whose text ends in "[" writes its children inside and closes with "]>"; other
    // declarations and instructions write their children after their own closing.
    CXmlElement* doctype = Add(root.get(), kindDeclaration, "", "DOCTYPE R [");
    Add(doctype, kindDeclaration, "ENTITY", "e 'x'");
    Add(doctype, kindText, "", "\n");
    EXPECT_EQ(WriteNode(*doctype), "<!DOCTYPE R [<!ENTITY e 'x'>\n]>");

    CXmlElement* other = Add(root.get(), kindDeclaration, "X", "y");
    Add(other, kindComment, "", "c");
    EXPECT_EQ(WriteNode(*other), "<!X y><!--c-->") << "children follow a plain declaration";

    CXmlElement* pi = Add(root.get(), kindInstruction, "", "pi");
    Add(pi, kindText, "", "t");
    EXPECT_EQ(WriteNode(*pi), "<?pi?>t");

    CXmlElement* self = Add(root.get(), kindElement, "S", "own");
    // A self-contained element writes "<S/>" and drops both its own text and its children.
    self->m_bSelfContained = true;
    Add(self, kindText, "", "lost");
    EXPECT_EQ(WriteNode(*self), "<S/>") << "a self-contained element has no content";
}

TEST(WriteKinds, AttributesTakeTheQuoteTheirValueDoesNotHold) {
    auto e = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    e->SetName("E");
    // A value holding a double quote is put in single quotes, whatever else it holds; values are
    // never escaped, so "&amp;<raw>" passes through as stored.
    AddAttr(e.get(), "a", "plain");
    AddAttr(e.get(), "b", "say \"hi\"");
    AddAttr(e.get(), "c", "it's");
    AddAttr(e.get(), "d", "both \" and '");
    AddAttr(e.get(), "e", "");
    AddAttr(e.get(), "f", "&amp;<raw>");
    EXPECT_EQ(WriteNode(*e), "<E a=\"plain\" b='say \"hi\"' c=\"it's\" d='both \" and '' e=\"\" f=\"&amp;<raw>\"></E>");

    auto nameless = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    nameless->SetName("E");
    // Each attribute is written as a space, its name, '=' and the quoted value; with an empty name
    // the space goes as well.
    AddAttr(nameless.get(), "", "v");
    EXPECT_EQ(WriteNode(*nameless), "<E=\"v\"></E>") << "an empty name gets no space";
}

TEST(WriteKinds, EscapedTextFromAddTextChildIsWrittenUnchanged) {
    auto e = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    e->SetName("E");
    // AddTextChild escapes <, & and " when the text is added, and Write does not escape it again.
    ASSERT_TRUE(e->AddTextChild("a<b&c \"q\""));
    EXPECT_EQ(WriteNode(*e), "<E>a&lt;b&amp;c &quot;q&quot;</E>");
}

TEST(WriteKinds, OutputIsAppendedAfterWhatTheCallerHas) {
    auto e = CXmlElement::CreateElement(nullptr, kindElement, nullptr);
    e->SetName("E");
    CByteArray out = {'a', 'b'};
    e->Write(out);
    EXPECT_EQ(Str(out), "ab<E></E>");
}

TEST(WriteKinds, ADocumentNodeWithoutDocumentEmptiesTheOutput) {
    // An instruction node with no parent and no document stands for a document node; writing it
    // clears even the bytes the caller already had.
    auto top = CXmlElement::CreateElement(nullptr, kindInstruction, nullptr);
    Add(top.get(), kindElement, "R");
    CByteArray out = {'k', 'e', 'p', 't'};
    top->Write(out);
    EXPECT_TRUE(out.empty()) << Str(out);
}

// ---- Documents -----------------------------------------------------------------------------

class WriteDocument : public ::testing::Test {
protected:
    // Each call writes into a fresh array, so repeated calls in one test don't pile up.
    std::string Write() {
        CByteArray out;
        m_document.Write(out);
        return Str(out);
    }
    CXmlElement* Top() { return m_document.GetDocumentNode(); }

    CXmlDocument m_document;
};

// With nothing set, the declaration has version 1.0, no encoding and standalone="yes".
const std::string kDefaultDeclaration = "<?xml version=\"1.0\" standalone=\"yes\"?>";
const std::string kExample = "<R><A>x</A><B k=\"v\"/></R>";

TEST_F(WriteDocument, WorkedExampleWithDefaultSettings) {
    BuildExample(Top());
    EXPECT_EQ(Write(), kDefaultDeclaration + kExample);
}

TEST_F(WriteDocument, WorkedExampleWithLayout) {
    BuildExample(Top());
    // The arguments are on, current indentation and step: with 0 and 2, R starts a step deeper at
    // 2 spaces, its children at 4, and each line begins with CRLF.
    m_document.SetWriteLayout(1, 0, 2);
    EXPECT_EQ(Write(), kDefaultDeclaration + "\r\n  <R>\r\n    <A>x</A>\r\n    <B k=\"v\"/>\r\n  </R>");
    int on = 0, current = 0, step = 0;
    m_document.GetWriteLayout(on, current, step);
    EXPECT_EQ(current, 0) << "a whole document leaves the indentation where it was";
}

TEST_F(WriteDocument, DeclarationValues) {
    Add(Top(), kindElement, "R")->m_bSelfContained = true;
    struct Case {
        const char* version;
        const char* encoding;
        bool standalone;
        std::uint32_t flags;
        std::string expected;
    };
    // All four settings are set again in each case, so nothing carries over between cases: an
    // empty version becomes 1.0, an empty encoding is left out, false gives standalone="no".
    const std::vector<Case> cases = {
        {"", "", true, writeSingleByte, "<?xml version=\"1.0\" standalone=\"yes\"?><R/>"},
        {"1.1", "", true, writeSingleByte, "<?xml version=\"1.1\" standalone=\"yes\"?><R/>"},
        {"1.0", "ISO-8859-1", false, writeSingleByte,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?><R/>"},
        {"1.0", "", true, writeNoDeclaration | writeSingleByte, "<R/>"},
    };
    for (const Case& c : cases) {
        m_document.SetVersion(c.version);
        m_document.SetEncoding(c.encoding);
        m_document.SetStandalone(c.standalone);
        m_document.SetOutputEncoding(c.flags);
        EXPECT_EQ(Write(), c.expected);
    }
}

TEST_F(WriteDocument, NodeAttributesAndTextDoNotShapeTheDeclaration) {
    // The declaration comes from the document's settings alone; text and attributes on the
    // document node are not written.
    Top()->SetText("xml version=\"9\" encoding=\"X\"");
    AddAttr(Top(), "version", "9");
    EXPECT_EQ(Write(), kDefaultDeclaration);
}

TEST_F(WriteDocument, EncodingsWithAndWithoutByteOrderMark) {
    Add(Top(), kindElement, "R")->m_bSelfContained = true;
    m_document.SetEncoding("UTF-8");
    const std::string utf16Text = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?><R/>";
    const std::string plainText = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><R/>";
    struct Case {
        const char* label;
        std::uint32_t flags;
        std::string expected;
    };
    // UTF-16 renames the encoding to UTF-16 and starts with a byte order mark (FF FE little, FE FF
    // big); UCS-4 and UTF-8 keep the name "UTF-8" and write no mark, and without a declaration
    // UTF-16 writes no mark either.
    const std::vector<Case> cases = {
        {"utf16 le", writeUtf16, Bytes({0xFF, 0xFE}) + Utf16(utf16Text, false)},
        {"utf16 be", writeUtf16 | writeBigEndian, Bytes({0xFE, 0xFF}) + Utf16(utf16Text, true)},
        {"ucs4 4321", writeUcs4, Ucs4(plainText, 4321)},
        {"ucs4 1234", writeUcs4 | writeBigEndian, Ucs4(plainText, 1234)},
        {"ucs4 2143", writeUcs4Order2143, Ucs4(plainText, 2143)},
        {"ucs4 3412", writeUcs4Order3412, Ucs4(plainText, 3412)},
        {"utf8", writeUtf8, plainText},
        {"utf16 without declaration has no mark", writeUtf16 | writeNoDeclaration, Utf16("<R/>", false)},
        {"no flags give no bytes", 0, ""},
    };
    for (const Case& c : cases) {
        m_document.SetOutputEncoding(c.flags);
        EXPECT_EQ(Visible(Write()), Visible(c.expected)) << c.label;
    }
}

TEST_F(WriteDocument, Utf8OutputConvertsHighBytes) {
    Add(Add(Top(), kindElement, "R"), kindText, "", "caf\xE9");
    m_document.SetOutputEncoding(writeUtf8 | writeNoDeclaration);
    // The text stores 0xE9 as one byte; UTF-8 output turns it into C3 A9, while single-byte output
    // writes it unchanged.
    EXPECT_EQ(Visible(Write()), Visible("<R>caf\xC3\xA9</R>"));
    m_document.SetOutputEncoding(writeSingleByte | writeNoDeclaration);
    EXPECT_EQ(Visible(Write()), Visible("<R>caf\xE9</R>"));
}

TEST_F(WriteDocument, WithoutDocumentNodeNothingIsWritten) {
    // Without a document node, Write leaves the caller's bytes untouched, unlike the lone node
    // that cleared them.
    m_document.m_XML.reset();
    CByteArray out = {'x'};
    m_document.Write(out);
    EXPECT_EQ(Str(out), "x");
}

TEST_F(WriteDocument, NoDeclarationWritesEveryTopLevelItem) {
    Add(Top(), kindComment, "", "c");
    Add(Top(), kindText, "", "\n");
    Add(Top(), kindElement, "R");
    Add(Top(), kindInstruction, "", "pi");
    m_document.SetOutputEncoding(writeNoDeclaration | writeSingleByte);
    // Every top-level item, including the newline text, is written in order when the declaration
    // is off.
    EXPECT_EQ(Write(), "<!--c-->\n<R></R><?pi?>");
}

// ---- Layout and name prefix ----------------------------------------------------------------

TEST_F(WriteDocument, LoneTextChildStaysOnOneLineOtherContentBreaks) {
    // With step 1: a lone text child stays on the element's line; two texts run together, then the
    // end tag breaks; in mixed content the child element takes its own deeper line; a comment
    // stays inline but the end tag still breaks.
    m_document.SetWriteLayout(1, 0, 1);
    CXmlElement* one = Add(Top(), kindElement, "One");
    Add(one, kindText, "", "x");
    CXmlElement* two = Add(Top(), kindElement, "Two");
    Add(two, kindText, "", "x");
    Add(two, kindText, "", "y");
    CXmlElement* mixed = Add(Top(), kindElement, "Mixed");
    Add(mixed, kindText, "", "x");
    Add(mixed, kindElement, "E");
    CXmlElement* comment = Add(Top(), kindElement, "C");
    Add(comment, kindComment, "", "c");
    EXPECT_EQ(Write(), kDefaultDeclaration +
              "\r\n <One>x</One>"
              "\r\n <Two>xy\r\n </Two>"
              "\r\n <Mixed>x\r\n  <E></E>\r\n </Mixed>"
              "\r\n <C><!--c-->\r\n </C>");
}

TEST_F(WriteDocument, LayoutOffOrWithoutDocumentWritesNoBreaks) {
    BuildExample(Top());
    m_document.SetOutputEncoding(writeNoDeclaration | writeSingleByte);
    // Layout off writes no breaks, and the current indentation stays at 4.
    m_document.SetWriteLayout(0, 4, 2);
    EXPECT_EQ(Write(), kExample);
    int on = 0, current = 0, step = 0;
    m_document.GetWriteLayout(on, current, step);
    EXPECT_EQ(current, 4) << "the indentation only moves while the layout is on";
}

TEST_F(WriteDocument, AnElementAloneStartsAtTheCurrentIndentationAndEndsAStepLower) {
    BuildExample(Top());
    CXmlElement* r = Top()->FindByPath("R");
    // Written alone, R starts with no leading break at the current column; its children go to 4 +
    // 2 = 6 spaces and its end tag to 4, after which current is left at 2.
    m_document.SetWriteLayout(1, 4, 2);
    CByteArray out;
    r->Write(out);
    EXPECT_EQ(Str(out), "<R>\r\n      <A>x</A>\r\n      <B k=\"v\"/>\r\n    </R>");
    int on = 0, current = 0, step = 0;
    m_document.GetWriteLayout(on, current, step);
    EXPECT_EQ(current, 2);
}

TEST_F(WriteDocument, IndentationBelowZeroWritesBreaksWithoutSpaces) {
    BuildExample(Top());
    m_document.SetOutputEncoding(writeNoDeclaration | writeSingleByte);
    // A negative indentation still writes the CRLF breaks but no spaces, at any depth.
    m_document.SetWriteLayout(1, -10, 2);
    EXPECT_EQ(Write(), "<R>\r\n<A>x</A>\r\n<B k=\"v\"/>\r\n</R>");
}

TEST_F(WriteDocument, IndentationMovesSaturateInsteadOfOverflowing) {
    // INT_MAX - 1 plus a step of INT_MAX is clamped to INT_MAX, and INT_MIN + 1 minus INT_MAX to
    // INT_MIN, so the indentation never wraps around.
    m_document.SetWriteLayout(1, INT_MAX - 1, INT_MAX);
    Top()->IncreaseIndent();
    int on = 0, current = 0, step = 0;
    m_document.GetWriteLayout(on, current, step);
    EXPECT_EQ(current, INT_MAX);
    m_document.SetWriteLayout(1, INT_MIN + 1, INT_MAX);
    Top()->DecreaseIndent();
    m_document.GetWriteLayout(on, current, step);
    EXPECT_EQ(current, INT_MIN);
}

TEST_F(WriteDocument, LineBreaksUseTheOutputEncoding) {
    Add(Add(Top(), kindElement, "R"), kindElement, "A")->m_bSelfContained = true;
    m_document.SetOutputEncoding(writeNoDeclaration | writeUtf16 | writeBigEndian);
    m_document.SetWriteLayout(1, 0, 1);
    // The CRLF breaks and indent spaces go through the output encoding like any other character,
    // here two big-endian bytes each.
    EXPECT_EQ(Visible(Write()), Visible(Utf16("<R>\r\n <A/>\r\n</R>", true)));
}

TEST_F(WriteDocument, NamePrefixGoesOnStartAndEndTags) {
    m_document.SetOutputEncoding(writeNoDeclaration | writeSingleByte);
    // The prefix and a colon go on element start and end tags only, comments stay as they are, and
    // an empty prefix writes no colon.
    m_document.SetNamePrefix("p");
    CXmlElement* e = Add(Top(), kindElement, "E");
    Add(e, kindText, "", "x");
    Add(Top(), kindElement, "S")->m_bSelfContained = true;
    Add(Top(), kindComment, "", "c");
    EXPECT_EQ(Write(), "<p:E>x</p:E><p:S/><!--c-->");
    m_document.SetNamePrefix("");
    EXPECT_EQ(Write(), "<E>x</E><S/><!--c-->");
}

}  // namespace
