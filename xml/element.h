// One node of an XML tree (CXmlElement) and one attribute (CXmlAttribute).
//
// Every node of a document is a CXmlElement: elements, text runs, comments, CDATA sections,
// processing instructions, markup declarations and the document node at the top. A node
// owns its children and attributes; parent and document links are plain, non-owning
// pointers. A node without a document works with the defaults: path separator '.', no
// error recording, no white-space skipping, entity references left as they are.
//
// Where the members are implemented:
//   element.cpp         construction, children, attributes, copying, accessors,
//                       CreateElement/DestroyElement, ForEachChildNamed, ReportError
//   element_path.cpp    SplitPath, FindByPath, CountByPath, GetIndexedName, GetFullPath,
//                       FindAncestor, CountDescendants
//   element_text.cpp    GetText, ExpandEntityReferences, AddTextChild, StripQuotes,
//                       GetBracketedText, ReplaceAll
//   parse_*.cpp         ParseContent, ParseMarkup, AddAttribute, ParseCDataSection,
//                       ParseProcessingInstruction, ParseXmlDeclaration, ParseDoctype
//   write_*.cpp         PutCharacter, WriteLineBreak, WriteAttributes, WriteChildren,
//                       IncreaseIndent, DecreaseIndent, Write
//
// Fields are public: the parser and the writer are members spread over their own files,
// and free helpers in those files work on the fields directly.
//
// Nothing here is virtual: no class derives from these, and a node stays a plain object
// without a table pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/data_source.h"
#include "xml/flags.h"
#include "xml/node_pool.h"

class CXmlDocument;
class CXmlElement;

// Kinds of node, stored in CXmlElement::m_nKind.
enum NodeKind : int {
    kindNone = 0,         // not set yet; written as nothing, refused by the parser
    kindInstruction = 1,  // processing instruction; the parentless one is the document node
    kindComment = 2,
    kindCdata = 3,        // name "[CDATA["
    kindElement = 4,
    kindText = 5,         // text as read, references not expanded
    kindDeclaration = 6,  // "<!" items: DOCTYPE (empty name, subset as children), ENTITY, ...
};

// A completion callback: context first, then the node. Stops a walk or a parse by calling
// SetAborted(true) on the node it was given.
using ElementCallback = void (*)(void* pContext, CXmlElement* pNode);

class CXmlAttribute {
public:
    CXmlAttribute() = default;
    CXmlAttribute(std::string strName, std::string strValue)
        : m_strName(std::move(strName)), m_strValue(std::move(strValue)) {}
    CXmlAttribute(const CXmlAttribute& other) = default;

    void CopyFrom(const CXmlAttribute& other) {
        m_strName = other.m_strName;
        m_strValue = other.m_strValue;
    }
    void Clear() {
        m_strName.clear();
        m_strValue.clear();
    }
    CXmlAttribute& operator=(const CXmlAttribute& other) {
        CopyFrom(other);
        return *this;
    }

    // An attribute in the pool's storage (the general heap without a pool), owned as usual.
    // One of the two places where new is written out: the placement form picks the pool,
    // and a unique_ptr owns the result at once.
    static std::unique_ptr<CXmlAttribute> Make(CXmlNodePool* pPool, std::string strName, std::string strValue) {
        if (pPool == nullptr) return std::make_unique<CXmlAttribute>(std::move(strName), std::move(strValue));
        return std::unique_ptr<CXmlAttribute>(new (*pPool) CXmlAttribute(std::move(strName), std::move(strValue)));
    }

    // A plain new (as in make_unique) takes a block of the general heap, the pool form one
    // of the pool; delete hands either back where it came from (see node_pool.h).
    static void* operator new(std::size_t nBytes) { return CXmlNodePool::AllocateLoose(nBytes); }
    static void* operator new(std::size_t nBytes, CXmlNodePool& pool) { return pool.Allocate(nBytes); }
    static void operator delete(void* p, std::size_t nBytes) noexcept { CXmlNodePool::Free(p, nBytes); }
    static void operator delete(void* p, CXmlNodePool&) noexcept { CXmlNodePool::Free(p, sizeof(CXmlAttribute)); }

    std::string m_strName;
    std::string m_strValue;  // as read: entity references not expanded
};

class CXmlElement {
public:
    CXmlElement() = default;
    ~CXmlElement();
    CXmlElement(const CXmlElement&) = delete;  // copies go through CopyFrom / operator=

