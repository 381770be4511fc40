// C entry points: compile, run and free host queries.
#include "xgo/engine/Api.h"
#include "xgo/engine/QueryBridge.h"
#include "xgo/query/Query.h"

using namespace xgo;
using namespace xgo::api;

namespace {

// Characters of UTF-8 `text` before byte offset `bytes` (the caller's text
// is ANSI: one character per byte).
long characterOffset(std::string_view text, int bytes) {
    if (bytes <= 0) return 0;
    long chars = 0;
    for (std::size_t i = 0; i < text.size() && i < std::size_t(bytes); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
    }
    return chars;
}

}  // namespace

extern "C" {

XGOQUERY XgoCompileQuery(XGOMAP map, const char* text, long* errorCode, long* errorPosition) {
    // Until compiled, the answer is a failure.
    if (errorCode) *errorCode = query::kErrNotCompiled;
    if (errorPosition) *errorPosition = 0;
    return guarded<XGOQUERY>(nullptr, [&]() -> XGOQUERY {
        Map* m = mapOf(map);
        if (!m || !text) return nullptr;
        std::string utf8 = fromAnsi(text);
        QueryBridge bridge(*m);
        query::QueryError error;
        std::unique_ptr<query::CompiledQuery> q = query::compile(utf8, bridge, error);
        LastQueryError& last = Session::get()->lastQueryError();
        if (!q) {
            last.code = error.code != 0 ? error.code : long(query::kErrEmptyQuery);
            last.position = characterOffset(utf8, error.position);
            last.message = error.message;
            if (errorCode) *errorCode = last.code;
            if (errorPosition) *errorPosition = last.position;
            return nullptr;
        }
        if (errorCode) *errorCode = 0;
        if (errorPosition) *errorPosition = 0;
        return Session::get()->addQuery(m->serial(), std::move(q));
    });
}

int XgoRunQuery(XGOMAP map, XGOQUERY handle) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || !handle) return 0;
        QueryEntry* e = Session::get()->query(handle);
        if (!e || e->mapSerial != m->serial() || !e->compiled) return 0;
        QueryBridge bridge(*m);
        query::RunResult r = query::run(*e->compiled, bridge);
        if (!r.ok) return 0;
        e->lastResult.clear();
        for (query::ObjectId id : r.ids) {
            if (auto i = m->liveIndexOfId(id)) e->lastResult.push_back(*i);
        }
        if (r.memorize) {
            ObjectList& memo = m->memorized();
            memo.clear();
            for (std::uint32_t i : e->lastResult)
                memo.add(i);
        }
        return 1;
    });
}

int XgoFreeQuery(XGOQUERY handle) {
    return guarded(0, [&] {
        Session* s = Session::get();
        return s && handle && s->freeQuery(handle) ? 1 : 0;
    });
}

long XgoGetQueryError(long errorCode, long errorPosition, char* buffer, long size) {
    return guarded(0L, [&] {
        if (errorCode == 0) return 0L;
        Session* s = Session::get();
        std::string text;
        if (s && s->lastQueryError().code == errorCode && s->lastQueryError().position == errorPosition) {
            text = s->lastQueryError().message;
        } else {
            text = query::queryErrorText(int(errorCode));
        }
        if (text.empty()) return 0L;
        return copyAnsiWithNul(text, buffer, size);
    });
}

}  // extern "C"
