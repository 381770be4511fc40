/*
 * Implements an insertion-ordered set of object indexes. items_ keeps the order. set_ is a
 * membership set that is built only when a lookup meets more than kLinearLimit items. add and
 * remove then keep it in step, until clear, append into an empty list, or a purge that removes
 * items drops it.
 */
#include "xgo/engine/Lists.h"

#include <algorithm>

namespace xgo {

void ObjectList::ensureSet() const {
    if (setBuilt_) return;
    set_.clear();
    set_.reserve(items_.size() * 2);
    set_.insert(items_.begin(), items_.end());
    setBuilt_ = true;
}

bool ObjectList::contains(std::uint32_t object) const {
    // Up to kLinearLimit items, a scan stands in for building the set.
    if (!setBuilt_ && items_.size() <= kLinearLimit) {
        return std::find(items_.begin(), items_.end(), object) != items_.end();
    }
    ensureSet();
    return set_.count(object) != 0;
}

bool ObjectList::add(std::uint32_t object) {
    if (contains(object)) return false;
    items_.push_back(object);
    if (setBuilt_) set_.insert(object);
    return true;
}

bool ObjectList::remove(std::uint32_t object) {
    auto it = std::find(items_.begin(), items_.end(), object);
    if (it == items_.end()) return false;
    // erase keeps the remaining items in their order.
    items_.erase(it);
    if (setBuilt_) set_.erase(object);
    return true;
}

void ObjectList::removeAll(const ObjectList& other) {
    if (other.items_.empty() || items_.empty()) return;
    other.ensureSet();
    purge([&](std::uint32_t o) { return other.set_.count(o) != 0; });
}

void ObjectList::append(const ObjectList& other) {
    if (&other == this) return;
    if (items_.empty()) {
        // other holds no duplicates, so a plain copy is enough, but the old membership set no
        // longer matches and is dropped.
        items_ = other.items_;
        dropSet();
        return;
    }
    items_.reserve(items_.size() + other.items_.size());
    for (std::uint32_t o : other.items_)
        add(o);
}

void ObjectList::clear() {
    items_.clear();
    dropSet();
}

void ObjectList::dropSet() {
    // Give the buckets back: clearing in place would keep (and wipe on every
    // later clear) the bucket array of the largest content the list ever had.
    if (set_.bucket_count() > 64) {
        std::unordered_set<std::uint32_t>().swap(set_);
    } else {
        set_.clear();
    }
    setBuilt_ = false;
}

}  // namespace xgo
