// Helpers of the writer suites: byte strings that print readably, and small trees built by
// hand with the core API so the writer can be tested without the parser.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "xml/document.h"
#include "xml/element.h"

namespace writer_test {

// Output bytes as a string, so that gtest shows both sides of a failed comparison.
inline std::string Str(const CByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A byte string from numbers, for outputs that hold zero bytes.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The ASCII text widened to 16 or 32 bits per character in the given byte order.
inline std::string Utf16(std::string_view text, bool bBigEndian) {
    std::string out;
    for (const char c : text) {
        if (bBigEndian) out.push_back('\0');
        out.push_back(c);
        if (!bBigEndian) out.push_back('\0');
    }
    return out;
}

// order is one of 1234, 4321, 2143, 3412: the order of the character's bytes, 1 being the
// most significant.
inline std::string Ucs4(std::string_view text, int order) {
    std::string out;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        for (const char digit : std::to_string(order)) out.push_back(digit == '4' ? static_cast<char>(code) : '\0');
    }
    return out;
}

// Shows control and non-ASCII bytes as \xNN in failure messages.
inline std::string Visible(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// A child of the kind with name and text, appended to the parent.
inline CXmlElement* Add(CXmlElement* parent, int kind, std::string name = {}, std::string text = {}) {
    CXmlElement* node = CXmlElement::CreateElement(parent, kind, nullptr);
    node->SetName(std::move(name));
    node->SetText(std::move(text));
    return node;
}

inline void AddAttr(CXmlElement* node, std::string name, std::string value) {
    node->m_attributes.push_back(std::make_unique<CXmlAttribute>(std::move(name), std::move(value)));
}

// The tree of the writer's worked example below the given document node: R holding A (text
// x) and a self-contained B with k="v".
inline void BuildExample(CXmlElement* top) {
    CXmlElement* r = Add(top, kindElement, "R");
    CXmlElement* a = Add(r, kindElement, "A");
    Add(a, kindText, {}, "x");
    CXmlElement* b = Add(r, kindElement, "B");
    AddAttr(b, "k", "v");
    b->m_bSelfContained = true;
}

}  // namespace writer_test
