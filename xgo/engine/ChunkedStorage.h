// Append-only storage in fixed-size chunks: growing never moves or copies
// what is stored (a plain vector would copy a million objects and fault its
// pages in again at every doubling), and references stay valid.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "xgo/spatial/Geometry.h"

namespace xgo {

template <class T, unsigned ChunkBits = 16>
class ChunkedVector {
public:
    static constexpr std::size_t kChunk = std::size_t(1) << ChunkBits;

    ChunkedVector() = default;
    explicit ChunkedVector(std::size_t n) { resize(n); }
    // Moving leaves the source empty, not claiming rows it no longer holds
    // (the vector of columns moves them when it grows).
    ChunkedVector(ChunkedVector&& other) noexcept
        : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {}
    ChunkedVector& operator=(ChunkedVector&& other) noexcept {
        chunks_ = std::move(other.chunks_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return chunks_[i >> ChunkBits][i & (kChunk - 1)]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> ChunkBits][i & (kChunk - 1)]; }

    T& emplace_back() {
        if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<T[]>(kChunk));
        return (*this)[size_++];
    }
    void push_back(const T& v) { emplace_back() = v; }
    void resize(std::size_t n) {
        while (size_ < n)
            emplace_back();
        // Shrinking is not needed by the engine: storage is append-only.
    }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

// Outline points: each object's points are one contiguous run inside a
// chunk (or, for huge outlines, an allocation of their own).
class PointStore {
public:
    using Point = spatial::Point;

    // Stores the points; answers the reference of the run.
    std::uint64_t append(std::span<const Point> pts);
    Point* at(std::uint64_t ref) {
        return ref & kBig ? big_[ref & ~kBig].get() : chunks_[ref >> kBits].get() + (ref & (kChunk - 1));
    }
    const Point* at(std::uint64_t ref) const { return const_cast<PointStore*>(this)->at(ref); }

private:
    static constexpr unsigned kBits = 16;
    static constexpr std::size_t kChunk = std::size_t(1) << kBits;
    static constexpr std::uint64_t kBig = std::uint64_t(1) << 63;

    std::vector<std::unique_ptr<Point[]>> chunks_;
    std::size_t used_ = kChunk;  // points used in the last chunk
    std::vector<std::unique_ptr<Point[]>> big_;
};

}  // namespace xgo
