// CXmlDocument::Parse, the parse entry: the minimum size, the character encoding from the
// first bytes, leading white space, and then either the whole input through the document
// node (when it begins with an xml declaration) or the top-level nodes one by one.

#include <new>
#include <string>

#include "xml/document.h"
#include "xml/element.h"
#include "xml/parse_support.h"

namespace {

// Records one of the parse entry's own failures; the positions stay as cleared unless the
// caller sets them.
bool Fail(CXmlDocument& document, const char* pszMessage) {
    document.m_bError = true;
    document.m_strError = pszMessage;
    return false;
}

void SetSingleByte(CXmlDataSource& source) {
    source.m_bSingleByte = 1;
    source.m_bFourByte = 0;
}

void SetSixteenBit(CXmlDataSource& source, bool bBigEndian) {
    source.m_bSingleByte = 0;
    source.m_bFourByte = 0;
    source.m_bBigEndian = bBigEndian ? 1 : 0;
}

void SetFourByte(CXmlDataSource& source, std::uint32_t nOrder) {
    source.m_bSingleByte = 0;
    source.m_bFourByte = 1;
    source.m_nByteOrder = nOrder;
}

// The byte-order marks and the patterns of XML 1.0 Appendix F. Returns the message of a
// failure, or null with the mode set and the cursor moved over a mark.
const char* DetectEncoding(CXmlDataSource& source, CXmlParseCursor& cursor) {
    // When this reports success, the byte checks below are skipped and the cursor stays at 0.
    if (source.DetectWhiteSpaceEncoding()) return nullptr;
    // Reads four bytes with no length check of its own; ParseDocument rejects inputs shorter than
    // four bytes before it calls this.
    const unsigned b0 = source.GetByte(0), b1 = source.GetByte(1), b2 = source.GetByte(2), b3 = source.GetByte(3);
    if (b0 == 0xFE) {
        if (b1 != 0xFF) return "Second character of Byte Order Mark is invalid for UTF-16 Big Endian (Appendix F).";
        SetSixteenBit(source, true);
        // The cursor steps over the two-byte mark so that parsing starts at the first character
        // after it.
        cursor.m_nOffset = 2;
        return nullptr;
    }
    if (b0 == 0xFF) {
        if (b1 != 0xFE) return "Second character of Byte Order Mark is invalid for UTF-16 Little Endian (Appendix F).";
        SetSixteenBit(source, false);
        cursor.m_nOffset = 2;
        return nullptr;
    }
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {
        SetSingleByte(source);
        cursor.m_nOffset = 3;
        return nullptr;
    }
    // No mark: the cursor stays at 0 because the '<' is content. The following bytes choose the
    // mode; for example, 3C 00 3F 00 gives little-endian 16-bit and 3C 00 00 00 gives four-byte
    // order 4321.
    if (b0 == 0x3C) {
        if (b1 != 0) {
            SetSingleByte(source);
        } else if (b2 == 0x3F && b3 == 0) {
            SetSixteenBit(source, false);
        } else if (b2 == 0 && b3 == 0) {
            SetFourByte(source, 4321);
        } else {
            SetSingleByte(source);  // 3C 00 3F x, and 3C 00 with anything else after it
        }
        return nullptr;
    }
    // These unmarked patterns also leave the cursor at 0. The position of the 3C byte picks the
    // order, so 00 00 00 3C gives 1234.
    if (b0 == 0 && b1 == 0x3C && b2 == 0 && b3 == 0x3F) {
        SetSixteenBit(source, true);
        return nullptr;
    }
    if (b0 == 0 && b1 == 0x3C && b2 == 0 && b3 == 0) {
        SetFourByte(source, 3412);
        return nullptr;
    }
    if (b0 == 0 && b1 == 0 && b2 == 0x3C && b3 == 0) {
        SetFourByte(source, 2143);
        return nullptr;
    }
    if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == 0x3C) {
        SetFourByte(source, 1234);
        return nullptr;
    }
    return "Can't determine Character Encoding (Appendix F).";
}

// What a document without a declaration of its own is given.
void GiveDefaultDeclaration(CXmlElement& node) {
    node.SetText("xml version=\"1.0\" standalone=\"yes\"");
    node.AddAttribute("version", "1.0");
    node.AddAttribute("standalone", "yes");
}

bool ParseWithDeclaration(CXmlDocument& document, CXmlDataSource& source, CXmlParseCursor& cursor) {
    // The document node parses everything from the declaration on, so its children are the
    // top-level nodes.
    CXmlElement* root = document.m_XML.get();
    if (!root->ParseContent(cursor, source)) {
        // Whatever attributes the failed parse collected are replaced with the default
        // declaration.
        root->DeleteAttributes();
        GiveDefaultDeclaration(*root);
        return false;
    }
    const std::uint32_t flags = document.m_nParseFlags;
    if ((flags & XMLF_SINGLE_ELEMENT) != 0) {
        int elements = 0;
        for (const auto& child : root->m_children) {
            // Only element children are counted, and the check fails at the second one. For
            // element, comment, element, it fails on the third child.
            if (child->GetKind() != kindElement || ++elements < 2) continue;
            // The error's start and end are both the start of the second element.
            child->GetStartPosition(document.m_errorStart);
            child->GetStartPosition(document.m_errorEnd);
            child->GetName(document.m_strErrorName);
            return Fail(document, "There can be only one element (Rule 1).");
        }
    }
    // With no children at all, this check is skipped and the parse succeeds.
    if ((flags & XMLF_REQUIRE_ELEMENT) != 0 && !root->m_children.empty()) {
        bool anyElement = false;
        for (const auto& child : root->m_children) anyElement = anyElement || child->GetKind() == kindElement;
        if (!anyElement) return Fail(document, "There must be only one element (Rule 1).");
    }
    return true;
}

