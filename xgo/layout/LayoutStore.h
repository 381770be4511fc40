// The print layouts of each map of the session, and the working copies
// handed out by XgoOpenLayout.
//
// A map keeps its layouts numbered from 1 in creation order; numbers are
// never reused while the map is open. Opening a layout gives a working copy:
// edits through its handle change the copy only, until it is saved under a
// name; opening the same layout again starts from the stored one. The most
// recent kMaxWorkingCopies copies stay valid, older handles fail cleanly, so
// a print run of any length keeps a bounded number of copies.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "xgo.h"
#include "xgo/layout/Layout.h"

namespace xgo {
class Map;
class Session;
}  // namespace xgo

namespace xgo::layout {

struct StoredLayout {
    long number = 0;
    Layout layout;
};

struct WorkingCopy {
    std::uint32_t mapSerial = 0;
    Layout layout;
    long lastSheet = 0;  // sheet of the print run this copy last printed, 0 none
};

inline constexpr std::size_t kMaxWorkingCopies = 64;

class LayoutStore {
public:
    LayoutStore() = default;
    LayoutStore(const LayoutStore&) = delete;
    LayoutStore& operator=(const LayoutStore&) = delete;
    // Unhooks from the session, which may outlive the store at exit.
    ~LayoutStore();

    // The store of the current session (a new one once the session changes).
    static LayoutStore& current();

    std::vector<StoredLayout>& layoutsOf(std::uint32_t mapSerial) { return maps_[mapSerial].layouts; }
    StoredLayout* find(std::uint32_t mapSerial, long number);
    StoredLayout* findByName(std::uint32_t mapSerial, const std::string& name);
    // Stores `layout` under its name: replaces the layout of that name
    // (keeping its number) or adds it with the next number (or `number` when
    // free). Answers the number.
    long put(std::uint32_t mapSerial, Layout layout, long number = 0);
    bool remove(std::uint32_t mapSerial, long number);
    void dropMap(std::uint32_t mapSerial);

    XGOLAYOUT open(std::uint32_t mapSerial, const Layout& layout);
    WorkingCopy* copy(XGOLAYOUT handle);

private:
    struct MapLayouts {
        std::vector<StoredLayout> layouts;
        long next = 1;
    };
    struct Binding;
    void bind(Session& session);

    std::unordered_map<std::uint32_t, MapLayouts> maps_;
    std::unordered_map<std::uintptr_t, WorkingCopy> copies_;
    std::deque<std::uintptr_t> order_;  // oldest copy first
    Session* session_ = nullptr;
    std::weak_ptr<Binding> binding_;
};

}  // namespace xgo::layout
