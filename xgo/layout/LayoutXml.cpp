/*
 * Reads and writes layout descriptions as XML. readLayoutXml() rejects DTDs and entities, reads
 * the <layout> attributes, then turns each child element into a Block through readBlock(). Every
 * element's attributes go through Attributes, which consumes each value once and fails on
 * leftovers, and every error is raised as a LayoutError by fail(). Pictures come from base64
 * content, or from a file when a folder is given, and are then checked with pictureProblem().
 * writeLayoutXml() writes only non-default values, so reading back restores the defaults.
 */
#include "xgo/layout/LayoutXml.h"

#include <libxml/tree.h>
#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "platform/codepage/CodePage.h"
#include "platform/paths/Paths.h"
#include "platform/xml/XmlDocument.h"
#include "xgo/layout/PictureCheck.h"

namespace xgo::layout {

namespace {

using plat::xml::XmlNode;

// Marked noreturn so that callers such as flag() and parseColour() can end on it without a return
// value.
[[noreturn]] void fail(const std::string& why) {
    throw LayoutError("Description de mise en page invalide : " + why);
}

std::string utf8(const std::wstring& w) {
    return plat::toUtf8(w);
}

// Attributes of one element, each to be consumed once; leftovers are typos.
class Attributes {
public:
    // std::map keeps the names sorted, so finish() reports the alphabetically first leftover.
    explicit Attributes(const XmlNode& node) : element_(utf8(node.name())) {
        for (const XmlNode& attribute : node.selectNodes(L"@*"))
            values_[utf8(attribute.name())] = utf8(attribute.text());
    }
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    // Removes the value so that finish() can detect what no reader asked for; has() does not
    // consume.
    std::optional<std::string> take(const std::string& name) {
        auto it = values_.find(name);
        if (it == values_.end()) return std::nullopt;
        std::string v = std::move(it->second);
        values_.erase(it);
        return v;
    }
    std::string text(const std::string& name, std::string fallback = {}) {
        auto v = take(name);
        return v ? *v : fallback;
    }
    // The whole value must parse: "12mm" and " 12" fail, and "inf" or "nan" parse but fail
    // isfinite. Bounds are inclusive; an absent value returns the fallback unchecked.
    double number(const std::string& name, double fallback, double low, double high) {
        auto v = take(name);
        if (!v) return fallback;
        double d = 0;
        const char* b = v->data();
        const char* e = b + v->size();
        auto [p, ec] = std::from_chars(b, e, d);
        if (ec != std::errc() || p != e || !std::isfinite(d) || d < low || d > high)
            fail("valeur " + name + "=\"" + *v + "\" de <" + element_ + "> hors des limites");
        return d;
    }
    // Presence is checked first so that a missing attribute gets its own message; the fallback of
    // 0 is never returned.
    double required(const std::string& name, double low, double high) {
        if (!values_.count(name)) fail("attribut " + name + " manquant dans <" + element_ + ">");
        return number(name, 0, low, high);
    }
    // Only these six spellings are accepted; an empty value fails.
    bool flag(const std::string& name, bool fallback) {
        auto v = take(name);
        if (!v) return fallback;
        if (*v == "yes" || *v == "true" || *v == "1") return true;
        if (*v == "no" || *v == "false" || *v == "0") return false;
        fail("valeur " + name + "=\"" + *v + "\" de <" + element_ + "> : yes ou no attendu");
    }
    std::uint32_t colour(const std::string& name, std::uint32_t fallback) {
        auto v = take(name);
        if (!v) return fallback;
        return parseColour(name, *v);
    }
    std::optional<std::uint32_t> optionalColour(const std::string& name) {
        auto v = take(name);
        // "none" reads the same as an absent fill.
        if (!v || *v == "none") return std::nullopt;
        return parseColour(name, *v);
    }
    // Must run after every read of the element, or values still to be read would count as unknown.
    void finish() const {
        if (!values_.empty()) fail("attribut inconnu " + values_.begin()->first + " dans <" + element_ + ">");
    }

private:
    // Exactly '#' and six hex digits in either case: "#abcdef" gives 0xABCDEF, while "#12345" (six
    // characters) fails.
    std::uint32_t parseColour(const std::string& name, const std::string& v) const {
        std::uint32_t c = 0;
        if (v.size() == 7 && v[0] == '#') {
            auto [p, ec] = std::from_chars(v.data() + 1, v.data() + 7, c, 16);
            if (ec == std::errc() && p == v.data() + 7) return c;
        }
        fail("couleur " + name + "=\"" + v + "\" de <" + element_ + "> : #RRGGBB attendu");
    }
    std::string element_;
    std::map<std::string, std::string> values_;
};

std::string decodeBase64(const std::string& text) {
    std::string clean;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    if (clean.size() % 4 != 0) fail("image : base64 invalide");
    // Bounds the decoded size before allocating: 4 characters give at most 3 bytes.
    if (clean.size() / 4 * 3 > kMaxPictureBytes) fail("image trop grande");
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
    if (n < 0) fail("image : base64 invalide");
    // EVP_DecodeBlock counts the zero bytes produced by padding, so one byte is removed per
    // trailing '='; "QQ==" decodes to 3 bytes, less 2, giving 1.
    std::size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') ++pad;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
    out.resize(std::size_t(n) - pad);
    return out;
}

std::string encodeBase64(const std::string& bytes) {
    // 4 characters per 3 bytes, rounded up, plus 1 for the NUL that EVP_EncodeBlock writes. For 5
    // bytes that is 8+1, and the resize to the returned 8 drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(n));
    return out;
}

// The bytes of a picture file of the description's folder. Links are
// followed before the check that the file lies in the folder (or below),
// then the file is opened without following one, so a name cannot lead
// outside; only a regular file of bounded size is read.
std::string readPictureFile(const std::filesystem::path& folder, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string what = "image \"" + name + "\"";
    std::wstring why;
    // Answers the path of `name` inside the folder, or no path with the reason in `why`.
    auto path = plat::resolveInFolder(folder.wstring(), plat::fromUtf8(name), &why);
    if (!path) fail(what + " : " + utf8(why));
    std::error_code error;
    const fs::path real = fs::canonical(*path, error);
    if (error) fail(what + " introuvable");
    const fs::path realFolder = fs::canonical(path->parent_path(), error);
    // An empty result means no relative path could be formed; a leading ".." means the real file
    // lies outside, and "." means it is the folder itself.
    const fs::path inside = error ? fs::path() : real.lexically_relative(realFolder);
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
        fail(what + " : le fichier est hors du dossier de la description");
    // O_NOFOLLOW makes the open fail if the last component is a link at this point, instead of
    // following it.
    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) fail(what + " illisible : " + std::strerror(errno));
    // Closes the descriptor on every exit, including the exceptions thrown by fail().
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    // fstat on the open descriptor, so the checks apply to the file actually read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) fail(what + " : ce n'est pas un fichier");
    if (std::uint64_t(st.st_size) > kMaxPictureBytes) fail(what + " trop grande");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(what + " illisible : " + std::strerror(errno));
        if (n == 0) break;
        bytes.append(buffer, std::size_t(n));
        // Checked again while reading, because the file may have grown since fstat.
        if (bytes.size() > kMaxPictureBytes) fail(what + " trop grande");
    }
    return bytes;
}

