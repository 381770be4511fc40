// C entry points: object creation, geometry, deletion, names.
#include <cstdlib>
#include <span>
#include <vector>

#include "xgo/engine/Api.h"
#include "xgo/engine/Records.h"

using namespace xgo;
using namespace xgo::api;

namespace {

// Upper bound on move and offset counts, checked before any array of that size is read or
// reserved.
constexpr long kMaxMoves = 50'000'000;

// Copies the fields of an open record for a new object of `s` into `object`.
void applyRecord(Map& m, const Subtype& s, std::uint32_t object, XGORECORD record) {
    if (!record) return;
    Record* r = Session::get()->records().get(record);
    // A record must come from this map, by serial, and from this subtype's slot; both creating
    // callers check the same before making the object, so no object is made for a record that
    // would be refused here.
    if (!r || r->mapSerial != m.serial() || r->subtypeSlot != s.slot) {
        throw std::invalid_argument("record of another subtype");
    }
    // Record values pair with the subtype's fields by position, value f going to field number f +
    // 1, up to the shorter of the two; only dirty values are written, so untouched fields keep
    // what creation gave them.
    for (std::size_t f = 0; f < r->values.size() && f < s.fields.size(); ++f) {
        if (r->dirty[f]) m.setValue(object, int(f) + 1, r->values[f]);
    }
}

Subtype* liveSubtype(Map& m, short type, short subtype) {
    Subtype* s = m.schema().subtype(type, subtype);
    // A virtual subtype answers null, as if it did not exist, so no object is created in it.
    return s && !s->isVirtual ? s : nullptr;
}

XGOOBJECT* create(XGOMAP map, short type, short subtype, std::int32_t x, std::int32_t y, long moveCount,
                  const std::int32_t* moves, XGORECORD record) {
    Map* m = mapOf(map);
    // Negative counts, counts above kMaxMoves and a missing move array for a positive count are
    // refused before anything is created.
    if (!m || moveCount < 0 || moveCount > kMaxMoves || (moveCount > 0 && !moves)) return nullptr;
    Subtype* s = liveSubtype(*m, type, subtype);
    if (!s) return nullptr;
    if (record) {
        Record* r = Session::get()->records().get(record);
        if (!r || r->mapSerial != m->serial() || r->subtypeSlot != s->slot) return nullptr;
    }
    // moves holds x, y pairs: a moveCount of 3 spans 6 values, and a null array with a count of 0
    // gives an empty span.
    std::span<const std::int32_t> mv(moves, moves ? std::size_t(moveCount) * 2 : 0);
    std::uint32_t index = m->createObject(*s, {x, y}, mv);
    applyRecord(*m, *s, index, record);
    return m->handleOf(index);
}

// Number of 16-bit steps a move splits into.
std::int64_t stepsOfMove(std::int64_t dx, std::int64_t dy) {
    constexpr std::int64_t kMax = 32767;
    // Each axis needs the ceiling of its absolute move over 32767, and at least one step is taken:
    // dx = 70000, dy = -10 gives max(1, 3, 1) = 3 steps; a zero move still gives 1 step.
    return std::max<std::int64_t>({1, (std::llabs(dx) + kMax - 1) / kMax, (std::llabs(dy) + kMax - 1) / kMax});
}

// Splits a move into steps that fit 16 bits.
template <class Emit>
void splitMove(std::int64_t dx, std::int64_t dy, Emit&& emit) {
    std::int64_t steps = stepsOfMove(dx, dy);
    std::int64_t px = 0, py = 0;
    for (std::int64_t k = 1; k <= steps; ++k) {
        // Steps are differences of rounded cumulative targets, so they add up to the move exactly:
        // dx = 70000 over 3 steps targets 23333, 46666 and 70000, emitting 23333, 23333 and 23334.
        std::int64_t nx = dx * k / steps, ny = dy * k / steps;
        emit(std::int16_t(nx - px), std::int16_t(ny - py));
        px = nx;
        py = ny;
    }
}

}  // namespace

