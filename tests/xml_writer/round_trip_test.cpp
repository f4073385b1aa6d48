// Parse, write, parse again: the second tree must equal the first (kinds, names, texts and
// attributes at every level) in each fixed-width output form. The second half pins down the
// constructs where this cannot hold, each with the reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/xml_writer/writer_test_support.h"
#include "xml/document.h"
#include "xml/element.h"

using namespace writer_test;

namespace {

struct ParsedDocument {
    std::unique_ptr<CXmlDocument> document = std::make_unique<CXmlDocument>();
    bool ok = false;
    std::string error;
};

ParsedDocument ParseBytes(const std::string& bytes, std::uint32_t parseFlags) {
    ParsedDocument parsed;
    parsed.document->SetParseFlags(parseFlags);
    const CByteArray input(bytes.begin(), bytes.end());
    CXmlDataSource source;
    source.Attach(&input);
    parsed.ok = parsed.document->Parse(&source);
    if (!parsed.ok) {
        std::string name;
        CXmlParseCursor start, end;
        parsed.document->GetError(name, start, end, &parsed.error);
        parsed.error += " [" + name + " at offset " + std::to_string(start.m_nOffset) + "]";
    }
    return parsed;
}

std::string WriteBytes(CXmlDocument& document, std::uint32_t writeFlags) {
    document.SetOutputEncoding(writeFlags);
    CByteArray out;
    document.Write(out);
    return Str(out);
}

// The first difference between two subtrees as a readable path, or empty when they agree.
std::string FirstDifference(const CXmlElement& a, const CXmlElement& b, const std::string& where) {
    auto describe = [&](const std::string& what, const std::string& x, const std::string& y) {
        return where + ": " + what + " \"" + Visible(x) + "\" vs \"" + Visible(y) + "\"";
    };
    if (a.m_nKind != b.m_nKind)
        return describe("kind", std::to_string(a.m_nKind), std::to_string(b.m_nKind));
    if (a.m_strName != b.m_strName) return describe("name", a.m_strName, b.m_strName);
    if (a.m_strText != b.m_strText) return describe("text", a.m_strText, b.m_strText);
    if (a.m_attributes.size() != b.m_attributes.size())
        return describe("attribute count", std::to_string(a.m_attributes.size()),
                        std::to_string(b.m_attributes.size()));
    for (std::size_t i = 0; i < a.m_attributes.size(); ++i) {
        const CXmlAttribute& x = *a.m_attributes[i];
        const CXmlAttribute& y = *b.m_attributes[i];
        if (x.m_strName != y.m_strName || x.m_strValue != y.m_strValue)
            return describe("attribute", x.m_strName + "=" + x.m_strValue, y.m_strName + "=" + y.m_strValue);
    }
    if (a.m_children.size() != b.m_children.size())
        return describe("child count", std::to_string(a.m_children.size()), std::to_string(b.m_children.size()));
    for (std::size_t i = 0; i < a.m_children.size(); ++i) {
        const CXmlElement& x = *a.m_children[i];
        std::string diff = FirstDifference(x, *b.m_children[i], where + "/" + std::to_string(i) + x.m_strName);
        if (!diff.empty()) return diff;
    }
    return {};
}

// Compares two parsed documents: the top-level items as trees, and the declared values.
// The document node's own text and attributes are not compared: the writer makes the
// declaration from the document's values, not from them.
std::string DocumentDifference(const CXmlDocument& first, const CXmlDocument& second, std::uint32_t writeFlags) {
    const CXmlElement& a = *first.GetDocumentNode();
    const CXmlElement& b = *second.GetDocumentNode();
    if (a.m_children.size() != b.m_children.size())
        return "top-level count " + std::to_string(a.m_children.size()) + " vs " + std::to_string(b.m_children.size());
    for (std::size_t i = 0; i < a.m_children.size(); ++i) {
        std::string diff = FirstDifference(*a.m_children[i], *b.m_children[i], "/" + std::to_string(i));
        if (!diff.empty()) return diff;
    }
    std::string va, vb;
    first.GetVersion(va);
    second.GetVersion(vb);
    if ((va.empty() ? "1.0" : va) != vb) return "version " + va + " vs " + vb;
    if (first.GetStandalone() != second.GetStandalone()) return "standalone differs";
    const std::string expectedEncoding = (writeFlags & writeUtf16) != 0 ? "UTF-16" : first.m_strEncoding;
    if (expectedEncoding != second.m_strEncoding) return "encoding " + expectedEncoding + " vs " + second.m_strEncoding;
    return {};
}

struct Form {
    const char* label;
    std::uint32_t flags;
};

const std::string kDeclaration = "<?xml version=\"1.0\" standalone=\"yes\"?>";

const std::vector<Form> kForms = {
    {"8-bit", writeSingleByte},
    {"UTF-16 little-endian", writeUtf16},
    {"UTF-16 big-endian", writeUtf16 | writeBigEndian},
    {"UCS-4 4321", writeUcs4},
    {"UCS-4 1234", writeUcs4 | writeBigEndian},
    {"UCS-4 2143", writeUcs4Order2143},
    {"UCS-4 3412", writeUcs4Order3412},
};

struct Sample {
    const char* label;
    std::string input;
    std::uint32_t parseFlags = XMLF_DEFAULT;
};

std::string Nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<n" + std::to_string(i) + " d=\"" + std::to_string(i) + "\">";
        close = "</n" + std::to_string(i) + ">" + close;
    }
    return open + "leaf" + close;
}

