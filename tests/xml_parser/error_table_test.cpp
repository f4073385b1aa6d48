// The parser's error messages with the node that reports them and its positions, one table
// row per input. Positions are {offset, line, column}; a node's end position is where its
// own cursor stood when it reported.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/xml_parser/parser_test_support.h"

using namespace parser_test;

namespace {

// Without XMLF_DECL_OPTIONAL a document lacking "<?xml" is refused, as the
// NoDeclarationWithoutOption row with flags 0 shows; every other ErrorCase row sets it.
constexpr std::uint32_t kDefault = XMLF_DECL_OPTIONAL;
// Turns on checking of entity references in text; those rows carry the same rule numbers that
// CheckReference reports, such as 0 for an unknown name and 66 for a bad character reference.
constexpr std::uint32_t kCheckRefs = XMLF_DECL_OPTIONAL | XMLF_CHECK_TEXT_REFS;
// TextRefBadName uses this flag without XMLF_CHECK_TEXT_REFS and still gets a reference error,
// rule 5 for the name "1".
constexpr std::uint32_t kDropBlank = XMLF_DECL_OPTIONAL | XMLF_DROP_BLANK_TEXT;
// Changes how a short comment is reported: CommentShortLenient asks for a "-->" terminator and
// ends at offset 9, where the strict row stops at 6.
constexpr std::uint32_t kLenient = XMLF_DECL_OPTIONAL | XMLF_LENIENT_COMMENTS;

// One table row; rows for errors found before any node reports have an empty name and default
// positions.
struct ErrorCase {
    const char* label;
    // Raw bytes, so NUL bytes and byte-order marks go in through std::string(pointer, length).
    std::string input;
    std::uint32_t flags;
    // Compared exactly, including the rule number in brackets.
    const char* message;
    const char* name;
    Pos start;
    // For example {10, 1, 11} in OverlappingTags: all 10 bytes are read and the still open "b"
    // reports.
    Pos end;
};

// Prints the label so a failing instance is named instead of dumped byte by byte.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.label; }

class ParseErrorTable : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTable, ReportsMessageNameAndPositions) {
    const ErrorCase& c = GetParam();
    // Each row picks its own flags, so option-dependent messages share one table.
    const Parsed parsed = ParseBytes(c.input, c.flags);
    EXPECT_FALSE(parsed.ok);
    // Every field of the recorded error must match, not only the message.
    const ErrorRecord error = parsed.Error();
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.name, c.name);
    EXPECT_EQ(error.start, c.start);
    EXPECT_EQ(error.end, c.end);
}

// Errors found at document level. AllWhiteSpace and FirstNonSpaceNotLt differ in whether a
// non-space byte appears. The mark rows give a mark's first byte followed by 0x00.
// SecondTopLevelElement reports at offset 25: the declaration takes 21 bytes and "<a/>" 4, so
// "<b/>" starts at 25, column 26, and start and end coincide.
const ErrorCase kEntryErrors[] = {
    {"TooFewBytes", "<a>", kDefault, "Too few bytes to parse.", "", {}, {}},
    {"AllWhiteSpace", "  \n ", kDefault, "Document is all white space (Rule 1).", "", {}, {}},
    {"UnknownEncoding", "x<a/>", kDefault, "Can't determine Character Encoding (Appendix F).", "", {}, {}},
    {"FirstNonSpaceNotLt", " x<a/>", kDefault, "First non-space character is not '<' (Rule 1).", "", {}, {}},
    {"NoDeclarationWithoutOption", "<a>x</a>", 0, "Can't find beginning-of-XML tag (<?xml) regardless of case.", "",
     {}, {}},
    {"DeclarationUpperCase", "<?XML version=\"1.0\"?><a/>", kDefault, "XML Declaration is not lower case (Rule 23).",
     "", {}, {}},
    {"DeclarationUnterminated", "<?xml version=\"1.0\"", kDefault,
     "Can't find the end of the end of the beginning-of-XML tag (?>).", "", {}, {}},
    {"BigEndianMarkBroken", std::string("\xFE\x00<\x00", 4), kDefault,
     "Second character of Byte Order Mark is invalid for UTF-16 Big Endian (Appendix F).", "", {}, {}},
    {"LittleEndianMarkBroken", std::string("\xFF\x00<\x00", 4), kDefault,
     "Second character of Byte Order Mark is invalid for UTF-16 Little Endian (Appendix F).", "", {}, {}},
    {"SecondTopLevelElement", "<?xml version=\"1.0\"?><a/><b/>", kDefault | XMLF_SINGLE_ELEMENT,
     "There can be only one element (Rule 1).", "b", {25, 1, 26}, {25, 1, 26}},
    {"NoElementRequired", "<?xml version=\"1.0\"?><!-- c -->", kDefault | XMLF_REQUIRE_ELEMENT,
     "There must be only one element (Rule 1).", "", {}, {}},
};
// The label becomes the instance name, so each row runs as a separately named test.
INSTANTIATE_TEST_SUITE_P(Entry, ParseErrorTable, testing::ValuesIn(kEntryErrors),
                         [](const auto& info) { return std::string(info.param.label); });

