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

  bool intersects(const Box& o) const {
    return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2;
  }
  bool contains(const Box& o) const {
    return x1 <= o.x1 && o.x2 <= x2 && y1 <= o.y1 && o.y2 <= y2;
  }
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

  // Calls visit(payload) for every entry whose box intersects `query`;
  // visit answers false to stop. Answers false when stopped.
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
  if (leaves_.empty()) return true;
  // Explicit stack of (level, node); level -1 means a leaf range.
  struct Item {
    int level;
    std::size_t node;
  };
  std::vector<Item> stack;
  stack.reserve(64);
  const int top = static_cast<int>(levels_.size()) - 1;
  for (std::size_t i = 0; i < levels_[top].size(); ++i) stack.push_back({top, i});
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    if (!levels_[it.level][it.node].intersects(query)) continue;
    std::size_t first = it.node * kFanout;
    if (it.level == 0) {
      std::size_t last = std::min(first + kFanout, leaves_.size());
      for (std::size_t i = first; i < last; ++i) {
        if (leaves_[i].box.intersects(query) && !visit(leaves_[i].payload)) return false;
      }
    } else {
      std::size_t last = std::min(first + kFanout, levels_[it.level - 1].size());
      for (std::size_t i = first; i < last; ++i) stack.push_back({it.level - 1, i});
    }
  }
  return true;
}

}  // namespace xgo::spatial