extern "C" {

XGOOBJECT* XgoCreateObject(XGOMAP map, short type, short subtype, int32_t x, int32_t y, long moveCount,
                           const int32_t* moves) {
    return guarded<XGOOBJECT*>(nullptr, [&] { return create(map, type, subtype, x, y, moveCount, moves, nullptr); });
}

XGOOBJECT* XgoCreateObjectExt(XGOMAP map, short type, short subtype, int32_t x, int32_t y, long moveCount,
                              const int32_t* moves, XGORECORD record) {
    return guarded<XGOOBJECT*>(nullptr, [&] { return create(map, type, subtype, x, y, moveCount, moves, record); });
}

XGOOBJECT* XgoCreatePointObject(XGOMAP map, short type, short subtype, int32_t x, int32_t y, XGORECORD record) {
    return guarded<XGOOBJECT*>(nullptr, [&]() -> XGOOBJECT* {
        Map* m = mapOf(map);
        if (!m) return nullptr;
        Subtype* s = liveSubtype(*m, type, subtype);
        if (!s) return nullptr;
        if (record) {
            Record* r = Session::get()->records().get(record);
            if (!r || r->mapSerial != m->serial() || r->subtypeSlot != s->slot) return nullptr;
        }
        std::uint32_t index = m->createPoint(*s, {x, y});
        applyRecord(*m, *s, index, record);
        return m->handleOf(index);
    });
}

XGOOBJECT* XgoDuplicateObject(XGOMAP map, XGOOBJECT* object) {
    return guarded<XGOOBJECT*>(nullptr, [&]() -> XGOOBJECT* {
        Map* m = mapOf(map);
        if (!m) return nullptr;
        auto i = objectOf(*m, object);
        return i ? m->handleOf(m->duplicateObject(*i)) : nullptr;
    });
}

int XgoDeleteObject(XGOMAP map, XGOOBJECT* object) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        return i && m->deleteObject(*i) ? 1 : 0;
    });
}

int XgoMakePoint(XGOMAP map, XGOOBJECT* object, long keepLocation) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        return i && m->makePoint(*i, keepLocation != 0) ? 1 : 0;
    });
}

int XgoSetPointPosition(XGOMAP map, XGOOBJECT* object, int32_t x, int32_t y, long, long) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        return i && m->movePoint(*i, {x, y}) ? 1 : 0;
    });
}

int XgoGetObjectLocation(XGOMAP map, XGOOBJECT* object, XGOLOCATION* location) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || !location) return 0;
        auto i = objectOf(*m, object);
        if (!i) return 0;
        const Object& o = m->object(*i);
        std::span<const Point> pts = m->storedPoints(o);
        // An object with no stored point answers 0.
        if (pts.empty()) return 0;
        XGOLOCATION loc{};
        loc.kind = o.kind;
        loc.pointCount = std::int32_t(pts.size());
        // Only the first and last stored points are given, with the point count and the object's
        // box.
        loc.x1 = pts.front().x;
        loc.y1 = pts.front().y;
        loc.x2 = pts.back().x;
        loc.y2 = pts.back().y;
        loc.box = {o.box.x1, o.box.y1, o.box.x2, o.box.y2};
        *location = loc;
        return 1;
    });
}

long XgoGetObjectPoints(XGOMAP map, XGOOBJECT* object, int16_t* buffer) {
    return guarded(-1L, [&] {
        Map* m = mapOf(map);
        if (!m) return -1L;
        auto i = objectOf(*m, object);
        if (!i) return -1L;
        std::span<const Point> pts = m->points(m->object(*i));
        // Every point adds at least one offset: a longer outline cannot fit,
        // whatever its moves (checked before any work on the outline).
        if (buffer && pts.size() > std::size_t(XGO_MAX_OUTLINE_OFFSETS) + 1) return -1L;
        // Counts the 16-bit offset pairs the whole outline needs, each move split as splitMove
        // splits it.
        long count = 0;
        for (std::size_t k = 1; k < pts.size(); ++k) {
            count += long(stepsOfMove(std::int64_t(pts[k].x) - pts[k - 1].x, std::int64_t(pts[k].y) - pts[k - 1].y));
            // With a buffer, the answer is -1 as soon as the count passes XGO_MAX_OUTLINE_OFFSETS,
            // before anything is written.
            if (buffer && count > XGO_MAX_OUTLINE_OFFSETS) return -1L;
        }
        // A null buffer asks only for the count of offset pairs, with no limit applied, so the
        // caller can size its buffer.
        if (!buffer) return count;
        long w = 0;
        // Pairs are written dx, dy, so count pairs fill 2 * count values; the first point itself
        // is not written, and a single-point object writes nothing and answers 0.
        for (std::size_t k = 1; k < pts.size(); ++k) {
            splitMove(std::int64_t(pts[k].x) - pts[k - 1].x, std::int64_t(pts[k].y) - pts[k - 1].y,
                      [&](std::int16_t dx, std::int16_t dy) {
                          buffer[2 * w] = dx;
                          buffer[2 * w + 1] = dy;
                          ++w;
                      });
        }
        return count;
    });
}

