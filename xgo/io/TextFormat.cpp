/*
 * Reads and writes the XGOTEXT exchange format: tab-separated lines in the file's character set,
 * with a header, a UNIT line, SUBTYPE lines each followed by their FIELD lines, OBJECT lines, and
 * an END line giving the object count. writeObjectsText numbers subtypes by first use and buffers
 * object lines, so every declaration comes before any object. parseObjectsText checks the
 * structure line by line into a TextContent without touching a map. importObjectsText checks that
 * content against the map's schema and converts coordinates before creating anything, then removes
 * what it created if creation throws.
 */
#include "xgo/io/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "platform/codepage/CodePage.h"
#include "platform/files/AtomicFile.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Units.h"
#include "xgo/io/GdalSupport.h"
#include "xgo/io/IoError.h"

namespace xgo::io {

namespace {

constexpr std::string_view kMagic = "XGOTEXT";
// Far beyond any real map; keeps a hostile file from reserving huge vectors.
constexpr long long kMaxCount = 100'000'000;

// A name written as "?" would make a re-import target another subtype or
// field: such an export is refused.
void appendName(std::string& out, std::string_view utf8, const char* what);

// Converts to the file's character set first, so escapes apply to the converted bytes. Backslash,
// tab, LF and CR become two-character sequences, which keeps a record on one line and its values
// split only by real tabs; a value a<TAB>b is written as a\tb.
void appendEscaped(std::string& out, std::string_view utf8) {
    for (char c : plat::utf8ToAnsi(utf8)) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

void appendName(std::string& out, std::string_view utf8, const char* what) {
    // A round trip through the file's character set must give back the same UTF-8. Otherwise a
    // character the code page lacks would be read back differently. Values written through
    // appendEscaped alone get no such check.
    if (plat::ansiToUtf8(plat::utf8ToAnsi(utf8)) != utf8)
        throw IoError(std::string("le nom de ") + what + " \"" + std::string(utf8) +
                      "\" ne peut pas être écrit dans le jeu de caractères du fichier ; export refusé");
    appendEscaped(out, utf8);
}

// Carries the 1-based line number, so every parse error reads "ligne N : reason".
class LineError {
public:
    explicit LineError(std::size_t line) : line_(line) {}
    [[noreturn]] void fail(const std::string& reason) const {
        throw IoError("ligne " + std::to_string(line_) + " : " + reason);
    }

private:
    std::size_t line_;
};

// Inverse of appendEscaped: a lone trailing backslash or an unknown letter after one fails, and
// the result is converted back to UTF-8 only after unescaping.
std::string unescape(std::string_view raw, const LineError& where) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == raw.size()) where.fail("séquence d'échappement incomplète");
        switch (raw[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                where.fail(std::string("séquence d'échappement invalide : \\") + raw[i]);
        }
    }
    return plat::ansiToUtf8(out);
}

long long integer(std::string_view s, long long min, long long max, const LineError& where, const char* what) {
    long long v = 0;
    // from_chars accepts a leading '-' but not '+' or spaces. The whole text must be consumed and
    // lie within [min, max]: "12x", "" and, for precision, "10" all fail. The message quotes at
    // most 40 characters.
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < min || v > max)
        where.fail(std::string(what) + " invalide : " + std::string(s.substr(0, 40)));
    return v;
}

// Always returns at least one part ("" gives {""}, "a\t" gives {"a", ""}), so parts[0] exists for
// every line.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return parts;
}

bool validName(const std::string& name) {
    return !name.empty();
}

}  // namespace

// ---- Writing -----------------------------------------------------------------

