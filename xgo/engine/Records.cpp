/*
 * Hands out field records from a slot table, reusing freed slots and stamping each handle with its
 * slot's generation. open resets a reused record in place, get decodes and checks a handle, and
 * close and closeAllOf free slots and advance their generation so earlier handles stop resolving.
 */
#include "xgo/engine/Records.h"

namespace xgo {

namespace {
XGORECORD encode(std::uint32_t slot, std::uint32_t generation) {
    // Slot + 1 in the low 32 bits keeps a handle of slot 0 non-null; the generation sits in the
    // high 32, e.g. slot 0, generation 1 gives 0x100000001.
    return reinterpret_cast<XGORECORD>((std::uint64_t(generation) << 32) | (std::uint64_t(slot) + 1));
}
}  // namespace

XGORECORD RecordTable::open() {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = std::uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.used = true;
    Record& r = s.record;
    // Keep the vectors' capacity: records are opened by the million.
    for (std::string& v : r.values)
        v.clear();
    r.values.clear();
    r.dirty.clear();
    r.mapSerial = 0;
    r.forNewObject = false;
    r.object = 0;
    r.typeNo = r.subtypeNo = 0;
    r.subtypeSlot = 0;
    return encode(slot, s.generation);
}

Record* RecordTable::get(XGORECORD handle) {
    std::uint64_t v = reinterpret_cast<std::uintptr_t>(handle);
    std::uint64_t low = v & 0xFFFFFFFFu;
    // A low part of 0 or past the table rejects null and unknown handles before indexing.
    if (low == 0 || low > slots_.size()) return nullptr;
    Slot& s = slots_[low - 1];
    // A reused slot carries a newer generation, so a handle from its earlier use fails here.
    if (!s.used || s.generation != std::uint32_t(v >> 32)) return nullptr;
    return &s.record;
}

bool RecordTable::close(XGORECORD handle) {
    if (!get(handle)) return false;
    std::uint32_t slot = std::uint32_t((reinterpret_cast<std::uintptr_t>(handle) & 0xFFFFFFFFu) - 1);
    Slot& s = slots_[slot];
    s.used = false;
    // After wrapping, the generation restarts at 1 rather than 0, the value every slot starts
    // with.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(slot);
    return true;
}

void RecordTable::closeAllOf(std::uint32_t mapSerial) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        // Values are left in place here; open clears them when the slot is reused.
        if (s.used && s.record.mapSerial == mapSerial) {
            s.used = false;
            if (++s.generation == 0) s.generation = 1;
            free_.push_back(i);
        }
    }
}

}  // namespace xgo
