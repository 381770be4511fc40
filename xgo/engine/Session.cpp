/*
 * Keeps the single process-wide host session, which owns the open maps, field records, compiled
 * queries and listeners. Maps and queries are reached from outside through integer handles taken
 * from counters and looked up on each call, so an unknown or closed handle gives null rather than
 * a dangling pointer. Closing a map runs the closing listeners while it is intact, then drops its
 * records and queries, and only then destroys it.
 */
#include "xgo/engine/Session.h"

#include <stdexcept>

#include "xgo/query/Query.h"

namespace xgo {

namespace {
std::unique_ptr<Session> g_session;
// Process-wide so that handles of a destroyed session never match a new one.
std::uint32_t g_nextMapSerial = 1;
// Query ids start at 1 and are never reused, so a query handle is never null and a freed one never
// matches a later query.
std::uint64_t g_nextQuery = 1;
}  // namespace

Session* Session::get() {
    return g_session.get();
}

Session& Session::create() {
    // One session at a time; destroy runs the destructor, which closes every map first.
    if (g_session) throw std::logic_error("a host session already exists");
    g_session.reset(new Session());
    return *g_session;
}

void Session::destroy() {
    g_session.reset();
}

Session::Session() = default;

Session::~Session() {
    // Closes from the back so each closeMap call finds its map at the end; closing listeners run
    // for every map.
    while (!maps_.empty())
        closeMap(*maps_.back());
}

Map& Session::newMap(std::string name) {
    // The cap matches mapSerialOf, which treats any larger value as no map.
    if (g_nextMapSerial > 0xFFFFFFu) throw std::length_error("too many maps opened");
    maps_.push_back(std::make_unique<Map>(*this, g_nextMapSerial++, std::move(name)));
    current_ = maps_.back().get();
    return *current_;
}

bool Session::closeMap(Map& map) {
    for (std::size_t i = 0; i < maps_.size(); ++i) {
        if (maps_[i].get() != &map) continue;
        // Listeners run before records and queries are dropped and before destruction, so they can
        // still read the map.
        for (auto& l : closingListeners_)
            l(map);
        records_.closeAllOf(map.serial());
        for (auto it = queries_.begin(); it != queries_.end();) {
            // erase answers the next iterator, which keeps the walk valid while removing.
            it = it->second.mapSerial == map.serial() ? queries_.erase(it) : std::next(it);
        }
        // Moved out first, so the map is destroyed on leaving this block, after it has left maps_.
        std::unique_ptr<Map> doomed = std::move(maps_[i]);
        maps_.erase(maps_.begin() + std::ptrdiff_t(i));
        // The current map falls back to the last one still open, or null when none is.
        if (current_ == &map) current_ = maps_.empty() ? nullptr : maps_.back().get();
        return true;
    }
    return false;
}

Map* Session::map(XGOMAP handle) const {
    std::uint32_t serial = mapSerialOf(handle);
    // Serial 0 stands for a null or out-of-range handle.
    if (serial == 0) return nullptr;
    for (const auto& m : maps_) {
        if (m->serial() == serial) return m.get();
    }
    return nullptr;
}

void Session::onMapClosing(std::function<void(Map&)> listener) {
    closingListeners_.push_back(std::move(listener));
}

void Session::onObjectDeleted(std::function<void(Map&, std::uint32_t)> listener) {
    deletedListeners_.push_back(std::move(listener));
}

void Session::notifyObjectDeleted(Map& map, std::uint32_t index) {
    for (auto& l : deletedListeners_)
        l(map, index);
}

XGOQUERY Session::addQuery(std::uint32_t mapSerial, std::unique_ptr<query::CompiledQuery> q) {
    std::uint64_t id = g_nextQuery++;
    QueryEntry& e = queries_[id];
    e.mapSerial = mapSerial;
    e.compiled = std::move(q);
    return reinterpret_cast<XGOQUERY>(std::uintptr_t(id));
}

QueryEntry* Session::query(XGOQUERY handle) {
    auto it = queries_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == queries_.end() ? nullptr : &it->second;
}

bool Session::freeQuery(XGOQUERY handle) {
    return queries_.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0;
}

}  // namespace xgo
