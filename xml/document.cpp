/*
 * Holds an XML tree under one root node, together with settings, an entity table, element
 * callbacks and an error record. The constructor and Reset both fill the entity table with the
 * five predefined references and then build a fresh root. CopyFrom and operator= copy only the
 * other tree, after a Reset, while Append and += add copies of another document's top-level nodes.
 * Callbacks are kept as records of name, function and context and are run by NotifyElementComplete
 * for a node whose name matches. SetError keeps only the first error until ClearErrorRecord or
 * Reset.
 */
#include "xml/document.h"

#include <algorithm>

namespace {

// The predefined entities, in the order they are added.
constexpr std::string_view kPredefinedNames[] = {"&amp;", "&apos;", "&gt;", "&lt;", "&quot;"};
// Names are stored with their '&' and ';', and each value sits at the same index as its name;
// AddEntity compares a requested name with these whole forms.
constexpr std::string_view kPredefinedValues[] = {"&", "'", ">", "<", "\""};

}  // namespace

CXmlDocument::CXmlDocument() {
    // There is no older platform family that would want the system code page here, so the
    // code page stays UTF-8 unless set.
    AddPredefinedEntities();
    CreateDocumentNode();
}

CXmlDocument::~CXmlDocument() {
    RemoveAllCallbacks();
    m_entityTable.RemoveAll();
    m_XML.reset();
}

CXmlElement* CXmlDocument::CreateDocumentNode() {
    // The old tree is freed before the new root is made, so a failed creation leaves no root,
    // which the other methods test for.
    m_XML.reset();
    m_XML = CXmlElement::CreateElement(nullptr, kindInstruction, this);
    return m_XML.get();
}

void CXmlDocument::AddPredefinedEntities() {
    // Emptied first so that calling this again does not add the five twice.
    if (m_entityTable.GetCount() > 0) m_entityTable.RemoveAll();
    // Room for the five and a few declared ones, instead of growing one by one in every
    // new document.
    m_entityTable.m_names.reserve(8);
    m_entityTable.m_values.reserve(8);
    for (std::size_t i = 0; i < std::size(kPredefinedNames); ++i)
        m_entityTable.Add(kPredefinedNames[i], kPredefinedValues[i]);
}

bool CXmlDocument::AddEntity(std::string_view strName, std::string_view strValue) {
    // Unless XMLF_REDEFINE_BUILTIN is set, a name equal to one of the five, such as "&lt;", is
    // refused; the table's Add decides every other case.
    if ((m_nParseFlags & XMLF_REDEFINE_BUILTIN) == 0 &&
        std::find(std::begin(kPredefinedNames), std::end(kPredefinedNames), strName) != std::end(kPredefinedNames))
        return false;
    return m_entityTable.Add(strName, strValue);
}

void CXmlDocument::Append(const CXmlDocument& other) {
    if (m_XML == nullptr || other.m_XML == nullptr) return;
    // By index over the count at the start, so that appending a document to itself copies
    // its original top-level nodes once.
    const CXmlElement& source = *other.m_XML;
    const std::size_t count = source.m_children.size();
    for (std::size_t i = 0; i < count; ++i) {
        CXmlElement* copy = CXmlElement::CreateElement(m_XML.get(), kindElement, nullptr);
        // A failed creation stops the copy, and the nodes already copied stay.
        if (copy == nullptr) return;
        copy->CopyFrom(*source.m_children[i]);
    }
}

void CXmlDocument::CopyFrom(const CXmlDocument& other) {
    if (&other == this) return;
    // Reset also drops callbacks and restores the default flags and entities; only the other
    // document's tree is copied afterwards.
    Reset();
    if (other.m_XML == nullptr) return;
    // Reset normally leaves a root; if it could not make one, a second attempt is made before
    // giving up.
    if (m_XML == nullptr && CreateDocumentNode() == nullptr) return;
    m_XML->CopyFrom(*other.m_XML);
}

void CXmlDocument::CopyCallbacks(const CXmlDocument& other) {
    if (&other == this) return;
    // The other document's records go through AddCallback, so empty names, null functions and
    // duplicates are dropped again.
    RemoveAllCallbacks();
    for (const auto& record : other.m_callbacks)
        if (record != nullptr) AddCallback(record->m_strName.c_str(), record->m_pfnCallback, record->m_pContext);
}

