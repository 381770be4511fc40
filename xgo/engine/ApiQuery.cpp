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

// Whether `found` covers a probe, tested as a Topo (IncludedIn) query over
// the probe's subtype tests it; the shapes of found objects are prepared once
// for all the probes of a call.
class CoverTest {
public:
    explicit CoverTest(Map& map) : map_(map) {}

    bool operator()(std::uint32_t found, int kind, std::span<const Point> points, const Box& box) {
        auto& shape = shapes_[found];
        if (!shape) {
            const Object& o = map_.object(found);
            shape = std::make_unique<spatial::PreparedShape>(map_.session().geos(), o.kind, map_.points(o));
        }
        if (!shape->valid() || !shape->box().intersects(box)) return false;
        return (shape->isRectangle() && shape->box().contains(box)) || shape->covers(kind, points, box);
    }

private:
    Map& map_;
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
        CoverTest covers(*m);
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
            const spatial::PreparedShape shape(m->session().geos(), kind, points);
            std::vector<std::uint32_t> found = m->intersecting(*s, shape);
            std::sort(found.begin(), found.end());  // creation order
            for (std::uint32_t f : found) {
                if (relation == XGO_RELATION_COVERS && !covers(f, kind, points, box)) continue;
                ++reported;
                if (!proc(p, m->handleOf(f), data)) return reported;
            }
        }
        return reported;
    });
}

}  // extern "C"
