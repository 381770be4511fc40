// Spatial index of one subtype: a packed box tree built lazily, plus the rows
// created or moved since it was built (scanned linearly). The tree is rebuilt
// at a query once the pending rows outnumber a quarter of it (or, during bulk
// creation, the whole of it), so alternating creation and queries stays
// cheap and a mass creation costs one rebuild.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "xgo/spatial/BoxTree.h"

namespace xgo {

class SubtypeSpatialIndex {
 public:
  void noteChanged(std::uint32_t row) {
    if (row >= inPending_.size()) inPending_.resize(std::size_t(row) + 1, 0);
    if (!inPending_[row]) {
      inPending_[row] = 1;
      pending_.push_back(row);
    }
  }
  void clear() {
    tree_.clear();
    pending_.clear();
    inPending_.clear();
  }
  std::size_t pendingCount() const { return pending_.size(); }

  // boxOf(row) -> std::optional<spatial::Box> (nullopt for deleted rows);
  // visit(row) -> bool (false stops). `bulk` defers rebuilds.
  template <class BoxOf, class Visit>
  void visit(const spatial::Box& query, bool bulk, std::size_t rowCount, BoxOf&& boxOf,
             Visit&& visit) {
    std::size_t limit = bulk ? 4096 + tree_.size() : 64 + tree_.size() / 4;
    if (pending_.size() > limit) rebuild(rowCount, boxOf);
    bool go = tree_.visit(query, [&](std::uint32_t row) {
      if (row < inPending_.size() && inPending_[row]) return true;  // seen below
      std::optional<spatial::Box> b = boxOf(row);
      if (!b || !b->intersects(query)) return true;
      return bool(visit(row));
    });
    if (!go) return;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      std::uint32_t row = pending_[i];
      std::optional<spatial::Box> b = boxOf(row);
      if (b && b->intersects(query) && !visit(row)) return;
    }
  }

  template <class BoxOf>
  void rebuild(std::size_t rowCount, BoxOf&& boxOf) {
    std::vector<spatial::BoxTree::Entry> entries;
    entries.reserve(rowCount);
    for (std::uint32_t row = 0; row < rowCount; ++row) {
      if (std::optional<spatial::Box> b = boxOf(row)) entries.push_back({*b, row});
    }
    tree_.build(std::move(entries));
    pending_.clear();
    inPending_.assign(inPending_.size(), 0);
  }

 private:
  spatial::BoxTree tree_;
  std::vector<std::uint32_t> pending_;
  std::vector<std::uint8_t> inPending_;
};

}  // namespace xgo