// Built once. elementOf() searches it in reverse, and a kind it lacks is written as "text".
const std::map<std::string, BlockKind>& kindsByElement() {
    static const std::map<std::string, BlockKind> kinds = {{"text", kTextBlock},
                                                           {"map", kMapBlock},
                                                           {"picture", kPictureBlock},
                                                           {"rectangle", kRectangleBlock},
                                                           {"line", kLineBlock},
                                                           {"scalebar", kScaleBarBlock},
                                                           {"northarrow", kNorthArrowBlock},
                                                           {"legend", kLegendBlock}};
    return kinds;
}

std::string elementOf(BlockKind kind) {
    for (const auto& [name, k] : kindsByElement())
        if (k == kind) return name;
    return "text";
}

// Any entity node anywhere below the root rejects the document; only element children are
// descended into.
bool hasEntityReference(xmlNodePtr node) {
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type == XML_ENTITY_REF_NODE || c->type == XML_ENTITY_NODE) return true;
        if (c->type == XML_ELEMENT_NODE && hasEntityReference(c)) return true;
    }
    return false;
}

Block readBlock(const XmlNode& node, BlockKind kind, const std::optional<std::filesystem::path>& pictureFolder,
                double page) {
    Attributes a(node);
    Block b;
    b.kind = kind;
    b.name = a.text("name");
    // page is the larger side of the sheet. Only a line may have a negative width or height: with
    // a 210x297 sheet, width="-50" is accepted for <line> only.
    const double lowSize = kind == kLineBlock ? -page : 0.0;
    b.frame = {a.required("x", -page, page), a.required("y", -page, page), a.required("width", lowSize, page),
               a.required("height", lowSize, page)};
    // Only map blocks have a border by default; the writer omits border exactly when it equals
    // this default.
    b.border = a.flag("border", kind == kMapBlock);
    b.lineWidth = a.number("line-width", b.lineWidth, 0.0, 100.0);
    b.colour = a.colour("colour", b.colour);
    b.fill = a.optionalColour("fill");
    // The element's text serves as a text block's content or an inline picture's base64.
    const std::string content = utf8(node.text());
    switch (kind) {
        case kTextBlock: {
            b.text = content;
            b.font = a.text("font", b.font);
            b.size = a.number("size", b.size, 0.5, 1000.0);
            b.bold = a.flag("bold", false);
            const std::string align = a.text("align", "left");
            if (align == "left")
                b.align = Align::Left;
            else if (align == "centre" || align == "center")
                b.align = Align::Centre;
            else if (align == "right")
                b.align = Align::Right;
            else
                fail("alignement \"" + align + "\" inconnu (left, centre, right)");
            break;
        }
        case kMapBlock: {
            // Bounding to the int32 range keeps the casts below from overflowing; a fractional
            // value is truncated toward zero.
            const double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
            b.centreX = std::int32_t(a.number("centre-x", 0, lo, hi));
            b.centreY = std::int32_t(a.number("centre-y", 0, lo, hi));
            // `scale` is the denominator; `ratio` (1 / denominator) is written
            // instead when the denominator would not give the ratio back exactly.
            if (a.has("ratio")) {
                b.scale = a.number("ratio", 0, 1e-12, 1e6);
            } else {
                b.scale = 1.0 / a.number("scale", 25000, 1e-6, 1e12);
            }
            b.baseFade = a.number("base-fade", 0, 0, 1);
            // -1, the default, is kept in topLayer; the writer omits top-layer then.
            const double top = a.number("top-layer", -1, -1, 15);
            if (top != std::floor(top)) fail("valeur top-layer de <map> : un nombre entier est attendu");
            b.topLayer = int(top);
            break;
        }
        case kPictureBlock: {
            // A file takes precedence over the content, and is admitted only when a folder is
            // given.
            auto file = a.take("file");
            if (file) {
                if (!pictureFolder) fail("image \"" + *file + "\" : fichier non admis ici");
                b.picture = readPictureFile(*pictureFolder, *file);
            } else {
                b.picture = decodeBase64(content);
            }
            // What a description file brings in must be a picture the
            // printer can decode; a map document keeps what it holds.
            if (pictureFolder) {
                if (auto problem = pictureProblem(b.picture))
                    fail("image \"" + (file ? *file : b.name) + "\" : " + *problem);
            }
            break;
        }
        case kScaleBarBlock:
            // Only the name of the map block is stored; it is not checked against the other blocks
            // here.
            b.mapBlock = a.text("map");
            break;
        case kLegendBlock:
            b.size = a.number("size", b.size, 0.5, 1000.0);
            break;
        default:
            break;
    }
    // Also fails on attributes that do not apply to this kind, such as font on a <map>.
    a.finish();
    return b;
}

