/*
 * Wraps libxml2 and libxslt behind XmlDocument, XmlNode and XsltStyleSheet. Parsing goes through
 * parseMemory, building moves nodes made by the document into its tree, XPath goes through
 * evalXPath, and saving serializes into the declared encoding before an atomic write.
 * initLibraries sets the libraries up once per process: it installs an entity loader that refuses
 * every external entity and a style-sheet loader confined to the sheet's own folder. Each xmlDoc
 * may carry a DocExtra in its _private field listing nodes it created, so freeDocument can free
 * those that ended up without a parent. Library errors are redirected into an ErrorCapture during
 * each parse, XPath evaluation, save, sheet load and transform, then turned into an XmlError.
 */
#include "platform/xml/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "platform/codepage/CodePage.h"
#include "platform/files/AtomicFile.h"

namespace plat::xml {

namespace {

// Shared by parseMemory and the style-sheet loader; NONET keeps the parser off the network
// whatever the document references.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// No external entity and no external DTD is ever fetched, whatever asks for
// it (a document's DOCTYPE, an entity reference, a style sheet).
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    // Returning no input makes libxml2 treat the entity or DTD as unloadable instead of reading
    // it.
    return nullptr;
}

// Declared ahead because the style-sheet loader below needs it before its definition.
bool readFileBytes(const std::filesystem::path& path, std::string& bytes);

// The folder a style sheet's document() and xsl:import / xsl:include may
// read from: the sheet's own. Nothing when the sheet has no file.
std::optional<std::filesystem::path> sheetFolder(void* ctxt, xsltLoadType type) {
    // For document() libxslt passes the transform context, whose style points at the compiled
    // sheet; for xsl:import / xsl:include it passes the sheet being parsed.
    xmlDocPtr sheetDoc = nullptr;
    if (type == XSLT_LOAD_DOCUMENT && ctxt) {
        auto* transform = static_cast<xsltTransformContextPtr>(ctxt);
        if (transform->style) sheetDoc = transform->style->doc;
    } else if (type == XSLT_LOAD_STYLESHEET && ctxt) {
        sheetDoc = static_cast<xsltStylesheetPtr>(ctxt)->doc;
    }
    // A sheet built in memory without a URL has no folder, so every load it asks for is refused.
    if (!sheetDoc || !sheetDoc->URL) return std::nullopt;
    std::error_code ec;
    // weakly_canonical resolves "." and ".." and existing symlinks, so the loaders compare
    // normalized folders: a sheet at /cfg/a/../x.xsl gives /cfg.
    auto folder = std::filesystem::weakly_canonical(
        std::filesystem::absolute(reinterpret_cast<const char*>(sheetDoc->URL), ec).parent_path(), ec);
    if (ec) return std::nullopt;
    return folder;
}

// A local path from a URI: a plain path or file:///path; nothing for any
// other scheme (http, ftp...).
std::optional<std::filesystem::path> localPath(const xmlChar* uri) {
    if (!uri) return std::nullopt;
    xmlURIPtr parsed = xmlParseURI(reinterpret_cast<const char*>(uri));
    if (!parsed) return std::nullopt;
    std::optional<std::filesystem::path> out;
    bool local = !parsed->scheme || (xmlStrcasecmp(reinterpret_cast<const xmlChar*>(parsed->scheme),
                                                   reinterpret_cast<const xmlChar*>("file")) == 0 &&
                                     (!parsed->server || !*parsed->server));
    // A URI with a query or an opaque part yields nothing, even when it is local.
    if (local && parsed->path && !parsed->query && !parsed->opaque) out = std::filesystem::path(parsed->path);
    xmlFreeURI(parsed);
    return out;
}

// Loader of libxslt for document() and xsl:import / xsl:include: only
// files in the style sheet's own folder, parsed without network, entities
// or DTD; anything else is refused (document() then yields an empty set and
// the transform reports the refusal).
xmlDocPtr loadBesideStyleSheet(const xmlChar* uri, xmlDictPtr dict, int, void* ctxt, xsltLoadType type) {
    auto folder = sheetFolder(ctxt, type);
    auto path = localPath(uri);
    if (!folder || !path) return nullptr;
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(*path, ec), ec);
    // Only files directly in the sheet's folder pass: /cfg/sub/y.xml has parent /cfg/sub, not
    // /cfg. absolute() resolves a relative path against the process's current directory.
    if (ec || resolved.parent_path() != *folder) return nullptr;
    std::string bytes;
    // xmlCtxtReadMemory takes an int size, hence the INT_MAX bound.
    if (!readFileBytes(resolved, bytes) || bytes.size() > std::size_t(INT_MAX)) return nullptr;
    xmlParserCtxtPtr pctxt = xmlNewParserCtxt();
    if (!pctxt) return nullptr;
    // The style sheet's dictionary: libxslt compares interned names.
    if (dict) {
        // The parser context's own dictionary is released before it is replaced.
        if (pctxt->dict) xmlDictFree(pctxt->dict);
        pctxt->dict = dict;
        // The extra reference is the one xmlFreeParserCtxt releases, so the style sheet keeps its
        // own.
        xmlDictReference(dict);
    }
    xmlDocPtr doc =
        xmlCtxtReadMemory(pctxt, bytes.data(), int(bytes.size()), resolved.string().c_str(), nullptr, kParseOptions);
    // A document the parser returned despite errors is discarded, so libxslt only receives
    // well-formed files.
    if (doc && !pctxt->wellFormed) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(pctxt);
    return doc;
}