const ErrorCase kElementErrors[] = {
    {"PrematureEnd", "<a>xy", kDefault, "Premature end of data.", "a", {0, 1, 1}, {5, 1, 5}},
    {"NoTerminator", "<a b='1'", kDefault, "Could not find terminator. Premature end of data encountered.", "",
     {0, 1, 1}, {8, 1, 9}},
    {"OverlappingTags", "<a><b></a>", kDefault, "Overlapping tags detected. Found \"a\" but needed to find \"b\".",
     "b", {3, 1, 4}, {10, 1, 11}},
    {"WrongEndTag", "<a>\n</b>", kDefault, "Overlapping tags detected. Found \"b\" but needed to find \"a\".", "a",
     {0, 1, 1}, {8, 2, 5}},
    {"EmptyTag", "<>  ", kDefault, "Tag is empty.", "", {0, 1, 1}, {2, 1, 3}},
    {"BlankTag", "< >x", kDefault, "Tag is empty.", "", {0, 1, 1}, {3, 1, 4}},
    {"MetaTooShort", "<!>x", kDefault, "META tag is too short.", "!", {0, 1, 1}, {3, 1, 4}},
    {"MetaTooShortWord", "<!a b>", kDefault, "META tag is too short.", "", {0, 1, 1}, {6, 1, 7}},
    {"NameFirstCharacter", "<1a/>", kDefault, "First character of element name is not legal (Rule 5).", "1a",
     {0, 1, 1}, {5, 1, 6}},
    {"NameLaterCharacter", "<a?b/>", kDefault, "Character 1 of element named \"a?b\" is invalid (Rule 999192).",
     "a?b", {0, 1, 1}, {6, 1, 7}},
    {"NameHighByte", "<ab\xC3\xA9/>", kDefault,
     "Character 2 of element named \"ab\xC3\xA9\" is invalid (Rule 999192).", "ab\xC3\xA9", {0, 1, 1}, {7, 1, 8}},
    {"AttributeWithoutEquals", "<a junk>", kDefault,
     "Attribute must have '=' between the name and the value (Rule 41).", "a", {0, 1, 1}, {8, 1, 9}},
    {"AttributeUnquoted", "<a b=1>", kDefault, "Attribute values must begin with a \" or a ' (Rule 10).", "a",
     {0, 1, 1}, {7, 1, 8}},
    {"AttributeValueHoldsGt", "<a b='x>y'>", kDefault, "Attribute missing matching ' (Rule 10).", "a", {0, 1, 1},
     {8, 1, 9}},
    {"AttributeUnclosedDouble", "<a b=\"x>", kDefault, "Attribute missing matching \" (Rule 10).", "a", {0, 1, 1},
     {8, 1, 9}},
    {"AttributeEmptyUnclosed", "<a b=\"/>", kDefault, "Empty attribute not allowed (Rule 10).", "a", {0, 1, 1},
     {8, 1, 9}},
    {"AttributeRepeated", "<a b='1' b='2'>", kDefault,
     "Attributes must be unique (Rule 40). An attribute named \"b\" was repeated.", "a", {0, 1, 1}, {15, 1, 16}},
    {"AttributeHoldsLt", "<a b='<'/>", kDefault,
     "Attribute values cannot contain a '<' (Rule 41). Offending attribute is named named \"b\"", "a", {0, 1, 1},
     {10, 1, 11}},
    {"AttributeHoldsBareAmp", "<a b='x&y'/>", kDefault,
     "Attribute values cannot contain a '&' (Rule 41). Offending attribute is named named \"b\"", "a", {0, 1, 1},
     {12, 1, 13}},
    {"EndTagAttributes", "</a b='1'>", kDefault, "Attributes not allowed in end tag (Rule 42).", "/a", {0, 1, 1},
     {10, 1, 11}},
    {"TextRefWithoutSemicolon", "<a>&amp b</a>", kCheckRefs,
     "Ill-formed entity reference in text section (Rule 68).", "a", {0, 1, 1}, {9, 1, 10}},
    {"TextRefUnknown", "<a>&nosuch; b</a>", kCheckRefs, "Bad entity reference in text section (Rule 0).", "a",
     {0, 1, 1}, {13, 1, 14}},
    {"TextRefBadName", "<a>x &1; </a>", kDropBlank, "Bad entity reference in text section (Rule 5).", "a",
     {0, 1, 1}, {9, 1, 10}},
    {"TextRefBadCharRef", "<a>&#x;</a>", kCheckRefs, "Bad entity reference in text section (Rule 66).", "a",
     {0, 1, 1}, {7, 1, 8}},
    {"TextRefSecondBad", "<a>&lt; &#12a;</a>", kCheckRefs, "Bad entity reference in text section (Rule 66).", "a",
     {0, 1, 1}, {14, 1, 15}},
};
INSTANTIATE_TEST_SUITE_P(Element, ParseErrorTable, testing::ValuesIn(kElementErrors),
                         [](const auto& info) { return std::string(info.param.label); });