const std::vector<Sample> kSamples = {
    {"configuration document",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
     "<DOWNLOAD_OPTIONS>\r\n"
     "  <DOWNLOADURL>http://127.0.0.1/setup.run?a=1&amp;b=2</DOWNLOADURL>\r\n"
     "  <ANSWERS DEFAULTANSWER=\"YES\"><YES>Start</YES><NO>Close</NO></ANSWERS>\r\n"
     "</DOWNLOAD_OPTIONS>\r\n"},
    {"every kind at the top and inside",
     "<?xml version='1.1' encoding='ISO-8859-1' standalone='no'?>\n"
     "<!-- top comment -->\n"
     "<!DOCTYPE r [\n <!ENTITY e 'x'>\n <!ELEMENT r ANY>\n <!-- in subset -->\n]>\n"
     "<?top-pi some data?>\n"
     "<r a=\"1\" b='say \"hi\"' c=\"it's\">text &e; &amp; &#65; more"
     "<c/><d x='y' >in</d ><![CDATA[<raw> & ]]><![CDATA[a]]>]]>b]]><?pi a>b?><!--c--></r>\n"
     "trailing text\n"},
    {"no declaration", "<a><b>x</b><b>y</b></a>"},
    {"no declaration, several top-level items", "<!--c--><a/><?pi?>\n<b/>"},
    {"attributes without blanks, normalised values", "<a b='1'c='2' d=' x\ty\r\nz ' e='&amp;&lt;' junk/>"},
    {"attribute names with inner blanks", "<?xml version='1.0'?><a x y='1'/>"},
    {"white space kept", "<?xml version='1.0'?>\n\n<a>\n\t<b> </b>\r\n</a>\n"},
    {"white space dropped", "<?xml version='1.0'?>\n<a>\n\t<b> </b>\r\n</a>", XMLF_DROP_BLANK_TEXT},
    {"checked references", "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e 'v'>]><a>&e;&lt;</a>", XMLF_CHECK_TEXT_REFS},
    {"lenient comments", "<?xml version='1.0'?><a><!-- a--b --><!-- c- --></a>", XMLF_LENIENT_COMMENTS},
    {"strict flags", "<?xml version='1.0'?><!--c--><a/>", XMLF_STRICT_PRESET},
    {"doctype forms",
     "<?xml version='1.0'?><!DOCTYPE a PUBLIC '-//A//B' 'a.dtd'>"
     "<!DOCTYPE b SYSTEM \"b.dtd\"><!DOCTYPE c []><!DOCTYPE d><a/>"},
    {"doctype with a subset and blanks before its end",
     "<?xml version='1.0'?><!DOCTYPE a [<!ATTLIST a x CDATA #IMPLIED><!NOTATION n SYSTEM 'n'>  ] ><a/>"},
    {"subset with a PI, a parameter entity and an external entity",
     "<?xml version='1.0'?><!DOCTYPE a [<?pi x?><!ENTITY % p 'x'><!ENTITY e PUBLIC '-//A' 'e.dtd'>]><a/>"},
    {"doctype without white space after its keyword", "<?xml version='1.0'?><!DOCTYPEdoc><a/>"},
    {"plain and odd declarations", "<?xml version='1.0'?><!ELEMENT a (#PCDATA)><!FOO><![cdata[x]]><a/>"},
    {"CDATA holding the terminator", "<a><![CDATA[]]>]]>]]>]]>]]><![CDATA[x]]]]></a>"},
    {"CDATA and text with brackets", "<a><![CDATA[a]]>]]>b]]>x]]y]]></a>"},
    {"text with > and stray ]]>", "<a>1 > 0 ]]> done</a>"},
    {"UTF-8 bytes kept as bytes", "<?xml version='1.0' encoding='UTF-8'?><a t='caf\xC3\xA9'>\xE2\x82\xAC 5</a>"},
    {"16-bit input with a character above 0xFF",
     Bytes({0xFF, 0xFE}) + Utf16("<?xml version='1.0'?><a>", false) + Bytes({0xAC, 0x20}) + Utf16("</a>", false)},
    {"deep nesting", "<?xml version='1.0'?>" + Nested(60)},
    {"many siblings and names", "<r><a.b-c_d:e/><x1/><x1/><x1>t</x1><_/><:/></r>"},
    {"empty elements", "<r><a></a><b/><c /><d></d ></r>"},
};