void initLibraries() {
    // call_once runs the setup a single time even when several threads create documents at once.
    // Both loaders are process-wide settings, so they apply to every libxml2 parse and libxslt
    // load in the process.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xsltInit();
        xmlSetExternalEntityLoader(&refuseExternalEntity);
        xsltSetLoaderFunc(&loadBesideStyleSheet);
    });
}

// Nodes a document created and may still have to free (those left unattached).
struct DocExtra {
    // Raw pointers to nodes made by the create functions and to roots replaced by setRoot. Entries
    // are erased before libxml2 may free a node (setText, text merging), so the set never holds
    // freed pointers.
    std::unordered_set<xmlNodePtr> created;
    // Set by a transform whose xsl:output asks for indentation; read by toBytes.
    bool indentOnSave = false;
};

// Allocated lazily and only when create is true, so documents that are only read carry none; the
// _private field is owned by this code.
DocExtra* extraOf(xmlDocPtr doc, bool create) {
    if (!doc) return nullptr;
    if (!doc->_private && create) doc->_private = new DocExtra;
    return static_cast<DocExtra*>(doc->_private);
}

void track(xmlNodePtr node) {
    // A node stays recorded after being attached; freeDocument decides by its parent at the end.
    if (node && node->doc) extraOf(node->doc, true)->created.insert(node);
}

// Erases the node and its whole child subtree from the set, so that its children can then be freed
// by libxml2.
void forgetSubtree(xmlNodePtr node) {
    if (!node || !node->doc) return;
    DocExtra* extra = extraOf(node->doc, false);
    if (!extra) return;
    extra->created.erase(node);
    for (xmlNodePtr c = node->children; c; c = c->next)
        forgetSubtree(c);
}

// libxml2 merges a text node into a neighbouring one and frees it while
// attaching it: stop tracking it beforehand (once attached or merged, the
// tree owns it either way).
void forgetIfMergeable(xmlNodePtr node) {
    // Only text nodes are merged by xmlAddChild and xmlAddPrevSibling, so other types stay
    // tracked.
    if (node->type != XML_TEXT_NODE || !node->doc) return;
    if (DocExtra* extra = extraOf(node->doc, false)) extra->created.erase(node);
}

void freeDocument(xmlDocPtr doc) {
    if (!doc) return;
    if (DocExtra* extra = extraOf(doc, false)) {
        // A null parent means the node was never attached or was unlinked, like a replaced root;
        // attached nodes are freed by xmlFreeDoc with the tree.
        for (xmlNodePtr n : extra->created)
            if (n->parent == nullptr) xmlFreeNode(n);  // left unattached: nobody else frees it
        delete extra;
        // Cleared before xmlFreeDoc so nothing reaches the deleted DocExtra through the document.
        doc->_private = nullptr;
    }
    xmlFreeDoc(doc);
}

// The pointer is valid only while s lives and is unchanged.
const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

std::wstring W(const xmlChar* s) {
    return s ? plat::fromUtf8(reinterpret_cast<const char*>(s)) : std::wstring{};
}

// For strings allocated by libxml2 that the caller has to free.
std::wstring takeW(xmlChar* s) {
    std::wstring out = W(s);
    if (s) xmlFree(s);
    return out;
}

// Library messages end with a newline, which would break the one-line reason.
std::wstring trimMessage(const char* msg) {
    std::wstring w = msg ? plat::fromUtf8(msg) : std::wstring{};
    while (!w.empty() && (w.back() == L'\n' || w.back() == L' ' || w.back() == L'\r'))
        w.pop_back();
    return w;
}

// A null error means the caller does not want the reason.
void setError(XmlError* error, std::wstring reason, int line = 0, int column = 0) {
    if (!error) return;
    error->reason = std::move(reason);
    error->line = line;
    error->column = column;
}

