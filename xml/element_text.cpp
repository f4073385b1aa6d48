/*
 * Handles the text of elements: it collects a subtree's text with entity expansion, escapes text
 * on its way into a new text child, and provides small helpers for quotes and angle brackets.
 * GetText walks the subtree through AppendText, which expands references in text nodes through
 * ExpandEntityReferences and the owning document's entity look-up. AddTextChild does the reverse
 * escaping with ReplaceAll.
 */
#include "xml/char_classes.h"
#include "xml/document.h"
#include "xml/element.h"

namespace {

// Appends the node's assembled text and that of its subtree, in document order.
void AppendText(const CXmlElement& node, std::string& out) {
    const CXmlDocument* document = node.m_pDocument;
    // A whitespace-only node's own text is left out when the document asks for that, but its
    // children are still walked.
    const bool skip = document != nullptr && document->IsSkippingWhitespaceText() && node.m_bWhitespaceOnly;
    if (!skip) {
        // Only text nodes that hold an '&' are expanded, and the expansion works on a copy, so the
        // stored text keeps its references; nodes of other kinds append their text as stored.
        if (node.m_nKind == kindText && node.m_strText.find('&') != std::string::npos) {
            std::string own = node.m_strText;
            node.ExpandEntityReferences(own);
            out += own;
        } else {
            out += node.m_strText;
        }
    }
    for (const auto& child : node.m_children)
        AppendText(*child, out);
}

void TrimBothEnds(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && IsTrimSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::size_t begin = 0;
    while (begin < end && IsTrimSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    // Erasing the tail first keeps begin a valid index; a string that is all blanks ends up empty.
    text.erase(end);
    text.erase(0, begin);
}

}  // namespace

void ReplaceAll(std::string& strText, std::string_view strFind, std::string_view strReplacement) {
    if (strFind.empty()) return;
    std::size_t pos = strText.find(strFind);
    if (pos == std::string::npos) return;
    std::string result;
    result.reserve(strText.size() + strReplacement.size());
    std::size_t from = 0;
    while (pos != std::string::npos) {
        result.append(strText, from, pos - from);
        result.append(strReplacement);
        // The search resumes after the inserted replacement, so replacement text is never scanned
        // again: replacing "a" by "aa" in "aa" gives "aaaa".
        from = pos + strFind.size();
        pos = strText.find(strFind, from);
    }
    result.append(strText, from, std::string::npos);
    strText = std::move(result);
}

void CXmlElement::GetText(std::string& strText) const {
    strText.clear();
    AppendText(*this, strText);
}

void CXmlElement::ExpandEntityReferences(std::string& strText) const {
    // Without a document there is no entity look-up to consult, so the text stays as it is.
    if (m_pDocument == nullptr || strText.empty()) return;
    std::size_t amp = strText.find('&');
    if (amp == std::string::npos) return;
    std::string result;
    std::string replacement;
    std::size_t pos = 0;
    while (amp != std::string::npos) {
        result.append(strText, pos, amp - pos);
        const std::size_t semicolon = strText.find(';', amp);
        // A '&' with no later ';', or a reference the document does not know, abandons the whole
        // expansion and leaves strText unchanged, because result is only copied back at the end.
        if (semicolon == std::string::npos) return;
        const std::string_view reference(strText.data() + amp, semicolon - amp + 1);
        if (!m_pDocument->LookUpEntity(reference, replacement)) return;
        result += replacement;
        pos = semicolon + 1;
        amp = strText.find('&', pos);
    }
    result.append(strText, pos, std::string::npos);
    strText = std::move(result);
}

bool CXmlElement::StripQuotes(std::string& strText, char chQuote) const {
    TrimBothEnds(strText);
    // A leading quote is removed whenever it is present, but the result reports only the trailing
    // one: a text that starts with a quote and has none at the end becomes the bare text and
    // returns false.
    if (!strText.empty() && strText.front() == chQuote) strText.erase(0, 1);
    bool stripped = false;
    if (!strText.empty() && strText.back() == chQuote) {
        strText.pop_back();
        stripped = true;
    }
    TrimBothEnds(strText);
    return stripped;
}

void CXmlElement::GetBracketedText(std::string_view strSource, std::string& strText) const {
    strText.clear();
    const std::size_t open = strSource.find('<');
    if (open == std::string_view::npos) return;
    const std::size_t close = strSource.find('>', open + 1);
    if (close == std::string_view::npos) return;
    // Takes the text strictly between the first '<' and the next '>': "x<ab>y" gives "ab", and a
    // missing bracket gives an empty string.
    strText.assign(strSource.substr(open + 1, close - open - 1));
}

bool CXmlElement::AddTextChild(std::string_view strText) {
    CXmlElement* child = CreateElement(this, kindText, m_pDocument);
    if (child == nullptr) return false;
    std::string text(strText);
    if (text.find_first_of("&\"<>'") != std::string::npos) {
        // '&' must be escaped first; if it were escaped later, the "&gt;" and similar escapes
        // already produced would become "&amp;gt;". Because ReplaceAll does not rescan, the
        // escapes added by each later pass stay intact.
        ReplaceAll(text, "&", "&amp;");
        ReplaceAll(text, ">", "&gt;");
        ReplaceAll(text, "<", "&lt;");
        ReplaceAll(text, "\"", "&quot;");
        ReplaceAll(text, "'", "&apos;");
    }
    child->m_strText = std::move(text);
    return true;
}
