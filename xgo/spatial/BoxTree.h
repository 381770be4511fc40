// Static packed R-tree (sort-tile-recursive) over integer boxes.
//
// Built once from a batch of (box, payload) entries, then queried many times;
// the engine keeps recent changes beside it and rebuilds when they pile up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace xgo::spatial {

struct Box {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x1 <= x2, y1 <= y2

    bool intersects(const Box& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
    bool contains(const Box& o) const { return x1 <= o.x1 && o.x2 <= x2 && y1 <= o.y1 && o.y2 <= y2; }
};

class BoxTree {
public:
    struct Entry {
        Box box;
        std::uint32_t payload;
    };

    // Replaces the content with `entries` (consumed).
    void build(std::vector<Entry> entries);
    void clear();
    std::size_t size() const { return leaves_.size(); }

    // Calls visit(payload, box) for every entry whose box intersects `query`;
    // visit answers false to stop. Answers false when stopped. Holds up to
    // 16^12 entries (the depth the query stack allows).
    template <class Visit>
    bool visit(const Box& query, Visit&& visit) const;

private:
    static constexpr std::size_t kFanout = 16;
    std::vector<Entry> leaves_;
    // levels_[0] groups leaves, levels_[k] groups levels_[k-1]; the last level
    // has a single node. Node i of a level covers children [i*kFanout, ...).
    std::vector<std::vector<Box>> levels_;
};

template <class Visit>
bool BoxTree::visit(const Box& query, Visit&& visit) const {
    if (leaves_.empty() || !levels_.back().front().intersects(query)) return true;
    // Depth-first with a fixed stack: at most kFanout entries per level. A
    // child is tested before it is pushed (most are not), and children are
    // pushed last first, so entries are visited in the order of the tree.
    struct Item {
        int level;
        std::uint32_t node;
    };
    Item stack[kFanout * 12 + 1];
    int top = 0;
    stack[top++] = {static_cast<int>(levels_.size()) - 1, 0};
    while (top > 0) {
        const Item it = stack[--top];
        const std::size_t first = std::size_t(it.node) * kFanout;
        if (it.level == 0) {
            const std::size_t last = std::min(first + kFanout, leaves_.size());
            for (std::size_t i = first; i < last; ++i) {
                const Entry& e = leaves_[i];
                if (e.box.intersects(query) && !visit(e.payload, e.box)) return false;
            }
        } else {
            const std::vector<Box>& below = levels_[std::size_t(it.level) - 1];
            const Box* boxes = below.data();
            const std::size_t last = std::min(first + kFanout, below.size());
            for (std::size_t i = last; i-- > first;) {
                if (boxes[i].intersects(query)) stack[top++] = {it.level - 1, std::uint32_t(i)};
            }
        }
    }
    return true;
}

}  // namespace xgo::spatial
