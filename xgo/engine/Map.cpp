/*
 * Holds one map's objects, their integer coordinates, per-subtype field columns and indexes, and
 * its object lists. Objects sit in one vector in creation order; deletion only flags them, so
 * indexes stay stable and liveIndex refuses the dead ones. Each object also has a row in its
 * subtype: rowObject maps rows back to object indexes, and each field column holds the row's text.
 * appendObject, setValue and deleteObject keep the field and spatial indexes in step. Identifiers
 * are index + 1 plus the skips recorded by skipIdentifiersTo, and coordinates are divided by
 * scale() when read.
 */
#include "xgo/engine/Map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "xgo/engine/FieldValues.h"
#include "xgo/engine/Session.h"
#include "xgo/engine/Units.h"

namespace xgo {

namespace {

Box unionOf(const Box& a, const Box& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::uint64_t PointStore::append(std::span<const Point> pts) {
    if (pts.empty()) return 0;  // never read: nothing to point at, no chunk needed
    // Runs longer than a quarter chunk get their own array, and their reference is kBig combined
    // with their position in big_; shorter runs are packed into the current chunk.
    if (pts.size() > kChunk / 4) {
        big_.push_back(std::make_unique<Point[]>(pts.size()));
        std::copy(pts.begin(), pts.end(), big_.back().get());
        return kBig | (big_.size() - 1);
    }
    // A run that does not fit in what is left of the chunk starts a new chunk, and the unused tail
    // of the old chunk stays empty.
    if (used_ + pts.size() > kChunk) {
        chunks_.push_back(std::make_unique<Point[]>(kChunk));
        used_ = 0;
    }
    // The reference holds the chunk number above kBits and the offset inside that chunk below it.
    std::uint64_t ref = (std::uint64_t(chunks_.size() - 1) << kBits) | used_;
    std::copy(pts.begin(), pts.end(), chunks_.back().get() + used_);
    used_ += pts.size();
    return ref;
}

Map::Map(Session& session, std::uint32_t serial, std::string name)
    : session_(session), serial_(serial), name_(std::move(name)), unitCode_(kUnitDecimetre) {}

Map::~Map() = default;

double Map::scale() const {
    // Coordinates are stored as integers in units of 10^-precision_; with precision_ 2, a stored
    // 1234 reads as 12.34.
    return std::pow(10.0, precision_);
}

Box Map::extent() const {
    if (hasDeclared_ && hasObjects_) return unionOf(declared_, objectsBox_);
    if (hasObjects_) return objectsBox_;
    return declared_;
}

// ---- Objects -------------------------------------------------------------

std::optional<std::uint32_t> Map::liveIndex(const XGOOBJECT* h) const {
    std::uint64_t v = objectHandleValue(h);
    // A handle carries the map's serial above kObjectIndexBits and index + 1 below, so a low part
    // of 0, another map's handle and a deleted object's handle are all refused.
    if ((v >> kObjectIndexBits) != serial_) return std::nullopt;
    std::uint64_t low = v & kObjectIndexMask;
    if (low == 0 || low > objects_.size()) return std::nullopt;
    std::uint32_t index = std::uint32_t(low - 1);
    if (objects_[index].deleted()) return std::nullopt;
    return index;
}

std::uint64_t Map::identifier(std::uint32_t index) const {
    std::uint64_t id = std::uint64_t(index) + 1;
    if (identifierJumps_.empty()) return id;
    // identifierJumps_ holds pairs of (first index, total identifiers skipped so far), sorted by
    // index, and the last jump at or before index adds its total. With a single jump (3, 10),
    // index 2 gets identifier 3 and index 3 gets 14.
    auto it = std::upper_bound(identifierJumps_.begin(), identifierJumps_.end(), index,
                               [](std::uint32_t i, const auto& jump) { return i < jump.first; });
    return it == identifierJumps_.begin() ? id : id + std::prev(it)->second;
}

std::optional<std::uint32_t> Map::indexOfIdentifier(std::uint64_t id) const {
    if (id == 0) return std::nullopt;
    // The last run of indexes whose first identifier is not above `id`.
    std::uint64_t skipped = 0;
    std::uint32_t runEnd = std::uint32_t(objects_.size());
    // The run that starts at index first begins at identifier first + 1 + skipped, so this search
    // finds the first run starting above id. With the jump (3, 10), id 14 falls in that run and
    // maps to index 3. id 5 lies in the gap, gives index 4, which is past runEnd 3, and is
    // refused.
    auto it = std::upper_bound(identifierJumps_.begin(), identifierJumps_.end(), id,
                               [](std::uint64_t i, const auto& jump) { return i < jump.first + 1 + jump.second; });
    if (it != identifierJumps_.begin()) skipped = std::prev(it)->second;
    if (it != identifierJumps_.end()) runEnd = it->first;
    std::uint64_t index = id - 1 - skipped;
    // Identifiers beyond the last object are refused through runEnd too; whether the object is
    // deleted is not checked here.
    if (id - 1 < skipped || index >= runEnd) return std::nullopt;
    return std::uint32_t(index);
}

void Map::skipIdentifiersTo(std::uint64_t id) {
    std::uint64_t next = nextIdentifier();
    if (id <= next) return;
    // The jump starts at the next index to be appended. With five objects and nextIdentifier() at
    // 6, skipping to 20 records (5, 14), so the next object gets identifier 20.
    std::uint32_t first = std::uint32_t(objects_.size());
    std::uint64_t skipped = (identifierJumps_.empty() ? 0 : identifierJumps_.back().second) + (id - next);
    // Several skips made before the next object is appended collapse into one jump, whose total is
    // replaced.
    if (!identifierJumps_.empty() && identifierJumps_.back().first == first)
        identifierJumps_.back().second = skipped;
    else
        identifierJumps_.emplace_back(first, skipped);
}

std::span<const Point> Map::points(const Object& o) const {
    if (o.pointCount == 0) return {};
    // A point object that keeps its outline still stores all of its points, but only the first
    // counts as its position.
    std::size_t n = o.kind == XGO_KIND_POINT ? 1 : o.pointCount;
    return {points_.at(o.firstPoint), n};
}

std::span<const Point> Map::storedPoints(const Object& o) const {
    if (o.pointCount == 0) return {};
    return {points_.at(o.firstPoint), o.pointCount};
}

std::uint32_t Map::appendObject(Subtype& s, std::span<const Point> pts, int kind) {
    if (objects_.size() >= 0xFFFFFFF0u) throw std::length_error("too many objects in the map");
    if (s.rowObject.size() >= 0xFFFFFFF0u) throw std::length_error("too many objects in the subtype");
    Object o;
    o.firstPoint = points_.append(pts);
    o.pointCount = std::uint32_t(pts.size());
    o.row = std::uint32_t(s.rowObject.size());
    o.subtypeSlot = s.slot;
    o.typeNo = std::int16_t(s.typeNo);
    o.subtypeNo = std::int16_t(s.number);
    o.kind = std::uint8_t(kind);
    // A point's box covers its first point only.
    o.box = spatial::boxOf(pts.first(kind == XGO_KIND_POINT ? std::min<std::size_t>(1, pts.size()) : pts.size()));

    std::uint32_t index = std::uint32_t(objects_.size());
    objects_.push_back(o);
    spatialState_.push_back(0);
    s.rowObject.push_back(index);
    // Every column and every built field index gets an empty entry for the new row, so a later
    // search for empty text also finds this object.
    for (auto& column : s.columns)
        column.emplace_back();
    for (std::size_t f = 0; f < s.indexes.size(); ++f) {
        if (s.indexes[f]) s.indexes[f]->insert(o.row, std::string_view());
    }
    s.spatial.noteChanged(spatialState_, index);
    ++s.liveCount;
    ++liveObjects_;
    // objectsBox_ only grows; deleting an object never shrinks it.
    objectsBox_ = hasObjects_ ? unionOf(objectsBox_, o.box) : o.box;
    hasObjects_ = true;
    return index;
}

std::uint32_t Map::createObject(Subtype& s, Point start, std::span<const std::int32_t> moves) {
    if (moves.size() % 2 != 0) throw std::invalid_argument("moves come in (dx, dy) pairs");
    std::vector<Point>& pts = scratch_;  // reused: objects are created by the million
    pts.clear();
    pts.push_back(start);
    // A point subtype ignores the moves and keeps only start.
    if (s.kind != XGO_KIND_POINT) {
        // Moves are relative steps, summed in 64 bits so an overflow is caught before narrowing:
        // start (10,10) with moves (5,0, 0,5) gives (10,10), (15,10), (15,15).
        std::int64_t x = start.x, y = start.y;
        for (std::size_t i = 0; i < moves.size(); i += 2) {
            x += moves[i];
            y += moves[i + 1];
            if (!fitsInt32(x) || !fitsInt32(y)) throw std::invalid_argument("coordinates out of range");
            pts.push_back({std::int32_t(x), std::int32_t(y)});
        }
        // A surface is closed by repeating its start unless it already ends there, so the example
        // above gains a fourth point, (10,10).
        if (s.kind == XGO_KIND_SURFACE && pts.size() > 1 && !(pts.back() == pts.front())) pts.push_back(start);
    }
    return appendObject(s, pts, s.kind);
}

std::uint32_t Map::createPoint(Subtype& s, Point at) {
    const Point pts[1] = {at};
    return appendObject(s, pts, XGO_KIND_POINT);
}

std::uint32_t Map::duplicateObject(std::uint32_t index) {
    Object src = objects_[index];  // copy: the vector may grow
    Subtype& s = subtypeOf(src);
    // The points are copied out before appendObject writes to the store.
    std::vector<Point> pts(storedPoints(src).begin(), storedPoints(src).end());
    std::uint32_t copy = appendObject(s, pts, src.kind);
    Object& o = obj(copy);
    // Only the hidden and kept-outline flags carry over, so the copy is neither selected nor
    // deleted; the box is copied rather than recomputed.
    o.flags = src.flags & (Object::kHidden | Object::kKeepsOutline);
    o.box = src.box;
    for (std::size_t f = 0; f < s.fields.size(); ++f) {
        const CompactText& v = s.columns[f][src.row];
        // Values go through setValue so the copy's row enters the built field indexes; empty
        // values already match the new row.
        if (!v.empty()) setValue(copy, int(f) + 1, v.str());
    }
    return copy;
}

bool Map::deleteObject(std::uint32_t index) {
    if (!isLive(index)) return false;
    Object& o = obj(index);
    Subtype& s = subtypeOf(o);
    for (std::size_t f = 0; f < s.indexes.size(); ++f) {
        // Index entries are removed before the columns are cleared, because remove finds a chain
        // head by the hash of the value.
        if (s.indexes[f]) s.indexes[f]->remove(o.row, s.columns[f][o.row]);
    }
    for (auto& column : s.columns)
        column[o.row].clear();
    SubtypeSpatialIndex::noteRemoved(spatialState_, index);
    // selection() drops the list entry later; only the flag changes here.
    if (o.flags & Object::kSelected) selectionDirty_ = true;
    // The object keeps its slot, so the indexes and identifiers of later objects do not shift.
    o.flags = std::uint8_t((o.flags | Object::kDeleted) & ~Object::kSelected);
    --s.liveCount;
    --liveObjects_;
    session_.notifyObjectDeleted(*this, index);
    return true;
}

bool Map::makePoint(std::uint32_t index, bool keepOutline) {
    if (!isLive(index)) return false;
    Object& o = obj(index);
    if (o.pointCount == 0) return false;
    if (o.kind != XGO_KIND_POINT) {
        o.kind = XGO_KIND_POINT;
        // With keepOutline, the point count stays, so storedPoints still returns the outline while
        // points gives only its first point; otherwise the extra points are dropped.
        if (keepOutline && o.pointCount > 1) {
            o.flags |= Object::kKeepsOutline;
        } else {
            o.pointCount = 1;
        }
    }
    o.box = spatial::boxOf(points(o));
    subtypeOf(o).spatial.noteChanged(spatialState_, index);
    return true;
}

bool Map::movePoint(std::uint32_t index, Point to) {
    if (!isLive(index)) return false;
    Object& o = obj(index);
    if (o.kind != XGO_KIND_POINT || o.pointCount == 0) return false;
    // Moving drops any kept outline and overwrites the first stored point in place.
    o.pointCount = 1;
    o.flags &= std::uint8_t(~Object::kKeepsOutline);
    points_.at(o.firstPoint)[0] = to;
    o.box = {to.x, to.y, to.x, to.y};
    objectsBox_ = hasObjects_ ? unionOf(objectsBox_, o.box) : o.box;
    subtypeOf(o).spatial.noteChanged(spatialState_, index);
    return true;
}

void Map::setObjectVisible(std::uint32_t index, bool visible) {
    Object& o = obj(index);
    if (visible) {
        o.flags &= std::uint8_t(~Object::kHidden);
    } else {
        o.flags |= Object::kHidden;
    }
}

void Map::deleteSubtype(Subtype& s) {
    // Objects are only flagged here, and their field values and index entries stay; findEqual and
    // visitObjects skip any subtype whose deleted flag is set.
    for (std::uint32_t index : s.rowObject) {
        Object& o = obj(index);
        if (o.deleted()) continue;
        if (o.flags & Object::kSelected) selectionDirty_ = true;
        o.flags = std::uint8_t((o.flags | Object::kDeleted) & ~Object::kSelected);
        SubtypeSpatialIndex::noteRemoved(spatialState_, index);
        --liveObjects_;
        session_.notifyObjectDeleted(*this, index);
    }
    schema_.markSubtypeDeleted(s);
}

void Map::deleteType(Type& t) {
    // Subtype numbers run from 1 to the slot count, and numbers for which the schema returns no
    // subtype are skipped.
    for (int n = 1; n <= int(t.subtypeSlots.size()); ++n) {
        if (Subtype* s = schema_.subtype(t.number, n)) deleteSubtype(*s);
    }
    schema_.markTypeDeleted(t);
}

// ---- Fields --------------------------------------------------------------

std::string_view Map::value(const Object& o, int field) const {
    const Subtype& s = subtypeOf(o);
    // Field numbers are 1-based, and a number out of range reads as empty text.
    if (field < 1 || std::size_t(field) > s.columns.size()) return {};
    return s.columns[std::size_t(field) - 1][o.row].view();
}

std::optional<std::string> Map::text(std::uint32_t index, int field) const {
    if (!isLive(index)) return std::nullopt;
    const Object& o = objects_[index];
    // X, Y and the identifier are computed rather than read from stored columns.
    if (field == XGO_FIELD_X || field == XGO_FIELD_Y || field == XGO_FIELD_IDENTIFIER) {
        if (field == XGO_FIELD_IDENTIFIER) return std::to_string(identifier(index));
        std::optional<double> v = number(index, field);
        return v ? std::optional<std::string>(shortestText(*v)) : std::nullopt;
    }
    if (!subtypeOf(o).field(field)) return std::nullopt;
    return std::string(value(o, field));
}

std::optional<double> Map::number(std::uint32_t index, int field) const {
    if (!isLive(index)) return std::nullopt;
    const Object& o = objects_[index];
    if (field == XGO_FIELD_X || field == XGO_FIELD_Y) {
        if (o.pointCount == 0) return std::nullopt;
        const Point& p = points_.at(o.firstPoint)[0];
        // X and Y come from the first stored point, divided by scale().
        return (field == XGO_FIELD_X ? p.x : p.y) / scale();
    }
    if (field == XGO_FIELD_IDENTIFIER) return double(identifier(index));
    if (!subtypeOf(o).field(field)) return std::nullopt;
    // A stored text that is not wholly a number gives nullopt.
    return parseNumber(value(o, field));
}

void Map::setValue(std::uint32_t index, int field, std::string v) {
    Object& o = obj(index);
    Subtype& s = subtypeOf(o);
    if (field < 1 || std::size_t(field) > s.columns.size()) return;
    std::size_t f = std::size_t(field) - 1;
    CompactText& slot = s.columns[f][o.row];
    // Equal text leaves the index untouched.
    if (slot == v) return;
    FieldIndex* idx = s.indexes[f].get();
    // The old value is unlinked before assignment, since remove needs it to find the row's chain.
    if (idx) idx->remove(o.row, slot);
    slot.assign(v);
    if (idx) idx->insert(o.row, slot);
}

bool Map::setText(std::uint32_t index, int field, std::string_view text) {
    if (!isLive(index)) return false;
    const Field* f = subtypeOf(objects_[index]).field(field);
    if (!f) return false;
    // The text is normalised to the field's type first, so "12.9" in an integer field stores "12".
    setValue(index, field, normaliseText(f->type, text));
    return true;
}

FieldIndex& Map::fieldIndex(Subtype& s, int field) {
    std::size_t f = std::size_t(field) - 1;
    // The index is built on first use from the rows of live objects; from then on appendObject,
    // setValue and deleteObject keep it current.
    if (!s.indexes[f]) {
        auto idx = std::make_unique<FieldIndex>();
        idx->reserve(s.rowObject.size());
        const auto& column = s.columns[f];
        for (std::uint32_t row = 0; row < s.rowObject.size(); ++row) {
            if (!objects_[s.rowObject[row]].deleted()) idx->insert(row, column[row]);
        }
        s.indexes[f] = std::move(idx);
    }
    return *s.indexes[f];
}

std::vector<std::uint32_t> Map::findEqual(Subtype& s, int field, std::string_view v) {
    std::vector<std::uint32_t> rows;
    const Field* fd = s.field(field);
    if (!fd || s.deleted) return rows;
    // The search text is normalised like the stored values, so "12.0" finds an integer field that
    // holds "12".
    std::string wanted = normaliseText(fd->type, v);
    const auto& column = s.columns[std::size_t(field) - 1];
    fieldIndex(s, field).forEachCandidate(wanted, [&](std::uint32_t row) {
        // Candidates only share a hash, so the stored text is compared as well.
        if (column[row] == wanted && !objects_[s.rowObject[row]].deleted()) rows.push_back(row);
    });
    // Sorting by row gives creation order within the subtype before the rows become object
    // indexes.
    std::sort(rows.begin(), rows.end());
    for (std::uint32_t& r : rows)
        r = s.rowObject[r];
    return rows;
}

// ---- Spatial -------------------------------------------------------------

spatial::Geometry Map::geometry(std::uint32_t index) const {
    const Object& o = objects_[index];
    // Because this uses points(o), a point that keeps its outline yields a single point.
    return spatial::makeGeometry(session_.geos(), o.kind, points(o));
}

template <class Visit>
void Map::visitObjects(Subtype& s, const Box& box, Visit&& visit) {
    if (s.deleted) return;
    s.spatial.visit(
        spatialState_, box, inBulk(), s.rowObject, [&](std::uint32_t index) { return objects_[index].box; }, visit);
}

void Map::visitBoxes(Subtype& s, const Box& box, const std::function<bool(std::uint32_t)>& visit) {
    visitObjects(s, box, [&](std::uint32_t index, const Box&) { return visit(index); });
}

void Map::visitBoxes(Subtype& s, const Box& box, const std::function<bool(std::uint32_t, const Box&)>& visit) {
    visitObjects(s, box, visit);
}

template <class Test>
std::vector<std::uint32_t> Map::spatialQuery(Subtype& s, const spatial::PreparedShape& shape, Test&& test) {
    std::vector<std::uint32_t> found;
    if (!shape.valid()) return found;
    // When the shape is a rectangle, an object box lying inside the rectangle's box is accepted
    // without the exact test.
    const bool rectangle = shape.isRectangle();
    const Box& area = shape.box();
    visitObjects(s, area, [&](std::uint32_t index, const Box& b) {
        // Inside a rectangle's box means intersecting and covered alike: no
        // need to look at the outline.
        if (rectangle && area.contains(b)) {
            found.push_back(index);
        } else {
            const Object& o = objects_[index];
            // Every other object gets the exact test on its points and box.
            if (test(o.kind, points(o), o.box)) found.push_back(index);
        }
        return true;
    });
    return found;
}

std::vector<std::uint32_t> Map::intersecting(Subtype& s, const spatial::PreparedShape& shape) {
    return spatialQuery(s, shape, [&](int kind, std::span<const Point> pts, const Box& box) {
        return shape.intersects(kind, pts, box);
    });
}

std::vector<std::uint32_t> Map::coveredBy(Subtype& s, const spatial::PreparedShape& shape) {
    return spatialQuery(
        s, shape, [&](int kind, std::span<const Point> pts, const Box& box) { return shape.covers(kind, pts, box); });
}

// ---- Lists ---------------------------------------------------------------

ObjectList& Map::selection() {
    if (selectionDirty_) {
        selection_.purge([&](std::uint32_t i) {
            const Object& o = objects_[i];
            // Drops the entries that were deleted or deselected since the last purge.
            return o.deleted() || !(o.flags & Object::kSelected);
        });
        selectionDirty_ = false;
    }
    return selection_;
}

bool Map::select(std::uint32_t index, bool on) {
    if (!isLive(index)) return false;
    Object& o = obj(index);
    bool selected = o.flags & Object::kSelected;
    // Without the purge, an object that was deselected and then selected again would still be
    // listed, so add would refuse it and it would keep its old place.
    if (on && !selected) {
        selection();  // drop stale entries before adding again
        o.flags |= Object::kSelected;
        selection_.add(index);
    } else if (!on && selected) {
        // Deselecting only clears the flag; the entry leaves the list at the next selection()
        // call.
        o.flags &= std::uint8_t(~Object::kSelected);
        selectionDirty_ = true;
    }
    return true;
}

long Map::createList(std::string name, bool named) {
    long number = session_.allocateListNumber();
    // operator[] creates the entry under the number the session allocated.
    ListEntry& e = lists_[number];
    e.name = std::move(name);
    e.named = named;
    return number;
}

ListEntry* Map::listEntry(long number) {
    auto it = lists_.find(number);
    return it == lists_.end() ? nullptr : &it->second;
}

ObjectList* Map::list(long number) {
    // The selection and memorized lists use fixed numbers outside lists_, and the selection is
    // purged before it is returned.
    if (number == XGO_LIST_SELECTION) return &selection();
    if (number == XGO_LIST_MEMORIZED) return &memorized_;
    ListEntry* e = listEntry(number);
    return e ? &e->list : nullptr;
}

bool Map::freeList(long number) {
    auto it = lists_.find(number);
    // freeList removes unnamed lists only; named lists need deleteNamedList.
    if (it == lists_.end() || it->second.named) return false;
    lists_.erase(it);
    return true;
}

long Map::findNamedList(std::string_view name) const {
    for (const auto& [number, e] : lists_) {
        if (e.named && e.name == name) return number;
    }
    // 0 means that no named list has this name.
    return 0;
}

bool Map::deleteNamedList(long number) {
    auto it = lists_.find(number);
    if (it == lists_.end() || !it->second.named) return false;
    lists_.erase(it);
    return true;
}

// ---- Brackets ------------------------------------------------------------

bool Map::endUpdate() {
    // An unmatched end returns false instead of taking the depth below zero.
    if (updateDepth_ == 0) return false;
    --updateDepth_;
    return true;
}

void Map::endBulk() {
    // An unmatched endBulk is ignored.
    if (bulkDepth_ > 0) --bulkDepth_;
}

}  // namespace xgo
