// The host session: one per process. Owns the maps, the current map, open
// records, compiled queries and the GEOS context.
//
// Host applications and tests create it (Session::create or
// XgoSessionCreate) and destroy it at the end; xgo.h functions act on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "xgo.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Records.h"
#include "xgo/spatial/Geometry.h"

namespace xgo::query {
class CompiledQuery;
}

namespace xgo {

struct QueryEntry {
    std::uint32_t mapSerial = 0;
    std::unique_ptr<query::CompiledQuery> compiled;
    std::vector<std::uint32_t> lastResult;  // object indexes of the last run
};

struct LastQueryError {
    long code = 0;
    long position = 0;    // in characters of the text as the caller passed it
    std::string message;  // UTF-8
};

class Session {
public:
    // The session in force; null when none.
    static Session* get();
    // Creates the process's session; throws std::logic_error when one exists.
    static Session& create();
    static void destroy();

    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- Maps ----------------------------------------------------------------
    Map& newMap(std::string name);
    bool closeMap(Map& map);
    Map* map(XGOMAP handle) const;  // null for null, stale or unknown handles
    Map* currentMap() const { return current_; }
    void setCurrentMap(Map* map) { current_ = map; }
    const std::vector<std::unique_ptr<Map>>& maps() const { return maps_; }

    // Hooks for other parts of the host (display state, documents): called
    // just before a map is destroyed, and after an object was deleted.
    void onMapClosing(std::function<void(Map&)> listener);
    void onObjectDeleted(std::function<void(Map&, std::uint32_t)> listener);
    void notifyObjectDeleted(Map& map, std::uint32_t index);

    // ---- Shared resources ----------------------------------------------------
    long allocateListNumber() { return nextList_++; }
    RecordTable& records() { return records_; }
    const spatial::GeosContext& geos() const { return geos_; }

    // ---- Queries -------------------------------------------------------------
    XGOQUERY addQuery(std::uint32_t mapSerial, std::unique_ptr<query::CompiledQuery> q);
    QueryEntry* query(XGOQUERY handle);
    bool freeQuery(XGOQUERY handle);
    LastQueryError& lastQueryError() { return lastQueryError_; }

private:
    Session();

    std::vector<std::unique_ptr<Map>> maps_;
    Map* current_ = nullptr;
    std::vector<std::function<void(Map&)>> closingListeners_;
    std::vector<std::function<void(Map&, std::uint32_t)>> deletedListeners_;
    long nextList_ = 1;
    RecordTable records_;
    spatial::GeosContext geos_;
    std::unordered_map<std::uint64_t, QueryEntry> queries_;
    LastQueryError lastQueryError_;
};

}  // namespace xgo