TEST(RoundTrip, ParseWriteParseGivesTheSameTreeInEveryForm) {
    for (const Sample& sample : kSamples) {
        const ParsedDocument first = ParseBytes(sample.input, sample.parseFlags);
        ASSERT_TRUE(first.ok) << sample.label << ": " << first.error;
        for (const Form& form : kForms) {
            const std::string written = WriteBytes(*first.document, form.flags);
            const ParsedDocument second = ParseBytes(written, sample.parseFlags);
            EXPECT_TRUE(second.ok) << sample.label << " / " << form.label << ": " << second.error;
            if (!second.ok) continue;
            EXPECT_EQ(DocumentDifference(*first.document, *second.document, form.flags), "")
                << sample.label << " / " << form.label;
            // Writing the second tree gives the same bytes again.
            EXPECT_EQ(Visible(WriteBytes(*second.document, form.flags)), Visible(written))
                << sample.label << " / " << form.label;
        }
    }
}

TEST(RoundTrip, Utf8OutputOfAsciiContentRoundTrips) {
    const ParsedDocument first = ParseBytes(kSamples[1].input, XMLF_DEFAULT);
    ASSERT_TRUE(first.ok);
    const ParsedDocument second = ParseBytes(WriteBytes(*first.document, writeUtf8), XMLF_DEFAULT);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(DocumentDifference(*first.document, *second.document, writeUtf8), "");
}