// Errors from comments, CDATA sections, processing instructions and misplaced declarations. "--->"
// counts as a double dash. An xml declaration or xml-stylesheet instruction inside an element is a
// second prolog, reported by a node starting at offset 3, just after "<a>".
const ErrorCase kItemErrors[] = {
    {"CommentDoubleDash", "<!-- a--b -->x", kDefault, "Comment contains illegal double dashes (Rule 15).", "",
     {0, 1, 1}, {13, 1, 14}},
    {"CommentTripleDashEnd", "<!-- a --->", kDefault, "Comment contains illegal double dashes (Rule 15).", "",
     {0, 1, 1}, {11, 1, 12}},
    {"CommentShortStrict", "<!--->x", kDefault, "Comment is missing the -- terminator (Rule 15).", "!---", {0, 1, 1},
     {6, 1, 7}},
    {"CommentShortLenient", "<!--->abc", kLenient, "Comment is missing the --> terminator (Rule 15).", "!---",
     {0, 1, 1}, {9, 1, 10}},
    {"CdataLowerCase", "<![cdata[ x ]]>", kDefault, "Ill formed CDATA section (Rule 19).", "", {0, 1, 1},
     {15, 1, 16}},
    {"CdataContinuationUnterminated", "<![CDATA[a]]>]]>b", kDefault, "Ill formed CDATA section.", "[CDATA[",
     {0, 1, 1}, {17, 1, 18}},
    {"InstructionUnterminated", "<?pi a>b", kDefault, "Processing instruction is not terminated with ?> (Rule 16)", "",
     {0, 1, 1}, {8, 1, 9}},
    {"InstructionEmpty", "<?\?>x", kDefault, "The processing instruction cannot be empty (Rule 16).", "", {0, 1, 1},
     {4, 1, 5}},
    {"InstructionFirstCharacter", "<? a?>", kDefault, "Illegal first character in processing instruction (Rule 16->5).",
     "", {0, 1, 1}, {6, 1, 7}},
    {"SecondDeclaration", "<a><?xml version='1.0'?></a>", kDefault, "There can be only one prolog (Rule 1).", "",
     {3, 1, 4}, {24, 1, 25}},
    {"StylesheetInsideDocument", "<a><?xml-stylesheet href='s'?></a>", kDefault,
     "There can be only one prolog (Rule 1).", "", {3, 1, 4}, {30, 1, 31}},
    {"DeclarationVersionCase", "<?xml Version='1.0'?><a/>", kDefault, "The VersionInfo must be lower case (Rule 23).",
     "", {0, 1, 1}, {21, 1, 22}},
};
INSTANTIATE_TEST_SUITE_P(Items, ParseErrorTable, testing::ValuesIn(kItemErrors),
                         [](const auto& info) { return std::string(info.param.label); });

