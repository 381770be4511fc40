// C entry points: compile, run and free host queries.
#include "xgo/engine/Api.h"
#include "xgo/engine/QueryBridge.h"
#include "xgo/query/Query.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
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
// inclusion test, kept for the probes of one thread of one call. Threads of a
// call share the notes: each byte is written whole, with the same value by
// whichever thread learns it first.
class FoundShapes {
public:
    FoundShapes(const Map& map, std::vector<std::uint8_t>& notes, const spatial::GeosContext& geos)
        : map_(map), rectangle_(notes), geos_(geos) {}

    // Sizes the notes for every object of the map, before threads read them.
    static std::vector<std::uint8_t>& notesFor(const Map& map, Subtype& subtype) {
        std::vector<std::uint8_t>& notes = subtype.spatial.outlineNotes();
        if (notes.size() < map.objectSlots()) notes.resize(map.objectSlots(), kUnknown);
        return notes;
    }

    bool isRectangle(std::uint32_t found) {
        std::atomic_ref<std::uint8_t> note(rectangle_[found]);
        std::uint8_t known = note.load(std::memory_order_relaxed);
        if (known == kUnknown) {
            const Object& o = map_.object(found);
            const auto points = map_.points(o);
            known = o.kind == XGO_KIND_SURFACE && spatial::isAxisRectangleOutline(points, spatial::boxOf(points))
                        ? kRectangle
                        : kOther;
            note.store(known, std::memory_order_relaxed);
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
            shape = std::make_unique<spatial::PreparedShape>(geos_, o.kind, map_.points(o));
        }
        if (!shape->valid() || !shape->box().intersects(box)) return false;
        return shape->covers(kind, points, box);
    }

private:
    static constexpr std::uint8_t kUnknown = 0, kRectangle = 1, kOther = 2;
    const Map& map_;
    std::vector<std::uint8_t>& rectangle_;  // by object index, sized for every object
    const spatial::GeosContext& geos_;
    std::unordered_map<std::uint32_t, std::unique_ptr<spatial::PreparedShape>> shapes_;
};

// One match: the probe's position and the object found.
struct Match {
    long probe;
    std::uint32_t found;
};

// The matches of probes [first, last) in probe order, each probe's in
// creation order. Reads the map only: the subtype's spatial index must be
// built and its outline notes sized (several threads run this at once).
void findMatches(Map& m, Subtype& s, long relation, const XGOPROBE* probes, long first, long last, FoundShapes& shapes,
                 const spatial::GeosContext& geos, std::vector<Match>& matches) {
    std::vector<std::uint32_t> found;
    for (long p = first; p < last; ++p) {
        const XGOPROBE& probe = probes[p];
        Point at{probe.x, probe.y};
        int kind = XGO_KIND_POINT;
        std::span<const Point> points(&at, 1);
        Box box{at.x, at.y, at.x, at.y};
        if (probe.object) {
            const auto index = objectOf(m, probe.object);
            if (!index) continue;
            const Object& o = m.object(*index);
            kind = o.kind;
            points = m.points(o);
            box = o.box;
        }
        if (points.empty()) continue;
        // A point, text or line meets a rectangle by an exact integer test
        // on its own outline: neither the rectangle's outline is read nor
        // the probe's geometry made, unless another outline comes.
        const bool byRectangles = kind != XGO_KIND_SURFACE;
        std::optional<spatial::PreparedShape> shape;
        if (!byRectangles) {
            shape.emplace(geos, kind, points);
            if (!shape->valid()) continue;
        }
        const Box area = byRectangles ? spatial::boxOf(points) : shape->box();
        const bool rectangle = !byRectangles && shape->isRectangle();
        found.clear();
        m.visitBoxes(s, area, [&](std::uint32_t f, const Box& b) {
            bool meets;
            if (rectangle && area.contains(b)) {
                meets = true;
            } else if (byRectangles && shapes.isRectangle(f)) {
                meets = b.contains(area) || spatial::rectangleMeetsOutline(b, kind, points);
            } else {
                if (!shape) shape.emplace(geos, kind, points);
                const Object& o = m.object(f);
                meets = shape->intersects(o.kind, m.points(o), o.box);
            }
            if (meets) found.push_back(f);
            return true;
        });
        std::sort(found.begin(), found.end());  // creation order
        for (std::uint32_t f : found) {
            if (relation == XGO_RELATION_COVERS && !shapes.covers(f, m.object(f).box, kind, points, box)) continue;
            matches.push_back({p, f});
        }
    }
}

// Probes are answered by rounds: the second half of a round on a second
// thread when the machine has one and the round is large enough to pay for
// it, the matches reported in probe order once both halves are done.
constexpr long kRoundProbes = 16384;
constexpr long kParallelProbes = 2048;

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
        std::vector<std::uint8_t>& notes = FoundShapes::notesFor(*m, *s);
        // A look-up builds the spatial index when it is out of date: done here,
        // before any second thread reads it.
        m->visitBoxes(*s, Box{}, [](std::uint32_t, const Box&) { return false; });
        const bool twoThreads = count >= kParallelProbes && std::thread::hardware_concurrency() > 1;
        FoundShapes shapes(*m, notes, m->session().geos());
        std::optional<spatial::GeosContext> workerGeos;
        std::optional<FoundShapes> workerShapes;
        if (twoThreads) workerShapes.emplace(*m, notes, workerGeos.emplace());
        std::vector<Match> matches, workerMatches;
        long reported = 0;
        for (long first = 0; first < count; first += kRoundProbes) {
            const long last = std::min(count, first + kRoundProbes);
            matches.clear();
            workerMatches.clear();
            long middle = last;
            std::exception_ptr failure;
            std::thread worker;
            if (twoThreads && last - first >= kParallelProbes) {
                middle = first + (last - first) / 2;
                try {
                    worker = std::thread([&, middle, last] {
                        try {
                            findMatches(*m, *s, relation, probes, middle, last, *workerShapes, *workerGeos,
                                        workerMatches);
                        } catch (...) {
                            failure = std::current_exception();
                        }
                    });
                } catch (const std::system_error&) {
                    middle = last;  // no second thread to be had: this one answers the whole round
                }
            }
            try {
                findMatches(*m, *s, relation, probes, first, middle, shapes, m->session().geos(), matches);
            } catch (...) {
                if (worker.joinable()) worker.join();
                throw;
            }
            if (worker.joinable()) worker.join();
            if (failure) std::rethrow_exception(failure);
            for (const std::vector<Match>* part : {&matches, &workerMatches}) {
                for (const Match& match : *part) {
                    ++reported;
                    if (!proc(match.probe, m->handleOf(match.found), data)) return reported;
                }
            }
        }
        return reported;
    });
}

}  // extern "C"
