/*
 * Saves a map into a GeoPackage file and opens such a file back into a new map. Saving writes a
 * temporary file. Attribute tables named xgo_* hold the schema (types, subtypes and fields,
 * deleted ones included so numbers survive), the map properties, display styles, label layers,
 * tabs and the sections of other subsystems; then one feature table per live subtype is created,
 * filled and set aside. Opening reads the same tables back in a fixed order: properties and format
 * check, types, subtypes, fields, feature rows, then display state and sections. Numbers read back
 * are checked against the range of their destination, and failures surface as an IoError whose
 * message is prefixed with the document's path.
 */
#include "xgo/io/MapDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "xgo/engine/FieldValues.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"
#include "xgo/engine/Units.h"
#include "xgo/io/AtomicFile.h"
#include "xgo/io/CoordinateSystem.h"
#include "xgo/io/DocumentSections.h"
#include "xgo/io/FeatureRows.h"
#include "xgo/io/GdalSupport.h"
#include "xgo/io/GeoPackageTables.h"
#include "xgo/io/IoError.h"
#include "xgo/io/SchemaSpool.h"
#include "xgo/io/SqliteDb.h"
#include "xgo/session/Services.h"

namespace xgo::io {

namespace {

// Written as the "format" property on save and compared exactly by checkFormat on open, so a file
// carrying any other value is refused.
constexpr const char* kFormatName = "xgo-map-document";

// Only ASCII A–Z change; bytes of UTF-8 sequences pass through untouched, so names compare without
// regard to case only in their ASCII part.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Units of the map's coordinate system per stored coordinate step.
double coordinateFactor(const Map& map) {
    // A unit code with no entry falls back to a factor of 1. Trace: unit factor 0.01, scale 1 and
    // 1 metre per SRS unit give 0.01. Saving and opening both take their factor from this
    // function.
    const Unit* u = unitByCode(map.unitCode());
    return (u ? u->factor : 1.0) / map.scale() / metresPerSrsUnit(map);
}

// ---- Attribute tables --------------------------------------------------------

constexpr const char* kInt32 = "MEDIUMINT";  // GDAL's type of 32-bit integer columns
constexpr const char* kInt64 = "INTEGER";
constexpr const char* kText = "TEXT";

// An attribute table and the statement that inserts its rows.
class Table {
public:
    // The table is created before the INSERT is prepared, since SQLite refuses to prepare against
    // a missing table. For columns a and b of table t the statement is INSERT INTO "t" ("a", "b")
    // VALUES (?, ?).
    Table(Db& db, const std::string& name, std::vector<TableColumn> columns) : db_(db) {
        createAttributeTable(db, name, columns);
        std::string sql = "INSERT INTO " + quotedName(name, '"') + " (";
        std::string values;
        for (const TableColumn& c : columns) {
            sql += (values.empty() ? "" : ", ") + quotedName(c.name, '"');
            // values is empty only before the first column, so it also decides whether a comma
            // separator is needed in both lists.
            values += values.empty() ? "?" : ", ?";
        }
        insert_ = db.prepare(sql + ") VALUES (" + values + ")");
    }
    Db& db() { return db_; }
    // The statement stays owned by insert_; each Row borrows the raw pointer, so a Row must not
    // outlive its Table.
    sqlite3_stmt* insert() { return insert_.get(); }

private:
    Db& db_;
    Statement insert_;
};

// One row of an attribute table, filled column by column in order.
class Row {
public:
    // i_ starts at 0 and is incremented before each bind, so the first value goes to SQLite
    // parameter 1; values must be streamed in the table's column order, and one Row serves one
    // record.
    explicit Row(Table& table) : table_(table), s_(table.insert()) {}
    Row& operator<<(long long v) {
        // A bind error is handed to the database's failure routine instead of being ignored.
        if (sqlite3_bind_int64(s_, ++i_, v) != SQLITE_OK) table_.db().fail("écriture impossible");
        return *this;
    }
    Row& operator<<(int v) { return *this << static_cast<long long>(v); }
    Row& operator<<(long v) { return *this << static_cast<long long>(v); }
    Row& operator<<(const std::string& v) {
        bindText(table_.db(), s_, ++i_, v);
        return *this;
    }
    // Resetting and clearing the bindings return the shared statement to a clean state for the
    // next Row built on the same Table.
    void write() {
        table_.db().step(s_);
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }

private:
    Table& table_;
    sqlite3_stmt* s_;
    int i_ = 0;
};

void writeStyle(Row& r, const Style& s) {
    // The six values follow the order of the six columns withStyleColumns appends, after the key
    // columns the caller streamed first.
    r << long(s.colour1) << long(s.colour2) << long(s.colour3) << long(s.pattern) << int(s.width1) << int(s.width2);
}

// Style columns go after the keys, so callers stream the keys and then call writeStyle; colours
// and pattern get 64-bit columns, widths 32-bit ones.
std::vector<TableColumn> withStyleColumns(std::vector<TableColumn> keys) {
    for (const char* c : {"colour1", "colour2", "colour3", "pattern"})
        keys.push_back({c, kInt64});
    keys.push_back({"width1", kInt32});
    keys.push_back({"width2", kInt32});
    return keys;
}

// Column type of a field type code: integers and booleans as 64-bit
// integers, reals as reals, every other type as text.
const char* sqlTypeOfField(int fieldType) {
    switch (fieldType) {
        case XGO_FIELD_INTEGER:
        case XGO_FIELD_BOOLEAN:
            return kInt64;
        case XGO_FIELD_REAL:
            return "REAL";
        default:
            return kText;
    }
}

// Geometry type a feature table of a subtype kind declares.
const char* geometryTypeOfKind(int kind) {
    switch (kind) {
        case XGO_KIND_POINT:
            return "POINT";
        case XGO_KIND_LINE:
            return "LINESTRING";
        case XGO_KIND_SURFACE:
            return "POLYGON";
        default:
            return "GEOMETRY";  // texts: a point or a line
    }
}

// ---- Names of feature tables and columns -------------------------------------

std::string sanitise(const std::string& utf8) {
    // Works byte by byte: ASCII letters, digits and underscore stay, bytes at or above 0x80 stay
    // so multi-byte UTF-8 characters pass whole, anything else becomes an underscore; "Route A-1"
    // becomes "Route_A_1".
    std::string out;
    for (unsigned char c : utf8) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
        out += keep ? char(c) : '_';
    }
    return out;
}

// Hands out unique table or column names; taken names are stored lowercased, so "Road" and "ROAD"
// collide as SQLite identifiers do.
class NameSet {
public:
    // Reserved entries are stored as given, while every lookup and later insertion uses the
    // lowercased name.
    explicit NameSet(std::initializer_list<const char*> reserved) {
        for (const char* r : reserved)
            used_.insert(r);
    }
    // `wanted` when free (compared without regard to ASCII case), else a
    // variant with `suffix`, then with a counter.
    std::string take(const std::string& wanted, const std::string& suffix) {
        // An empty wanted name takes the suffix without its first character: suffix "_7" gives
        // "7". take("Road", "_12") with "road" taken gives "Road_12", then "Road_12_2",
        // "Road_12_3" while those are taken too.
        std::string name = wanted.empty() ? suffix.substr(1) : wanted;
        // Names starting with gpkg, rtree_, sqlite_ or xgo_ in any case go straight to the
        // suffixed form, keeping user names out of the GeoPackage, SQLite and document prefixes;
        // "gpkg_data" with suffix "_3" becomes "gpkg_data_3".
        if (isReserved(name) || used_.count(lowerAscii(name))) name = wanted + suffix;
        for (int n = 2; used_.count(lowerAscii(name)); ++n)
            name = wanted + suffix + "_" + std::to_string(n);
        used_.insert(lowerAscii(name));
        return name;
    }

private:
    // rfind(prefix, 0) == 0 is a starts-with test on the lowercased name.
    static bool isReserved(const std::string& name) {
        std::string l = lowerAscii(name);
        for (const char* prefix : {"gpkg", "rtree_", "sqlite_", "xgo_"})
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::unordered_set<std::string> used_;
};

// ---- Saving ------------------------------------------------------------------

// The column of each field of a feature table, named after the field.
void nameColumns(SubtypeTable& t) {
    // fid, geom and the three fixed columns are reserved, so a field named "geom" with number 4
    // becomes "geom_4". Columns are pushed in field order, so columns[i] belongs to fields[i].
    NameSet names({"fid", "geom", kColKind, kColVisible, kColOutline});
    for (const Field& f : t.subtype->fields)
        t.columns.push_back(names.take(sanitise(f.name), "_" + std::to_string(f.number)));
}

// An empty feature table with its columns and its empty spatial index; the
// rows follow in bulk (writeFeatureRows), which fills the index too.
void createFeatureTable(Db& db, int srsId, const SubtypeTable& t) {
    // columns[i] names fields[i] because nameColumns pushed them in the same order; the three
    // fixed columns follow the fields.
    const Subtype& s = *t.subtype;
    std::vector<TableColumn> columns;
    for (std::size_t i = 0; i < s.fields.size(); ++i)
        columns.push_back({t.columns[i], sqlTypeOfField(s.fields[i].type)});
    columns.push_back({kColKind, kInt32});
    columns.push_back({kColVisible, kInt32});
    columns.push_back({kColOutline, kText});
    // Resolves to the overload that takes a table name, geometry type name and column list, not to
    // this function.
    createFeatureTable(db, t.table, geometryTypeOfKind(s.kind), srsId, columns);
}

// Each feature table made, filled and finished in turn, then set aside so
// that the next one is made as quickly, whatever the number of subtypes.
void writeFeatureTables(Db& db, const Map& map, const std::vector<SubtypeTable>& tables, int srsId, double factor) {
    // Each table is created and filled inside the loop, then its parts are set aside; restore
    // brings them all back after the loop, before saveMapDocument commits.
    SchemaSpool spool(db);
    for (const SubtypeTable& t : tables) {
        createFeatureTable(db, srsId, t);
        writeFeatureRows(db, map, t, factor, srsId);
        spool.setAside(featureTableParts(t.table));
    }
    spool.restore();
}

// The attribute tables; answers the feature tables to write, named but not
// made yet.
std::vector<SubtypeTable> writeDocument(Db& db, Map& map) {
    // display may be null; the display-dependent parts below then fall back to defaults or write
    // empty tables.
    MapDisplay* display = Services::current().display(map.handle());
    const Schema& schema = map.schema();

    // Schema, with deleted items so that numbers come back the same.
    std::vector<const Subtype*> subtypes;
    int maxType = 0;
    // All slots are visited, deleted subtypes included, so their numbers can be rebuilt on open.
    for (std::uint32_t slot = 0; slot < schema.subtypeSlotCount(); ++slot) {
        const Subtype* s = map.schema().subtypeAtSlot(slot);
        subtypes.push_back(s);
        maxType = std::max(maxType, s->typeNo);
    }
    // Types without subtypes still raise maxType; the highest number from either source bounds the
    // xgo_types rows.
    for (int t = schema.firstType(); t; t = schema.nextType(t))
        maxType = std::max(maxType, t);
    // The sort fixes the order in which table names are handed out, so the subtype that comes
    // first by (type, subtype) number keeps the plain name when two names collide.
    std::sort(subtypes.begin(), subtypes.end(), [](const Subtype* a, const Subtype* b) {
        return a->typeNo != b->typeNo ? a->typeNo < b->typeNo : a->number < b->number;
    });

    NameSet tableNames({"fid"});
    std::vector<SubtypeTable> tables;
    for (const Subtype* s : subtypes) {
        // Deleted subtypes, subtypes whose type is gone and virtual subtypes with no live objects
        // get no feature table; they still get an xgo_subtypes row below, with an empty
        // table_name.
        if (s->deleted || !schema.type(s->typeNo) || (s->isVirtual && s->liveCount == 0)) continue;
        // Type "Roads" number 3 with subtype "Main" number 2 asks for "Roads_Main", falling back
        // to "Roads_Main_3_2" if that is taken.
        std::string wanted = sanitise(schema.type(s->typeNo)->name + "_" + s->name);
        tables.push_back(
            {s, tableNames.take(wanted, "_" + std::to_string(s->typeNo) + "_" + std::to_string(s->number)), {}});
        nameColumns(tables.back());
    }
    // The pointers into tables stay valid because the vector is not resized after this point.
    std::unordered_map<const Subtype*, const SubtypeTable*> tableOf;
    for (const SubtypeTable& t : tables)
        tableOf[t.subtype] = &t;

    Table types(db, "xgo_types", {{"type_no", kInt32}, {"name", kText}, {"deleted", kInt32}});
    // Each number from 1 to maxType gets a row; numbers with no type are written with an empty
    // name and deleted = 1, giving readTypes the unbroken 1..n run it requires.
    for (int t = 1; t <= maxType; ++t) {
        const Type* type = schema.type(t);
        Row r(types);
        r << t << (type ? type->name : std::string()) << (type ? 0 : 1);
        r.write();
    }

    Table subtypeTable(db, "xgo_subtypes",
                       {{"type_no", kInt32},
                        {"subtype_no", kInt32},
                        {"name", kText},
                        {"kind", kInt32},
                        {"deleted", kInt32},
                        {"virtual", kInt32},
                        {"has_layer", kInt32},
                        {"visible", kInt32},
                        {"table_name", kText}});
    Table fields(db, "xgo_fields",
                 {{"type_no", kInt32},
                  {"subtype_no", kInt32},
                  {"field_no", kInt32},
                  {"name", kText},
                  {"field_type", kInt32},
                  {"column_name", kText}});
    for (const Subtype* s : subtypes) {
        auto found = tableOf.find(s);
        const SubtypeTable* t = found == tableOf.end() ? nullptr : found->second;
        // A subtype whose type is gone is written as deleted; on open it is skipped, because its
        // type row carries deleted = 1.
        bool deleted = s->deleted || !schema.type(s->typeNo);
        Row r(subtypeTable);
        r << s->typeNo << s->number << s->name << s->kind << int(deleted) << int(s->isVirtual) << int(s->hasLayer)
          << int(s->visible) << (t ? t->table : std::string());
        r.write();
        // Fields are written only for subtypes that are not deleted, since readFields refuses
        // fields of subtypes it did not recreate live.
        if (deleted) continue;
        for (const Field& f : s->fields) {
            Row fr(fields);
            fr << s->typeNo << s->number << f.number << f.name << f.type
               << (t ? t->columns[std::size_t(f.number) - 1] : std::string());
            fr.write();
        }
    }

    // Map properties.
    Table props(db, "xgo_map", {{"key", kText}, {"value", kText}});
    // The extent is stored as four space-separated numbers, the form readMapSettings parses back.
    Box e = map.extent();
    // Without a display the view and tab properties are 1, 1 and 0, the same fallbacks the reader
    // uses when they are absent.
    std::vector<std::pair<std::string, std::string>> kv = {
        {"format", kFormatName},
        {"version", std::to_string(kDocumentVersion)},
        {"name", map.name()},
        {"unit", std::to_string(map.unitCode())},
        {"precision", std::to_string(map.precision())},
        {"srs", map.coordinateSystem()},
        {"extent",
         std::to_string(e.x1) + " " + std::to_string(e.y1) + " " + std::to_string(e.x2) + " " + std::to_string(e.y2)},
        {"current_view", std::to_string(display ? display->currentView() : 1)},
        {"view_count", std::to_string(display ? display->viewCount() : 1)},
        {"current_tab", std::to_string(display ? display->currentTab() : 0)},
    };
    for (auto& [k, v] : kv) {
        Row r(props);
        r << k << v;
        r.write();
    }

    // The styles table has four key columns (view, type, subtype, level) before the six style
    // columns; the object styles table has one, the object identifier.
    Table styles(db, "xgo_styles",
                 withStyleColumns({{"view", kInt32}, {"type_no", kInt32}, {"subtype_no", kInt32}, {"level", kInt32}}));
    Table objectStyles(db, "xgo_object_styles", withStyleColumns({{"object_id", kInt64}}));
    Table layers(db, "xgo_label_layers",
                 {{"type_no", kInt32},
                  {"subtype_no", kInt32},
                  {"own_type_no", kInt32},
                  {"own_subtype_no", kInt32},
                  {"flags", kInt64},
                  {"field_no", kInt64},
                  {"name", kText}});
    Table tabs(db, "xgo_tabs", {{"tab_no", kInt64}, {"name", kText}, {"flags", kInt64}});
    Table tabVis(db, "xgo_tab_visibility",
                 {{"tab_no", kInt64}, {"type_no", kInt32}, {"subtype_no", kInt32}, {"visible", kInt32}});
    // Without display state the style, layer and tab tables are still created, just left empty, so
    // the Reader finds them on open.
    if (display) {
        for (const auto& e : display->styleEntries()) {
            Row r(styles);
            r << e.view << int(e.ref.type) << int(e.ref.subtype) << e.level;
            writeStyle(r, e.style);
            r.write();
        }
        std::vector<std::pair<std::uint64_t, Style>> perObject;
        for (const auto& [handle, style] : display->objectStyles()) {
            // Handles whose objects are no longer live are dropped; the rest are stored by the
            // map's identifier rather than by handle, and the sort by identifier gives the rows a
            // fixed order.
            if (auto index = map.liveIndex(handle)) perObject.emplace_back(map.identifier(*index), style);
        }
        std::sort(perObject.begin(), perObject.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (const auto& [id, style] : perObject) {
            Row r(objectStyles);
            r << static_cast<long long>(id);
            writeStyle(r, style);
            r.write();
        }
        for (const auto& l : display->layers()) {
            Row r(layers);
            r << int(l->subtype.type) << int(l->subtype.subtype) << int(l->own.type) << int(l->own.subtype) << l->flags
              << l->field << plat::ansiToUtf8(l->name);
            r.write();
        }
        for (const DisplayTab& t : display->tabs()) {
            Row r(tabs);
            r << t.number << plat::ansiToUtf8(t.name) << t.flags;
            r.write();
            // One row per subtype reference in the tab's visibility map, keyed by the tab's
            // number.
            for (const auto& [ref, visible] : t.visibility) {
                Row v(tabVis);
                v << t.number << int(ref.type) << int(ref.subtype) << int(visible);
                v.write();
            }
        }
    }

    Table docs(db, "xgo_documents", {{"section", kText}, {"name", kText}, {"content", kText}});
    // Each registered section with a save callback contributes its (name, content) pairs under the
    // section's name; sections without one write nothing.
    for (const DocumentSection& section : documentSections()) {
        if (!section.save) continue;
        for (const auto& [name, content] : section.save(map)) {
            Row r(docs);
            r << section.name << name << content;
            r.write();
        }
    }
    return tables;
}

// ---- Opening -----------------------------------------------------------------

// Reads an attribute table of the document row by row, in row order, its
// columns found by name without regard to case.
class Reader {
public:
    // A missing table throws an IoError naming it. ORDER BY rowid returns rows in insertion order,
    // so where a later row overrides an earlier one, the last written wins.
    Reader(Db& db, const char* table) : db_(db), table_(table) {
        if (!tableExists(db, table)) throw IoError(std::string("table ") + table + " absente");
        rows_ = db.prepare("SELECT * FROM " + quotedName(table, '"') + " ORDER BY rowid");
        // Column names are cached once; a null name is kept as an empty string.
        for (int i = 0; i < sqlite3_column_count(rows_.get()); ++i) {
            const char* name = sqlite3_column_name(rows_.get(), i);
            columns_.emplace_back(name ? name : "");
        }
    }
    bool next() { return db_.step(rows_.get()); }
    // Linear search with sqlite3_stricmp; a missing column throws, so a document lacking any
    // column the reader asks for is refused. integer and text repeat this lookup on every call.
    int index(const char* column) const {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (sqlite3_stricmp(columns_[i].c_str(), column) == 0) return int(i);
        throw IoError(std::string("table ") + table_ + " : colonne " + column + " absente");
    }
    long long integer(const char* column) { return sqlite3_column_int64(rows_.get(), index(column)); }
    std::string text(const char* column) { return std::string(textAt(rows_.get(), index(column))); }

private:
    Db& db_;
    const char* table_;
    Statement rows_;
    std::vector<std::string> columns_;
};

// Every number read from a document is checked against the range its
// destination holds: a crafted file must be refused, not overflow.
long long checkedRange(long long v, long long min, long long max, const char* what) {
    // Both bounds are inclusive; through checkedShort, 0, negatives and 32768 are refused while 1
    // and 32767 pass.
    if (v < min || v > max) throw IoError(std::string(what) + " hors limites : " + std::to_string(v));
    return v;
}

int checkedShort(long long v, const char* what) {
    return int(checkedRange(v, 1, 32767, what));
}

Style readStyle(Reader& r) {
    // Colours and pattern must fit a signed 32-bit integer and widths 0..65535; the column name
    // doubles as the label in the error.
    auto int32 = [&](const char* column) {
        return std::int32_t(checkedRange(r.integer(column), INT32_MIN, INT32_MAX, column));
    };
    auto width = [&](const char* column) { return std::uint16_t(checkedRange(r.integer(column), 0, 65535, column)); };
    Style s;
    s.colour1 = int32("colour1");
    s.colour2 = int32("colour2");
    s.colour3 = int32("colour3");
    s.pattern = int32("pattern");
    s.width1 = width("width1");
    s.width2 = width("width2");
    return s;
}

SubtypeRef checkedRef(Reader& r, const char* typeColumn, const char* subtypeColumn) {
    return {short(checkedShort(r.integer(typeColumn), "numéro de type")),
            short(checkedShort(r.integer(subtypeColumn), "numéro de sous-type"))};
}

// The key/value table xgo_map.
class MapProperties {
public:
    // A key written twice keeps the value of the later row.
    explicit MapProperties(Db& db) {
        for (Reader r(db, "xgo_map"); r.next();)
            values_[r.text("key")] = r.text("value");
    }
    // An absent key yields a reference to one static empty string, so an absent value and an empty
    // one read the same.
    const std::string& text(const std::string& key) const {
        static const std::string none;
        auto it = values_.find(key);
        return it == values_.end() ? none : it->second;
    }
    // An absent or empty value gives the fallback and text from_chars cannot parse as a number
    // throws: "3" gives 3, "" gives the fallback, "x" throws.
    long long number(const char* key, long long fallback) const {
        const std::string& v = text(key);
        long long n = fallback;
        if (!v.empty() && std::from_chars(v.data(), v.data() + v.size(), n).ec != std::errc())
            throw IoError(std::string("valeur invalide pour ") + key);
        return n;
    }

private:
    std::map<std::string, std::string> values_;
};

// The schema as read from xgo_types, xgo_subtypes and xgo_fields, keyed by
// (type number, subtype number).
struct SubtypeRow {
    std::string name, table;
    int kind;
    bool deleted, isVirtual, hasLayer, visible;
};
struct FieldRow {
    int number;
    std::string name, column;
    int type;
};
using SubtypeKey = std::pair<int, int>;
struct LoadedSchema {
    // std::map, so loops visit type numbers in ascending order.
    std::map<int, std::pair<std::string, bool>> types;  // number -> name, deleted
    std::map<SubtypeKey, SubtypeRow> subtypeRows;
    // Deleted subtypes are left out, which lets readFields and tablesToRead refuse rows that
    // belong to no live subtype.
    std::map<SubtypeKey, Subtype*> created;  // live subtypes only
    std::map<SubtypeKey, std::vector<FieldRow>> columnsOf;
};

void checkFormat(const MapProperties& props) {
    // The version must equal kDocumentVersion exactly; both older and newer documents are refused.
    if (props.text("format") != kFormatName) throw IoError("ce fichier n'est pas un document de carte");
    if (props.text("version") != std::to_string(kDocumentVersion))
        throw IoError("version de document non prise en charge : " + props.text("version"));
}

// Whether a document's coordinate system is one of the forms a map keeps
// (WKT, PROJJSON, an authority code such as "EPSG:2154") that GDAL reads.
// Anything else is refused before GDAL sees it: GDAL would also take a URL
// or a file name and fetch or read it.
bool storedSrsReadable(const std::string& text) {
    const auto isUpper = [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; };
    const auto isCodeChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    };
    // i ends after the leading run of capitals and underscores; WKT needs such a run followed
    // straight away by '[' or '(', so "PROJCRS[" qualifies.
    std::size_t i = 0;
    while (i < text.size() && isUpper(text[i]))
        ++i;
    const bool wkt = i > 0 && i < text.size() && (text[i] == '[' || text[i] == '(');
    const bool json = !text.empty() && text.front() == '{';
    const std::size_t colon = text.find(':');
    const bool code = colon != std::string::npos && colon > 0 && colon + 1 < text.size() &&
                      std::all_of(text.begin(), text.begin() + long(colon), isCodeChar) &&
                      std::all_of(text.begin() + long(colon) + 1, text.end(), isCodeChar);
    if (!wkt && !json && !code) return false;
    ensureGdal();
    QuietGdalErrors quiet;
    OGRSpatialReference srs;
    // WKT goes through importFromWkt only; JSON and authority codes go through SetFromUserInput
    // with network and file access turned off.
    if (wkt) return srs.importFromWkt(text.c_str()) == OGRERR_NONE;
    const char* const noAccess[] = {"ALLOW_NETWORK_ACCESS=NO", "ALLOW_FILE_ACCESS=NO", nullptr};
    return srs.SetFromUserInput(text.c_str(), noAccess) == OGRERR_NONE;
}

// Name, unit, precision, coordinate system and declared extent.
void readMapSettings(const MapProperties& props, Map& map) {
    if (!props.text("name").empty()) map.setName(props.text("name"));
    // An absent unit gives code 2, which must still resolve through unitByCode like any stored
    // code.
    long long unit = props.number("unit", 2);
    if (!unitByCode(int(unit))) throw IoError("unité inconnue : " + std::to_string(unit));
    map.setUnitCode(int(unit));
    long long precision = props.number("precision", 0);
    if (precision < 0 || precision > 9) throw IoError("précision invalide");
    map.setPrecision(int(precision));
    if (const std::string& srs = props.text("srs"); !srs.empty()) {
        if (!storedSrsReadable(srs))
            throw IoError("système de coordonnées refusé (WKT, PROJJSON ou code d'autorité attendu) : " +
                          srs.substr(0, 80));
        map.setCoordinateSystem(srs);
    }

    // All four numbers are required, so an absent or empty extent throws. "-10 0 5000 3000" parses
    // to four values; an all-zero extent leaves the declared extent unset.
    long long b[4] = {0, 0, 0, 0};
    const std::string& e = props.text("extent");
    const char* p = e.data();
    const char* end = p + e.size();
    for (auto& v : b) {
        while (p < end && *p == ' ')
            ++p;
        auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc()) throw IoError("emprise invalide");
        p = r.ptr;
    }
    auto fits = [](long long v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (!(fits(b[0]) && fits(b[1]) && fits(b[2]) && fits(b[3]))) throw IoError("emprise invalide");
    if (b[0] || b[1] || b[2] || b[3])
        map.setDeclaredExtent({std::int32_t(b[0]), std::int32_t(b[1]), std::int32_t(b[2]), std::int32_t(b[3])});
}

// Types, in number order (deleted ones keep their numbers).
void readTypes(Db& db, Schema& schema, LoadedSchema& loaded) {
    // Duplicate type numbers keep the later row's values.
    for (Reader r(db, "xgo_types"); r.next();)
        loaded.types[checkedShort(r.integer("type_no"), "numéro de type")] = {r.text("name"),
                                                                              r.integer("deleted") != 0};
    // Numbers must run 1, 2, 3 without gaps: rows 1, 2, 4 throw at 4.
    int expected = 1;
    for (auto& [no, t] : loaded.types) {
        if (no != expected++) throw IoError("numérotation des types incohérente");
        // Deleted types are created under a name built from a fixed prefix byte and their number,
        // then marked deleted, so they keep their number; ensureType must hand back exactly the
        // stored number, or the document is refused.
        Type* type = schema.ensureType(t.second ? "\x7f" + std::to_string(no) : t.first);
        if (!type || type->number != no) throw IoError("type invalide : " + t.first);
        if (t.second) schema.markTypeDeleted(*type);
    }
}

// Subtypes of deleted types went with them; the rest are recreated in order.
void readSubtypes(Db& db, Schema& schema, LoadedSchema& loaded) {
    for (Reader r(db, "xgo_subtypes"); r.next();) {
        int t = checkedShort(r.integer("type_no"), "numéro de type");
        int s = checkedShort(r.integer("subtype_no"), "numéro de sous-type");
        // Kind must lie in 1..4; a later row with the same key replaces an earlier one.
        loaded.subtypeRows[{t, s}] = {r.text("name"),
                                      r.text("table_name"),
                                      int(checkedRange(r.integer("kind"), 1, 4, "nature de sous-type")),
                                      r.integer("deleted") != 0,
                                      r.integer("virtual") != 0,
                                      r.integer("has_layer") != 0,
                                      r.integer("visible") != 0};
    }
    // Visited by (type, subtype) ascending. Subtypes of deleted types are skipped; for the others
    // the number must be one past the type's slot count, so a type holding two slots accepts
    // subtype 3 next.
    for (auto& [key, row] : loaded.subtypeRows) {
        auto t = loaded.types.find(key.first);
        if (t == loaded.types.end()) throw IoError("sous-type d'un type absent");
        if (t->second.second) continue;
        Type* type = schema.type(key.first);
        if (!type) throw IoError("sous-type d'un type absent");
        if (int(type->subtypeSlots.size()) + 1 != key.second) throw IoError("numérotation des sous-types incohérente");
        // An empty name becomes "?"; each subtype is created virtual and then given its saved
        // isVirtual, hasLayer and visible flags.
        Subtype* s = schema.createVirtualSubtype(*type, row.name.empty() ? "?" : row.name, row.kind);
        if (!s) throw IoError("sous-type invalide : " + row.name);
        s->isVirtual = row.isVirtual;
        s->hasLayer = row.hasLayer;
        s->visible = row.visible;
        // Deleted subtypes are still created and then marked deleted, so they occupy their slot
        // and later numbers line up.
        if (row.deleted) {
            schema.markSubtypeDeleted(*s);
        } else {
            loaded.created[key] = s;
        }
    }
}

// Fields of the live subtypes, with the columns that hold them.
void readFields(Db& db, Schema& schema, LoadedSchema& loaded) {
    std::map<SubtypeKey, std::vector<FieldRow>> fieldRows;
    for (Reader r(db, "xgo_fields"); r.next();) {
        int t = checkedShort(r.integer("type_no"), "numéro de type");
        int s = checkedShort(r.integer("subtype_no"), "numéro de sous-type");
        fieldRows[{t, s}].push_back({checkedShort(r.integer("field_no"), "numéro de champ"), r.text("name"),
                                     r.text("column_name"),
                                     int(checkedRange(r.integer("field_type"), 1, 32767, "type de champ"))});
    }
    for (auto& [key, rows] : fieldRows) {
        auto it = loaded.created.find(key);
        if (it == loaded.created.end()) throw IoError("champ d'un sous-type absent");
        // Fields are recreated in number order and each must come back with its stored number, or
        // the document is refused.
        std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.number < b.number; });
        for (const FieldRow& f : rows) {
            const Field* field = schema.ensureField(*it->second, f.name, f.type);
            if (!field || field->number != f.number) throw IoError("champ invalide : " + f.name);
        }
        // The sorted rows are kept with their column names for tablesToRead.
        loaded.columnsOf[key] = rows;
    }
}

