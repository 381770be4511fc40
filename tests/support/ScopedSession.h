#pragma once
// A host session with one empty map (decimetre, precision 0), the current
// map, destroyed with everything in it when the object goes. Header-only:
// only test programs that link libxgo include it.
#include "xgo/include/xgo.h"
#include "xgo/include/xgo_host.h"

namespace testsupport {

class ScopedSession {
public:
    explicit ScopedSession(const char* mapName = "test") : m_created(XgoSessionCreate() != 0) {
        if (m_created) m_map = XgoHostNewMap(mapName);
    }
    // The session alone, for callers that make their maps themselves (after
    // registering add-ons, say).
    struct NoMap {};
    explicit ScopedSession(NoMap) : m_created(XgoSessionCreate() != 0) {}
    bool created() const { return m_created; }
    ~ScopedSession() {
        if (m_created) XgoSessionDestroy();
    }
    ScopedSession(const ScopedSession&) = delete;
    ScopedSession& operator=(const ScopedSession&) = delete;

    // Null when the session or the map could not be made (a session was
    // already open).
    XGOMAP map() const { return m_map; }

private:
    bool m_created = false;
    XGOMAP m_map = nullptr;
};

}  // namespace testsupport