// DOCTYPE errors, all reported by the DOCTYPE node from offset 0. For a parameter-entity reference
// the end is where the reference begins: "<!DOCTYPE doc [" is 15 bytes and "<!ENTITY e 'x'>" 15
// more, so "%f;" starts at 30. ReferenceValueNotMarkupItem is reported by the item parsed from the
// entity's value, so its positions count within "<!x>", ending at 4.
const ErrorCase kDoctypeErrors[] = {
    {"NameFirstCharacter", "<!DOCTYPE 1doc>", kDefault, "DOCTYPE Section, illegal first character of Name (Rule 5).",
     "", {0, 1, 1}, {15, 1, 16}},
    {"NameCharacter", "<!DOCTYPE d?c>", kDefault, "Illegal DOCTYPE name character (Rule 28).", "", {0, 1, 1},
     {14, 1, 15}},
    {"ImpossibleCharacter", "<!DOCTYPE doc X>", kDefault, "Impossible character in DOCTYPE declaration (Rule 28).",
     "", {0, 1, 1}, {16, 1, 17}},
    {"ExternalIdShort", "<!DOCTYPE doc SYS>", kDefault, "No more room to parse SYSTEM or PUBLIC (Rule 75).", "",
     {0, 1, 1}, {18, 1, 19}},
    {"ExternalIdUnknown", "<!DOCTYPE doc SYSTEX 'a'>", kDefault,
     "DOCTYPE ExternalID is not SYSTEM or PUBLIC (Rule 75).", "", {0, 1, 1}, {25, 1, 26}},
    {"PublicNoRoom", "<!DOCTYPE doc PUBLIC>", kDefault, "Not enough room to quote a string (Rule 11).", "",
     {0, 1, 1}, {21, 1, 22}},
    {"PublicUnquoted", "<!DOCTYPE doc PUBLIC x 'y'>", kDefault, "String not properly quoted (Rule 11).", "",
     {0, 1, 1}, {27, 1, 28}},
    {"PublicMismatched", "<!DOCTYPE doc PUBLIC 'x>", kDefault, "Mismatched quotes (Rule 11).", "", {0, 1, 1},
     {24, 1, 25}},
    {"PublicBadPubid", "<!DOCTYPE doc PUBLIC 'a{b' 'c'>", kDefault, "Illegal PubidChar (Rule 13).", "", {0, 1, 1},
     {31, 1, 32}},
    {"PublicHighByte", "<!DOCTYPE doc PUBLIC 'a\xE9' 'c'>", kDefault, "Illegal PubidChar (Rule 13).", "",
     {0, 1, 1}, {30, 1, 31}},
    {"PublicNoSystemRoom", "<!DOCTYPE doc PUBLIC 'a'>", kDefault, "No more room to quote a string (Rule 11).", "",
     {0, 1, 1}, {25, 1, 26}},
    {"PublicSystemUnquoted", "<!DOCTYPE doc PUBLIC 'a' b>", kDefault,
     "PUBLIC SystemLiteral not properly quoted (Rule 11).", "", {0, 1, 1}, {27, 1, 28}},
    {"PublicSystemMismatched", "<!DOCTYPE doc PUBLIC 'a' 'b>", kDefault, "Mismatched quotes (Rule 11).", "",
     {0, 1, 1}, {28, 1, 29}},
    {"SystemNoRoom", "<!DOCTYPE doc SYSTEM>", kDefault, "No more room to parse a quoted string (Rule 11).", "",
     {0, 1, 1}, {21, 1, 22}},
    {"SystemUnquoted", "<!DOCTYPE doc SYSTEM ab>", kDefault, "PUBLIS SystemLiteral not properly quoted (Rule 11).",
     "", {0, 1, 1}, {24, 1, 25}},
    {"SystemMismatched", "<!DOCTYPE doc SYSTEM 'a>", kDefault, "Mismatched quotes (Rule 11).", "", {0, 1, 1},
     {24, 1, 25}},
    {"ContinuationPoint", "<!DOCTYPE doc SYSTEM 'a' x>", kDefault, "Illegal character at contiuation point (Rule 28).",
     "", {0, 1, 1}, {27, 1, 28}},
    {"EmptySubsetMissingGt", "<!DOCTYPE doc [] x>", kDefault, "Missing closing > (Rule 28).", "", {0, 1, 1},
     {19, 1, 20}},
    {"SubsetStrayCharacter", "<!DOCTYPE doc [ x ]>", kDefault, "Ill-formed DOCTYPE child, missing < (Rule 29).", "",
     {0, 1, 1}, {20, 1, 21}},
    {"SubsetStrayAfterDeclaration", "<!DOCTYPE doc [<!ENTITY e 'x'>x]><doc/>", kDefault,
     "Ill-formed DOCTYPE child, missing < (Rule 29).", "", {0, 1, 1}, {30, 1, 31}},
    {"SubsetNoGt", "<!DOCTYPE doc [<!ENTITY e 'x'>] x", kDefault,
     "Ill-formed DOCTYPE child, missing terminating > (Rule 28).", "", {0, 1, 1}, {30, 1, 31}},
    {"SubsetEndsAfterBracket", "<!DOCTYPE doc [<!ENTITY e 'x'>]  ", kDefault, "Error 2490 (Rule 28).", "",
     {0, 1, 1}, {30, 1, 31}},
    {"ReferenceWithoutSemicolon", "<!DOCTYPE doc [<!ENTITY e 'x'>%e", kDefault,
     "DOCTYPE PEReference is missing terminating semi-colon (Rule 69).", "", {0, 1, 1}, {30, 1, 31}},
    {"ReferenceUnknown", "<!DOCTYPE doc [<!ENTITY e 'x'>%f;]><doc/>", kDefault,
     "Can't resolve DOCTYPE PEReference (Rule 69).", "", {0, 1, 1}, {30, 1, 31}},
    {"ReferenceExternal", "<!DOCTYPE doc [<!ENTITY % d SYSTEM 'd.dtd'>%d;]><doc/>", kDefault,
     "Unsupported (non-standalone) External Reference to \"d.dtd\"", "", {0, 1, 1}, {43, 1, 44}},
    // A reference whose value leads back to itself (the character reference &#37; puts a
    // "%" into a stored value) is refused instead of followed for ever.
    {"ReferenceLoop", "<!DOCTYPE doc [<!ENTITY % a '&#37;a;'>%a;]><doc/>", kDefault,
     "Can't resolve embedded DOCTYPE PEReference (Rule 69).", "", {0, 1, 1}, {38, 1, 39}},
    {"ReferenceLoopOfTwo", "<!DOCTYPE doc [<!ENTITY % a '&#37;b;'><!ENTITY % b '&#37;a;'>%a;]><doc/>", kDefault,
     "Can't resolve embedded DOCTYPE PEReference (Rule 69).", "", {0, 1, 1}, {38, 1, 39}},
    {"ReferenceChainUnknown", "<!DOCTYPE doc [<!ENTITY % a '&#37;b;'>%a;]><doc/>", kDefault,
     "Can't resolve embedded DOCTYPE PEReference (Rule 69).", "", {0, 1, 1}, {38, 1, 39}},
    {"ReferenceValueNotMarkupItem", "<!DOCTYPE doc [<!ENTITY % d '<!x>'>%d;]><doc/>", kDefault,
     "META tag is too short.", "!x", {0, 1, 1}, {4, 1, 5}},
};
INSTANTIATE_TEST_SUITE_P(Doctype, ParseErrorTable, testing::ValuesIn(kDoctypeErrors),
                         [](const auto& info) { return std::string(info.param.label); });