    // ---- writer (write_*.cpp) ----
    // Appends one character in the encoding the flags choose.
    void PutCharacter(std::uint32_t ch, std::uint32_t nFlags, CByteArray& output);
    void WriteLineBreak(CByteArray& output);
    void WriteAttributes(CByteArray& output);
    void WriteChildren(CByteArray& output);
    void DecreaseIndent();
    void IncreaseIndent();
    // Serialises the node and its subtree, appending to output.
    void Write(CByteArray& output);

    // ---- parser (parse_*.cpp) ----
    // Parses this node from the cursor; on success m_endPosition is just after the node.
    bool ParseContent(CXmlParseCursor& cursor, CXmlDataSource& source);
    // Interprets one markup item ("<" through its terminator) for this node.
    bool ParseMarkup(const std::string& strItem, bool& bSelfContained, CXmlDataSource& source);
    // Normalises the value, checks the attribute and appends it.
    bool AddAttribute(const std::string& strName, const std::string& strValue);
    bool ParseCDataSection(const std::string& strItem, CXmlDataSource& source);
    bool ParseProcessingInstruction();
    bool ParseXmlDeclaration(const std::string& strText);
    bool ParseDoctype(const std::string& strItem, CXmlDataSource& source);

    // ---- tree core ----
    // The text after the first '<' of source up to the next '>'; empty without both.
    void GetBracketedText(std::string_view strSource, std::string& strText) const;
    void ClearParent() { m_pParent = nullptr; }

    // Splits the first component off a path: first, its "(n)" index and the rest.
    bool SplitPath(std::string_view strPath, std::string& strFirst, int& nIndex, std::string& strRest) const;

    // Hands the node's name and positions with the message to the document's SetError.
    void ReportError(const char* pszMessage);
    // Replaces every entity reference through the document's entity table, all or nothing.
    void ExpandEntityReferences(std::string& strText) const;
    // Trims, removes a leading and a trailing quote, trims; true if a trailing one went.
    bool StripQuotes(std::string& strText, char chQuote) const;

    // Takes ownership of the child, sets its parent and document, inserts it at the index
    // (an index at or above the count, such as -1, appends). Returns the child, or null for
    // a null child. A child that is this node or already one of the children is left alone
    // (ownership released back, nothing inserted) and null is returned.
    CXmlElement* InsertChild(std::unique_ptr<CXmlElement> pChild, std::uint32_t nIndex = 0xFFFFFFFFu);
    void DeleteChildren() { m_children.clear(); }
    bool GetFirstChildPosition(int& nPosition) const;
    bool GetNextChild(int& nPosition, CXmlElement*& pChild) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // CreateElement with this node as parent; null name leaves the name empty.
    CXmlElement* AddNewChild(const char* pszName, int nKind);
    // Takes the first entry equal to the child out of m_children and hands ownership to the
    // caller (discarding the result deletes the child). The child keeps its parent and
    // document links. Null when it is not a child.
    std::unique_ptr<CXmlElement> RemoveChild(CXmlElement* pChild);

    void RemoveAttributesByName(std::string_view strName);
    void RemoveAttributesByValue(std::string_view strValue);
    void DeleteAttributes() { m_attributes.clear(); }
    bool GetFirstAttributePosition(int& nPosition) const;
    CXmlAttribute* FindAttribute(std::string_view strName) const;
    // The stored value with entity references expanded; false (value empty) when absent.
    bool GetAttributeValue(std::string_view strName, std::string& strValue) const;
    bool LookUpAttributeByName(CXmlAttribute& attribute) const;
    bool LookUpAttributeByValue(CXmlAttribute& attribute) const;
    bool GetNextAttribute(int& nPosition, CXmlAttribute*& pAttribute) const;
    int GetAttributeCount() const { return static_cast<int>(m_attributes.size()); }