// The feature tables of the live subtypes, with the column of each field.
std::vector<TableToRead> tablesToRead(const LoadedSchema& loaded) {
    std::vector<TableToRead> tables;
    // Subtypes with an empty table_name have no feature rows; a table named for a subtype that is
    // not live is refused. A subtype with a table but no fields gets an empty field list.
    for (auto& [key, row] : loaded.subtypeRows) {
        if (row.table.empty()) continue;
        auto it = loaded.created.find(key);
        if (it == loaded.created.end()) throw IoError("table d'un sous-type absent : " + row.table);
        TableToRead t{it->second, row.table, {}};
        if (auto cols = loaded.columnsOf.find(key); cols != loaded.columnsOf.end())
            for (const FieldRow& f : cols->second)
                t.fields.push_back({f.number, f.type, f.column});
        tables.push_back(std::move(t));
    }
    return tables;
}

// Views, styles per view and level, styles of single objects.
void readStyles(Db& db, const MapProperties& props, Map& map, MapDisplay& display) {
    // The view count, 1..kMaxViews, is applied through setCurrentView before the saved current
    // view, which must then lie in 1..viewCount.
    long viewCount = long(checkedRange(props.number("view_count", 1), 1, kMaxViews, "nombre de vues"));
    display.setCurrentView(viewCount);
    display.setCurrentView(long(checkedRange(props.number("current_view", 1), 1, viewCount, "vue courante")));
    for (Reader r(db, "xgo_styles"); r.next();) {
        long view = long(checkedRange(r.integer("view"), 1, kMaxViews, "numéro de vue"));
        SubtypeRef ref = checkedRef(r, "type_no", "subtype_no");
        long level = long(checkedRange(r.integer("level"), 0, kStyleLevels, "niveau de style"));
        Style style = readStyle(r);
        // Level 0 writes into an existing slot and is dropped when the display has none for that
        // view and subtype; levels 1..kStyleLevels go through setLevelStyle.
        if (level == 0) {
            if (StyleSlot* slot = display.styleSlot(view, ref)) slot->style = style;
        } else {
            display.setLevelStyle(view, ref, level, style);
        }
    }
    for (Reader r(db, "xgo_object_styles"); r.next();) {
        long long id = r.integer("object_id");
        // Identifiers below 1, unknown ones and those of objects that are not live are skipped;
        // the lookup finds objects because feature rows were read before this.
        auto index = id >= 1 ? map.indexOfIdentifier(std::uint64_t(id)) : std::nullopt;
        if (index && map.isLive(*index)) display.setObjectStyle(map.handleOf(*index), readStyle(r));
    }
}

