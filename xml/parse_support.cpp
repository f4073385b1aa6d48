#include "xml/parse_support.h"

#include <cstdarg>
#include <cstdio>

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