std::string writeObjectsText(const Map& map, std::span<const std::uint32_t> objects) {
    // An unknown unit code is written as "m", with the map's own precision.
    const Unit* unit = unitByCode(map.unitCode());
    std::string out;
    out += std::string(kMagic) + "\t" + std::to_string(kTextVersion) + "\n";
    out += "UNIT\t" + std::string(unit ? unit->symbol : "m") + "\t" + std::to_string(map.precision()) + "\n";

    std::map<std::uint32_t, std::size_t> numberOfSlot;  // subtype slot -> number in the file
    std::string body;
    std::size_t count = 0;
    for (std::uint32_t index : objects) {
        // Dead objects are skipped and left out of the END count.
        if (!map.isLive(index)) continue;
        const Object& o = map.object(index);
        const Subtype& s = map.subtypeOf(o);
        // The new number, size() + 1, is computed before the insertion: the first subtype met gets
        // 1, the second 2, and a slot seen again keeps its number.
        auto [it, added] = numberOfSlot.emplace(o.subtypeSlot, numberOfSlot.size() + 1);
        if (added) {
            const Type* t = map.schema().type(s.typeNo);
            out += "SUBTYPE\t" + std::to_string(it->second) + "\t";
            appendName(out, t ? t->name : std::string(), "type");
            out += '\t';
            appendName(out, s.name, "sous-type");
            out += "\t" + std::to_string(s.kind) + "\t" + std::to_string(s.fields.size()) + "\n";
            for (const Field& f : s.fields) {
                out += "FIELD\t" + std::to_string(f.number) + "\t";
                appendName(out, f.name, "champ");
                out += "\t" + std::to_string(f.type) + "\n";
            }
        }
        // Fields follow the subtype's field order, so with two fields the line has six parts: tag,
        // subtype number, kind, two values, outline. This is the count the parser demands.
        body += "OBJECT\t" + std::to_string(it->second) + "\t" + std::to_string(int(o.kind));
        for (const Field& f : s.fields) {
            body += '\t';
            appendEscaped(body, map.value(o, f.number));
        }
        body += '\t';
        body += outlineText(map.storedPoints(o));
        body += '\n';
        ++count;
    }
    out += body;
    // count is the number of lines written, which differs from objects.size() when some indices
    // were dead.
    out += "END\t" + std::to_string(count) + "\n";
    return out;
}

// ---- Reading -----------------------------------------------------------------