TEST(RoundTrip, WithoutDeclarationTheEightBitAndFourByteFormsRoundTrip) {
    const ParsedDocument first = ParseBytes("<?xml version='1.0'?><a x='1'>t<b/></a><!--c-->", XMLF_DEFAULT);
    ASSERT_TRUE(first.ok);
    const std::uint32_t forms[] = {writeSingleByte, writeUcs4, writeUcs4 | writeBigEndian, writeUcs4Order2143,
                                   writeUcs4Order3412};
    for (const std::uint32_t flags : forms) {
        const ParsedDocument second = ParseBytes(WriteBytes(*first.document, flags | writeNoDeclaration), XMLF_DEFAULT);
        ASSERT_TRUE(second.ok) << flags << ": " << second.error;
        EXPECT_EQ(DocumentDifference(*first.document, *second.document, flags), "") << flags;
    }
}

TEST(RoundTrip, TreesAsDeepAsTheParserTakesAreWrittenWithoutRecursion) {
    // Written in canonical form (double quotes, full declaration), the input comes back byte
    // for byte; the bytes stand in for the tree here, whose comparison would recurse.
    const std::string input = kDeclaration + Nested(9000);
    const ParsedDocument first = ParseBytes(input, XMLF_DEFAULT);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_TRUE(WriteBytes(*first.document, writeSingleByte) == input);
    const std::string wide = WriteBytes(*first.document, writeUcs4Order3412);
    const ParsedDocument second = ParseBytes(wide, XMLF_DEFAULT);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_TRUE(WriteBytes(*second.document, writeSingleByte) == input);
}

// ---- Where the round trip cannot hold ------------------------------------------------------

// Parses, writes with the flags, parses again with the same parse flags.
struct Trip {
    ParsedDocument first;
    std::string written;
    ParsedDocument second;
};

Trip RoundTrip(const std::string& input, std::uint32_t writeFlags, std::uint32_t parseFlags = XMLF_DEFAULT) {
    Trip trip;
    trip.first = ParseBytes(input, parseFlags);
    EXPECT_TRUE(trip.first.ok) << input << ": " << trip.first.error;
    trip.written = WriteBytes(*trip.first.document, writeFlags);
    trip.second = ParseBytes(trip.written, parseFlags);
    return trip;
}

TEST(RoundTripLimits, TheLayoutAddsWhiteSpaceText) {
    // Line breaks and indentation are text to the parser: element-only content gains blank
    // text nodes (which XMLF_DROP_BLANK_TEXT removes again), mixed content changes its text.
    ParsedDocument first = ParseBytes("<?xml version='1.0'?><a><b/><c>x<d/></c></a>", XMLF_DEFAULT);
    ASSERT_TRUE(first.ok);
    first.document->SetWriteLayout(1, 0, 2);
    const std::string written = WriteBytes(*first.document, writeSingleByte);
    EXPECT_EQ(written, "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n  <a>\r\n    <b/>\r\n    <c>x\r\n      <d/>"
                       "\r\n    </c>\r\n  </a>");
    const ParsedDocument kept = ParseBytes(written, XMLF_DEFAULT);
    ASSERT_TRUE(kept.ok);
    EXPECT_NE(DocumentDifference(*first.document, *kept.document, writeSingleByte), "");
    const ParsedDocument dropped = ParseBytes(written, XMLF_DROP_BLANK_TEXT);
    ASSERT_TRUE(dropped.ok);
    EXPECT_EQ(FirstDifference(*first.document->GetDocumentNode()->m_children[0],
                              *dropped.document->GetDocumentNode()->m_children[0], "a"),
              "a/1c/0: text \"x\" vs \"x\\x0D\\x0A      \"")
        << "the blank text nodes go, but the text before <d/> keeps its line break";
}

TEST(RoundTripLimits, Utf8OutputReencodesBytesThatAreAlreadyUtf8) {
    // Stored text is bytes; writeUtf8 takes each byte above 0x7F as a code point of its own.
    const Trip trip = RoundTrip("<a>caf\xC3\xA9</a>", writeUtf8);
    ASSERT_TRUE(trip.second.ok);
    EXPECT_EQ(Visible(trip.second.document->GetDocumentNode()->m_children[0]->m_children[0]->m_strText),
              Visible("caf\xC3\x83\xC2\xA9"));
}