    // Appends a kindText child holding the text with & > < " ' escaped.
    bool AddTextChild(std::string_view strText);
    // Deep copy of name, text, flags, kind, attributes and subtree; links and positions stay.
    void CopyFrom(const CXmlElement& source);
    int CountByPath(std::string_view strPath) const;
    void Clear();
    // Calls the callback for each kindElement child of that name until one aborts.
    bool ForEachChildNamed(const char* pszName, ElementCallback pfnCallback, void* pContext);
    bool IsAborted() const { return m_bAborted; }
    void GetStartPosition(CXmlParseCursor& position) const { position = m_startPosition; }
    // Dotted-path lookup with "(n)" indexes among same-named siblings.
    CXmlElement* FindByPath(std::string_view strPath) const;
    CXmlDocument* GetDocument() const { return m_pDocument; }
    void GetEndPosition(CXmlParseCursor& position) const { position = m_endPosition; }
    void GetFullPath(std::string& strPath) const;
    void GetOwnText(std::string& strText) const { strText = m_strText; }
    void GetIndexedName(std::string& strName) const;
    CXmlElement* FindAncestor(std::string_view strName) const;
    CXmlElement* GetParent() const { return m_pParent; }
    void GetName(std::string& strName) const { strName = m_strName; }
    // All text below the node, assembled in document order.
    void GetText(std::string& strText) const;
    int CountDescendants() const;
    int GetKind() const { return m_nKind; }
    bool IsWhitespaceOnly() const { return m_bWhitespaceOnly; }
    bool IsParentless() const { return m_pParent == nullptr; }
    bool SetAborted(bool bAborted) {
        m_bAborted = bAborted;
        return m_bAborted;
    }
    void SetText(std::string strText) { m_strText = std::move(strText); }
    void SetDocument(CXmlDocument* pDocument) { m_pDocument = pDocument; }
    void SetName(std::string strName) { m_strName = std::move(strName); }
    // Values 0-6 are stored, anything else (compared unsigned) becomes kindNone.
    void SetKind(std::uint32_t nKind) { m_nKind = nKind <= 6 ? static_cast<int>(nKind) : kindNone; }
    CXmlElement& operator=(const CXmlElement& source);

    // Allocates a node of the kind, linked to the parent, which owns it (appended as its
    // last child, taking the parent's document). Null when allocation fails or the parent
    // is null (nobody would own the node: use the nullptr overload for a root).
    static CXmlElement* CreateElement(CXmlElement* pParent, int nKind, CXmlDocument* pDocument);
    // A node without parent, owned by the caller (the document node, copies, test trees).
    static std::unique_ptr<CXmlElement> CreateElement(std::nullptr_t, int nKind, CXmlDocument* pDocument);
    // A node in the pool's storage (the general heap without a pool), owned as usual. Its
    // fields are default-initialised, as by make_unique_for_overwrite (the member
    // initialisers set every one). The other place where new is written out (see
    // CXmlAttribute::Make).
    static std::unique_ptr<CXmlElement> MakeNode(CXmlNodePool* pPool) {
        if (pPool == nullptr) return std::make_unique_for_overwrite<CXmlElement>();
        return std::unique_ptr<CXmlElement>(new (*pPool) CXmlElement);
    }
    // Deletes a node and its subtree; null is allowed.
    static void DestroyElement(std::unique_ptr<CXmlElement> pNode) { pNode.reset(); }

    // The document's separator for paths, '.' without a document.
    char GetPathSeparator() const;
    // Where new nodes and attributes of the node's document are kept; null without a document.
    CXmlNodePool* GetNodePool() const;

    // A plain new (as in make_unique) takes a block of the general heap, the pool form one
    // of the pool; delete hands either back where it came from (see node_pool.h).
    static void* operator new(std::size_t nBytes) { return CXmlNodePool::AllocateLoose(nBytes); }
    static void* operator new(std::size_t nBytes, CXmlNodePool& pool) { return pool.Allocate(nBytes); }
    static void operator delete(void* p, std::size_t nBytes) noexcept { CXmlNodePool::Free(p, nBytes); }
    static void operator delete(void* p, CXmlNodePool&) noexcept { CXmlNodePool::Free(p, sizeof(CXmlElement)); }

    // Fields, in their documented order.
    CXmlDocument* m_pDocument = nullptr;
    CXmlElement* m_pParent = nullptr;
    std::vector<std::unique_ptr<CXmlElement>> m_children;
    std::vector<std::unique_ptr<CXmlAttribute>> m_attributes;
    std::string m_strText;
    std::string m_strName;
    int m_nKind = kindNone;
    CXmlParseCursor m_startPosition;
    CXmlParseCursor m_endPosition;
    bool m_bAborted = false;
    bool m_bClosed = false;
    bool m_bWhitespaceOnly = false;
    bool m_bSelfContained = false;
};

// Replaces every occurrence of find in text, left to right, without rescanning the
// inserted replacement.
void ReplaceAll(std::string& strText, std::string_view strFind, std::string_view strReplacement);
