/*
 * Implements the core of CXmlElement: creating nodes, linking and unlinking children, attribute
 * lookups, deep copying, walking named children with callbacks, and passing errors on to the
 * document. Each node owns its children through the unique_ptrs in m_children, while parent and
 * document links are plain pointers. A new node is stored in its document's node pool, which
 * GetNodePool finds through m_pDocument; a node without a document falls back to the general heap.
 * FindAttribute is the lookup that the name-based attribute queries share, and CopyFrom builds a
 * subtree by calling Clear and then CreateElement for each child.
 */
#include "xml/element.h"

#include <algorithm>
#include <new>

#include "xml/document.h"

CXmlElement::~CXmlElement() = default;

CXmlNodePool* CXmlElement::GetNodePool() const {
    // The pool is a member of the document, so a node without a document has no pool, and MakeNode
    // and CXmlAttribute::Make then use the general heap.
    return m_pDocument != nullptr ? &m_pDocument->m_nodePool : nullptr;
}

namespace {

// True when node lies in the subtree below root (following parent links upwards).
bool IsBelow(const CXmlElement* node, const CXmlElement* root) {
    // The walk starts at node's parent, so node == root gives false; CopyFrom tests that case on
    // its own.
    for (const CXmlElement* p = node->m_pParent; p != nullptr; p = p->m_pParent)
        if (p == root) return true;
    return false;
}

}  // namespace