TextContent parseObjectsText(std::string_view bytes) {
    TextContent content;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    bool ended = false;
    bool sawUnit = false;
    // pendingFields and declared carry state across lines: the FIELD lines still owed, and the
    // type/subtype pairs already seen.
    std::size_t pendingFields = 0;  // FIELD lines still due for the last subtype
    std::set<std::pair<std::string, std::string>> declared;

    while (pos < bytes.size()) {
        ++lineNo;
        LineError where(lineNo);
        std::size_t nl = bytes.find('\n', pos);
        // Each line must end in '\n', the last one included; a file missing its final newline is
        // refused as truncated.
        if (nl == std::string_view::npos) where.fail("ligne tronquée (fin de ligne absente)");
        std::string_view line = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        // A CR before the LF is dropped, so CRLF files parse the same way.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Any line after END fails, even an empty one.
        if (ended) where.fail("texte après la ligne END");
        std::vector<std::string_view> parts = split(line);
        std::string_view tag = parts[0];

        if (lineNo == 1) {
            if (tag != kMagic || parts.size() != 2) where.fail("en-tête XGOTEXT absent");
            // The version is compared as text, so "01" is refused even though it equals 1 as a
            // number.
            if (parts[1] != std::to_string(kTextVersion))
                where.fail("version inconnue : " + std::string(parts[1].substr(0, 20)));
            continue;
        }
        if (lineNo == 2) {
            if (tag != "UNIT" || parts.size() != 3) where.fail("ligne UNIT attendue");
            content.unit = std::string(parts[1]);
            if (!unitBySymbol(content.unit)) where.fail("unité inconnue : " + content.unit.substr(0, 20));
            // Precision is limited to 0..9 digits after the unit.
            content.precision = int(integer(parts[2], 0, 9, where, "précision"));
            sawUnit = true;
            continue;
        }
        // After a SUBTYPE announcing n fields, the next n lines must all be FIELD lines.
        if (pendingFields > 0 && tag != "FIELD") where.fail("ligne FIELD attendue");

        if (tag == "SUBTYPE") {
            if (!content.objects.empty()) where.fail("sous-type déclaré après des objets");
            if (parts.size() != 6) where.fail("nombre de valeurs incorrect");
            long long n = integer(parts[1], 1, kMaxCount, where, "numéro de sous-type");
            // Subtypes must be numbered 1, 2, 3... in file order, so an OBJECT's number is an
            // index into content.subtypes.
            if (std::size_t(n) != content.subtypes.size() + 1) where.fail("numéro de sous-type inattendu");
            TextSubtype s;
            s.type = unescape(parts[2], where);
            s.subtype = unescape(parts[3], where);
            if (!validName(s.type) || !validName(s.subtype)) where.fail("nom vide");
            if (!declared.insert({s.type, s.subtype}).second) where.fail("sous-type déclaré deux fois");
            s.kind = int(integer(parts[4], XGO_KIND_POINT, XGO_KIND_SURFACE, where, "nature"));
            // A FIELD count of 0 is allowed; the subtype then has only kind and outline.
            pendingFields = std::size_t(integer(parts[5], 0, 32767, where, "nombre de champs"));
            content.subtypes.push_back(std::move(s));
        } else if (tag == "FIELD") {
            if (pendingFields == 0) where.fail("ligne FIELD inattendue");
            if (parts.size() != 4) where.fail("nombre de valeurs incorrect");
            TextSubtype& s = content.subtypes.back();
            long long n = integer(parts[1], 1, 32767, where, "numéro de champ");
            if (std::size_t(n) != s.fields.size() + 1) where.fail("numéro de champ inattendu");
            std::string name = unescape(parts[2], where);
            if (!validName(name) || name == "X" || name == "Y") where.fail("nom de champ invalide");
            for (const auto& f : s.fields)
                if (f.first == name) where.fail("champ déclaré deux fois : " + name);
            int code = int(integer(parts[3], XGO_FIELD_CHARACTER, XGO_FIELD_MEMO, where, "type de champ"));
            // The range check comes first; isValidFieldType then refuses codes inside the range
            // that it does not accept.
            if (!isValidFieldType(code)) where.fail("type de champ invalide");
            s.fields.emplace_back(std::move(name), code);
            --pendingFields;
        } else if (tag == "OBJECT") {
            if (parts.size() < 4) where.fail("nombre de valeurs incorrect");
            long long n = integer(parts[1], 1, kMaxCount, where, "numéro de sous-type");
            if (std::size_t(n) > content.subtypes.size()) where.fail("sous-type non déclaré");
            const TextSubtype& s = content.subtypes[std::size_t(n) - 1];
            // Checked only once the subtype is known, since the expected part count depends on its
            // fields.
            if (parts.size() != s.fields.size() + 4) where.fail("nombre de valeurs incorrect");
            TextObject o;
            o.subtype = std::size_t(n) - 1;
            o.kind = int(integer(parts[2], XGO_KIND_POINT, XGO_KIND_SURFACE, where, "nature"));
            // An object may be a point inside a line or surface subtype, but no other kind may
            // differ from its subtype's.
            if (o.kind != s.kind && o.kind != XGO_KIND_POINT)
                where.fail("nature d'objet incompatible avec son sous-type");
            o.values.reserve(s.fields.size());
            for (std::size_t i = 0; i < s.fields.size(); ++i)
                o.values.push_back(unescape(parts[3 + i], where));
            // The outline is always the last part.
            if (!parseOutlineText(std::string(parts.back()), o.points)) where.fail("géométrie invalide");
            // A point subtype needs exactly one position; a point-kind object in another subtype
            // may carry several.
            if (s.kind == XGO_KIND_POINT && o.points.size() != 1) where.fail("un point a une seule position");
            content.objects.push_back(std::move(o));
        } else if (tag == "END") {
            if (parts.size() != 2) where.fail("nombre de valeurs incorrect");
            long long n = integer(parts[1], 0, kMaxCount, where, "nombre d'objets");
            if (std::size_t(n) != content.objects.size())
                where.fail("nombre d'objets incorrect (" + std::to_string(content.objects.size()) + " lus, " +
                           std::to_string(n) + " annoncés)");
            ended = true;
        } else {
            where.fail("ligne inconnue : " + std::string(tag.substr(0, 20)));
        }
    }
    // Empty input never enters the loop; a file holding only the header line leaves sawUnit false.
    if (lineNo == 0) throw IoError("fichier vide");
    if (!sawUnit || !ended) throw IoError("fichier tronqué (ligne END absente)");
    return content;
}

// ---- Importing ---------------------------------------------------------------

