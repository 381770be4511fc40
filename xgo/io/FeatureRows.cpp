/*
 * Writes a map's objects into GeoPackage feature tables and reads them back. When saving,
 * FeatureRowSource hands insertRows one live object per row, encoding its geometry as GeoPackage
 * binary while collecting the table extent and spatial index entries; writeFeatureRows then
 * replaces GDAL's empty R*Tree with a packed one (tile, writeSpatialIndex) and finishes the
 * table's metadata. An object whose points cannot be written in its subtype's geometry kind goes
 * into the outline text column with a null geometry. When opening, readFeatureRows opens one
 * cursor per table and merges them by identifier through a min-heap, so objects are recreated in
 * ascending identifier order, decoding geometry with pointsOfGpkg or, for foreign WKB, OGR.
 */
#include "xgo/io/FeatureRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <queue>

#include "xgo/engine/FieldValues.h"
#include "xgo/engine/Map.h"
#include "xgo/io/GdalSupport.h"
#include "xgo/io/GeoPackageTables.h"
#include "xgo/io/IoError.h"
#include "xgo/io/SqliteDb.h"
#include "xgo/engine/Schema.h"

namespace xgo::io {

namespace {

// ---- GeoPackage binary geometry -------------------------------------------------

enum WkbType : std::uint32_t { kWkbPoint = 1, kWkbLineString = 2, kWkbPolygon = 3 };

template <class T>
void put(std::vector<unsigned char>& out, T v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    // Always writes little-endian, whatever the host, matching flag bit 0 in putHeader and the
    // byte-order byte 1 written before each WKB.
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// "GP", version 0, flags (bit 0: little-endian; bits 1-3: envelope kind,
// 0 none, 1 min x, max x, min y, max y), the coordinate system, the envelope.
void putHeader(std::vector<unsigned char>& out, std::int32_t srsId, const double* envelope) {
    out.push_back('G');
    out.push_back('P');
    out.push_back(0);
    // 0x01 is little-endian with no envelope; 0x03 adds envelope kind 1, four doubles (32 bytes).
    out.push_back(static_cast<unsigned char>(envelope ? 0x03 : 0x01));
    put(out, srsId);
    if (envelope)
        for (int i = 0; i < 4; ++i)
            put(out, envelope[i]);
}

void putPoints(std::vector<unsigned char>& out, std::span<const spatial::Point> pts, double factor) {
    // The 32-bit point count comes first, then each point scaled from stored units into the map's
    // system by `factor`.
    put(out, std::uint32_t(pts.size()));
    for (const spatial::Point& p : pts) {
        put(out, p.x * factor);
        put(out, p.y * factor);
    }
}

struct Extent {
    // Starts inverted (+infinity minimums, -infinity maximums), so the first box sets all four
    // bounds and empty() is true until one is added.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    bool empty() const { return minX > maxX; }
};

// ---- Spatial index ------------------------------------------------------------------
//
// SQLite's R*Tree module inserts one row at a time at about 10 us a row,
// more than everything else a save does. The index of a complete table is
// packed instead (sort-tile-recursive, full nodes) and its nodes written in
// the module's own storage: node 1 is the root, a node is a 2-byte depth
// (root only), a 2-byte cell count and cells of a 64-bit id (a row, or a
// child node) and four 32-bit floats min x, max x, min y, max y, rounded
// outwards, all big-endian; %_rowid maps rows to their leaf, %_parent nodes
// to their parent.

struct IndexEntry {
    std::int64_t id;
    float box[4];  // min x, max x, min y, max y
};

float roundedDown(double d) {
    // The conversion rounds to nearest, which can land above d; stepping down until f <= d keeps
    // the float box containing the double one (float(0.1) is slightly above 0.1, so it takes one
    // step).
    float f = static_cast<float>(d);
    while (f > d)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
float roundedUp(double d) {
    // The mirror of roundedDown: steps up until f >= d, so a maximum never shrinks.
    float f = static_cast<float>(d);
    while (f < d)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

template <class T>
void putBigEndian(unsigned char* at, T v) {
    // bit_cast lets floats and signed integers be written by their bit patterns in the big-endian
    // order the R*Tree storage uses.
    std::uint64_t bits = 0;
    if constexpr (sizeof(T) == 2)
        bits = std::bit_cast<std::uint16_t>(v);
    else if constexpr (sizeof(T) == 4)
        bits = std::bit_cast<std::uint32_t>(v);
    else
        bits = std::bit_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * (sizeof(T) - 1 - i)));
}

// Groups `entries` into runs of at most `fanout`, neighbours together:
// vertical slices by centre x, each cut by centre y.
std::vector<std::vector<IndexEntry>> tile(std::vector<IndexEntry> entries, std::size_t fanout) {
    // Returns min plus max, twice the centre, which orders entries the same way without a
    // division.
    auto centre = [](const IndexEntry& e, int axis) { return double(e.box[2 * axis]) + e.box[2 * axis + 1]; };
    // Example: 1000 entries with fanout 50 give 20 groups and ceil(sqrt 20) = 5 slices of 250;
    // each slice, sorted by y, is cut into five runs of 50.
    const std::size_t groups = (entries.size() + fanout - 1) / fanout;
    const auto slices = std::size_t(std::ceil(std::sqrt(double(groups))));
    const std::size_t perSlice = slices * fanout;
    std::sort(entries.begin(), entries.end(), [&](auto& a, auto& b) { return centre(a, 0) < centre(b, 0); });
    std::vector<std::vector<IndexEntry>> out;
    for (std::size_t s = 0; s < entries.size(); s += perSlice) {
        auto first = entries.begin() + std::ptrdiff_t(s);
        auto last = entries.begin() + std::ptrdiff_t(std::min(entries.size(), s + perSlice));
        std::sort(first, last, [&](auto& a, auto& b) { return centre(a, 1) < centre(b, 1); });
        // The last run of a slice takes whatever is left, so only it can hold fewer than `fanout`
        // entries.
        for (auto g = first; g < last; g += std::ptrdiff_t(std::min<std::size_t>(fanout, std::size_t(last - g))))
            out.emplace_back(g, g + std::ptrdiff_t(std::min<std::size_t>(fanout, std::size_t(last - g))));
    }
    return out;
}

void writeSpatialIndex(Db& db, const std::string& rtree, std::vector<IndexEntry> entries) {
    if (entries.empty()) return;  // the empty index GDAL made stays
    const std::size_t rows = entries.size();
    std::size_t nodeSize = 0;
    {
        // The root the module created tells the node blob size it expects, so the packed nodes
        // have exactly that length.
        Statement q = db.prepare("SELECT length(data) FROM " + quotedName(rtree + "_node", '"') + " WHERE nodeno = 1");
        if (db.step(q.get())) nodeSize = std::size_t(sqlite3_column_int(q.get(), 0));
    }
    constexpr std::size_t kCell = 8 + 4 * 4;
    // A node needs room for at least two cells; with one, each level would be as large as the one
    // below and the loop would never reach a single root.
    if (nodeSize < 4 + 2 * kCell) db.fail("index spatial " + rtree + " illisible");
    // The cell count field is 16 bits, which caps the fanout.
    const std::size_t fanout = std::min<std::size_t>((nodeSize - 4) / kCell, 0xFFFF);

    // Levels from the leaves up; a node's id is given once all are known
    // (the root is node 1).
    struct Node {
        std::vector<IndexEntry> cells;
        std::int64_t parent = -1;  // index in the level above
    };
    std::vector<std::vector<Node>> levels;
    std::vector<IndexEntry> current = std::move(entries);
    do {
        std::vector<Node> level;
        std::vector<IndexEntry> above;
        for (auto& cells : tile(std::move(current), fanout)) {
            // Until numbering, an upper entry's id is the index of its node within its own level.
            IndexEntry up{std::int64_t(level.size()),
                          {cells[0].box[0], cells[0].box[1], cells[0].box[2], cells[0].box[3]}};
            for (const IndexEntry& c : cells) {
                up.box[0] = std::min(up.box[0], c.box[0]);
                up.box[1] = std::max(up.box[1], c.box[1]);
                up.box[2] = std::min(up.box[2], c.box[2]);
                up.box[3] = std::max(up.box[3], c.box[3]);
            }
            level.push_back({std::move(cells), -1});
            above.push_back(up);
        }
        levels.push_back(std::move(level));
        current = std::move(above);
    } while (levels.back().size() > 1);
    // Node numbers: root 1, then level by level from the top.
    std::vector<std::int64_t> firstNumber(levels.size());
    std::int64_t next = 1;
    // Example: levels of 100 leaves, 3 inner nodes and a root number the root 1, the inner nodes 2
    // to 4 and the leaves 5 to 104.
    for (std::size_t l = levels.size(); l-- > 0;) {
        firstNumber[l] = next;
        next += std::int64_t(levels[l].size());
    }
    for (std::size_t l = 1; l < levels.size(); ++l)
        for (std::size_t n = 0; n < levels[l].size(); ++n)
            for (IndexEntry& child : levels[l][n].cells) {
                // Starting at level 1 leaves the leaf cells' ids alone, since those are row ids;
                // inner cells have their level index turned into a node number.
                levels[l - 1][std::size_t(child.id)].parent = firstNumber[l] + std::int64_t(n);
                child.id += firstNumber[l - 1];
            }

    // All three tables are emptied, including the root GDAL made, because every node is written
    // afresh.
    db.exec("DELETE FROM " + quotedName(rtree + "_node", '"'));
    db.exec("DELETE FROM " + quotedName(rtree + "_rowid", '"'));
    db.exec("DELETE FROM " + quotedName(rtree + "_parent", '"'));
    Statement node = db.prepare("INSERT INTO " + quotedName(rtree + "_node", '"') + " (nodeno, data) VALUES (?, ?)");
    Statement parent =
        db.prepare("INSERT INTO " + quotedName(rtree + "_parent", '"') + " (nodeno, parentnode) VALUES (?, ?)");
    std::vector<unsigned char> data(nodeSize);
    for (std::size_t l = levels.size(); l-- > 0;) {
        for (std::size_t n = 0; n < levels[l].size(); ++n) {
            const Node& nd = levels[l][n];
            const std::int64_t number = firstNumber[l] + std::int64_t(n);
            std::fill(data.begin(), data.end(), 0);
            // Only the root carries the depth, the number of levels below it.
            if (number == 1) putBigEndian(data.data(), std::uint16_t(levels.size() - 1));
            putBigEndian(data.data() + 2, std::uint16_t(nd.cells.size()));
            unsigned char* at = data.data() + 4;
            for (const IndexEntry& c : nd.cells) {
                putBigEndian(at, c.id);
                for (int i = 0; i < 4; ++i)
                    putBigEndian(at + 8 + 4 * i, c.box[i]);
                at += kCell;
            }
            sqlite3_bind_int64(node.get(), 1, number);
            // SQLITE_STATIC is enough because the row is stepped before `data` is refilled for the
            // next node.
            sqlite3_bind_blob(node.get(), 2, data.data(), int(data.size()), SQLITE_STATIC);
            db.step(node.get());
            sqlite3_reset(node.get());
            // The root has no parent row.
            if (number != 1) {
                sqlite3_bind_int64(parent.get(), 1, number);
                sqlite3_bind_int64(parent.get(), 2, nd.parent);
                db.step(parent.get());
                sqlite3_reset(parent.get());
            }
        }
    }

    // Each row's leaf, in row order: appended to the end of the row map
    // rather than inserted all over it. Row and leaf numbers (documents
    // hold 31-bit identifiers) share one word, which sorts by row.
    std::vector<std::uint64_t> rowLeaf;
    rowLeaf.reserve(rows);
    for (std::size_t n = 0; n < levels[0].size(); ++n) {
        for (const IndexEntry& c : levels[0][n].cells) {
            const auto leaf = std::uint64_t(firstNumber[0]) + n;
            // Row id and leaf number each take 32 bits of one word, so either exceeding that range
            // fails the save.
            if (std::uint64_t(c.id) > 0xFFFFFFFF || leaf > 0xFFFFFFFF)
                db.fail("index spatial " + rtree + " trop grand");
            rowLeaf.push_back(std::uint64_t(c.id) << 32 | leaf);
        }
    }
    // The tree is freed before the row map is inserted, as only rowLeaf is still needed.
    levels.clear();
    // With the row id in the high half, sorting the words sorts the pairs by row.
    std::sort(rowLeaf.begin(), rowLeaf.end());
    class Pairs final : public RowSource {
    public:
        explicit Pairs(const std::vector<std::uint64_t>& pairs) : pairs_(pairs) {}
        // at_ starts at size_t(-1), so the first increment wraps to 0.
        bool next() override { return ++at_ < pairs_.size(); }
        void column(sqlite3_context* c, int i) override {
            // Column 0 is the rowid (high half), column 1 the leaf node number (low half).
            sqlite3_result_int64(c, sqlite3_int64(i == 0 ? pairs_[at_] >> 32 : pairs_[at_] & 0xFFFFFFFF));
        }

    private:
        const std::vector<std::uint64_t>& pairs_;
        std::size_t at_ = std::size_t(-1);
    } leaves(rowLeaf);
    insertRows(db, rtree + "_rowid", {"rowid", "nodeno"}, leaves);
}

// The rows of a feature table, made as SQLite asks for them: the live
// objects of the subtype in row order.
class FeatureRowSource final : public RowSource {
public:
    FeatureRowSource(const Map& map, const Subtype& s, double factor, std::int32_t srsId)
        : map_(map), s_(s), factor_(factor), srsId_(srsId), nFields_(int(s.fields.size())) {}

    bool next() override {
        // Rows follow the subtype's row order; rows of objects that are not live are skipped.
        while (++at_ < s_.rowObject.size()) {
            index_ = s_.rowObject[at_];
            if (map_.isLive(index_)) {
                // Encoding happens here, once per row, so every column() call for that row reads
                // the same prepared blob or outline.
                encode();
                ++rows;
                return true;
            }
        }
        return false;
    }

    // fid, geom, the fields, kind, visible, outline.
    void column(sqlite3_context* c, int i) override {
        const Object& o = map_.object(index_);
        // The fid is the map's identifier, which the reader takes back as the rowid.
        if (i == 0) return sqlite3_result_int64(c, sqlite3_int64(map_.identifier(index_)));
        if (i == 1) {
            if (asGeometry_) return sqlite3_result_blob(c, blob_.data(), int(blob_.size()), SQLITE_STATIC);
            return sqlite3_result_null(c);
        }
        // Columns follow writeFeatureRows's order: fid 0, geom 1, fields from 2 to nFields_ + 1,
        // then kind, visible and outline.
        if (i == nFields_ + 2) return sqlite3_result_int(c, int(o.kind));
        if (i == nFields_ + 3) return sqlite3_result_int(c, map_.objectVisible(index_) ? 1 : 0);
        if (i == nFields_ + 4) {
            // Exactly one of geom and outline is non-null for each row.
            if (asGeometry_) return sqlite3_result_null(c);
            return sqlite3_result_text(c, outline_.data(), int(outline_.size()), SQLITE_STATIC);
        }
        const std::size_t field = std::size_t(i - 2);
        const std::string_view v = s_.columns[field][o.row].view();
        // An empty value gives NULL whatever the field's type, by switching on 0.
        switch (v.empty() ? 0 : s_.fields[field].type) {
            case 0:
                return sqlite3_result_null(c);
            case XGO_FIELD_INTEGER:
            case XGO_FIELD_BOOLEAN: {
                long long n = 0;
                // Text that fails to parse gives NULL; from_chars keeps a numeric prefix, so
                // "12abc" is written as 12.
                if (std::from_chars(v.data(), v.data() + v.size(), n).ec == std::errc())
                    return sqlite3_result_int64(c, n);
                return sqlite3_result_null(c);
            }
            case XGO_FIELD_REAL: {
                std::optional<double> d = parseNumber(v);
                return d ? sqlite3_result_double(c, *d) : sqlite3_result_null(c);
            }
            default:
                // The engine's text outlives the row.
                return sqlite3_result_text(c, v.data(), int(v.size()), SQLITE_STATIC);
        }
    }

    long long rows = 0;
    Extent extent;
    std::vector<IndexEntry> indexEntries;

private:
    void encode() {
        const Object& o = map_.object(index_);
        std::span<const Point> pts = map_.storedPoints(o);
        blob_.clear();
        // Geometry is written only when the object's kind matches its subtype's, no flag keeps the
        // outline, and encoding succeeds; otherwise the points go into the outline text.
        asGeometry_ = int(o.kind) == s_.kind && !(o.flags & Object::kKeepsOutline) &&
                      appendGpkgGeometry(s_.kind, pts, factor_, srsId_, blob_);
        if (!asGeometry_) {
            outline_ = outlineText(pts);
            return;
        }
        // pts cannot be empty here, because appendGpkgGeometry returns false for no points.
        double box[4] = {pts[0].x * factor_, pts[0].x * factor_, pts[0].y * factor_, pts[0].y * factor_};
        for (const Point& p : pts) {
            box[0] = std::min(box[0], p.x * factor_);
            box[1] = std::max(box[1], p.x * factor_);
            box[2] = std::min(box[2], p.y * factor_);
            box[3] = std::max(box[3], p.y * factor_);
        }
        // The table extent only grows from rows written as geometry; outline rows take no part in
        // it or in the index.
        extent.minX = std::min(extent.minX, box[0]);
        extent.maxX = std::max(extent.maxX, box[1]);
        extent.minY = std::min(extent.minY, box[2]);
        extent.maxY = std::max(extent.maxY, box[3]);
        // Index boxes are rounded outwards to floats, so the index never misses an object near an
        // edge.
        indexEntries.push_back({sqlite3_int64(map_.identifier(index_)),
                                {roundedDown(box[0]), roundedUp(box[1]), roundedDown(box[2]), roundedUp(box[3])}});
    }

    const Map& map_;
    const Subtype& s_;
    const double factor_;
    const std::int32_t srsId_;
    const int nFields_;
    std::size_t at_ = std::size_t(-1);
    std::uint32_t index_ = 0;
    bool asGeometry_ = false;
    std::vector<unsigned char> blob_;
    std::string outline_;
};

}  // namespace

void writeFeatureRows(Db& db, const Map& map, const SubtypeTable& t, double factor, std::int32_t srsId) {
    const Subtype& s = *t.subtype;
    std::vector<std::string> columns{"fid", "geom"};
    columns.insert(columns.end(), t.columns.begin(), t.columns.end());
    // This order must match the column indices in FeatureRowSource::column.
    columns.insert(columns.end(), {kColKind, kColVisible, kColOutline});
    FeatureRowSource source(map, s, factor, srsId);
    // An insert, even of no row, leaves a table its AUTOINCREMENT entry.
    if (std::any_of(s.rowObject.begin(), s.rowObject.end(), [&](std::uint32_t i) { return map.isLive(i); }))
        insertRows(db, t.table, columns, source);
    // An empty entry list leaves the index as GDAL made it.
    writeSpatialIndex(db, "rtree_" + t.table + "_geom", std::move(source.indexEntries));
    const Extent& e = source.extent;
    const double extent[4] = {e.minX, e.minY, e.maxX, e.maxY};
    // With no geometry row, finishFeatureTable gets no extent.
    finishFeatureTable(db, t.table, source.rows, e.empty() ? nullptr : extent);
}

bool appendGpkgGeometry(int kind, std::span<const spatial::Point> pts, double factor, std::int32_t srsId,
                        std::vector<unsigned char>& out) {
    if (pts.empty()) return false;
    // A text object becomes a point when it has a single point, otherwise a line.
    if (kind == XGO_KIND_TEXT) kind = pts.size() == 1 ? XGO_KIND_POINT : XGO_KIND_LINE;
    switch (kind) {
        case XGO_KIND_POINT:
            if (pts.size() != 1) return false;
            // A point header uses flags 0x01, no envelope.
            putHeader(out, srsId, nullptr);  // a point is its own envelope
            out.push_back(1);
            put(out, std::uint32_t(kWkbPoint));
            put(out, pts[0].x * factor);
            put(out, pts[0].y * factor);
            return true;
        case XGO_KIND_LINE:
        case XGO_KIND_SURFACE: {
            // A line needs at least two points; a surface needs a closed ring of at least four,
            // first equal to last.
            if (kind == XGO_KIND_LINE ? pts.size() < 2 : (pts.size() < 4 || !(pts.front() == pts.back()))) return false;
            auto [minX, maxX] = std::minmax_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.x < b.x; });
            auto [minY, maxY] = std::minmax_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.y < b.y; });
            // factor > 0: the extreme points stay extreme once scaled.
            const double envelope[4] = {minX->x * factor, maxX->x * factor, minY->y * factor, maxY->y * factor};
            putHeader(out, srsId, envelope);
            out.push_back(1);
            if (kind == XGO_KIND_LINE) {
                put(out, std::uint32_t(kWkbLineString));
            } else {
                put(out, std::uint32_t(kWkbPolygon));
                // A single exterior ring is written, so a surface never carries holes.
                put(out, std::uint32_t(1));  // one ring
            }
            putPoints(out, pts, factor);
            return true;
        }
        default:
            return false;
    }
}

