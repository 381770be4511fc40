#pragma once
// A host session with one empty map (decimetre, precision 0), the current
// map, destroyed with everything in it when the object goes. Header-only:
// only test programs that link libxgo include it.
#include <utility>
#include <vector>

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

// A subtype of `kind` and its fields (name, field type code) made in one
// XgoCreateSchema call; {type, subtype} numbers, {0, 0} when refused.
inline std::pair<short, short> createSubtype(XGOMAP map, const wchar_t* type, const wchar_t* subtype, short kind,
                                             const std::vector<std::pair<const wchar_t*, short>>& fields = {}) {
    std::vector<SchemaRecord> records(fields.size() + 1);
    for (SchemaRecord& r : records) {
        r.typeName = type;
        r.subtypeName = subtype;
    }
    records[0].code = kind;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        records[i + 1].fieldName = fields[i].first;
        records[i + 1].code = fields[i].second;
    }
    if (!XgoCreateSchema(map, long(records.size()), records.data())) return {0, 0};
    return {records[0].typeNo, records[0].subtypeNo};
}

}  // namespace testsupport