// Collects the messages libxml2 / libxslt report while an operation runs.
struct ErrorCapture {
    // Every message, structured ones separated by newlines, generic fragments appended as they
    // come.
    std::string text;
    // The first structured error: later ones are mostly consequences of it.
    bool hasFirst = false;
    std::string firstMessage;
    int firstLine = 0;
    int firstColumn = 0;
    // Printf-style callback of libxml2 and libxslt; vsnprintf cuts anything past 1023 bytes.
    static void generic(void* ctx, const char* msg, ...) {
        auto* self = static_cast<ErrorCapture*>(ctx);
        char buf[1024];
        va_list ap;
        va_start(ap, msg);
        std::vsnprintf(buf, sizeof buf, msg, ap);
        va_end(ap);
        self->text += buf;
    }
    // Warnings are kept in the text but never become the first error. int2 carries the column for
    // parser errors.
    static void structured(void* ctx, xmlErrorPtr err) {
        auto* self = static_cast<ErrorCapture*>(ctx);
        if (err && err->message) {
            if (!self->hasFirst && err->level >= XML_ERR_ERROR) {
                self->hasFirst = true;
                self->firstMessage = err->message;
                self->firstLine = err->line;
                self->firstColumn = err->int2;
            }
            if (!self->text.empty()) self->text += "\n";
            self->text += err->message;
        }
    }
};

class ScopedErrorCapture {
public:
    // The capture must outlive this scope. The destructor resets the handlers to null, which gives
    // back libxml2's default handlers, not whatever was set before.
    explicit ScopedErrorCapture(ErrorCapture& capture) {
        xmlSetGenericErrorFunc(&capture, &ErrorCapture::generic);
        xmlSetStructuredErrorFunc(&capture, &ErrorCapture::structured);
        xsltSetGenericErrorFunc(&capture, &ErrorCapture::generic);
    }
    ~ScopedErrorCapture() {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }
};

// Parses bytes into a new document owned by the caller, or returns null with the reason in error.
xmlDocPtr parseMemory(const std::string& bytes, const char* url, const char* encoding, XmlError* error) {
    initLibraries();
    // xmlCtxtReadMemory takes an int size.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        setError(error, L"document trop volumineux");
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        setError(error, L"mémoire insuffisante");
        return nullptr;
    }
    ErrorCapture capture;
    xmlDocPtr doc = nullptr;
    {
        ScopedErrorCapture scope(capture);
        // url serves as the base for relative references and in messages; a non-null encoding
        // overrides what the bytes declare.
        doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), url, encoding, kParseOptions);
    }
    // A document can come back with wellFormed false after errors. The reason comes from the first
    // structured error, else the context's last error, else the collected text, else a fixed
    // message.
    if (!doc || !ctxt->wellFormed) {
        xmlErrorPtr err = xmlCtxtGetLastError(ctxt);
        if (capture.hasFirst)
            setError(error, trimMessage(capture.firstMessage.c_str()), capture.firstLine, capture.firstColumn);
        else if (err && err->message)
            setError(error, trimMessage(err->message), err->line, err->int2);
        else
            setError(error, capture.text.empty() ? L"document XML invalide" : trimMessage(capture.text.c_str()));
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
    } else if (!xmlDocGetRootElement(doc)) {
        setError(error, L"le document n'a pas d'élément racine");
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

// Value of pseudo-attribute `name` in an XML declaration's text.
std::string declarationValue(const std::string& decl, const std::string& name) {
    // Tries each occurrence of name and accepts spaces or tabs around "=" and either quote. For
    // "version='1.0' encoding = \"ISO-8859-1\"" and name "encoding" it returns ISO-8859-1; an
    // occurrence not followed by "=" is skipped.
    std::size_t p = decl.find(name);
    while (p != std::string::npos) {
        std::size_t q = p + name.size();
        while (q < decl.size() && (decl[q] == ' ' || decl[q] == '\t'))
            ++q;
        if (q < decl.size() && decl[q] == '=') {
            ++q;
            while (q < decl.size() && (decl[q] == ' ' || decl[q] == '\t'))
                ++q;
            if (q < decl.size() && (decl[q] == '\'' || decl[q] == '"')) {
                char quote = decl[q];
                std::size_t end = decl.find(quote, q + 1);
                if (end != std::string::npos) return decl.substr(q + 1, end - q - 1);
            }
        }
        p = decl.find(name, p + 1);
    }
    // Empty when the name is absent, unquoted or unterminated, the same as an empty value.
    return {};
}

bool isDeclaration(xmlNodePtr node) {
    // The target is compared case-insensitively, so "XML" also counts as the declaration.
    return node && node->type == XML_PI_NODE && node->name &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("xml")) == 0;
}

// Copies version and encoding from the PI's text into the document's fields; a value the text
// lacks leaves the field as it was. The PI itself is never inserted.
void applyDeclaration(xmlDocPtr doc, xmlNodePtr pi) {
    std::string data = pi->content ? reinterpret_cast<const char*>(pi->content) : "";
    std::string version = declarationValue(data, "version");
    std::string encoding = declarationValue(data, "encoding");
    if (!version.empty()) {
        if (doc->version) xmlFree(const_cast<xmlChar*>(doc->version));
        doc->version = xmlStrdup(X(version));
    }
    if (!encoding.empty()) {
        if (doc->encoding) xmlFree(const_cast<xmlChar*>(doc->encoding));
        doc->encoding = xmlStrdup(X(encoding));
    }
}

