/*
 * Keeps, per map serial, the stored layouts with their next free number, and the working copies
 * addressed by XGOLAYOUT handles. current() hands out one store per session and replaces it when
 * the session changes or its binding expires. bind() hooks the session's map-closing event so that
 * dropMap() discards a closed map's layouts and copies. put(), find() and remove() work on a map's
 * list; open() and copy() work on the copies, and open() evicts the oldest first.
 */
#include "xgo/layout/LayoutStore.h"

#include <algorithm>

#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"

namespace xgo::layout {

// Ties the store to one session: the session's listener holds the only
// strong reference, so when the session goes the binding expires.
struct LayoutStore::Binding {
    // Set to null by the store's destructor, so a listener that outlives the store does nothing.
    LayoutStore* store = nullptr;
};

LayoutStore& LayoutStore::current() {
    static std::unique_ptr<LayoutStore> slot;
    Session* session = Session::get();
    // A store bound to a session is replaced once its listener is gone or another session is
    // current. A store made while no session existed stays, and is bound below once a session
    // appears.
    if (slot && slot->session_ && (slot->binding_.expired() || slot->session_ != session)) slot.reset();
    if (!slot) slot = std::make_unique<LayoutStore>();
    if (!slot->session_ && session) slot->bind(*session);
    return *slot;
}

void LayoutStore::bind(Session& session) {
    auto binding = std::make_shared<Binding>();
    binding->store = this;
    binding_ = binding;
    session_ = &session;
    // The lambda owns the shared Binding; binding_ only observes it, so the store sees expiry when
    // the session drops the listener.
    session.onMapClosing([binding](Map& map) {
        if (binding->store) binding->store->dropMap(map.serial());
    });
}

LayoutStore::~LayoutStore() {
    // lock() succeeds only while the session's listener still exists.
    if (auto binding = binding_.lock()) binding->store = nullptr;
}

StoredLayout* LayoutStore::find(std::uint32_t mapSerial, long number) {
    auto& list = layoutsOf(mapSerial);
    auto it = std::find_if(list.begin(), list.end(), [&](const StoredLayout& s) { return s.number == number; });
    return it == list.end() ? nullptr : &*it;
}

StoredLayout* LayoutStore::findByName(std::uint32_t mapSerial, const std::string& name) {
    auto& list = layoutsOf(mapSerial);
    auto it = std::find_if(list.begin(), list.end(), [&](const StoredLayout& s) { return s.layout.name == name; });
    return it == list.end() ? nullptr : &*it;
}

long LayoutStore::put(std::uint32_t mapSerial, Layout layout, long number) {
    // Replacing keeps the stored number and ignores `number`.
    if (StoredLayout* existing = findByName(mapSerial, layout.name)) {
        existing->layout = std::move(layout);
        return existing->number;
    }
    MapLayouts& m = maps_[mapSerial];
    // For a map whose next is 3: number=5 (free) stores 5 and sets next to 6; number=2 (taken) or
    // 0 stores 3 and sets next to 4.
    if (number <= 0 || find(mapSerial, number)) number = m.next;
    m.next = std::max(m.next, number + 1);
    m.layouts.push_back({number, std::move(layout)});
    return number;
}

bool LayoutStore::remove(std::uint32_t mapSerial, long number) {
    auto& list = layoutsOf(mapSerial);
    auto it = std::find_if(list.begin(), list.end(), [&](const StoredLayout& s) { return s.number == number; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Also erases every working copy opened from that map, so copy() then answers null for their
// handles.
void LayoutStore::dropMap(std::uint32_t mapSerial) {
    maps_.erase(mapSerial);
    for (auto it = copies_.begin(); it != copies_.end();)
        it = it->second.mapSerial == mapSerial ? copies_.erase(it) : std::next(it);
}

XGOLAYOUT LayoutStore::open(std::uint32_t mapSerial, const Layout& layout) {
    // Evicts the oldest copies until there is room, so at most kMaxWorkingCopies remain after the
    // insertion; with 64 open, the next open erases the first.
    while (order_.size() >= kMaxWorkingCopies) {
        copies_.erase(order_.front());
        order_.pop_front();
    }
    // Process-wide numbering: a handle of an ended session never names a new copy.
    static std::uintptr_t next = 1;
    // The handle is this number cast to a pointer type; copy() only looks it up and never
    // dereferences it.
    const std::uintptr_t id = next++;
    copies_[id] = WorkingCopy{mapSerial, layout, 0};
    order_.push_back(id);
    return reinterpret_cast<XGOLAYOUT>(id);
}

WorkingCopy* LayoutStore::copy(XGOLAYOUT handle) {
    auto it = copies_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == copies_.end() ? nullptr : &it->second;
}

}  // namespace xgo::layout