void readLabelLayers(Db& db, MapDisplay& display) {
    for (Reader r(db, "xgo_label_layers"); r.next();) {
        LabelLayer saved;
        saved.subtype = checkedRef(r, "type_no", "subtype_no");
        saved.own = checkedRef(r, "own_type_no", "own_subtype_no");
        // Flags must fit a signed 32-bit integer and the field number 0..32767.
        saved.flags = long(checkedRange(r.integer("flags"), INT32_MIN, INT32_MAX, "options de calque"));
        saved.field = long(checkedRange(r.integer("field_no"), 0, 32767, "champ de calque"));
        saved.name = plat::utf8ToAnsi(r.text("name"));
        display.restoreLayer(saved);
    }
}

void readTabs(Db& db, const MapProperties& props, MapDisplay& display) {
    // Keyed by tab number: a repeated number keeps the later row, and tabs are restored in
    // ascending number.
    std::map<long, DisplayTab> tabs;
    for (Reader r(db, "xgo_tabs"); r.next();) {
        DisplayTab t;
        t.number = long(checkedRange(r.integer("tab_no"), 1, kMaxTabNumber, "numéro d'onglet"));
        t.name = plat::utf8ToAnsi(r.text("name"));
        t.flags = long(checkedRange(r.integer("flags"), INT32_MIN, INT32_MAX, "options d'onglet"));
        tabs[t.number] = t;
    }
    for (Reader r(db, "xgo_tab_visibility"); r.next();) {
        auto it = tabs.find(long(checkedRange(r.integer("tab_no"), 1, kMaxTabNumber, "numéro d'onglet")));
        // Visibility rows naming a tab absent from xgo_tabs are ignored.
        if (it != tabs.end()) it->second.visibility[checkedRef(r, "type_no", "subtype_no")] = r.integer("visible") != 0;
    }
    for (auto& [no, t] : tabs)
        display.restoreTab(t);
    // The current tab may be 0; absent, it falls back to 0.
    display.setCurrentTab(long(checkedRange(props.number("current_tab", 0), 0, kMaxTabNumber, "onglet courant")));
}

