// Host object lists: ordered sets of object indexes of one map.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace xgo {

class ObjectList {
public:
    const std::vector<std::uint32_t>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }

    bool contains(std::uint32_t object) const;
    bool add(std::uint32_t object);     // false when already there
    bool remove(std::uint32_t object);  // false when absent
    void removeAll(const ObjectList& other);
    void append(const ObjectList& other);
    void clear();

    // Drops the items for which dead(object) is true.
    template <class Dead>
    void purge(Dead&& dead) {
        std::vector<std::uint32_t> kept;
        kept.reserve(items_.size());
        for (std::uint32_t o : items_) {
            if (!dead(o)) kept.push_back(o);
        }
        if (kept.size() != items_.size()) {
            items_ = std::move(kept);
            dropSet();
        }
    }

private:
    static constexpr std::size_t kLinearLimit = 16;
    void ensureSet() const;
    void dropSet();

    std::vector<std::uint32_t> items_;
    // Membership set, built once the list outgrows a linear scan.
    mutable std::unordered_set<std::uint32_t> set_;
    mutable bool setBuilt_ = false;
};

struct ListEntry {
    ObjectList list;
    std::string name;  // named lists only (UTF-8)
    bool named = false;
};

}  // namespace xgo
