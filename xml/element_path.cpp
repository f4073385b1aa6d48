/*
 * Path navigation over the element tree: a path is names joined by the path separator, each step
 * optionally suffixed "(n)" to pick the n-th, zero-based, child of that name. SplitPath cuts off
 * the first step, FindByPath follows the steps down one child at a time by recursion, and
 * CountByPath resolves all but the last step before counting. GetIndexedName and GetFullPath write
 * the same "(n)" notation going upward, so their output is in the form FindByPath reads.
 */
#include <climits>

#include "xml/char_classes.h"
#include "xml/element.h"

namespace {

// Strips IsTrimSpace characters at both ends; it is used on the index between parentheses, so "( 2
// )" reads as 2.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsTrimSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The standard decimal conversion: optional sign, digits up to the first other character,
// no digits give 0; saturated to the int range.
int ToInt(std::string_view text) {
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Reading stops once the value passes INT_MAX+1, so the long long cannot overflow however
        // many digits follow; INT_MAX+1 is allowed so that "-2147483648" still gives INT_MIN. For
        // example, "99999999999" stops after ten digits and saturates to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int CountChildrenNamed(const CXmlElement& parent, std::string_view name) {
    int count = 0;
    for (const auto& child : parent.m_children)
        if (child->m_strName == name) ++count;
    return count;
}

}  // namespace

bool CXmlElement::SplitPath(std::string_view strPath, std::string& strFirst, int& nIndex, std::string& strRest) const {
    if (strPath.empty()) return false;
    const char separator = GetPathSeparator();
    std::string_view first = strPath;
    const std::size_t sep = first.find(separator);
    if (sep != std::string_view::npos) {
        // strRest is written only when a separator exists, so the caller must pass it in empty;
        // "a(2)/b/c" gives first "a(2)" and rest "b/c".
        strRest.assign(first.substr(sep + 1));
        first = first.substr(0, sep);
    }
    strFirst.assign(first);
    nIndex = 0;
    const std::size_t open = first.find('(');
    if (open == std::string_view::npos) return true;
    const std::size_t close = first.find(')');
    // A ')' that is missing or comes before '(' makes the step malformed, as in "a)(".
    if (close == std::string_view::npos || close < open) return false;
    if (close == open + 1) return true;  // "()" stays part of the name
    // Text after ')' is dropped by the resize below; "b(1)" gives name "b" and index 1, while a
    // non-number such as "b(x)" gives index 0.
    nIndex = ToInt(Trim(first.substr(open + 1, close - open - 1)));
    strFirst.resize(open);
    return true;
}

CXmlElement* CXmlElement::FindByPath(std::string_view strPath) const {
    std::string first;
    std::string rest;
    int index = 0;
    if (!SplitPath(strPath, first, index, rest)) return nullptr;
    int counter = 0;
    for (const auto& child : m_children) {
        if (child->m_strName != first) continue;
        // index counts only the children with this step's name, from zero; a negative index never
        // matches, so the loop ends with null.
        if (counter == index) return rest.empty() ? child.get() : child->FindByPath(rest);
        ++counter;
    }
    return nullptr;
}

int CXmlElement::CountByPath(std::string_view strPath) const {
    if (strPath.empty()) return 0;
    const char separator = GetPathSeparator();
    const std::size_t sep = strPath.rfind(separator);
    // Without a separator the whole path is the name, so a "(n)" suffix here is compared literally
    // instead of being stripped.
    if (sep == std::string_view::npos) return CountChildrenNamed(*this, strPath);
    std::string_view leaf = strPath.substr(sep + 1);
    // The leaf's own index is ignored: "a/b(3)" counts every "b" under the first "a".
    leaf = leaf.substr(0, leaf.find('('));
    leaf = leaf.substr(0, leaf.find(')'));
    if (leaf.empty()) return 0;
    const CXmlElement* parent = FindByPath(strPath.substr(0, sep));
    return parent != nullptr ? CountChildrenNamed(*parent, leaf) : 0;
}

void CXmlElement::GetIndexedName(std::string& strName) const {
    strName.clear();
    if (m_pParent == nullptr || m_strName.empty()) return;
    strName = m_strName;
    unsigned long counter = 0;
    for (const auto& child : m_pParent->m_children) {
        // counter is the number of earlier siblings with the same name: among siblings b, c, b,
        // the second b gets "b(1)" and the first gets plain "b", which matches FindByPath's index.
        if (child.get() == this && counter > 0) {
            strName += '(';
            strName += std::to_string(counter);
            strName += ')';
            return;
        }
        if (child->m_strName == m_strName) ++counter;
    }
}

void CXmlElement::GetFullPath(std::string& strPath) const {
    strPath.clear();
    if (m_pParent == nullptr || m_strName.empty()) return;
    GetIndexedName(strPath);
    const char separator = GetPathSeparator();
    std::string name;
    for (const CXmlElement* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->m_pParent) {
        ancestor->GetIndexedName(name);
        // The parentless root contributes no step, and an unnamed ancestor ends the path at that
        // point.
        if (ancestor->m_pParent == nullptr || name.empty()) break;
        name += separator;
        // Each ancestor's step goes in front, so root > a > b gives "a/b" when the separator is
        // '/'.
        strPath.insert(0, name);
    }
}

CXmlElement* CXmlElement::FindAncestor(std::string_view strName) const {
    // The search starts at the parent, so the element itself is never returned, even when it has
    // the name.
    for (CXmlElement* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->m_pParent)
        if (ancestor->m_strName == strName) return ancestor;
    return nullptr;
}

int CXmlElement::CountDescendants() const {
    int count = 0;
    for (const auto& child : m_children)
        count += 1 + child->CountDescendants();
    return count;
}