// ---- Reading ----------------------------------------------------------------------

namespace {

// Reads numbers of either byte order from a bounded buffer; any read past
// the end leaves `ok` false.
class ByteReader {
public:
    ByteReader(const unsigned char* data, std::size_t size) : p_(data), end_(data + size) {}
    bool ok = true;
    bool littleEndian = true;
    std::size_t left() const { return std::size_t(end_ - p_); }
    const unsigned char* at() const { return p_; }
    void skip(std::size_t n) {
        if (n > left()) {
            ok = false;
            p_ = end_;
        } else {
            p_ += n;
        }
    }
    std::uint8_t byte() {
        if (left() < 1) {
            ok = false;
            return 0;
        }
        return *p_++;
    }
    template <class T>
    T number() {
        if (left() < sizeof(T)) {
            ok = false;
            p_ = end_;
            return T{};
        }
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, p_, sizeof(T));
        p_ += sizeof(T);
        // Bytes are swapped only when the data's order differs from the host's.
        if (littleEndian != (std::endian::native == std::endian::little)) std::reverse(bytes, bytes + sizeof(T));
        T v;
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// A coordinate of the map's system back to stored units; false when it
// does not fit (or is not a number).
bool addPoint(double x, double y, double factor, std::vector<Point>& out) {
    // The inverse of the save's scaling: with factor 0.01, x = 12.34 becomes stored 1234, rounded
    // to nearest.
    const double sx = std::nearbyint(x / factor), sy = std::nearbyint(y / factor);
    // The negated comparison also rejects NaN and infinities.
    if (!(std::fabs(sx) <= 2147483647.0 && std::fabs(sy) <= 2147483647.0)) return false;
    out.push_back({std::int32_t(sx), std::int32_t(sy)});
    return true;
}

bool pointsOfOgr(const OGRGeometry* g, double factor, std::vector<Point>& out) {
    auto curve = [&](const OGRSimpleCurve* c) {
        for (int i = 0; i < c->getNumPoints(); ++i)
            if (!addPoint(c->getX(i), c->getY(i), factor, out)) return false;
        return true;
    };
    switch (wkbFlatten(g->getGeometryType())) {
        case wkbPoint: {
            auto* p = g->toPoint();
            return !p->IsEmpty() && addPoint(p->getX(), p->getY(), factor, out);
        }
        case wkbLineString:
            return curve(g->toLineString());
        case wkbPolygon: {
            auto* ring = g->toPolygon()->getExteriorRing();
            // Interior rings are ignored, as documents hold only the outer one.
            return ring && curve(ring);
        }
        default:
            return false;
    }
}

// The points of a GeoPackage geometry: a point, the points of a line, the
// outer ring of a polygon. Plain two-dimensional WKB (what documents hold)
// is read here; any other WKB goes through OGR.
bool pointsOfGpkg(const unsigned char* blob, std::size_t size, double factor, std::vector<Point>& out) {
    out.clear();
    ByteReader r(blob, size);
    if (r.byte() != 'G' || r.byte() != 'P') return false;
    r.byte();  // version
    const std::uint8_t flags = r.byte();
    // Bit 4 marks an empty geometry and bit 5 an extended one; neither is read.
    if (!r.ok || (flags & 0x30)) return false;  // empty or extended geometry
    // Envelope bytes by kind: none, xy, xyz, xym, xyzm; kinds 5 to 7 are invalid.
    static constexpr std::size_t kEnvelopeBytes[] = {0, 32, 48, 48, 64};
    const unsigned envelope = (flags >> 1) & 7;
    if (envelope >= std::size(kEnvelopeBytes)) return false;
    // Four bytes of coordinate system id, then the envelope, neither used: coordinates come from
    // the WKB itself.
    r.skip(4 + kEnvelopeBytes[envelope]);  // coordinate system, envelope
    if (!r.ok) return false;

    // Where the WKB starts, kept for the OGR fallback.
    const unsigned char* wkb = r.at();
    const std::size_t wkbSize = r.left();
    const std::uint8_t order = r.byte();
    if (order > 1) return false;
    r.littleEndian = order == 1;
    const std::uint32_t type = r.number<std::uint32_t>();
    auto run = [&](std::uint32_t count) {
        // Each point takes 16 bytes, so a count larger than the remaining bytes allow is refused
        // before any reserve.
        if (count > r.left() / 16) return false;
        out.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const double x = r.number<double>(), y = r.number<double>();
            if (!addPoint(x, y, factor, out)) return false;
        }
        return r.ok;
    };
    // Only plain 2D types 1 to 3 are decoded here; Z, M and multi types have other codes and go to
    // OGR.
    switch (type) {
        case kWkbPoint: {
            const double x = r.number<double>(), y = r.number<double>();
            return r.ok && addPoint(x, y, factor, out);  // NaN (an empty point) does not fit
        }
        case kWkbLineString:
            return run(r.number<std::uint32_t>());
        case kWkbPolygon: {
            const std::uint32_t rings = r.number<std::uint32_t>();
            // Only the first ring, the exterior, is read; later rings are skipped.
            return r.ok && rings > 0 && run(r.number<std::uint32_t>());
        }
        default: {
            ensureGdal();  // written by other software: OGR reads it
            OGRGeometry* g = nullptr;
            if (OGRGeometryFactory::createFromWkb(wkb, nullptr, &g, wkbSize) != OGRERR_NONE || !g) return false;
            std::unique_ptr<OGRGeometry> owned(g);
            return pointsOfOgr(g, factor, out);
        }
    }
}

std::string columnName(sqlite3_stmt* s, int i) {
    const char* name = sqlite3_column_name(s, i);
    return name ? name : "";
}

// One table read in identifier order: the statement, positioned on its
// current row, and where each value is.
struct TableCursor {
    const TableToRead* table = nullptr;
    Statement rows;
    int geometry = -1;  // column of the geometry, -1 without one
    // Column indices in `rows`, where column 0 is always the rowid.
    int kind = 0, visible = 0, outline = 0;
    std::vector<int> fieldColumns;  // parallel to table->fields
    std::int64_t id = 0;
};

TableCursor openCursor(Db& db, const TableToRead& t) {
    TableCursor c;
    c.table = &t;
    if (!tableExists(db, t.table)) throw IoError("table " + t.table + " absente");
    // The table's own column names, found without regard to case.
    std::vector<std::string> present;
    {
        // LIMIT 0 runs no query; it only exposes the table's column names.
        Statement probe = db.prepare("SELECT * FROM " + quotedName(t.table, '"') + " LIMIT 0");
        for (int i = 0; i < sqlite3_column_count(probe.get()); ++i)
            present.push_back(columnName(probe.get(), i));
    }
    auto find = [&](const std::string& wanted) -> const std::string* {
        for (const std::string& p : present)
            if (sqlite3_stricmp(p.c_str(), wanted.c_str()) == 0) return &p;
        return nullptr;
    };
    std::string sql = "SELECT rowid";
    int next = 1;
    auto select = [&](const std::string& column) {
        sql += ", " + quotedName(column, '"');
        // Returns the new column's index in the select, counting the rowid as 0.
        return next++;
    };
    {
        Statement q = db.prepare("SELECT column_name FROM gpkg_geometry_columns WHERE lower(table_name) = lower(?)");
        bindText(db, q.get(), 1, t.table);
        if (db.step(q.get())) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
            // A geometry column listed in gpkg_geometry_columns but absent from the table leaves
            // geometry at -1, so rows then need an outline.
            if (const std::string* g = find(name ? name : "")) c.geometry = select(*g);
        }
    }
    const std::string *kind = find(kColKind), *visible = find(kColVisible), *outline = find(kColOutline);
    // Kind, visible and outline are required; any missing one fails the open.
    if (!kind || !visible || !outline) throw IoError("table " + t.table + " : colonnes système absentes");
    c.kind = select(*kind);
    c.visible = select(*visible);
    c.outline = select(*outline);
    for (const TableToRead::FieldColumn& f : t.fields) {
        const std::string* column = find(f.column);
        if (!column) throw IoError("table " + t.table + " : colonne " + f.column + " absente");
        c.fieldColumns.push_back(select(*column));
    }
    // Ordering by rowid keeps each cursor ascending, which the merge in readFeatureRows relies on.
    c.rows = db.prepare(sql + " FROM " + quotedName(t.table, '"') + " ORDER BY rowid");
    return c;
}