int CXmlDocument::CountByPath(std::string_view strPath) const {
    return m_XML != nullptr ? m_XML->CountByPath(strPath) : 0;
}

void CXmlDocument::ClearErrorRecord() {
    // Clearing m_bError is what lets SetError record a new error.
    m_bError = false;
    m_errorStart.Reset();
    m_errorEnd.Reset();
    m_strErrorName.clear();
    m_strError.clear();
}

void CXmlDocument::Reset() {
    RemoveAllCallbacks();
    m_entityTable.RemoveAll();
    ClearErrorRecord();
    m_XML.reset();
    m_bSkipWhitespaceText = false;
    m_nParseFlags = XMLF_DEFAULT;
    // Set directly rather than through SetOutputEncoding, which is the method that selects the
    // code page.
    m_nWriteFlags = writeSingleByte;
    m_bNamePrefix = false;
    m_strEncoding.clear();
    m_bStandalone = true;
    m_strVersion.clear();
    m_strNamePrefix.clear();
    AddPredefinedEntities();
    CreateDocumentNode();
}

CXmlElement* CXmlDocument::FindByPath(std::string_view strPath) const {
    return m_XML != nullptr ? m_XML->FindByPath(strPath) : nullptr;
}

void CXmlDocument::GetWriteLayout(int& bIndent, int& nIndent, int& nIndentStep) const {
    bIndent = m_bIndent;
    nIndent = m_nIndent;
    nIndentStep = m_nIndentStep;
}

void CXmlDocument::GetEncoding(std::string& strEncoding) const {
    // A UTF-16 write flag overrides the stored encoding name.
    if ((m_nWriteFlags & writeUtf16) != 0)
        strEncoding = "UTF-16";
    else
        strEncoding = m_strEncoding;
}

int CXmlDocument::CountDescendants() const {
    return m_XML != nullptr ? m_XML->CountDescendants() : 0;
}

void CXmlDocument::GetError(std::string& strName, CXmlParseCursor& start, CXmlParseCursor& end,
                            std::string* pstrMessage) const {
    strName = m_strErrorName;
    start = m_errorStart;
    end = m_errorEnd;
    // The message is optional; a null pointer skips it.
    if (pstrMessage != nullptr) *pstrMessage = m_strError;
}

bool CXmlDocument::LookUpEntity(std::string_view strReference, std::string& strValue) const {
    return m_entityTable.LookUp(strReference, strValue);
}

void CXmlDocument::SetWriteLayout(int bIndent, int nIndent, int nIndentStep) {
    m_bIndent = bIndent;
    m_nIndent = nIndent;
    m_nIndentStep = nIndentStep;
}

bool CXmlDocument::SetSkippingWhitespaceText(bool bSkip) {
    // Returning the old value lets a caller restore it after a temporary change; SetParseFlags and
    // SetOutputEncoding do the same.
    const bool previous = m_bSkipWhitespaceText;
    m_bSkipWhitespaceText = bSkip;
    return previous;
}

void CXmlDocument::SetNamePrefix(const char* pszPrefix) {
    // A null or empty prefix turns prefixing off.
    if (pszPrefix != nullptr && *pszPrefix != '\0') {
        m_strNamePrefix = pszPrefix;
        m_bNamePrefix = true;
    } else {
        m_strNamePrefix.clear();
        m_bNamePrefix = false;
    }
}

bool CXmlDocument::SetPathSeparator(char chSeparator) {
    // A zero separator is refused and the current one is kept.
    if (chSeparator == '\0') return false;
    m_chPathSeparator = chSeparator;
    return true;
}

std::uint32_t CXmlDocument::SetParseFlags(std::uint32_t nFlags) {
    const std::uint32_t previous = m_nParseFlags;
    m_nParseFlags = nFlags;
    return previous;
}

void CXmlDocument::SetError(std::string_view strName, const CXmlParseCursor& start, const CXmlParseCursor& end,
                            const char* pszMessage) {
    // Only the first error is kept; later calls are ignored until ClearErrorRecord.
    if (m_bError) return;
    m_bError = true;
    m_strErrorName.assign(strName);
    m_errorStart = start;
    m_errorEnd = end;
    // A null message is stored as an empty one.
    m_strError = pszMessage != nullptr ? pszMessage : "";
}

