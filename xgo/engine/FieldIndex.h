// Equality index of one field of one subtype: value hash -> chain of rows.
//
// Rows with the same hash are linked through two arrays, so inserting and
// removing a row costs O(1) whatever the number of equal values; a lookup
// walks the chain of the value's hash (callers compare the real values).
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xgo {

class FieldIndex {
public:
    static std::uint64_t hash(std::string_view value);

    void reserve(std::size_t rows);
    void insert(std::uint32_t row, std::string_view value);
    void remove(std::uint32_t row, std::string_view value);
    bool contains(std::uint32_t row) const { return row < prev_.size() && prev_[row] != kAbsent; }

    // Calls visit(row) for every row whose value hashes like `value`.
    template <class Visit>
    void forEachCandidate(std::string_view value, Visit&& visit) const {
        auto it = head_.find(hash(value));
        if (it == head_.end()) return;
        for (std::uint32_t row = it->second; row != kNone; row = next_[row])
            visit(row);
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;    // end of chain / chain head
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFEu;  // row not indexed
    void grow(std::uint32_t row);

    std::unordered_map<std::uint64_t, std::uint32_t> head_;
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> prev_;
};

}  // namespace xgo