CXmlElement* CXmlElement::CreateElement(CXmlElement* pParent, int nKind, CXmlDocument* pDocument) {
    // A parented node is owned only by its parent's vector, so a null parent would leave nothing
    // to own it.
    if (pParent == nullptr) return nullptr;
    try {
        auto node = MakeNode(pParent->GetNodePool());
        node->SetKind(static_cast<std::uint32_t>(nKind));
        // Linking into the parent gives the node the parent's document whatever document
        // was asked for, so the argument only matters for a root. A new node cannot be among
        // the parent's children yet, so it is appended without InsertChild's search.
        static_cast<void>(pDocument);
        node->m_pDocument = pParent->m_pDocument;
        node->m_pParent = pParent;
        // The raw pointer is taken before the move, because node is empty once it has been pushed.
        CXmlElement* raw = node.get();
        pParent->m_children.push_back(std::move(node));
        return raw;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<CXmlElement> CXmlElement::CreateElement(std::nullptr_t, int nKind, CXmlDocument* pDocument) {
    try {
        // Unlike the parent overload, the pool comes from the pDocument argument, since there is
        // no parent to inherit from.
        auto node = MakeNode(pDocument != nullptr ? &pDocument->m_nodePool : nullptr);
        node->SetKind(static_cast<std::uint32_t>(nKind));
        node->m_pDocument = pDocument;
        return node;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CXmlElement* CXmlElement::InsertChild(std::unique_ptr<CXmlElement> pChild, std::uint32_t nIndex) {
    if (pChild == nullptr) return nullptr;
    CXmlElement* raw = pChild.get();
    // Such a child already has an owner; hand the pointer back untouched. Only a node whose
    // parent link names this node can be among the children, so the search is rare.
    if (raw == this || (raw->m_pParent == this &&
                        std::any_of(m_children.begin(), m_children.end(),
                                    [raw](const std::unique_ptr<CXmlElement>& c) { return c.get() == raw; }))) {
        // The node already has an owner (this node's holder, or this very vector), so letting
        // pChild delete it would leave that owner with a dangling pointer.
        static_cast<void>(pChild.release());
        return nullptr;
    }
    raw->SetDocument(m_pDocument);
    raw->m_pParent = this;
    // With three children, nIndex 1 places the new child between the first and the second; the
    // default 0xFFFFFFFF appends it.
    if (nIndex < m_children.size())
        m_children.insert(m_children.begin() + nIndex, std::move(pChild));
    else
        m_children.push_back(std::move(pChild));
    return raw;
}

bool CXmlElement::GetFirstChildPosition(int& nPosition) const {
    nPosition = 0;
    return !m_children.empty();
}

bool CXmlElement::GetNextChild(int& nPosition, CXmlElement*& pChild) const {
    // The position is a plain index. A negative position turns into a huge value when cast to
    // unsigned, so it ends the walk instead of indexing out of range.
    if (m_children.empty() || static_cast<std::uint32_t>(nPosition) >= m_children.size()) {
        pChild = nullptr;
        return false;
    }
    pChild = m_children[static_cast<std::size_t>(nPosition)].get();
    ++nPosition;
    return true;
}

CXmlElement* CXmlElement::AddNewChild(const char* pszName, int nKind) {
    // The document argument is ignored when there is a parent; the child takes the parent's
    // document.
    CXmlElement* child = CreateElement(this, nKind, nullptr);
    if (child != nullptr && pszName != nullptr) child->SetName(pszName);
    return child;
}

std::unique_ptr<CXmlElement> CXmlElement::RemoveChild(CXmlElement* pChild) {
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [pChild](const std::unique_ptr<CXmlElement>& c) { return c.get() == pChild; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<CXmlElement> owned = std::move(*it);
    m_children.erase(it);
    return owned;
}

void CXmlElement::RemoveAttributesByName(std::string_view strName) {
    // Every attribute with that name is removed, not just the first.
    std::erase_if(m_attributes, [strName](const std::unique_ptr<CXmlAttribute>& a) { return a->m_strName == strName; });
}

void CXmlElement::RemoveAttributesByValue(std::string_view strValue) {
    std::erase_if(m_attributes,
                  [strValue](const std::unique_ptr<CXmlAttribute>& a) { return a->m_strValue == strValue; });
}

bool CXmlElement::GetFirstAttributePosition(int& nPosition) const {
    nPosition = 0;
    return !m_attributes.empty();
}

CXmlAttribute* CXmlElement::FindAttribute(std::string_view strName) const {
    for (const auto& attribute : m_attributes)
        if (attribute->m_strName == strName) return attribute.get();
    return nullptr;
}

bool CXmlElement::GetAttributeValue(std::string_view strName, std::string& strValue) const {
    // The value is cleared first so that a missing attribute leaves it empty. Expansion works on
    // the copy, so the stored value stays as it was read.
    strValue.clear();
    const CXmlAttribute* attribute = FindAttribute(strName);
    if (attribute == nullptr) return false;
    strValue = attribute->m_strValue;
    ExpandEntityReferences(strValue);
    return true;
}

bool CXmlElement::LookUpAttributeByName(CXmlAttribute& attribute) const {
    // The name given in the attribute is the key. The first match overwrites both name and value.
    const CXmlAttribute* found = FindAttribute(attribute.m_strName);
    if (found == nullptr) return false;
    attribute.CopyFrom(*found);
    return true;
}

bool CXmlElement::LookUpAttributeByValue(CXmlAttribute& attribute) const {
    // The first attribute in stored order whose raw, unexpanded value matches wins.
    for (const auto& candidate : m_attributes) {
        if (candidate->m_strValue == attribute.m_strValue) {
            attribute.CopyFrom(*candidate);
            return true;
        }
    }
    return false;
}

bool CXmlElement::GetNextAttribute(int& nPosition, CXmlAttribute*& pAttribute) const {
    if (m_attributes.empty() || static_cast<std::uint32_t>(nPosition) >= m_attributes.size()) {
        pAttribute = nullptr;
        return false;
    }
    pAttribute = m_attributes[static_cast<std::size_t>(nPosition)].get();
    ++nPosition;
    return true;
}

void CXmlElement::CopyFrom(const CXmlElement& source) {
    if (&source == this || IsBelow(&source, this)) {
        // Clearing this node would destroy the source: copy it aside first.
        const auto copy = CreateElement(nullptr, kindNone, nullptr);
        if (copy == nullptr) {
            Clear();
            return;
        }
        copy->CopyFrom(source);
        CopyFrom(*copy);
        return;
    }
    // Clear leaves the parent and document links, the positions and m_bAborted untouched.
    Clear();
    try {
        m_strName = source.m_strName;
        m_strText = source.m_strText;
        m_bSelfContained = source.m_bSelfContained;
        m_bWhitespaceOnly = source.m_bWhitespaceOnly;
        m_bClosed = source.m_bClosed;
        m_nKind = source.m_nKind;
        m_attributes.reserve(source.m_attributes.size());
        for (const auto& attribute : source.m_attributes)
            m_attributes.push_back(CXmlAttribute::Make(GetNodePool(), attribute->m_strName, attribute->m_strValue));
        m_children.reserve(source.m_children.size());
        for (const auto& child : source.m_children) {
            // Each child is created as kindElement, and the recursive CopyFrom then overwrites
            // that with the child's real kind, such as kindText.
            CXmlElement* copy = CreateElement(this, kindElement, nullptr);
            if (copy == nullptr) {
                // If a child cannot be allocated, the whole node is emptied rather than kept half
                // copied.
                Clear();
                return;
            }
            copy->CopyFrom(*child);
        }
    } catch (const std::bad_alloc&) {
        Clear();
    }
}

void CXmlElement::Clear() {
    // The kind and the self-contained and whitespace-only flags survive Clear.
    m_bClosed = false;
    DeleteChildren();
    DeleteAttributes();
    m_strName.clear();
    m_strText.clear();
}

bool CXmlElement::ForEachChildNamed(const char* pszName, ElementCallback pfnCallback, void* pContext) {
    // Every path returns true, including the ones that do nothing.
    if (pszName == nullptr || *pszName == '\0' || pfnCallback == nullptr) return true;
    const std::string_view name(pszName);
    // Indexes, re-checked each time: a callback may change the children.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        CXmlElement* child = m_children[i].get();
        if (child->m_nKind != kindElement || child->m_strName != name) continue;
        pfnCallback(pContext, child);
        // Before reading the abort flag, the code checks that the child is still at index i. A
        // callback that removed the child would otherwise leave a pointer to a deleted node.
        if (i < m_children.size() && m_children[i].get() == child && child->IsAborted()) break;
    }
    return true;
}

void CXmlElement::ReportError(const char* pszMessage) {
    // A node without a document records nothing; with one, SetError keeps only the first error.
    if (m_pDocument != nullptr) m_pDocument->SetError(m_strName, m_startPosition, m_endPosition, pszMessage);
}

CXmlElement& CXmlElement::operator=(const CXmlElement& source) {
    CopyFrom(source);
    return *this;
}

char CXmlElement::GetPathSeparator() const {
    // The '.' fallback matches the document's default separator.
    return m_pDocument != nullptr ? m_pDocument->GetPathSeparator() : '.';
}