// Walks up from node; appendChild and insertBefore use it to refuse moving a node under itself or
// one of its descendants.
bool isAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (xmlNodePtr p = node; p; p = p->parent)
        if (p == candidate) return true;
    return false;
}

std::vector<XmlNode> evalXPath(xmlDocPtr doc, xmlNodePtr context, const std::wstring& xpath, XmlError* error,
                               std::vector<XmlNode> (*wrap)(xmlNodeSetPtr)) {
    std::vector<XmlNode> out;
    if (!doc) {
        setError(error, L"document vide");
        return out;
    }
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    if (!ctx) {
        setError(error, L"mémoire insuffisante");
        return out;
    }
    // The context node makes relative paths resolve from the node that asked.
    ctx->node = context;
    ErrorCapture capture;
    xmlXPathObjectPtr result = nullptr;
    {
        ScopedErrorCapture scope(capture);
        std::string expr = plat::toUtf8(xpath);
        result = xmlXPathEvalExpression(X(expr), ctx);
    }
    if (!result) {
        setError(error, L"expression XPath invalide : " + xpath +
                            (capture.text.empty() ? std::wstring{} : L" (" + trimMessage(capture.text.c_str()) + L")"));
    } else {
        // Numbers, strings and booleans give an empty vector without an error.
        if (result->type == XPATH_NODESET) out = wrap(result->nodesetval);
        // Frees the result set, not the nodes it points to.
        xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(ctx);
    return out;
}

// Same as readFileBytes.
bool readFile(const std::filesystem::path& path, std::string& bytes) {
    return readFileBytes(path, bytes);
}

bool readFileBytes(const std::filesystem::path& path, std::string& bytes) {
    // Binary mode keeps the bytes untouched, so the parser sees any BOM or declared encoding as
    // written. An empty file gives true with empty bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    bytes = ss.str();
    return true;
}

// Security check of libxslt for reading a file: the same rule as the loader.
int readBesideStyleSheet(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char* value) {
    // Returns 1 to allow, 0 to refuse, with the same folder rule as loadBesideStyleSheet so the
    // security check and the loader agree.
    auto folder = sheetFolder(ctxt, XSLT_LOAD_DOCUMENT);
    auto path = localPath(reinterpret_cast<const xmlChar*>(value));
    if (!folder || !path) return 0;
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(*path, ec), ec);
    return !ec && resolved.parent_path() == *folder ? 1 : 0;
}

}  // namespace

// Access to XmlNode's private handle from the helpers above.
struct NodeAccess {
    static XmlNode make(xmlNodePtr n) { return XmlNode(n); }
    static xmlNodePtr ptr(const XmlNode& n) { return static_cast<xmlNodePtr>(n.m_node); }
    // Keeps the set's order; a null set gives an empty vector.
    static std::vector<XmlNode> wrap(xmlNodeSetPtr set) {
        std::vector<XmlNode> out;
        if (!set) return out;
        for (int i = 0; i < set->nodeNr; ++i)
            out.push_back(XmlNode(set->nodeTab[i]));
        return out;
    }
};

std::wstring XmlError::describe() const {
    std::wstring out = reason;
    if (line > 0) {
        out += L" (ligne " + std::to_wstring(line);
        if (column > 0) out += L", colonne " + std::to_wstring(column);
        out += L")";
    }
    return out;
}

// ---------------------------------------------------------------------------
// XmlNode

namespace {
xmlNodePtr N(void* p) {
    return static_cast<xmlNodePtr>(p);
}
}  // namespace

bool XmlNode::isElement() const {
    return m_node && N(m_node)->type == XML_ELEMENT_NODE;
}

bool XmlNode::isProcessingInstruction() const {
    return m_node && N(m_node)->type == XML_PI_NODE;
}

std::wstring XmlNode::name() const {
    return m_node ? W(N(m_node)->name) : std::wstring{};
}

std::wstring XmlNode::text() const {
    // xmlNodeGetContent returns a fresh copy of all descendant text, freed by takeW.
    return m_node ? takeW(xmlNodeGetContent(N(m_node))) : std::wstring{};
}

bool XmlNode::setText(const std::wstring& text) {
    if (!m_node) return false;
    xmlNodePtr node = N(m_node);
    std::string utf8 = plat::toUtf8(text);
    // For an element the children are first forgotten, then freed by xmlNodeSetContent; empty text
    // leaves the element without children.
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlNodePtr c = node->children; c; c = c->next)
            forgetSubtree(c);
        xmlNodeSetContent(node, nullptr);  // frees the children
        if (!utf8.empty()) {
            // A text node keeps its content as is; the serializer escapes it.
            xmlNodePtr t = xmlNewDocTextLen(node->doc, X(utf8), static_cast<int>(utf8.size()));
            if (!t) return false;
            xmlAddChild(node, t);
        }
        return true;
    }
    // Leaf nodes get their content replaced in place; attributes, documents and other types return
    // false.
    if (node->type == XML_TEXT_NODE || node->type == XML_PI_NODE || node->type == XML_COMMENT_NODE ||
        node->type == XML_CDATA_SECTION_NODE) {
        xmlNodeSetContent(node, X(utf8));
        return true;
    }
    return false;
}