std::vector<std::uint32_t> importObjectsText(Map& map, const TextContent& content, long options) {
    const Unit* from = unitBySymbol(content.unit);
    const Unit* to = unitByCode(map.unitCode());
    if (!from || !to) throw IoError("unité inconnue");
    // Conversion is skipped when unit and precision match, so stored coordinates are then copied
    // exactly.
    const bool convert = from != to || content.precision != map.precision();
    // ratio maps file integers to map integers: the file value / 10^precision × from->factor,
    // re-expressed in the map's unit and scale. With the same unit, file precision 2 and
    // map.scale() 1000, ratio = 1000 / 100 = 10, so 123 becomes 1230.
    const double ratio = (from->factor / std::pow(10.0, content.precision)) / (to->factor / map.scale());

    // Check everything against the map before changing anything.
    Schema& schema = map.schema();
    const bool create = (options & kTextCreateSchema) != 0;
    // This pass only reads the schema, so a refusal here leaves the map unchanged.
    for (const TextSubtype& ts : content.subtypes) {
        const Type* t = schema.typeByName(ts.type);
        const Subtype* s = t ? schema.subtypeByName(t->number, ts.subtype) : nullptr;
        if (!s && !create) throw IoError("sous-type absent de la carte : " + ts.type + " / " + ts.subtype);
        // A subtype that already exists must have the same kind, and each existing field the same
        // type code; only missing ones may be created.
        if (s && s->kind != ts.kind) throw IoError("sous-type de nature différente : " + ts.type + " / " + ts.subtype);
        for (const auto& [name, code] : ts.fields) {
            const Field* f = s ? s->fieldByName(name) : nullptr;
            if (!f && !create) throw IoError("champ absent de la carte : " + name);
            if (f && f->type != code) throw IoError("champ de type différent : " + name);
        }
    }
    std::vector<std::vector<Point>> converted;
    if (convert) {
        converted.reserve(content.objects.size());
        for (const TextObject& o : content.objects) {
            std::vector<Point> pts;
            pts.reserve(o.points.size());
            for (const Point& p : o.points) {
                // nearbyint rounds in the current mode, to nearest by default. A NaN fails the
                // !(<=) test and is refused like an overflow.
                double x = std::nearbyint(p.x * ratio), y = std::nearbyint(p.y * ratio);
                if (!(std::fabs(x) <= 2147483647.0 && std::fabs(y) <= 2147483647.0))
                    throw IoError("coordonnées hors limites après conversion d'unité");
                pts.push_back({std::int32_t(x), std::int32_t(y)});
            }
            converted.push_back(std::move(pts));
        }
    }
    for (std::size_t i = 0; i < content.objects.size(); ++i) {
        const auto& pts = convert ? converted[i] : content.objects[i].points;
        for (std::size_t k = 1; k < pts.size(); ++k) {
            // Outlines are stored as int32 moves between points. From x = -2 000 000 000 to 2 000
            // 000 000 is a move of 4e9, so it is refused here rather than wrapped later.
            if (std::abs(std::int64_t(pts[k].x) - pts[k - 1].x) > INT32_MAX ||
                std::abs(std::int64_t(pts[k].y) - pts[k - 1].y) > INT32_MAX)
                throw IoError("déplacement trop long dans un contour");
        }
    }

    // Apply. Nothing above failed, so only resource exhaustion can interrupt
    // this; then whatever was created is taken away again.
    std::vector<Type*> newTypes;
    std::vector<Subtype*> newSubtypes;
    std::vector<std::pair<Subtype*, std::size_t>> fieldCounts;  // existing subtypes, fields before
    std::vector<std::uint32_t> created;
    try {
        std::vector<Subtype*> target;
        std::vector<std::vector<int>> fieldNumbers;
        for (const TextSubtype& ts : content.subtypes) {
            Type* t = schema.typeByName(ts.type) ? const_cast<Type*>(schema.typeByName(ts.type)) : nullptr;
            if (!t) {
                t = schema.ensureType(ts.type);
                if (!t) throw IoError("type refusé : " + ts.type);
                newTypes.push_back(t);
            }
            Subtype* s = schema.subtypeByName(t->number, ts.subtype);
            if (!s) {
                s = schema.ensureSubtype(*t, ts.subtype, ts.kind);
                if (!s) throw IoError("sous-type refusé : " + ts.subtype);
                s->hasLayer = true;
                newSubtypes.push_back(s);
            }
            // Only subtypes that existed before record their field count. Subtypes created here
            // are rolled back by being removed whole.
            if (std::find(newSubtypes.begin(), newSubtypes.end(), s) == newSubtypes.end())
                fieldCounts.emplace_back(s, s->fields.size());
            std::vector<int> numbers;
            for (const auto& [name, code] : ts.fields) {
                const Field* f = schema.ensureField(*s, name, code);
                if (!f) throw IoError("champ refusé : " + name);
                numbers.push_back(f->number);
            }
            target.push_back(s);
            fieldNumbers.push_back(std::move(numbers));
        }
        // The BulkEnd guard ends bulk mode on every exit, including a throw, before the catch
        // below runs.
        map.beginBulk();
        struct BulkEnd {
            Map& m;
            ~BulkEnd() { m.endBulk(); }
        } bulkEnd{map};
        created.reserve(content.objects.size());
        std::vector<std::int32_t> moves;
        for (std::size_t i = 0; i < content.objects.size(); ++i) {
            const TextObject& o = content.objects[i];
            const auto& pts = convert ? converted[i] : o.points;
            Subtype& s = *target[o.subtype];
            std::uint32_t index;
            // A point subtype's object is created from its single position, which the parser
            // guaranteed.
            if (s.kind == XGO_KIND_POINT) {
                index = map.createPoint(s, pts.front());
            } else {
                // Other kinds are the first point plus x,y moves: (0,0), (10,5), (7,5) give moves
                // 10, 5, -3, 0.
                moves.clear();
                for (std::size_t k = 1; k < pts.size(); ++k) {
                    moves.push_back(std::int32_t(std::int64_t(pts[k].x) - pts[k - 1].x));
                    moves.push_back(std::int32_t(std::int64_t(pts[k].y) - pts[k - 1].y));
                }
                index = map.createObject(s, pts.front(), moves);
                if (o.kind == XGO_KIND_POINT) map.makePoint(index, pts.size() > 1);
            }
            created.push_back(index);
            const auto& numbers = fieldNumbers[o.subtype];
            for (std::size_t f = 0; f < o.values.size(); ++f)
                if (!o.values[f].empty()) map.setText(index, numbers[f], o.values[f]);
        }
    } catch (...) {
        // Undoes in reverse dependency order: objects first, then added fields, then new subtypes,
        // then new types, each newest first.
        for (std::uint32_t index : created)
            map.deleteObject(index);
        // Fields added to subtypes that were there before (first count wins
        // when a subtype is named twice).
        for (auto it = fieldCounts.rbegin(); it != fieldCounts.rend(); ++it)
            schema.dropFieldsAfter(*it->first, it->second);
        for (auto it = newSubtypes.rbegin(); it != newSubtypes.rend(); ++it)
            map.deleteSubtype(**it);
        for (auto it = newTypes.rbegin(); it != newTypes.rend(); ++it)
            map.deleteType(**it);
        throw;
    }
    return created;
}

