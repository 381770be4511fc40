// Spatial index of one subtype: a packed box tree built lazily, plus the
// objects created or moved since it was built (scanned linearly). The tree is
// rebuilt at a query once the pending objects outnumber a quarter of it (or,
// during bulk creation, the whole of it), so alternating creation and queries
// stays cheap and a mass creation costs one rebuild.
//
// Entries are object indexes. The map keeps one state byte per object (its
// `spatialState`), whose bits tell this index which objects are dead or
// pending without touching the objects themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "xgo/spatial/BoxTree.h"

namespace xgo {

class SubtypeSpatialIndex {
public:
    static constexpr std::uint8_t kPending = 1;  // changed since the build: scanned apart
    static constexpr std::uint8_t kDead = 2;     // deleted object

    using State = std::vector<std::uint8_t>;

    void noteChanged(State& state, std::uint32_t object) {
        if (object < outlines_.size()) outlines_[object] = 0;
        if (!(state[object] & kPending)) {
            state[object] |= kPending;
            pending_.push_back(object);
        }
    }
    static void noteRemoved(State& state, std::uint32_t object) { state[object] |= kDead; }
    // Forgets everything (the subtype is gone; its objects are all dead).
    void clear() {
        tree_.clear();
        pending_.clear();
        outlines_.clear();
    }

    // What spatial look-ups learnt of the objects' outlines (for instance,
    // which are axis-aligned rectangles), one byte by object index, 0 while
    // unknown; an object's byte is reset whenever it is created or changed, so
    // a large index is learnt once, not at every look-up.
    std::vector<std::uint8_t>& outlineNotes() { return outlines_; }

    // objects: the subtype's object indexes (any order); boxOf(object) ->
    // spatial::Box; visit(object, box) -> bool (false stops), called for live
    // objects whose current box meets `query`, in no particular order.
    template <class BoxOf, class Visit>
    void visit(State& state, const spatial::Box& query, bool bulk, const std::vector<std::uint32_t>& objects,
               BoxOf&& boxOf, Visit&& visit) {
        std::size_t limit = bulk ? 4096 + tree_.size() : 64 + tree_.size() / 4;
        if (pending_.size() > limit) rebuild(state, objects, boxOf);
        bool go = tree_.visit(query, [&](std::uint32_t object, const spatial::Box& box) {
            if (state[object]) return true;  // dead, or scanned below
            return bool(visit(object, box));
        });
        if (!go) return;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            std::uint32_t object = pending_[i];
            if (state[object] & kDead) continue;
            spatial::Box b = boxOf(object);
            if (b.intersects(query) && !visit(object, b)) return;
        }
    }

    template <class BoxOf>
    void rebuild(State& state, const std::vector<std::uint32_t>& objects, BoxOf&& boxOf) {
        std::vector<spatial::BoxTree::Entry> entries;
        entries.reserve(objects.size());
        for (std::uint32_t object : objects) {
            if (!(state[object] & kDead)) entries.push_back({boxOf(object), object});
        }
        tree_.build(std::move(entries));
        for (std::uint32_t object : pending_)
            state[object] &= std::uint8_t(~kPending);
        pending_.clear();
    }

private:
    spatial::BoxTree tree_;
    std::vector<std::uint32_t> pending_;
    std::vector<std::uint8_t> outlines_;
};

}  // namespace xgo