// Sections kept by other subsystems, handed to their loaders.
void readSections(Db& db, Map& map) {
    // Rows are grouped by section name, keeping rowid order within each section.
    std::map<std::string, NamedDocuments> sections;
    for (Reader r(db, "xgo_documents"); r.next();)
        sections[r.text("section")].emplace_back(r.text("name"), r.text("content"));
    for (const DocumentSection& section : documentSections()) {
        auto it = sections.find(section.name);
        // Each registered section with a loader is called, with an empty list when the document
        // holds no rows for it; rows of sections no loader claims are ignored.
        if (section.load) section.load(map, it == sections.end() ? NamedDocuments{} : it->second);
    }
}

void readDocument(Db& db, Map& map) {
    MapProperties props(db);
    checkFormat(props);
    readMapSettings(props, map);
    // Computed after readMapSettings, because the factor depends on the unit code it sets.
    const double factor = coordinateFactor(map);

    LoadedSchema loaded;
    // Types, subtypes and fields are read in this order, since each step looks up what the
    // previous one recreated.
    readTypes(db, map.schema(), loaded);
    readSubtypes(db, map.schema(), loaded);
    readFields(db, map.schema(), loaded);
    readFeatureRows(db, map, tablesToRead(loaded), factor);

    // The display is looked up only after the feature rows are read, because object styles are
    // restored through their identifiers.
    MapDisplay* display = Services::current().display(map.handle());
    if (!display) throw IoError("état d'affichage indisponible");
    readStyles(db, props, map, *display);
    readLabelLayers(db, *display);
    readTabs(db, props, *display);
    readSections(db, map);
}

}  // namespace