std::uint32_t CXmlDocument::SetOutputEncoding(std::uint32_t nFlags) {
    const std::uint32_t previous = m_nWriteFlags;
    m_nWriteFlags = nFlags;
    // UTF-8 is chosen only when writeUtf8 is set and writeSingleByte is not; writeUtf16 alone, for
    // example, gives the system code page.
    if ((nFlags & writeSingleByte) != 0 || (nFlags & writeUtf8) == 0)
        SetCodePage(XML_CODEPAGE_SYSTEM);
    else
        SetCodePage(XML_CODEPAGE_UTF8);
    return previous;
}

bool CXmlDocument::AddCallback(const char* pszName, ElementCallback pfnCallback, void* pContext) {
    if (pszName == nullptr || *pszName == '\0' || pfnCallback == nullptr) return false;
    const std::string_view name(pszName);
    // The same name, function and context registered again is refused with false; the same
    // function under another name or context makes a separate record.
    for (const auto& record : m_callbacks)
        if (record->m_pfnCallback == pfnCallback && record->m_pContext == pContext && record->m_strName == name)
            return false;
    auto record = std::make_unique<CXmlCallbackRecord>();
    record->m_strName.assign(name);
    record->m_pfnCallback = pfnCallback;
    record->m_pContext = pContext;
    m_callbacks.push_back(std::move(record));
    return true;
}

bool CXmlDocument::GetFirstCallbackPosition(int& nPosition) const {
    nPosition = 0;
    // Positions are indexes into the list; GetNextCallback starts at 0 and moves one step per
    // record.
    return !m_callbacks.empty();
}

void CXmlDocument::NotifyElementComplete(CXmlElement* pNode) {
    if (pNode == nullptr || m_callbacks.empty()) return;
    // Copied so that every record is matched against the name the node had on entry, even if a
    // callback renames the node.
    const std::string name = pNode->m_strName;
    // The count is fixed first, so records that a callback adds are not run for this node.
    const std::size_t count = m_callbacks.size();
    // Bounds re-checked each time: a callback may remove registrations.
    for (std::size_t i = 0; i < count && i < m_callbacks.size(); ++i) {
        const CXmlCallbackRecord* record = m_callbacks[i].get();
        if (record == nullptr || record->m_strName != name) continue;
        // Read before the call, so nothing is taken from the record after a callback that may
        // remove it.
        const ElementCallback callback = record->m_pfnCallback;
        void* const context = record->m_pContext;
        try {
            callback(context, pNode);
        } catch (...) {
            // A failing callback must not end the parse; the next record still runs.
        }
    }
}

bool CXmlDocument::GetNextCallback(int& nPosition, std::string& strName, ElementCallback& pfnCallback,
                                   void*& pContext) const {
    // Past the end the outputs are cleared and false ends the walk.
    if (static_cast<std::uint32_t>(nPosition) >= m_callbacks.size()) {
        strName.clear();
        pfnCallback = nullptr;
        pContext = nullptr;
        return false;
    }
    const CXmlCallbackRecord* record = m_callbacks[static_cast<std::size_t>(nPosition)].get();
    ++nPosition;
    if (record == nullptr) return false;
    strName = record->m_strName;
    pfnCallback = record->m_pfnCallback;
    pContext = record->m_pContext;
    return true;
}

bool CXmlDocument::RemoveCallback(const char* pszName, ElementCallback pfnCallback, void* pContext) {
    // A null name is treated as an empty one.
    const std::string_view name(pszName != nullptr ? pszName : "");
    std::erase_if(m_callbacks, [&](const std::unique_ptr<CXmlCallbackRecord>& record) {
        return record->m_pfnCallback == pfnCallback && record->m_pContext == pContext && record->m_strName == name;
    });
    // True even when no record matched.
    return true;
}

CXmlDocument& CXmlDocument::operator=(const CXmlDocument& other) {
    // Copies only the tree and leaves callbacks and settings at their defaults, as CopyFrom does.
    CopyFrom(other);
    return *this;
}

CXmlDocument& CXmlDocument::operator+=(const CXmlDocument& other) {
    Append(other);
    return *this;
}
