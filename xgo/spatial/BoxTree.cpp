/*
 * Builds a static packed tree of boxes. Entries are sorted into vertical slices by x centre, each
 * slice is sorted by y centre, and the result is cut into leaf nodes of kFanout entries. Each
 * level above unions kFanout consecutive boxes of the one below until one root box covers all
 * entries, and visit() walks the tree down from that root.
 */
#include "xgo/spatial/BoxTree.h"

#include <algorithm>
#include <cmath>

namespace xgo::spatial {

namespace {

Box unionOf(const Box& a, const Box& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

std::int64_t centreX(const Box& b) {
    // The sum of both ends is twice the centre, taken in 64 bits so it cannot overflow; it sorts
    // in the same order as the centre.
    return std::int64_t(b.x1) + b.x2;
}
std::int64_t centreY(const Box& b) {
    return std::int64_t(b.y1) + b.y2;
}

}  // namespace

void BoxTree::clear() {
    leaves_.clear();
    levels_.clear();
}

void BoxTree::build(std::vector<Entry> entries) {
    leaves_ = std::move(entries);
    levels_.clear();
    if (leaves_.empty()) return;

    // Sort-tile-recursive packing: vertical slices by x, each sorted by y.
    const std::size_t n = leaves_.size();
    const std::size_t leafCount = (n + kFanout - 1) / kFanout;
    // With 1000 entries: 63 leaf nodes, 8 slices, 128 entries per slice, so each full slice fills
    // 8 leaf nodes.
    const std::size_t slices = std::max<std::size_t>(1, std::size_t(std::ceil(std::sqrt(double(leafCount)))));
    const std::size_t perSlice = slices * kFanout;
    std::sort(leaves_.begin(), leaves_.end(),
              [](const Entry& a, const Entry& b) { return centreX(a.box) < centreX(b.box); });
    // The last slice may hold fewer entries.
    for (std::size_t s = 0; s < n; s += perSlice) {
        auto first = leaves_.begin() + std::ptrdiff_t(s);
        auto last = leaves_.begin() + std::ptrdiff_t(std::min(n, s + perSlice));
        std::sort(first, last, [](const Entry& a, const Entry& b) { return centreY(a.box) < centreY(b.box); });
    }

    std::vector<Box> level;
    level.reserve(leafCount);
    // Groups of kFanout are cut along the sorted order, so a short last slice can share a node
    // with the slice before it; only the final group may be short.
    for (std::size_t i = 0; i < n; i += kFanout) {
        Box b = leaves_[i].box;
        for (std::size_t j = i + 1; j < std::min(n, i + kFanout); ++j)
            b = unionOf(b, leaves_[j].box);
        level.push_back(b);
    }
    levels_.push_back(std::move(level));
    // A single leaf node is already the root; otherwise each pass shrinks the level about
    // sixteenfold until one box remains.
    while (levels_.back().size() > 1) {
        const auto& below = levels_.back();
        std::vector<Box> up;
        up.reserve((below.size() + kFanout - 1) / kFanout);
        for (std::size_t i = 0; i < below.size(); i += kFanout) {
            Box b = below[i];
            for (std::size_t j = i + 1; j < std::min(below.size(), i + kFanout); ++j)
                b = unionOf(b, below[j]);
            up.push_back(b);
        }
        levels_.push_back(std::move(up));
    }
}

}  // namespace xgo::spatial