std::optional<std::wstring> XmlNode::attribute(const std::wstring& name) const {
    if (!isElement()) return std::nullopt;
    std::string n = plat::toUtf8(name);
    // Null when the attribute is absent, which keeps a missing attribute apart from an empty one.
    xmlChar* v = xmlGetProp(N(m_node), X(n));
    if (!v) return std::nullopt;
    return takeW(v);
}

bool XmlNode::setAttribute(const std::wstring& name, const std::wstring& value) {
    if (!isElement()) return false;
    std::string n = plat::toUtf8(name);
    // The name is checked first so a name such as "1a" or "a b" is refused instead of written into
    // the tree.
    if (xmlValidateName(X(n), 0) != 0) return false;
    std::string v = plat::toUtf8(value);
    return xmlSetProp(N(m_node), X(n), X(v)) != nullptr;
}

XmlNode XmlNode::parent() const {
    if (!m_node) return {};
    xmlNodePtr p = N(m_node)->parent;
    // The document node is hidden, so a root returns a null parent; documentNode reaches it.
    if (!p || p->type == XML_DOCUMENT_NODE) return {};
    return XmlNode(p);
}

XmlNode XmlNode::firstChild() const {
    return m_node && N(m_node)->children ? XmlNode(N(m_node)->children) : XmlNode();
}

XmlNode XmlNode::nextSibling() const {
    return m_node && N(m_node)->next ? XmlNode(N(m_node)->next) : XmlNode();
}

std::vector<XmlNode> XmlNode::childElements() const {
    std::vector<XmlNode> out;
    if (!m_node) return out;
    // Text, comment and PI children are skipped.
    for (xmlNodePtr c = N(m_node)->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.push_back(XmlNode(c));
    return out;
}

XmlNode XmlNode::appendChild(XmlNode child) {
    if (!m_node || !child.m_node) return {};
    xmlNodePtr parent = N(m_node), c = N(child.m_node);
    // The document node is accepted as parent so PIs and comments can go at document level.
    bool parentIsDoc = parent->type == XML_DOCUMENT_NODE;
    if (parent->type != XML_ELEMENT_NODE && !parentIsDoc) return {};
    if (c->doc != parent->doc || c->type == XML_DOCUMENT_NODE || c->type == XML_ATTRIBUTE_NODE) return {};
    // Appending an element under one of its own descendants is refused.
    if (isAncestorOrSelf(c, parent)) return {};
    // The declaration PI is not inserted: the document's fields take its values and the same,
    // still unattached, handle is returned.
    if (isDeclaration(c)) {
        if (!parentIsDoc) return {};
        applyDeclaration(parent->doc, c);
        return child;
    }
    // A second root element is refused while the document has one.
    if (parentIsDoc && c->type == XML_ELEMENT_NODE && xmlDocGetRootElement(parent->doc)) return {};
    // Unlinking first moves a node that already has a parent.
    xmlUnlinkNode(c);
    forgetIfMergeable(c);
    // xmlAddChild may merge a text node into a last text child and free it: a parent ending in
    // "ab" plus "cd" returns the existing node, now "abcd".
    xmlNodePtr added = xmlAddChild(parent, c);
    return added ? XmlNode(added) : XmlNode();
}

XmlNode XmlNode::insertBefore(XmlNode child, XmlNode reference) {
    // A null reference means appending at the end.
    if (reference.isNull()) return appendChild(child);
    if (!m_node || !child.m_node) return {};
    xmlNodePtr parent = N(m_node), c = N(child.m_node), ref = N(reference.m_node);
    // The reference must be a child of this node, and the child must come from the same document.
    if (ref->parent != parent || c->doc != parent->doc || c->type == XML_DOCUMENT_NODE) return {};
    if (isAncestorOrSelf(c, parent) || c == ref) return {};
    if (isDeclaration(c)) {
        if (parent->type != XML_DOCUMENT_NODE) return {};
        applyDeclaration(parent->doc, c);
        return child;
    }
    xmlUnlinkNode(c);
    forgetIfMergeable(c);
    // A text node may be merged into the reference or its previous sibling, which is then the node
    // returned.
    xmlNodePtr added = xmlAddPrevSibling(ref, c);
    return added ? XmlNode(added) : XmlNode();
}

std::vector<XmlNode> XmlNode::selectNodes(const std::wstring& xpath, XmlError* error) const {
    if (!m_node) {
        setError(error, L"nœud vide");
        return {};
    }
    return evalXPath(N(m_node)->doc, N(m_node), xpath, error, &NodeAccess::wrap);
}

XmlNode XmlNode::selectSingleNode(const std::wstring& xpath, XmlError* error) const {
    // The first node of the set; an error from selectNodes is passed through unchanged.
    auto nodes = selectNodes(xpath, error);
    return nodes.empty() ? XmlNode() : nodes.front();
}

// ---------------------------------------------------------------------------
// XmlDocument

namespace {
xmlDocPtr D(void* p) {
    return static_cast<xmlDocPtr>(p);
}
}  // namespace

XmlDocument::XmlDocument() {
    initLibraries();
    // xmlNewDoc gives no root and no encoding, so encoding() reports UTF-8; if it fails, m_doc
    // stays null and the methods that check it return empty results.
    m_doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

XmlDocument::~XmlDocument() {
    release();
}

// The source is left null, which its methods and destructor accept.
XmlDocument::XmlDocument(XmlDocument&& other) noexcept : m_doc(other.m_doc) {
    other.m_doc = nullptr;
}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
    if (this != &other) {
        // The current document is freed before taking the other's.
        release();
        m_doc = other.m_doc;
        other.m_doc = nullptr;
    }
    return *this;
}

void XmlDocument::release() {
    // freeDocument also frees tracked unattached nodes and accepts null.
    freeDocument(D(m_doc));
    m_doc = nullptr;
}

void XmlDocument::adopt(void* doc) {
    // Handles taken from the old document dangle once it is freed.
    release();
    m_doc = doc;
}

bool XmlDocument::loadBytes(const std::string& bytes, XmlError* error) {
    // Without forced encoding libxml2 detects it from a BOM or the declaration; no URL means no
    // base for relative references.
    xmlDocPtr doc = parseMemory(bytes, nullptr, nullptr, error);
    if (!doc) return false;
    adopt(doc);
    return true;
}

bool XmlDocument::loadText(const std::wstring& text, XmlError* error) {
    // On failure the current document is kept.
    std::string utf8 = plat::toUtf8(text);
    // The text is already decoded: parse it as UTF-8 whatever it declares,
    // and keep its declared encoding for saving.
    xmlDocPtr doc = parseMemory(utf8, nullptr, "UTF-8", error);
    if (!doc) return false;
    std::string declared;
    // Only a declaration at the very start, after whitespace, counts: "  <?xml version='1.0'
    // encoding='ISO-8859-1'?><a/>" is parsed as UTF-8 but keeps ISO-8859-1 for saving.
    std::size_t start = utf8.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && utf8.compare(start, 5, "<?xml") == 0) {
        std::size_t end = utf8.find("?>", start);
        if (end != std::string::npos) declared = declarationValue(utf8.substr(start, end - start), "encoding");
    }
    // Whatever the parser stored is replaced; no declared encoding leaves null, which encoding()
    // reports as UTF-8.
    if (doc->encoding) xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = declared.empty() ? nullptr : xmlStrdup(X(declared));
    adopt(doc);
    return true;
}

