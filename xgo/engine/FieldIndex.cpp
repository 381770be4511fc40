/*
 * Maintains a hash-keyed equality index as doubly linked chains of rows: head_ maps a value hash
 * to the newest row inserted with it, next_ leads towards older rows, and prev_ holds kNone for a
 * chain head or kAbsent for a row that is not indexed. insert links a row at the chain front and
 * remove unlinks it in place, so neither walks the chain.
 */
#include "xgo/engine/FieldIndex.h"

#include <functional>

namespace xgo {

std::uint64_t FieldIndex::hash(std::string_view value) {
    return std::hash<std::string_view>{}(value);
}

void FieldIndex::reserve(std::size_t rows) {
    next_.reserve(rows);
    prev_.reserve(rows);
    head_.reserve(rows);
}

void FieldIndex::grow(std::uint32_t row) {
    if (row >= prev_.size()) {
        next_.resize(std::size_t(row) + 1, kNone);
        prev_.resize(std::size_t(row) + 1, kAbsent);
    }
}

void FieldIndex::insert(std::uint32_t row, std::string_view value) {
    grow(row);
    // A row is indexed at most once; a second insert is ignored, even with another value.
    if (prev_[row] != kAbsent) return;
    auto [it, fresh] = head_.try_emplace(hash(value), row);
    if (fresh) {
        next_[row] = kNone;
    } else {
        std::uint32_t first = it->second;
        next_[row] = first;
        prev_[first] = row;
        it->second = row;
    }
    prev_[row] = kNone;
}

void FieldIndex::remove(std::uint32_t row, std::string_view value) {
    if (!contains(row)) return;
    std::uint32_t before = prev_[row];
    std::uint32_t after = next_[row];
    if (before == kNone) {
        auto it = head_.find(hash(value));
        if (it == head_.end() || it->second != row) return;  // value does not match: leave intact
        if (after == kNone) {
            head_.erase(it);
        } else {
            it->second = after;
        }
    } else {
        next_[before] = after;
    }
    if (after != kNone) prev_[after] = before;
    prev_[row] = kAbsent;
    next_[row] = kNone;
}

}  // namespace xgo