// Steps to the cursor's next row; false at the end.
bool advance(Db& db, TableCursor& c) {
    if (!db.step(c.rows.get())) return false;
    c.id = sqlite3_column_int64(c.rows.get(), 0);
    // Identifiers must lie in 1..INT32_MAX; anything else fails the open.
    if (c.id < 1 || c.id > INT32_MAX) throw IoError("table " + c.table->table + " : identifiant invalide");
    return true;
}

// Creates the object of the cursor's current row.
void createObject(Map& map, const TableCursor& c, double factor, std::vector<Point>& points,
                  std::vector<std::int32_t>& moves) {
    sqlite3_stmt* s = c.rows.get();
    const std::string& table = c.table->table;
    Subtype& subtype = *c.table->subtype;
    const int kind = sqlite3_column_int(s, c.kind);
    if (!isValidKind(kind)) throw IoError("table " + table + " : nature d'objet invalide");
    bool ok = false;
    points.clear();
    // Outline text takes precedence over the geometry column, mirroring the save, which writes
    // only one of the two.
    if (sqlite3_column_type(s, c.outline) != SQLITE_NULL) {
        ok = parseOutlineText(std::string(textAt(s, c.outline)), points);
    } else if (c.geometry >= 0 && sqlite3_column_type(s, c.geometry) != SQLITE_NULL) {
        const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(s, c.geometry));
        ok = blob && pointsOfGpkg(blob, std::size_t(sqlite3_column_bytes(s, c.geometry)), factor, points);
    }
    if (!ok || points.empty())
        throw IoError("table " + table + " : géométrie invalide (objet " + std::to_string(c.id) + ")");

    // Identifiers of deleted objects stay taken: the map skips them without
    // creating anything for them.
    map.skipIdentifiersTo(std::uint64_t(c.id));
    std::uint32_t index;
    if (subtype.kind == XGO_KIND_POINT) {
        index = map.createPoint(subtype, points.front());
    } else {
        moves.clear();
        for (std::size_t i = 1; i < points.size(); ++i) {
            // Moves are successive differences: points (10,5) and (13,1) give moves 3 and -4.
            moves.push_back(std::int32_t(std::int64_t(points[i].x) - points[i - 1].x));
            moves.push_back(std::int32_t(std::int64_t(points[i].y) - points[i - 1].y));
        }
        index = map.createObject(subtype, points.front(), moves);
        // A row whose kind is point in a non-point subtype is created from its points, then passed
        // to makePoint together with whether it had more than one point.
        if (kind == XGO_KIND_POINT) map.makePoint(index, points.size() > 1);
    }
    for (std::size_t i = 0; i < c.fieldColumns.size(); ++i) {
        const int column = c.fieldColumns[i];
        const TableToRead::FieldColumn& f = c.table->fields[i];
        // NULL fields stay unset on the object.
        if (sqlite3_column_type(s, column) == SQLITE_NULL) continue;
        switch (f.type) {
            case XGO_FIELD_INTEGER:
            case XGO_FIELD_BOOLEAN:
                map.setText(index, f.number, std::to_string(sqlite3_column_int64(s, column)));
                break;
            case XGO_FIELD_REAL:
                map.setText(index, f.number, shortestText(sqlite3_column_double(s, column)));
                break;
            default:
                map.setText(index, f.number, textAt(s, column));
        }
    }
    // A stored 0 hides the object; any other value leaves it visible.
    if (sqlite3_column_int(s, c.visible) == 0) map.setObjectVisible(index, false);
}

}  // namespace