TEST(RoundTripLimits, TextStartingWithTheCdataTerminatorAfterASectionIsMisread) {
    // The parser reads "]]>]]>" right after a section's end as an escaped terminator, so
    // it never makes a text node that begins with "]]>" after a section; a tree built by
    // hand with one is written in a form that reads back as one longer section, or not at
    // all.
    CXmlDocument document;
    CXmlElement* a = Add(document.GetDocumentNode(), kindElement, "a");
    Add(a, kindCdata, "[CDATA[", "x");
    Add(a, kindText, {}, "]]>y");
    CXmlElement* b = Add(document.GetDocumentNode(), kindElement, "b");
    Add(b, kindCdata, "[CDATA[", "x");
    Add(b, kindText, {}, "]]>y]]>z");
    const std::string written = WriteBytes(document, writeSingleByte);
    EXPECT_EQ(written, kDeclaration + "<a><![CDATA[x]]>]]>y</a><b><![CDATA[x]]>]]>y]]>z</b>");
    const ParsedDocument failed = ParseBytes(kDeclaration + "<a><![CDATA[x]]>]]>y</a>", XMLF_DEFAULT);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error.substr(0, 26), "Ill formed CDATA section. ");
    const ParsedDocument merged = ParseBytes(kDeclaration + "<b><![CDATA[x]]>]]>y]]>z</b>", XMLF_DEFAULT);
    ASSERT_TRUE(merged.ok) << merged.error;
    const CXmlElement& b2 = *merged.document->GetDocumentNode()->m_children[0];
    ASSERT_EQ(b2.m_children.size(), 2u);
    EXPECT_EQ(b2.m_children[0]->m_strText, "x]]>y");
    EXPECT_EQ(b2.m_children[1]->m_strText, "z");
}

TEST(RoundTripLimits, AnAttributeWithAnEmptyNameIsGluedToTheElementName) {
    // The parser accepts "<e ='1'/>"; the writer puts no blank before an empty name, and
    // "<e=\"1\"/>" is an element name with an illegal character.
    const Trip trip = RoundTrip("<e ='1'/>", writeSingleByte | writeNoDeclaration);
    EXPECT_EQ(trip.written, "<e=\"1\"/>");
    EXPECT_FALSE(trip.second.ok);
}

TEST(RoundTripLimits, EntityValuesHoldingGreaterThanAreCutInTheTree) {
    // The ENTITY node keeps its text only up to the first ">" of its item, so the value's
    // rest is missing from what is written; reading it back runs on into the next markup.
    // Every parameter entity that expands to markup holds a ">" and is cut this way.
    const Trip trip = RoundTrip("<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e 'x>y'>]><a>&e;</a>", writeSingleByte);
    ASSERT_TRUE(trip.first.ok);
    std::string value;
    ASSERT_TRUE(trip.first.document->LookUpEntity("&e;", value));
    EXPECT_EQ(value, "x>y");
    EXPECT_NE(trip.written.find("<!ENTITY e 'x>]>"), std::string::npos) << trip.written;
    EXPECT_FALSE(trip.second.ok);
    EXPECT_EQ(trip.second.error.substr(0, 51), "ENTITY value missing closing single quote (Rule 9).");
}

TEST(RoundTripLimits, AttributesOfBracketCDeclarationsAreNotWritten) {
    // A "<![C" item that is no CDATA section keeps its attributes, but declarations are
    // written as name and text only.
    const Trip trip = RoundTrip("<?xml version='1.0'?><![Cabcdefg k='v'><a/>", writeSingleByte);
    ASSERT_TRUE(trip.first.ok);
    EXPECT_EQ(trip.first.document->GetDocumentNode()->m_children[0]->GetAttributeCount(), 1);
    ASSERT_TRUE(trip.second.ok) << trip.second.error;
    EXPECT_EQ(trip.second.document->GetDocumentNode()->m_children[0]->GetAttributeCount(), 0);
}