// ENTITY declaration errors, reported under the name "ENTITY" except NothingDeclared, where the
// element-name check reports with "!ENTITY". ValueExtraSingle and ValueExtraDouble refuse a second
// quoted value after the first. TableRefusesName uses a name starting with a digit, which Add
// refuses; it and RedefineBuiltin share one message.
const ErrorCase kEntityErrors[] = {
    {"NoWhiteSpace", "<!ENTITY>x", kDefault, "Ill formed ENTITY section (Rule 71).", "ENTITY", {0, 1, 1},
     {9, 1, 10}},
    {"NothingDeclared", "<!ENTITY >x", kDefault, "First character of element name is not legal (Rule 5).",
     "!ENTITY", {0, 1, 1}, {10, 1, 11}},
    {"NameOnly", "<!ENTITY e>x", kDefault, "Ill formed ENTITY section[2] (Rule 71).", "ENTITY", {0, 1, 1},
     {11, 1, 12}},
    {"SystemShort", "<!ENTITY e SYS>", kDefault, "Ill formed ENTITY section (Rule 75).", "ENTITY", {0, 1, 1},
     {15, 1, 16}},
    {"SystemMisspelt", "<!ENTITY e SYSTEX 'a'>", kDefault, "Ill formed ENTITY section[2] (Rule 75).", "ENTITY",
     {0, 1, 1}, {22, 1, 23}},
    {"PublicShort", "<!ENTITY e PUB>", kDefault, "Ill formed ENTITY (PUBLIC) section (Rule 75).", "ENTITY",
     {0, 1, 1}, {15, 1, 16}},
    {"PublicMisspelt", "<!ENTITY e PUBLIX 'a'>", kDefault, "Ill formed ENTITY (PUBLIC) section[2] (Rule 75).",
     "ENTITY", {0, 1, 1}, {22, 1, 23}},
    {"ValueUnquoted", "<!ENTITY e x>", kDefault, "Ill formed ENTITY section[4] (Rule 71).", "ENTITY", {0, 1, 1},
     {13, 1, 14}},
    {"ValueUnclosedDouble", "<!ENTITY e \"x>y", kDefault, "ENTITY value missing closing double quote (Rule 9).",
     "ENTITY", {0, 1, 1}, {15, 1, 16}},
    {"ValueUnclosedSingle", "<!ENTITY e 'x>y", kDefault, "ENTITY value missing closing single quote (Rule 9).",
     "ENTITY", {0, 1, 1}, {15, 1, 16}},
    {"ValueExtraSingle", "<!ENTITY e 'x' 'y'>", kDefault, "ENTITY value has extra single quote (Rule 9).", "ENTITY",
     {0, 1, 1}, {19, 1, 20}},
    {"ValueExtraDouble", "<!ENTITY e \"x\" \"y\">", kDefault, "ENTITY value has extra double quote (Rule 9).",
     "ENTITY", {0, 1, 1}, {19, 1, 20}},
    {"ValueBareAmp", "<!ENTITY e 'a & b'>", kDefault,
     "ENTITY value contains & but is not used in an entity reference (Rule 9).", "ENTITY", {0, 1, 1}, {19, 1, 20}},
    {"ValueBarePercent", "<!ENTITY e '50%'>", kDefault,
     "ENTITY value contains % but is not used in a character reference (Rule 9).", "ENTITY", {0, 1, 1},
     {17, 1, 18}},
    {"RedefineBuiltin", "<!ENTITY amp 'x'>", kDefault, "Internal error adding ENTITY", "ENTITY", {0, 1, 1},
     {17, 1, 18}},
    {"TableRefusesName", "<!ENTITY 1e 'x'>", kDefault, "Internal error adding ENTITY", "ENTITY", {0, 1, 1},
     {16, 1, 17}},
};
INSTANTIATE_TEST_SUITE_P(Entity, ParseErrorTable, testing::ValuesIn(kEntityErrors),
                         [](const auto& info) { return std::string(info.param.label); });

