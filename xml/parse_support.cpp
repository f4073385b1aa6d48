#include "xml/parse_support.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "xml/document.h"

namespace xml_parse {

std::string Format(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0) return {};
    if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, static_cast<std::size_t>(needed));
    // Long names: format again into a buffer of the exact size.
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(needed));
    return text;
}

void RemoveAndDeleteChild(CXmlElement& parent, CXmlElement* pChild) {
    auto& children = parent.m_children;
    for (std::size_t i = children.size(); i-- > 0;) {
        if (children[i].get() == pChild) {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

namespace {

// Small arrays start with room for three: the allocator's smallest block holds three
// pointers anyway, and most elements have up to three children (text, or blank text around
// a child) and up to three attributes.
template <typename Vector>
void PushBack(Vector& vector, typename Vector::value_type value) {
    if (vector.capacity() == 0) vector.reserve(3);
    vector.push_back(std::move(value));
}

}  // namespace

CXmlElement* AppendChild(CXmlElement& parent, int nKind, std::unique_ptr<CXmlElement>& spare) {
    try {
        std::unique_ptr<CXmlElement> node;
        if (spare != nullptr) {
            // Back to the state of a new node; the strings keep their buffers.
            node = std::move(spare);
            node->m_bClosed = false;
            if (!node->m_attributes.empty()) node->DeleteAttributes();
            if (!node->m_children.empty()) node->DeleteChildren();
            node->m_strName.clear();
            node->m_strText.clear();
            node->m_startPosition.Reset();
            node->m_endPosition.Reset();
            node->m_bAborted = false;
            node->m_bWhitespaceOnly = false;
            node->m_bSelfContained = false;
        } else {
            // Default-initialised: the member initialisers set every field, and the
            // zero-filling that value-initialisation would add first is a measurable part
            // of making a node.
            node = CXmlElement::MakeNode(parent.GetNodePool());
        }
        node->SetKind(static_cast<std::uint32_t>(nKind));
        node->m_pDocument = parent.m_pDocument;
        node->m_pParent = &parent;
        CXmlElement* raw = node.get();
        PushBack(parent.m_children, std::move(node));
        return raw;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void RemoveChildToSpare(CXmlElement& parent, CXmlElement* pChild, std::unique_ptr<CXmlElement>& spare) {
    auto& children = parent.m_children;
    for (std::size_t i = children.size(); i-- > 0;) {
        if (children[i].get() == pChild) {
            spare = std::move(children[i]);
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool NotifyComplete(CXmlElement& node) {
    CXmlDocument* document = node.m_pDocument;
    if (document != nullptr && !document->m_callbacks.empty()) document->NotifyElementComplete(&node);
    return node.m_bAborted;
}

Nesting NestingOf(const CXmlElement& node) {
    Nesting nesting;
    for (const CXmlElement* p = node.m_pParent; p != nullptr; p = p->m_pParent) {
        ++nesting.nDepth;
        if (p->m_nKind == kindDeclaration) ++nesting.nSubsets;
    }
    return nesting;
}

}  // namespace xml_parse