void saveMapDocument(Map& map, const std::string& path, const SaveOptions& options) {
    // The document at path changes only through commit at the end; any exception before it skips
    // commit.
    AtomicReplace replace(path);
    {
        // The inner block ends the Db's lifetime before the temporary file is handed to
        // beforeReplace and committed.
        Db db(replace.temporaryPath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        try {
            // No journal and no syncs: the file is a temporary one, thrown
            // away on any failure and synced once complete, before it
            // replaces the document.
            db.exec("PRAGMA journal_mode = OFF");
            db.exec("PRAGMA synchronous = OFF");
            // No auto-vacuum: the tables SchemaSpool sets aside keep their
            // pages where they are.
            db.exec("PRAGMA auto_vacuum = NONE");
            // One transaction covers the whole write; COMMIT runs only after every table is
            // written.
            db.exec("BEGIN");
            createGeoPackage(db);
            const SpatialRefSys srs = documentSpatialRefSys(map);
            addSpatialRefSys(db, srs);
            const std::vector<SubtypeTable> tables = writeDocument(db, map);
            writeFeatureTables(db, map, tables, srs.id, coordinateFactor(map));
            db.exec("COMMIT");
        } catch (const IoError& e) {
            throw IoError(path + " : " + e.what());
        }
    }
    // The optional hook sees the complete temporary file before it replaces the document.
    if (options.beforeReplace) options.beforeReplace(replace.temporaryPath());
    replace.commit();
}

namespace {

// Our own documents are opened straight through SQLite; anything else is
// handed to GDAL only to say what it is.
std::optional<Db> openDocumentDb(const std::string& path) {
    // A file SQLite cannot open and one without an xgo_map table both give nullopt; the IoError
    // from opening is swallowed here.
    try {
        Db db(path, SQLITE_OPEN_READONLY);
        if (tableExists(db, "xgo_map")) return db;
    } catch (const IoError&) {}
    return std::nullopt;
}

[[noreturn]] void refuseNonDocument(const std::string& path) {
    QuietGdalErrors quiet;
    // Vector data that is not a map document is imported, not opened. Only
    // the import's drivers look at the file (an OGR VRT is not followed).
    const std::string notADocument =
        path + " : ce fichier n'est pas un document de carte ; pour en importer les données : map import";
    // Recognised vector data throws the import message without opening the file.
    if (isUserVector(path)) throw IoError(notADocument);
    openUserVector(path);  // throws GDAL's reason
    throw IoError(notADocument);
}

}  // namespace

Map& openMapDocument(const std::string& path) {
    // A host session is required; the new map is created in it.
    Session* session = Session::get();
    if (!session) throw IoError("aucune session hôte");
    std::optional<Db> db = openDocumentDb(path);
    if (!db) refuseNonDocument(path);
    Map* previous = session->currentMap();
    // The new map is named after the file stem: "/data/city.gpkg" gives "city".
    Map& map = session->newMap(std::filesystem::path(path).stem().string());
    try {
        readDocument(*db, map);
    } catch (const std::exception& e) {
        session->closeMap(map);
        session->setCurrentMap(previous);
        throw IoError(path + " : " + e.what());
    }
    return map;
}

}  // namespace xgo::io