// Messages of the xml declaration, checked on the text of a document node: the message, and
// the values that were stored before the failing step.
struct DeclarationCase {
    // The declaration text starting at "xml", with no "<?" or "?>" around it.
    const char* text;
    const char* message;  // empty: accepted
    // Version expected afterwards; a step failing after the version was read leaves it stored.
    const char* version;
    // Encoding expected afterwards, empty when none was stored.
    const char* encoding;
    // Standalone flag expected afterwards; it reads true in every row except those where "no" was
    // stored before the call ended.
    bool standalone;
};

class DeclarationTable : public testing::TestWithParam<DeclarationCase> {};

// Calls ParseXmlDeclaration on the document node directly and reads the error the document
// recorded.
TEST_P(DeclarationTable, ChecksInOrderAndStoresAsItGoes) {
    const DeclarationCase& c = GetParam();
    CXmlDocument document;
    CXmlElement& node = *document.GetDocumentNode();
    const bool ok = node.ParseXmlDeclaration(c.text);
    // An empty expected message means the call must succeed.
    EXPECT_EQ(ok, *c.message == '\0');
    EXPECT_EQ(ErrorOf(document).message, c.message);
    // Version comes through GetVersion, encoding straight from m_strEncoding.
    std::string version, encoding;
    document.GetVersion(version);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(document.m_strEncoding, c.encoding);
    EXPECT_EQ(document.GetStandalone(), c.standalone);
}