// ---- Files -------------------------------------------------------------------

void exportSelectionTextFile(Map& map, const std::string& path) {
    std::string text;
    try {
        text = writeObjectsText(map, map.selection().items());
    } catch (const IoError& e) {
        // The path is prefixed here because writeObjectsText's messages do not name the file.
        throw IoError(path + " : " + e.what());
    }
    std::string why;
    // Writing atomically leaves any earlier file at `path` as it was when the write fails; `why`
    // then holds the reason.
    if (!plat::writeFileAtomically(path, text, &why)) throw IoError(why);
}

std::vector<std::uint32_t> importTextFile(Map& map, const std::string& path, long options) {
    // Binary mode hands CR bytes to the parser unchanged, which strips them itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IoError(path + " : fichier introuvable ou illisible");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw IoError(path + " : lecture impossible");
    try {
        // Parsing completes before import starts, so a malformed file fails without changing the
        // map.
        return importObjectsText(map, parseObjectsText(bytes), options);
    } catch (const IoError& e) {
        throw IoError(path + " : " + e.what());
    }
}

namespace {
// One message per thread: lastTextError returns a reference that changes at this thread's next
// setLastTextError.
thread_local std::string t_lastError;
}

const std::string& lastTextError() {
    return t_lastError;
}
void setLastTextError(std::string message) {
    t_lastError = std::move(message);
}

}  // namespace xgo::io
