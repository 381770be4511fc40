// One open map: unit and precision, schema, objects in contiguous storage,
// field values, lists and selection, update brackets.
//
// Objects are numbered by their index in creation order (never reused); their
// identifiers follow that order (a restored document may leave gaps). The
// XGOOBJECT* handle encodes the map serial and that index, so a handle is
// checked without ever being dereferenced and stays harmless after the map
// closes. Deleted objects keep their slot, flagged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xgo.h"
#include "xgo/engine/ChunkedStorage.h"
#include "xgo/engine/Lists.h"
#include "xgo/engine/Schema.h"
#include "xgo/spatial/Geometry.h"

namespace xgo {

class Session;
using spatial::Box;
using spatial::Point;

struct Object {
    enum Flags : std::uint8_t {
        kDeleted = 1,
        kHidden = 2,
        kSelected = 4,
        kKeepsOutline = 8,  // a point made from an outline, still reporting its ends
    };
    std::uint64_t firstPoint = 0;  // in the map's point storage
    std::uint32_t pointCount = 0;
    std::uint32_t row = 0;          // row in its subtype
    std::uint32_t subtypeSlot = 0;  // schema slot of its subtype
    std::int16_t typeNo = 0;
    std::int16_t subtypeNo = 0;
    std::uint8_t kind = 0;
    std::uint8_t flags = 0;
    Box box;