// Whitespace between "xml" and "version" is optional and trailing blanks are accepted. Character
// numbers count from 0: '/' in "1.0/a" is character 3, decimal 47, and byte 0xE9 in "1.\xE9" is
// character 2, printed as a signed char, 233 - 256 = -23. In the second-to-last row false is
// stored before the extra "x" fails. An encoding after the SDDecl fails as extra characters.
const DeclarationCase kDeclarations[] = {
    {"xml version='1.0'", "", "1.0", "", true},
    {"xml version='1.0' encoding='UTF-8' standalone='no'", "", "1.0", "UTF-8", false},
    {"xml  version = '1.0'", "", "1.0", "", true},
    {"xmlversion='1.0'", "", "1.0", "", true},
    {"xml version=\"1.0-a\"   ", "", "1.0-a", "", true},
    {"xml version='1.0' encoding='x'", "", "1.0", "", true},  // a one-letter name passes but is not stored
    {"xml version='1.0'standalone='yes'", "", "1.0", "", true},
    {"XML version='1.0'", "The xml declaration must be lower case (Rule 23).", "", "", true},
    {"xml Version='1.0'", "The VersionInfo must be lower case (Rule 23).", "", "", true},
    {"xml encoding='UTF-8'", "The VersionInfo must be lower case (Rule 23).", "", "", true},
    {"xml vers", "Missing VersionInfo data (Rule 23).", "", "", true},
    {"xml version", "Truncated VersionInfo (Rule 24).", "", "", true},
    {"xml version '1.0'", "Ill-formed VersionInfo missing = character (Rule 24).", "", "", true},
    {"xml version= ", "Ill-formed VersionInfo, missing VersionNum (Rule 24).", "", "", true},
    {"xml version=1.0", "Illegal VersionNum delimiter, must be a single or double quote (Rule 24).", "", "", true},
    {"xml version='1.0", "VersionNum missing matching delimiter (Rule 24).", "", "", true},
    {"xml version=''", "Empty VersionNum not allowed (Rule 26).", "", "", true},
    {"xml version='1.0/a'", "Character 3 (decimal 47) of the \"version\" attribute is illegal (Rule 26).", "", "",
     true},
    {"xml version='1.\xE9'", "Character 2 (decimal -23) of the \"version\" attribute is illegal (Rule 26).", "", "",
     true},
    {"xml version='1.0' x", "Not enough room left to parse (Rule 23).", "1.0", "", true},
    {"xml version='1.0' encoding", "Truncated EncodingDecl (Rule 80).", "1.0", "", true},
    {"xml version='1.0' encoding 'a'", "Ill-formed EncodingDecl missing = character (Rule 80).", "1.0", "", true},
    {"xml version='1.0' encoding=", "Ill-formed EncodingDecl, missing EncName (Rule 80).", "1.0", "", true},
    {"xml version='1.0' encoding=UTF", "Illegal EncName delimiter, must be a single or double quote (Rule 80).", "1.0",
     "", true},
    {"xml version='1.0' encoding='UTF", "EncName missing matching delimiter (Rule 80).", "1.0", "", true},
    {"xml version='1.0' encoding=''", "Empty EncName not allowed (Rule 81).", "1.0", "", true},
    {"xml version='1.0' encoding='8bit'", "Illegal first character in EncName (Rule 81).", "1.0", "", true},
    {"xml version='1.0' encoding='UTF 8'", "Character 4 is illegal in EncName of \"UTF 8\" (Rule 81).", "1.0", "",
     true},
    {"xml version='1.0' encoding='UTF-8' sa", "Not enough room left to parse SDDecl (Rule 32).", "1.0", "UTF-8", true},
    {"xml version='1.0' encoding='UTF-8' standalon=", "Extra characters after SDDecl (Rule 23).", "1.0", "UTF-8",
     true},
    {"xml version='1.0' standalone", "Truncated SDDecl (Rule 32).", "1.0", "", true},
    {"xml version='1.0' standalone 'no'", "Ill-formed SDDecl missing = character (Rule 32).", "1.0", "", true},
    {"xml version='1.0' standalone=", "Ill-formed SDDecl, missing data (Rule 32).", "1.0", "", true},
    {"xml version='1.0' standalone=no", "Illegal SDDecl delimiter, must be a single or double quote (Rule 32).", "1.0",
     "", true},
    {"xml version='1.0' standalone='no", "SDDecl missing matching delimiter (Rule 32).", "1.0", "", true},
    {"xml version='1.0' standalone=''", "Empty SDDecl not allowed (Rule 32).", "1.0", "", true},
    {"xml version='1.0' standalone='maybe'",
     "Illegal value for SDDecl, it must me lower case \"yes\" or \"no\" (Rule 32).", "1.0", "", true},
    {"xml version='1.0' standalone='no' x", "Extra characters after SDDecl (Rule 23).", "1.0", "", false},
    {"xml version='1.0' standalone='yes' encoding='x'", "Extra characters after SDDecl (Rule 23).", "1.0", "", true},
};
// With no name generator, instances are numbered by row.
INSTANTIATE_TEST_SUITE_P(Declaration, DeclarationTable, testing::ValuesIn(kDeclarations));

// XMLF_DECL_ANY_CASE accepts the mixed-case "XmL" that the DeclarationUpperCase row refuses under
// kDefault.
TEST(DeclarationTable, AnyCaseOptionAcceptsUpperCaseXml) {
    const Parsed parsed = ParseBytes("<?XmL version='1.0'?><a/>", XMLF_DECL_OPTIONAL | XMLF_DECL_ANY_CASE);
    ASSERT_TRUE(parsed.ok) << parsed.Error().message;
    std::string version;
    parsed.document->GetVersion(version);
    EXPECT_EQ(version, "1.0");
}

}  // namespace
