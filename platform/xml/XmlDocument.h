#pragma once
// XML document service (libxml2 / libxslt behind RAII wrappers): load from a
// file or a text, build elements, attributes and processing instructions,
// select nodes by XPath, transform through a style sheet, save in the
// document's declared encoding (e.g. ISO-8859-1).
//
// The API is wide-string; conversion to and from UTF-8 happens inside.
// Loading never reaches the network and never expands external entities.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::xml {

class XmlDocument;

// Why a load or a transform failed: the parser's reason and position.
struct XmlError {
    std::wstring reason;
    int line = 0;                   // 1-based, 0 when unknown
    int column = 0;                 // 1-based, 0 when unknown
    std::wstring describe() const;  // "reason (ligne 3, colonne 7)"
};

// A node inside a document; a light handle valid while its document lives.
class XmlNode {
public:
    XmlNode() = default;
    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const XmlNode& other) const { return m_node == other.m_node; }

    bool isElement() const;
    bool isProcessingInstruction() const;
    std::wstring name() const;
    // Text content (all descendant text); setText replaces the children by one
    // text node (escaping is the serializer's business).
    std::wstring text() const;
    bool setText(const std::wstring& text);

    std::optional<std::wstring> attribute(const std::wstring& name) const;
    bool setAttribute(const std::wstring& name, const std::wstring& value);

    XmlNode parent() const;
    XmlNode firstChild() const;
    XmlNode nextSibling() const;
    std::vector<XmlNode> childElements() const;

    // Moves `child` (created by the same document) under this node; returns
    // it, or a null node when that is impossible (other document, cycle).
    XmlNode appendChild(XmlNode child);
    XmlNode insertBefore(XmlNode child, XmlNode reference);

    // XPath relative to this node.
    std::vector<XmlNode> selectNodes(const std::wstring& xpath, XmlError* error = nullptr) const;
    XmlNode selectSingleNode(const std::wstring& xpath, XmlError* error = nullptr) const;

private:
    friend class XmlDocument;
    friend struct NodeAccess;
    explicit XmlNode(void* node) : m_node(node) {}
    void* m_node = nullptr;  // xmlNodePtr
};

class XmlDocument {
public:
    XmlDocument();  // empty document (no root), version 1.0, UTF-8
    ~XmlDocument();
    XmlDocument(XmlDocument&& other) noexcept;
    XmlDocument& operator=(XmlDocument&& other) noexcept;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replace the content; on failure the document is unchanged and `error` says why.
    bool loadFile(const std::filesystem::path& path, XmlError* error = nullptr);
    bool loadText(const std::wstring& text, XmlError* error = nullptr);
    bool loadBytes(const std::string& bytes, XmlError* error = nullptr);

    XmlNode root() const;
    // Makes `element` (created by this document) the root.
    bool setRoot(XmlNode element);
    XmlNode documentNode() const;

    XmlNode createElement(const std::wstring& name);
    XmlNode createTextNode(const std::wstring& text);
    // A processing instruction. Target "xml" is the XML declaration: inserting
    // it before the root sets the declared version and encoding instead of
    // adding a node (libxml2 keeps the declaration outside the tree).
    XmlNode createProcessingInstruction(const std::wstring& target, const std::wstring& data);
    // Inserts a node before the root, at document level.
    bool insertBeforeRoot(XmlNode node);

    std::vector<XmlNode> selectNodes(const std::wstring& xpath, XmlError* error = nullptr) const;
    XmlNode selectSingleNode(const std::wstring& xpath, XmlError* error = nullptr) const;

    // True when the document has a DOCTYPE (internal or external subset):
    // formats that declare none refuse such files, entity declarations with them.
    bool hasDocumentType() const;

    // Declared encoding ("UTF-8" when none).
    std::wstring encoding() const;
    void setEncoding(const std::wstring& encoding);

    // Writes the document in its declared encoding (characters it cannot hold
    // become character references). Atomic: temporary file then rename.
    bool save(const std::filesystem::path& path, XmlError* error = nullptr, bool indent = false) const;
    // Serialized bytes in the declared encoding.
    std::string toBytes(bool indent = false) const;

    void* nativeHandle() const { return m_doc; }  // xmlDocPtr

private:
    friend class XmlNode;
    friend class XsltStyleSheet;
    void adopt(void* doc);
    void release();
    void* m_doc = nullptr;  // xmlDocPtr; its _private holds the nodes created here
};

class XsltStyleSheet {
public:
    XsltStyleSheet();
    ~XsltStyleSheet();
    XsltStyleSheet(const XsltStyleSheet&) = delete;
    XsltStyleSheet& operator=(const XsltStyleSheet&) = delete;

    bool loadFile(const std::filesystem::path& path, XmlError* error = nullptr);
    // Takes a loaded document as the style sheet (the document is consumed).
    bool loadDocument(XmlDocument&& styleSheet, XmlError* error = nullptr);
    bool isLoaded() const { return m_sheet != nullptr; }

    // Transforms `input` into `output` (replaced). The result keeps the input's
    // declared encoding unless the style sheet's xsl:output names one, and is
    // indented when xsl:output says indent="yes". The transform may not write
    // files or reach the network.
    bool transform(const XmlDocument& input, XmlDocument& output, XmlError* error = nullptr) const;

private:
    void* m_sheet = nullptr;  // xsltStylesheetPtr
};

}  // namespace plat::xml
