// C entry points: compile, run and free host queries.
#include "xgo/engine/Api.h"
#include "xgo/engine/QueryBridge.h"
#include "xgo/query/Query.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

using namespace xgo;
using namespace xgo::api;

namespace {

// Characters of UTF-8 `text` before byte offset `bytes` (the caller's text
// is ANSI: one character per byte).
long characterOffset(std::string_view text, int bytes) {
    if (bytes <= 0) return 0;
    long chars = 0;
    for (std::size_t i = 0; i < text.size() && i < std::size_t(bytes); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
    }
    return chars;
}

// What batched look-ups learn of the objects they find: whether each is an
// axis-aligned rectangle (a page, a cell: such an object is answered from its
// box alone, without reading its outline), noted in the subtype's spatial index
// for the look-ups that follow, and the prepared shapes of the others for the
// inclusion test, kept for the probes of one call.
class FoundShapes {
public:
    FoundShapes(Map& map, Subtype& subtype) : map_(map), rectangle_(subtype.spatial.outlineNotes()) {
        if (rectangle_.size() < map.objectSlots()) rectangle_.resize(map.objectSlots(), kUnknown);
    }

    bool isRectangle(std::uint32_t found) {
        if (found >= rectangle_.size()) rectangle_.resize(std::size_t(found) + 1, kUnknown);
        std::uint8_t& known = rectangle_[found];
        if (known == kUnknown) {
            const Object& o = map_.object(found);
            const auto points = map_.points(o);
            known = o.kind == XGO_KIND_SURFACE && spatial::isAxisRectangleOutline(points, spatial::boxOf(points))
                        ? kRectangle
                        : kOther;
        }
        return known == kRectangle;
    }

    // Whether `found` covers the probe, as a Topo (IncludedIn) query over the
    // probe's subtype tells it.
    bool covers(std::uint32_t found, const Box& foundBox, int kind, std::span<const Point> points, const Box& box) {
        if (isRectangle(found)) return foundBox.contains(box);
        auto& shape = shapes_[found];
        if (!shape) {
            const Object& o = map_.object(found);
            shape = std::make_unique<spatial::PreparedShape>(map_.session().geos(), o.kind, map_.points(o));
        }
        if (!shape->valid() || !shape->box().intersects(box)) return false;
        return shape->covers(kind, points, box);
    }

private:
    static constexpr std::uint8_t kUnknown = 0, kRectangle = 1, kOther = 2;
    Map& map_;
    std::vector<std::uint8_t>& rectangle_;  // by object index
    std::unordered_map<std::uint32_t, std::unique_ptr<spatial::PreparedShape>> shapes_;
};

}  // namespace

extern "C" {

XGOQUERY XgoCompileQuery(XGOMAP map, const char* text, long* errorCode, long* errorPosition) {
    // Until compiled, the answer is a failure.
    if (errorCode) *errorCode = query::kErrNotCompiled;
    if (errorPosition) *errorPosition = 0;
    return guarded<XGOQUERY>(nullptr, [&]() -> XGOQUERY {
        Map* m = mapOf(map);
        if (!m || !text) return nullptr;
        std::string utf8 = fromAnsi(text);
        QueryBridge bridge(*m);
        query::QueryError error;
        std::unique_ptr<query::CompiledQuery> q = query::compile(utf8, bridge, error);
        LastQueryError& last = Session::get()->lastQueryError();
        if (!q) {
            last.code = error.code != 0 ? error.code : long(query::kErrEmptyQuery);
            last.position = characterOffset(utf8, error.position);
            last.message = error.message;
            if (errorCode) *errorCode = last.code;
            if (errorPosition) *errorPosition = last.position;
            return nullptr;
        }
        if (errorCode) *errorCode = 0;
        if (errorPosition) *errorPosition = 0;
        return Session::get()->addQuery(m->serial(), std::move(q));
    });
}

int XgoRunQuery(XGOMAP map, XGOQUERY handle) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || !handle) return 0;
        QueryEntry* e = Session::get()->query(handle);
        if (!e || e->mapSerial != m->serial() || !e->compiled) return 0;
        QueryBridge bridge(*m);
        query::RunResult r = query::run(*e->compiled, bridge);
        if (!r.ok) return 0;
        e->lastResult.clear();
        for (query::ObjectId id : r.ids) {
            if (auto i = m->liveIndexOfId(id)) e->lastResult.push_back(*i);
        }
        if (r.memorize) {
            ObjectList& memo = m->memorized();
            memo.clear();
            for (std::uint32_t i : e->lastResult)
                memo.add(i);
        }
        return 1;
    });
}