void readFeatureRows(Db& db, Map& map, const std::vector<TableToRead>& tables, double factor) {
    std::vector<TableCursor> cursors;
    cursors.reserve(tables.size());
    for (const TableToRead& t : tables)
        cursors.push_back(openCursor(db, t));

    // Each table in identifier order; the tables merged by identifier.
    using Head = std::pair<std::int64_t, std::size_t>;  // identifier, cursor
    // std::greater turns the heap into a min-heap on (identifier, cursor), so the smallest pending
    // identifier comes out first.
    std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
    for (std::size_t i = 0; i < cursors.size(); ++i)
        if (advance(db, cursors[i])) heads.emplace(cursors[i].id, i);
    std::vector<Point> points;
    std::vector<std::int32_t> moves;
    std::int64_t previous = 0;
    while (!heads.empty()) {
        TableCursor& c = cursors[heads.top().second];
        heads.pop();
        // With every cursor ascending, an identifier present in two tables comes out twice in a
        // row, and that fails the open.
        if (c.id == previous) throw IoError("identifiant d'objet en double : " + std::to_string(c.id));
        previous = c.id;
        createObject(map, c, factor, points, moves);
        // The cursor's index is recovered from its position in the vector.
        if (advance(db, c)) heads.emplace(c.id, std::size_t(&c - cursors.data()));
    }
}

}  // namespace xgo::io