    bool deleted() const { return flags & kDeleted; }
};

// Handle encoding (see file comment).
inline constexpr int kObjectIndexBits = 40;
inline constexpr std::uint64_t kObjectIndexMask = (std::uint64_t(1) << kObjectIndexBits) - 1;
inline XGOOBJECT* encodeObject(std::uint32_t mapSerial, std::uint32_t index) {
    return reinterpret_cast<XGOOBJECT*>((std::uint64_t(mapSerial) << kObjectIndexBits) | (std::uint64_t(index) + 1));
}
inline std::uint64_t objectHandleValue(const XGOOBJECT* h) {
    return reinterpret_cast<std::uintptr_t>(h);
}
inline XGOMAP encodeMap(std::uint32_t serial) {
    return reinterpret_cast<XGOMAP>(std::uintptr_t(serial));
}
inline std::uint32_t mapSerialOf(XGOMAP h) {
    std::uintptr_t v = reinterpret_cast<std::uintptr_t>(h);
    return v > 0xFFFFFFu ? 0 : std::uint32_t(v);
}

class Map {
public:
    Map(Session& session, std::uint32_t serial, std::string name);
    ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    Session& session() const { return session_; }
    std::uint32_t serial() const { return serial_; }
    XGOMAP handle() const { return encodeMap(serial_); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // ---- Units and extent ------------------------------------------------
    int unitCode() const { return unitCode_; }
    void setUnitCode(int code) { unitCode_ = code; }
    int precision() const { return precision_; }
    void setPrecision(int p) { precision_ = p; }
    double scale() const;  // 10^precision
    void setDeclaredExtent(const Box& b) {
        declared_ = b;
        hasDeclared_ = true;
    }
    Box extent() const;  // declared extent widened by every object created
    // Coordinate reference system of the map's data ("EPSG:n" or WKT); empty
    // for a local system (plain metres, no place on the Earth).
    const std::string& coordinateSystem() const { return coordinateSystem_; }
    void setCoordinateSystem(std::string crs) { coordinateSystem_ = std::move(crs); }

    // ---- Schema ------------------------------------------------------------
    Schema& schema() { return schema_; }
    const Schema& schema() const { return schema_; }
    Subtype& subtypeOf(const Object& o) { return *schema_.subtypeAtSlot(o.subtypeSlot); }
    const Subtype& subtypeOf(const Object& o) const { return *schema_.subtypeAtSlot(o.subtypeSlot); }
    // Deletes the objects of a subtype, then the subtype.
    void deleteSubtype(Subtype& s);
    void deleteType(Type& t);

    // ---- Objects -------------------------------------------------------------
    std::size_t objectSlots() const { return objects_.size(); }
    std::size_t liveObjectCount() const { return liveObjects_; }
    XGOOBJECT* handleOf(std::uint32_t index) const { return encodeObject(serial_, index); }
    // Index of a live object of this map; nullopt for null, foreign, stale or
    // deleted handles.
    std::optional<std::uint32_t> liveIndex(const XGOOBJECT* h) const;
    std::optional<std::uint32_t> liveIndexOfId(std::uint64_t id) const {
        return liveIndex(reinterpret_cast<const XGOOBJECT*>(std::uintptr_t(id)));
    }
    const Object& object(std::uint32_t index) const { return objects_[index]; }
    bool isLive(std::uint32_t index) const { return index < objects_.size() && !objects_[index].deleted(); }

    // Stored points of the outline (the point of a point object).
    std::span<const Point> points(const Object& o) const;
    // Outline as stored, including the former outline of a point that keeps it.
    std::span<const Point> storedPoints(const Object& o) const;

    // Creation; throws std::invalid_argument (bad moves, out of range) or
    // std::length_error (storage exhausted). Answer the new object's index.
    std::uint32_t createObject(Subtype& s, Point start, std::span<const std::int32_t> moves);
    std::uint32_t createPoint(Subtype& s, Point at);
    std::uint32_t duplicateObject(std::uint32_t index);
    bool deleteObject(std::uint32_t index);
    bool makePoint(std::uint32_t index, bool keepOutline);
    bool movePoint(std::uint32_t index, Point to);
    void setObjectVisible(std::uint32_t index, bool visible);
    bool objectVisible(std::uint32_t index) const { return !(objects_[index].flags & Object::kHidden); }

    // ---- Fields --------------------------------------------------------------
    // Stored value (UTF-8) of a regular field; empty when unknown. Valid
    // until the value or its map changes.
    std::string_view value(const Object& o, int field) const;
    // Text of any field, system fields included; nullopt when unknown.
    std::optional<std::string> text(std::uint32_t index, int field) const;
    std::optional<double> number(std::uint32_t index, int field) const;
    // Writes one regular field (already normalised to its type), keeping the
    // built field indexes up to date.
    void setValue(std::uint32_t index, int field, std::string value);
    // The same from any text, normalised first ("12.9" -> "12" in an integer
    // field). False for unknown or system fields.
    bool setText(std::uint32_t index, int field, std::string_view text);
    // Identifiers: creation index + 1, shifted past the identifiers a
    // restored document had left unused (see skipIdentifiersTo).
    std::uint64_t identifier(std::uint32_t index) const;
    // Index of the object with that identifier (live or deleted); nullopt when none.
    std::optional<std::uint32_t> indexOfIdentifier(std::uint64_t id) const;
    // The identifier the next created object gets.
    std::uint64_t nextIdentifier() const { return identifier(std::uint32_t(objects_.size())); }
    // Makes the next created object's identifier `id` (not below
    // nextIdentifier()); the identifiers between stay unused. Costs nothing
    // in proportion to the gap.
    void skipIdentifiersTo(std::uint64_t id);

    // Live objects of the subtype whose field equals `value` (normalised to
    // the field's type), in creation order, answered from the field index
    // (built at the first lookup, then kept up to date).
    std::vector<std::uint32_t> findEqual(Subtype& s, int field, std::string_view value);

    // ---- Spatial -------------------------------------------------------------
    spatial::Geometry geometry(std::uint32_t index) const;
    // Live objects of the subtype intersecting / covered by the shape, in no
    // particular order (sort for creation order).
    std::vector<std::uint32_t> intersecting(Subtype& s, const spatial::PreparedShape& shape);
    std::vector<std::uint32_t> coveredBy(Subtype& s, const spatial::PreparedShape& shape);
    // Live objects of the subtype whose box meets `box` (no exact test), any order.
    void visitBoxes(Subtype& s, const Box& box, const std::function<bool(std::uint32_t)>& visit);
    // The same, with each object's box as the spatial index holds it.
    void visitBoxes(Subtype& s, const Box& box, const std::function<bool(std::uint32_t, const Box&)>& visit);

    // ---- Lists ---------------------------------------------------------------
    ObjectList& selection();  // deleted objects already dropped
    bool select(std::uint32_t index, bool on);
    ObjectList& memorized() { return memorized_; }
    long createList(std::string name = {}, bool named = false);
    ListEntry* listEntry(long number);
    // Any readable list: -1, -2, created and named lists.
    ObjectList* list(long number);
    bool freeList(long number);  // created (unnamed) lists only
    long findNamedList(std::string_view name) const;
    bool deleteNamedList(long number);

    // ---- Update brackets -----------------------------------------------------
    void beginUpdate() { ++updateDepth_; }
    bool endUpdate();
    int updateDepth() const { return updateDepth_; }
    void beginBulk() { ++bulkDepth_; }
    void endBulk();
    bool inBulk() const { return bulkDepth_ > 0; }

private:
    Object& obj(std::uint32_t index) { return objects_[index]; }
    std::uint32_t appendObject(Subtype& s, std::span<const Point> pts, int kind);
    void indexRemove(Subtype& s, std::uint32_t row);
    void indexInsert(Subtype& s, std::uint32_t row);
    FieldIndex& fieldIndex(Subtype& s, int field);
    template <class Visit>
    void visitObjects(Subtype& s, const Box& box, Visit&& visit);
    template <class Test>
    std::vector<std::uint32_t> spatialQuery(Subtype& s, const spatial::PreparedShape& shape, Test&& test);

    Session& session_;
    std::uint32_t serial_;
    std::string name_;
    int unitCode_;
    int precision_ = 0;
    std::string coordinateSystem_;
    Box declared_;
    bool hasDeclared_ = false;
    Box objectsBox_;
    bool hasObjects_ = false;

    Schema schema_;
    ChunkedVector<Object> objects_;
    // (first index, identifiers skipped before it in all), in index order;
    // empty for the usual dense numbering.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> identifierJumps_;
    PointStore points_;
    std::vector<Point> scratch_;
    SubtypeSpatialIndex::State spatialState_;  // one byte per object
    std::size_t liveObjects_ = 0;

    ObjectList selection_;
    bool selectionDirty_ = false;
    ObjectList memorized_;
    std::unordered_map<long, ListEntry> lists_;

    int updateDepth_ = 0;
    int bulkDepth_ = 0;
};

}  // namespace xgo