int XgoFreeQuery(XGOQUERY handle) {
    return guarded(0, [&] {
        Session* s = Session::get();
        return s && handle && s->freeQuery(handle) ? 1 : 0;
    });
}

long XgoGetQueryError(long errorCode, long errorPosition, char* buffer, long size) {
    return guarded(0L, [&] {
        if (errorCode == 0) return 0L;
        Session* s = Session::get();
        std::string text;
        if (s && s->lastQueryError().code == errorCode && s->lastQueryError().position == errorPosition) {
            text = s->lastQueryError().message;
        } else {
            text = query::queryErrorText(int(errorCode));
        }
        if (text.empty()) return 0L;
        return copyAnsiWithNul(text, buffer, size);
    });
}

long XgoFindIntersectingObjects(XGOMAP map, short type, short subtype, long relation, const XGOPROBE* probes,
                                long count, XGOMATCHPROC proc, void* data) {
    return guarded(-1L, [&]() -> long {
        Map* m = mapOf(map);
        if (!m || !proc || count < 0 || (count > 0 && !probes)) return -1;
        if (relation != XGO_RELATION_INTERSECTS && relation != XGO_RELATION_COVERS) return -1;
        Subtype* s = m->schema().subtype(type, subtype);
        if (!s || s->isVirtual) return -1;
        FoundShapes shapes(*m, *s);
        std::vector<std::uint32_t> found;
        long reported = 0;
        for (long p = 0; p < count; ++p) {
            const XGOPROBE& probe = probes[p];
            Point at{probe.x, probe.y};
            int kind = XGO_KIND_POINT;
            std::span<const Point> points(&at, 1);
            Box box{at.x, at.y, at.x, at.y};
            if (probe.object) {
                const auto index = objectOf(*m, probe.object);
                if (!index) continue;
                const Object& o = m->object(*index);
                kind = o.kind;
                points = m->points(o);
                box = o.box;
            }
            if (points.empty()) continue;
            // A point, text or line meets a rectangle by an exact integer test
            // on its own outline: neither the rectangle's outline is read nor
            // the probe's geometry made, unless another outline comes.
            const bool byRectangles = kind != XGO_KIND_SURFACE;
            std::optional<spatial::PreparedShape> shape;
            if (!byRectangles) {
                shape.emplace(m->session().geos(), kind, points);
                if (!shape->valid()) continue;
            }
            const Box area = byRectangles ? spatial::boxOf(points) : shape->box();
            const bool rectangle = !byRectangles && shape->isRectangle();
            found.clear();
            m->visitBoxes(*s, area, [&](std::uint32_t f, const Box& b) {
                bool meets;
                if (rectangle && area.contains(b)) {
                    meets = true;
                } else if (byRectangles && shapes.isRectangle(f)) {
                    meets = b.contains(area) || spatial::rectangleMeetsOutline(b, kind, points);
                } else {
                    if (!shape) shape.emplace(m->session().geos(), kind, points);
                    const Object& o = m->object(f);
                    meets = shape->intersects(o.kind, m->points(o), o.box);
                }
                if (meets) found.push_back(f);
                return true;
            });
            std::sort(found.begin(), found.end());  // creation order
            for (std::uint32_t f : found) {
                if (relation == XGO_RELATION_COVERS && !shapes.covers(f, m->object(f).box, kind, points, box)) continue;
                ++reported;
                if (!proc(p, m->handleOf(f), data)) return reported;
            }
        }
        return reported;
    });
}

}  // extern "C"