bool XmlDocument::loadFile(const std::filesystem::path& path, XmlError* error) {
    std::string bytes;
    // Read failure is reported before any parsing, so the document stays unchanged.
    if (!readFile(path, bytes)) {
        setError(error, L"le fichier n'existe pas ou ne peut pas être lu");
        return false;
    }
    // The path becomes the URL, used as base, in messages and by sheetFolder when the document
    // becomes a style sheet.
    xmlDocPtr doc = parseMemory(bytes, path.string().c_str(), nullptr, error);
    if (!doc) return false;
    adopt(doc);
    return true;
}

XmlNode XmlDocument::root() const {
    xmlNodePtr r = m_doc ? xmlDocGetRootElement(D(m_doc)) : nullptr;
    return r ? XmlNode(r) : XmlNode();
}

bool XmlDocument::setRoot(XmlNode element) {
    xmlNodePtr e = NodeAccess::ptr(element);
    // The element must belong to this document.
    if (!m_doc || !e || e->type != XML_ELEMENT_NODE || e->doc != D(m_doc)) return false;
    // An element nested under another element is unlinked first; one already at document level is
    // left to xmlDocSetRootElement.
    if (e->parent && e->parent->type != XML_DOCUMENT_NODE) xmlUnlinkNode(e);
    // xmlDocSetRootElement unlinks the old root and returns it; tracking it makes freeDocument
    // free it, since its parent is now null.
    xmlNodePtr old = xmlDocSetRootElement(D(m_doc), e);
    if (old && old != e) track(old);  // unlinked: freed with the document
    return true;
}

bool XmlDocument::hasDocumentType() const {
    // Either subset counts, internal or external.
    return m_doc && (D(m_doc)->intSubset || D(m_doc)->extSubset);
}

XmlNode XmlDocument::documentNode() const {
    // xmlDoc starts with the same fields as xmlNode, so the document can be handled as a node of
    // type XML_DOCUMENT_NODE.
    return m_doc ? XmlNode(reinterpret_cast<xmlNodePtr>(m_doc)) : XmlNode();
}

