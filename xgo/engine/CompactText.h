// One stored field value: 16 bytes, texts up to 15 bytes held in place.
//
// Field values are short (page numbers, cell names, identifiers) and a map
// holds millions of them; std::string takes 32 bytes for the same. Longer
// texts get an allocation of their own. Always NUL-terminated (c_str).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace xgo {

class CompactText {
public:
    static constexpr std::size_t kInline = 15;

    CompactText() { reset(); }
    CompactText(std::string_view text) { set(text); }
    CompactText(const CompactText& other) { set(other.view()); }
    CompactText(CompactText&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.reset();
    }
    CompactText& operator=(const CompactText& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.reset();
        }
        return *this;
    }
    CompactText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    ~CompactText() { release(); }

    void assign(std::string_view text) {
        if (text.data() >= data() && text.data() < data() + size()) {
            // a part of this very text: copy it out first
            std::string copy(text);
            release();
            set(copy);
            return;
        }
        release();
        set(text);
    }
    void clear() {
        release();
        reset();
    }

    std::size_t size() const { return large() ? heapSize() : kInline - bytes_[kInline]; }
    bool empty() const { return size() == 0; }
    const char* data() const { return large() ? heapData() : reinterpret_cast<const char*>(bytes_); }
    const char* c_str() const { return data(); }
    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    friend bool operator==(const CompactText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const CompactText& a, const CompactText& b) { return a.view() == b.view(); }

private:
    static constexpr unsigned char kLarge = 0xFF;
    bool large() const { return bytes_[kInline] == kLarge; }
    char* heapData() const {
        char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    std::size_t heapSize() const {
        std::uint32_t n;
        std::memcpy(&n, bytes_ + sizeof(char*), sizeof n);
        return n;
    }
    // Empty, without freeing anything.
    void reset() {
        bytes_[0] = 0;
        bytes_[kInline] = kInline;  // 15 - size: the terminating NUL of a full text
    }
    void release() {
        if (large()) {
            delete[] heapData();
            reset();
        }
    }
    // Expects nothing held on the heap.
    void set(std::string_view text) {
        if (text.size() <= kInline) {
            std::memcpy(bytes_, text.data(), text.size());
            bytes_[text.size()] = 0;
            bytes_[kInline] = static_cast<unsigned char>(kInline - text.size());
            return;
        }
        char* p = new char[text.size() + 1];
        std::memcpy(p, text.data(), text.size());
        p[text.size()] = 0;
        const auto n = static_cast<std::uint32_t>(text.size());
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + sizeof(char*), &n, sizeof n);
        bytes_[kInline] = kLarge;
    }

    unsigned char bytes_[16];
};

static_assert(sizeof(CompactText) == 16);

}  // namespace xgo
