// Serialising a whole document: the byte order mark where the encoding needs one, then the
// document node, whose Write gives the declaration and every top-level item.
#include "xml/document.h"
#include "xml/element.h"

void CXmlDocument::Write(CByteArray& output) {
    if (m_XML == nullptr) return;
    if ((m_nWriteFlags & writeNoDeclaration) != 0) {
        // Only the top-level items: a fragment has neither a declaration nor a mark.
        m_XML->WriteChildren(output);
        return;
    }
    // Only UTF-16 output carries a mark; the four-byte orders are told apart by the "<" of
    // the declaration alone.
    if ((m_nWriteFlags & writeUtf16) != 0) {
        if ((m_nWriteFlags & writeBigEndian) != 0)
            output.insert(output.end(), {0xFE, 0xFF});
        else
            output.insert(output.end(), {0xFF, 0xFE});
    }
    m_XML->Write(output);
}