XmlNode XmlDocument::createElement(const std::wstring& name) {
    std::string n = plat::toUtf8(name);
    // An invalid name gives a null node. The element has no namespace.
    if (!m_doc || xmlValidateName(X(n), 0) != 0) return {};
    xmlNodePtr e = xmlNewDocNode(D(m_doc), nullptr, X(n), nullptr);
    // Tracked so an element never attached is freed with the document.
    track(e);
    return e ? XmlNode(e) : XmlNode();
}

XmlNode XmlDocument::createTextNode(const std::wstring& text) {
    if (!m_doc) return {};
    std::string t = plat::toUtf8(text);
    xmlNodePtr n = xmlNewDocTextLen(D(m_doc), X(t), static_cast<int>(t.size()));
    track(n);
    return n ? XmlNode(n) : XmlNode();
}

XmlNode XmlDocument::createProcessingInstruction(const std::wstring& target, const std::wstring& data) {
    std::string t = plat::toUtf8(target), d = plat::toUtf8(data);
    // Data holding "?>" would end the PI early, so it is refused. Target "xml" passes and acts as
    // the declaration once inserted.
    if (!m_doc || xmlValidateName(X(t), 0) != 0 || d.find("?>") != std::string::npos) return {};
    xmlNodePtr n = xmlNewDocPI(D(m_doc), X(t), X(d));
    track(n);
    return n ? XmlNode(n) : XmlNode();
}

bool XmlDocument::insertBeforeRoot(XmlNode node) {
    xmlNodePtr n = NodeAccess::ptr(node);
    if (!m_doc || !n || n->doc != D(m_doc)) return false;
    if (isDeclaration(n)) {
        applyDeclaration(D(m_doc), n);
        return true;
    }
    // Elements are refused here; the root is set with setRoot.
    if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE) return false;
    xmlNodePtr r = xmlDocGetRootElement(D(m_doc));
    xmlUnlinkNode(n);
    forgetIfMergeable(n);
    // With no root yet, the node is appended at document level.
    xmlNodePtr added = r ? xmlAddPrevSibling(r, n) : xmlAddChild(reinterpret_cast<xmlNodePtr>(m_doc), n);
    return added != nullptr;
}

std::vector<XmlNode> XmlDocument::selectNodes(const std::wstring& xpath, XmlError* error) const {
    // The document node is the context, so "a" selects a root element named a, as "/a" does.
    return evalXPath(D(m_doc), reinterpret_cast<xmlNodePtr>(m_doc), xpath, error, &NodeAccess::wrap);
}

XmlNode XmlDocument::selectSingleNode(const std::wstring& xpath, XmlError* error) const {
    auto nodes = selectNodes(xpath, error);
    return nodes.empty() ? XmlNode() : nodes.front();
}

std::wstring XmlDocument::encoding() const {
    return (m_doc && D(m_doc)->encoding) ? W(D(m_doc)->encoding) : std::wstring(L"UTF-8");
}

void XmlDocument::setEncoding(const std::wstring& encoding) {
    if (!m_doc) return;
    xmlDocPtr doc = D(m_doc);
    if (doc->encoding) xmlFree(const_cast<xmlChar*>(doc->encoding));
    std::string e = plat::toUtf8(encoding);
    // An empty name clears the declaration, back to UTF-8. The name is not checked here; an
    // unknown one makes toBytes fail.
    doc->encoding = e.empty() ? nullptr : xmlStrdup(X(e));
}

std::string XmlDocument::toBytes(bool indent) const {
    if (!m_doc) return {};
    xmlDocPtr doc = D(m_doc);
    DocExtra* extra = extraOf(doc, false);
    // Indentation comes from the argument or from a transform's xsl:output.
    bool format = indent || (extra && extra->indentOnSave);
    std::string enc = plat::toUtf8(encoding());
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) return {};
    std::string out;
    // An encoding libxml2 cannot handle gives no save context and so an empty result.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, enc.c_str(), format ? XML_SAVE_FORMAT : 0);
    if (save) {
        bool ok = xmlSaveDoc(save, doc) >= 0;
        // Closing flushes the encoder; the bytes are kept only when saving and closing both
        // succeed. Empty bytes mean failure, which save relies on.
        if (xmlSaveClose(save) >= 0 && ok)
            out.assign(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                       static_cast<std::size_t>(xmlBufferLength(buf)));
    }
    xmlBufferFree(buf);
    return out;
}