int XgoOutlineTouchesObject(XGOMAP map, XGOOBJECT* object, const XGOPOINT* start, long count, const int16_t* offsets) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        // start is required; count and offsets follow the same bounds as the move arrays of
        // create().
        if (!m || !start || count < 0 || count > kMaxMoves || (count > 0 && !offsets)) return 0;
        auto i = objectOf(*m, object);
        if (!i) return 0;
        std::vector<Point> outline;
        outline.reserve(std::size_t(count) + 1);
        // Sums run in 64 bits so that a point leaving the 32-bit range is caught: such an outline
        // answers 0.
        std::int64_t x = start->x, y = start->y;
        outline.push_back({start->x, start->y});
        for (long k = 0; k < count; ++k) {
            x += offsets[2 * k];
            y += offsets[2 * k + 1];
            if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return 0;
            outline.push_back({std::int32_t(x), std::int32_t(y)});
        }
        // A closed outline of at least 4 points is read as a surface, anything else as a line:
        // three offsets summing to zero give 4 points ending on the start, a surface; two offsets
        // back to the start give only 3 points, a line.
        int kind = outline.size() >= 4 && outline.front() == outline.back() ? XGO_KIND_SURFACE : XGO_KIND_LINE;
        const Object& o = m->object(*i);
        // The object's own outline is prepared, and the caller's outline is tested against it.
        spatial::PreparedShape shape(m->session().geos(), o.kind, m->points(o));
        return shape.intersects(kind, outline, spatial::boxOf(outline)) ? 1 : 0;
    });
}

int XgoGetObjectBox(XGOMAP map, XGOOBJECT* object, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        if (!i) return 0;
        const Box& b = m->object(*i).box;
        // Each output pointer may be null; only the non-null ones are written.
        if (x1) *x1 = b.x1;
        if (y1) *y1 = b.y1;
        if (x2) *x2 = b.x2;
        if (y2) *y2 = b.y2;
        return 1;
    });
}

short XgoGetObjectKind(XGOMAP map, XGOOBJECT* object) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        return i ? short(m->object(*i).kind) : 0;
    });
}

short XgoGetObjectTypeNo(XGOMAP map, XGOOBJECT* object) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        return i ? m->object(*i).typeNo : 0;
    });
}

short XgoGetObjectSubtypeNo(XGOMAP map, XGOOBJECT* object) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        return i ? m->object(*i).subtypeNo : 0;
    });
}

long XgoGetObjectName(XGOMAP map, XGOOBJECT* object, wchar_t* buffer, long size) {
    // 0 on failure: a success answers at least 1, since the size needed includes the NUL.
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        if (!m) return 0L;
        auto i = objectOf(*m, object);
        if (!i) return 0L;
        const Object& o = m->object(*i);
        const Subtype& s = m->subtypeOf(o);
        // Only the first character field is looked at: an empty value there goes straight to the
        // fallback, whatever later character fields hold.
        for (const Field& f : s.fields) {
            if (f.type == XGO_FIELD_CHARACTER) {
                const std::string_view v = m->value(o, f.number);
                if (!v.empty()) return copyWideWithNul(v, buffer, size);
                break;
            }
        }
        // The fallback is the subtype name, a space and the identifier: subtype "Rues" and
        // identifier 12 give "Rues 12", answering 8 with its NUL.
        return copyWideWithNul(s.name + " " + std::to_string(m->identifier(*i)), buffer, size);
    });
}

}  // extern "C"