void formatNumber(std::string& out, double v) {
    char buffer[64];
    // to_chars without a precision writes the shortest text that parses back to the same double:
    // 0.5 becomes "0.5" and 25000 becomes "25000".
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.assign(buffer, p);
}

}  // namespace

ParsedLayout readLayoutXml(const std::string& bytes, const std::optional<std::filesystem::path>& pictureFolder) {
    plat::xml::XmlDocument doc;
    plat::xml::XmlError error;
    if (!doc.loadBytes(bytes, &error)) fail(utf8(error.describe()));
    auto* native = static_cast<xmlDocPtr>(doc.nativeHandle());
    // Any DOCTYPE is refused, with an internal or an external subset.
    if (native->intSubset || native->extSubset) fail("déclaration DOCTYPE refusée");
    XmlNode root = doc.root();
    if (!root || root.name() != L"layout") fail("élément racine <layout> attendu");
    if (hasEntityReference(static_cast<xmlNodePtr>(xmlDocGetRootElement(native)))) fail("entité refusée");

    ParsedLayout parsed;
    Attributes a(root);
    Layout& layout = parsed.layout;
    layout.name = a.text("name");
    layout.pageWidth = a.required("width", 1.0, kMaxPageSide);
    layout.pageHeight = a.required("height", 1.0, kMaxPageSide);
    // Truncated to a whole number; 0 means none, so put() then assigns the next free number.
    parsed.number = long(a.number("number", 0, 0, std::numeric_limits<std::int32_t>::max()));
    a.finish();
    // The larger side bounds every block, whatever the orientation.
    const double page = std::max(layout.pageWidth, layout.pageHeight);
    for (const XmlNode& child : root.childElements()) {
        auto kind = kindsByElement().find(utf8(child.name()));
        if (kind == kindsByElement().end()) fail("élément inconnu <" + utf8(child.name()) + ">");
        // Checked before the push, so a layout holds at most kMaxBlocks blocks.
        if (layout.blocks.size() >= kMaxBlocks) fail("trop de blocs");
        layout.blocks.push_back(readBlock(child, kind->second, pictureFolder, page));
    }
    return parsed;
}