bool ParseWithoutDeclaration(CXmlDocument& document, CXmlDataSource& source, CXmlParseCursor& cursor) {
    CXmlElement* root = document.m_XML.get();
    GiveDefaultDeclaration(*root);
    document.SetVersion("1.0");
    document.SetStandalone(true);
    // Each pass parses one top-level node from the cursor until the input is used up.
    while (cursor.m_nOffset < source.m_nLength) {
        // The kind comes from the first character alone: '<' starts markup, anything else is text.
        const int kind = source.PeekChar(cursor, 0) == '<' ? kindElement : kindText;
        CXmlElement* child = CXmlElement::CreateElement(root, kind, &document);
        // On failure, every top-level node parsed so far is deleted, including the one that
        // failed.
        if (child == nullptr || !child->ParseContent(cursor, source)) {
            root->DeleteChildren();
            return false;
        }
        // The cursor moves to the child's end, so the next child starts there.
        child->GetEndPosition(cursor);
    }
    return true;
}

bool ParseDocument(CXmlDocument& document, CXmlDataSource* pSource) {
    // Clears the error record first, so an error from an earlier parse doesn't survive into this
    // one.
    document.ClearErrorRecord();
    if (document.m_XML == nullptr && document.CreateDocumentNode() == nullptr)
        return Fail(document, "Can't allocate memory.");
    // Four bytes are the minimum because DetectEncoding inspects bytes 0 to 3.
    if (pSource == nullptr || pSource->m_nLength < 4) return Fail(document, "Too few bytes to parse.");
    CXmlDataSource& source = *pSource;

    CXmlParseCursor cursor;
    if (const char* message = DetectEncoding(source, cursor)) return Fail(document, message);

    // Skips leading white space. Input that ends while skipping is an error, not an empty
    // document.
    for (std::uint32_t ch = 0; source.PeekChar(cursor, ch, 0) && IsSpace(ch);) {
        source.SkipChar(cursor, ch);
        if (!source.PeekChar(cursor, ch, 0)) return Fail(document, "Document is all white space (Rule 1).");
    }

    std::uint32_t c[5];
    // Five characters are enough to recognise "<?xml" without moving the cursor.
    for (std::uint32_t i = 0; i < 5; ++i) c[i] = source.PeekChar(cursor, i);
    const bool declaration = c[0] == '<' && c[1] == '?' && (c[2] == 'x' || c[2] == 'X') &&
                             (c[3] == 'm' || c[3] == 'M') && (c[4] == 'l' || c[4] == 'L');
    if (declaration) {
        const bool lowerCase = c[2] == 'x' && c[3] == 'm' && c[4] == 'l';
        // A mixed-case start such as "<?XmL" is accepted only with XMLF_DECL_ANY_CASE.
        if (!lowerCase && (document.m_nParseFlags & XMLF_DECL_ANY_CASE) == 0)
            return Fail(document, "XML Declaration is not lower case (Rule 23).");
        CXmlParseCursor found;
        // This only checks that "?>" exists. The cursor is left at '<' so that
        // ParseWithDeclaration reads the declaration itself.
        if (!source.Find(cursor, "?>", found))
            return Fail(document, "Can't find the end of the end of the beginning-of-XML tag (?>).");
        if (document.m_XML == nullptr) return Fail(document, "Internal error : m_XML is NULL.");
        return ParseWithDeclaration(document, source, cursor);
    }
    // After white space, anything but '<' is rejected, whatever the flags.
    if (c[0] != '<') return Fail(document, "First non-space character is not '<' (Rule 1).");
    // A document without a declaration is parsed only when XMLF_DECL_OPTIONAL is set.
    if ((document.m_nParseFlags & XMLF_DECL_OPTIONAL) == 0)
        return Fail(document, "Can't find beginning-of-XML tag (<?xml) regardless of case.");
    return ParseWithoutDeclaration(document, source, cursor);
}

}  // namespace

bool CXmlDocument::Parse(CXmlDataSource* pSource) {
    // Running out of memory midway is a failed parse, not an exception for the caller.
    try {
        return ParseDocument(*this, pSource);
    } catch (const std::bad_alloc&) {
        // A message recorded before the throw is kept instead of the generic one.
        if (!m_bError) {
            m_bError = true;
            m_strError = "Can't allocate memory.";
        }
        return false;
    }
}