TEST(RoundTripLimits, ADoctypeWithoutWhiteSpaceBeforeItsSubsetKeepsItsFirstWordAsName) {
    // "<!DOCTYPEd[<!XY>]>" has no white space up to its first ">", so the node keeps the
    // item's first word as its name; written with that name in front, it reads back as a
    // plain declaration, and the end of the subset as text.
    const Trip trip = RoundTrip("<?xml version='1.0'?><!DOCTYPEd[<!XY>]><a/>", writeSingleByte);
    ASSERT_TRUE(trip.first.ok);
    const CXmlElement& doctype = *trip.first.document->GetDocumentNode()->m_children[0];
    EXPECT_EQ(doctype.m_strName, "!DOCTYPEd[<!XY");
    EXPECT_EQ(doctype.GetChildCount(), 1);
    EXPECT_EQ(trip.written, kDeclaration + "<!!DOCTYPEd[<!XY DOCTYPE d [<!XY >]><a/>");
    ASSERT_TRUE(trip.second.ok) << trip.second.error;
    const CXmlElement& plain = *trip.second.document->GetDocumentNode()->m_children[0];
    EXPECT_EQ(plain.m_strText, "DOCTYPE d [<!XY ");
    EXPECT_EQ(plain.GetChildCount(), 0);
}

TEST(RoundTripLimits, DocumentsWithoutDeclarationComeBackThroughTheDeclarationPath) {
    // A parse without declaration reads the top level item by item; the written document
    // has a declaration, so its top level is read as the document node's content, where
    // end tags, blank-text dropping and the one-element rules apply.
    struct Case {
        const char* label;
        const char* input;
        std::uint32_t parseFlags;
    };
    const std::vector<Case> cases = {
        {"a second element under the strict flags", "<a/><b/>", XMLF_STRICT_PRESET | XMLF_DECL_OPTIONAL},
        {"top-level blank text with XMLF_DROP_BLANK_TEXT", "<a/>\n<b/>", XMLF_DECL_OPTIONAL | XMLF_DROP_BLANK_TEXT},
        {"a stray end tag at the top", "<a/></x>", XMLF_DECL_OPTIONAL},
        {"a bad reference in top-level text with XMLF_CHECK_TEXT_REFS", "<a/>&nosuch;",
         XMLF_DECL_OPTIONAL | XMLF_CHECK_TEXT_REFS},
    };
    for (const Case& c : cases) {
        const Trip trip = RoundTrip(c.input, writeSingleByte, c.parseFlags);
        ASSERT_TRUE(trip.first.ok) << c.label;
        EXPECT_TRUE(!trip.second.ok ||
                    DocumentDifference(*trip.first.document, *trip.second.document, writeSingleByte) != "")
            << c.label;
    }
    // The document node itself differs too: the default declaration gives it the attributes
    // version and standalone, a parsed declaration gives it none.
    const Trip trip = RoundTrip("<a/>", writeSingleByte);
    ASSERT_TRUE(trip.second.ok);
    EXPECT_EQ(trip.first.document->GetDocumentNode()->GetAttributeCount(), 2);
    EXPECT_EQ(trip.second.document->GetDocumentNode()->GetAttributeCount(), 0);
}

TEST(RoundTripLimits, SixteenBitOutputWithoutDeclarationCannotBeDetected) {
    // Without declaration there is no byte order mark, and "<" followed by a name in UTF-16
    // matches no 16-bit pattern of the encoding detection.
    for (const std::uint32_t flags : {writeUtf16 | writeNoDeclaration, writeUtf16 | writeBigEndian | writeNoDeclaration}) {
        const Trip trip = RoundTrip("<?xml version='1.0'?><a/>", flags);
        EXPECT_EQ(trip.written.size(), 8u) << "no byte order mark";
        EXPECT_FALSE(trip.second.ok) << flags;
    }
}

}  // namespace