bool XmlDocument::save(const std::filesystem::path& path, XmlError* error, bool indent) const {
    // A document without a root is refused before anything is written.
    if (!m_doc || !xmlDocGetRootElement(D(m_doc))) {
        setError(error, L"le document n'a pas d'élément racine");
        return false;
    }
    std::string bytes;
    {
        // The capture gathers encoder messages that explain why toBytes gave nothing.
        ErrorCapture capture;
        ScopedErrorCapture scope(capture);
        bytes = toBytes(indent);
        if (bytes.empty()) {
            setError(error, L"écriture impossible dans l'encodage " + encoding() +
                                (capture.text.empty() ? std::wstring{} : L" : " + trimMessage(capture.text.c_str())));
            return false;
        }
    }
    // The platform's atomic writer: never a half-written file.
    std::string why;
    // On failure the writer's own reason becomes the error.
    if (!plat::writeFileAtomically(path, bytes, &why)) {
        setError(error, plat::fromUtf8(why));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// XsltStyleSheet

XsltStyleSheet::XsltStyleSheet() {
    // Sets up the libraries even before any document is created.
    initLibraries();
}

XsltStyleSheet::~XsltStyleSheet() {
    // Frees the sheet together with the document it took over.
    if (m_sheet) xsltFreeStylesheet(static_cast<xsltStylesheetPtr>(m_sheet));
}

bool XsltStyleSheet::loadFile(const std::filesystem::path& path, XmlError* error) {
    XmlDocument doc;
    // Parsed like any document, so DOCTYPE entities are not fetched and the file's URL lets
    // sheetFolder find its folder.
    if (!doc.loadFile(path, error)) return false;
    return loadDocument(std::move(doc), error);
}

bool XsltStyleSheet::loadDocument(XmlDocument&& styleSheet, XmlError* error) {
    xmlDocPtr doc = D(styleSheet.m_doc);
    if (!doc || !xmlDocGetRootElement(doc)) {
        setError(error, L"feuille de style vide");
        return false;
    }
    // The style sheet takes the document over; detach it from its wrapper first.
    if (DocExtra* extra = extraOf(doc, false)) {
        for (xmlNodePtr n : extra->created)
            if (n->parent == nullptr) xmlFreeNode(n);
        delete extra;
        doc->_private = nullptr;
    }
    // The wrapper is emptied so its destructor leaves the document alone.
    styleSheet.m_doc = nullptr;
    ErrorCapture capture;
    xsltStylesheetPtr sheet = nullptr;
    {
        ScopedErrorCapture scope(capture);
        sheet = xsltParseStylesheetDoc(doc);
    }
    if (!sheet) {
        xmlFreeDoc(doc);  // not taken over on failure
        setError(error, capture.text.empty() ? L"feuille de style invalide" : trimMessage(capture.text.c_str()));
        return false;
    }
    // The previous sheet is freed only after the new one parsed, so a failed load keeps it.
    if (m_sheet) xsltFreeStylesheet(static_cast<xsltStylesheetPtr>(m_sheet));
    m_sheet = sheet;
    return true;
}

bool XsltStyleSheet::transform(const XmlDocument& input, XmlDocument& output, XmlError* error) const {
    if (!m_sheet) {
        setError(error, L"aucune feuille de style chargée");
        return false;
    }
    xmlDocPtr in = D(input.m_doc);
    if (!in || !xmlDocGetRootElement(in)) {
        setError(error, L"document source vide");
        return false;
    }
    auto* sheet = static_cast<xsltStylesheetPtr>(m_sheet);
    // A context of its own lets the security preferences apply to this transform only.
    xsltTransformContextPtr ctxt = xsltNewTransformContext(sheet, in);
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    if (!ctxt || !prefs) {
        if (ctxt) xsltFreeTransformContext(ctxt);
        if (prefs) xsltFreeSecurityPrefs(prefs);
        setError(error, L"mémoire insuffisante");
        return false;
    }
    // A parameter file's style sheet has no business writing files or using the network.
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    // File reads go through the same folder rule as the loader.
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, &readBesideStyleSheet);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    xsltSetCtxtSecurityPrefs(prefs, ctxt);
    ErrorCapture capture;
    xmlDocPtr result = nullptr;
    {
        ScopedErrorCapture scope(capture);
        // Runtime errors of this transform go to the same capture.
        xsltSetTransformErrorFunc(ctxt, &capture, &ErrorCapture::generic);
        result = xsltApplyStylesheetUser(sheet, in, nullptr, nullptr, nullptr, ctxt);
    }
    // libxslt may still return a document when the transform ended in error or was stopped; such a
    // result is discarded.
    bool failed = !result || ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED;
    xsltFreeTransformContext(ctxt);
    xsltFreeSecurityPrefs(prefs);
    if (failed) {
        if (result) xmlFreeDoc(result);
        setError(error, capture.text.empty() ? L"la transformation a échoué" : trimMessage(capture.text.c_str()));
        return false;
    }
    // With an input in ISO-8859-1 and no encoding from xsl:output, the result is saved in
    // ISO-8859-1.
    if (!result->encoding && in->encoding) result->encoding = xmlStrdup(in->encoding);
    // indent == 1 is xsl:output indent="yes"; recorded so toBytes indents without being asked.
    if (sheet->indent == 1) extraOf(result, true)->indentOnSave = true;
    // The output's previous document is freed and replaced by the result.
    output.adopt(result);
    return true;
}

}  // namespace plat::xml