ParsedLayout readLayoutFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LayoutError("Fichier de mise en page introuvable : " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    // Passing the file's folder admits pictures given by file, and makes every picture pass
    // pictureProblem().
    return readLayoutXml(content.str(), path.parent_path());
}

std::string writeLayoutXml(const Layout& layout, long number) {
    plat::xml::XmlDocument doc;
    XmlNode root = doc.createElement(L"layout");
    doc.setRoot(root);
    // Shared text buffer reused by setNumber for each value.
    std::string n;
    auto set = [&](XmlNode& node, const wchar_t* name, const std::string& value) {
        node.setAttribute(name, plat::fromUtf8(value));
    };
    auto setNumber = [&](XmlNode& node, const wchar_t* name, double value) {
        formatNumber(n, value);
        set(node, name, n);
    };
    auto colour = [](std::uint32_t c) {
        char buffer[8];
        // Masked to 24 bits and written in upper case; "#RRGGBB" plus its NUL fills the 8-byte
        // buffer.
        std::snprintf(buffer, sizeof buffer, "#%06X", c & 0xFFFFFFu);
        return std::string(buffer);
    };
    set(root, L"name", layout.name);
    setNumber(root, L"width", layout.pageWidth);
    setNumber(root, L"height", layout.pageHeight);
    if (number > 0) setNumber(root, L"number", double(number));
    // A default Block supplies the values that are left unwritten, matching the fallbacks
    // readBlock() uses.
    const Block defaults;
    for (const Block& b : layout.blocks) {
        XmlNode e = doc.createElement(plat::fromUtf8(elementOf(b.kind)));
        root.appendChild(e);
        if (!b.name.empty()) set(e, L"name", b.name);
        setNumber(e, L"x", b.frame.x);
        setNumber(e, L"y", b.frame.y);
        setNumber(e, L"width", b.frame.width);
        setNumber(e, L"height", b.frame.height);
        if (b.border != (b.kind == kMapBlock)) set(e, L"border", b.border ? "yes" : "no");
        if (b.lineWidth != defaults.lineWidth) setNumber(e, L"line-width", b.lineWidth);
        if (b.colour != defaults.colour) set(e, L"colour", colour(b.colour));
        if (b.fill) set(e, L"fill", colour(*b.fill));
        switch (b.kind) {
            case kTextBlock:
                if (b.font != defaults.font) set(e, L"font", b.font);
                if (b.size != defaults.size) setNumber(e, L"size", b.size);
                if (b.bold) set(e, L"bold", "yes");
                if (b.align != Align::Left) set(e, L"align", b.align == Align::Centre ? "centre" : "right");
                if (!b.text.empty()) e.setText(plat::fromUtf8(b.text));
                break;
            case kMapBlock:
                setNumber(e, L"centre-x", b.centreX);
                setNumber(e, L"centre-y", b.centreY);
                // The reader computes 1/denominator, so the denominator is written only when that
                // gives scale back: 0.5 gives 2, and 1/2 is 0.5. Otherwise the ratio itself is
                // written.
                if (1.0 / (1.0 / b.scale) == b.scale)
                    setNumber(e, L"scale", 1.0 / b.scale);
                else
                    setNumber(e, L"ratio", b.scale);
                // Zero base-fade and negative top-layer are the reader's defaults, so they are
                // left out.
                if (b.baseFade > 0) setNumber(e, L"base-fade", b.baseFade);
                if (b.topLayer >= 0) setNumber(e, L"top-layer", b.topLayer);
                break;
            case kPictureBlock:
                // Always inline, since a map document is read without a folder and takes only the
                // content.
                e.setText(plat::fromUtf8(encodeBase64(b.picture)));
                break;
            case kScaleBarBlock:
                set(e, L"map", b.mapBlock);
                break;
            case kLegendBlock:
                if (b.size != defaults.size) setNumber(e, L"size", b.size);
                break;
            default:
                break;
        }
    }
    return doc.toBytes(true);
}

}  // namespace xgo::layout
