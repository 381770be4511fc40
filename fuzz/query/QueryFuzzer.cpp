// Compiles arbitrary text as a query against a small map and runs what
// compiles. Checks that errors are well-formed and results are sane, and that
// any value, once escaped, reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "tests/xgo/query/FakeQuerySource.h"
#include "xgo/query/Ast.h"
#include "xgo/query/Query.h"

using namespace xgo::query;
using xgo::query::testing::FakeQuerySource;

namespace {

// Built once, on the first call, and shared by every input. The four objects of subtype 10 are
// added with identifiers out of numeric order (50, 7, 33). Object 33 holds an empty name and a
// non-numeric "x" in an integer field. Object 7's name contains double quotes.
FakeQuerySource& tinyMap() {
    static FakeQuerySource map = [] {
        FakeQuerySource m;
        m.addType("Voirie", 1);
        m.addSubtype(1, "Rue", 10).fields = {{"Nom", {1, XGO_FIELD_CHARACTER}},
                                             {"Longueur", {2, XGO_FIELD_REAL}},
                                             {"Numero", {3, XGO_FIELD_INTEGER}},
                                             {"Voisins", {4, XGO_FIELD_MEMO}}};
        m.addSubtype(1, "Quartier", 11).fields = {{"Nom", {1, XGO_FIELD_CHARACTER}}};
        m.addObject(50, 1, 10, {0, 0, 10, 10}, {{1, "Rue de la Paix"}, {2, "120.5"}, {3, "1"}, {4, "12;3"}});
        m.addObject(7, 1, 10, {20, 0, 30, 10}, {{1, "Avenue \"Foch\""}, {2, "80"}, {3, "2"}});
        m.addObject(33, 1, 10, {0, 20, 10, 30}, {{1, ""}, {2, ""}, {3, "x"}});
        m.addObject(200, 1, 11, {0, 0, 25, 25}, {{1, "Centre"}});
        m.selection = {7, 200};
        m.lists["L"] = {200};
        return m;
    }();
    return map;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const FakeQuerySource& map = tinyMap();

    QueryError error;
    auto compiled = compile(text, map, error);
    if (!compiled) {
        // A refused text must carry a non-zero code and a message. Its position may equal size, so
        // an error found at the very end of the text is allowed.
        check(error.code != 0 && !error.message.empty());
        check(error.position >= 0 && static_cast<size_t>(error.position) <= size);
    } else {
        check(error.code == 0);
        // Anything that compiles must also run without failure against the same map.
        RunResult result = run(*compiled, map);
        check(result.ok);
        // Each result must be distinct and of the compiled type and subtype, and results must come
        // in strictly rising creation order. The first id skips the comparison, because last
        // starts at 0.
        std::unordered_set<ObjectId> seen;
        std::uint64_t last = 0;
        for (ObjectId id : result.ids) {
            check(seen.insert(id).second);
            check(map.isObjectOf(id, compiled->type(), compiled->subtype()));
            check(seen.size() == 1 || map.creationOrder(id) > last);
            last = map.creationOrder(id);
        }
    }

    // Whatever the bytes, an escaped value stays one value.
    const std::string quoted = "Select From \"Voirie\", \"Rue\" Where (\"Nom\" = \"" + escapeQuoted(text) + "\")";
    // Any bytes, escaped into the string value of a where clause, must compile. The parsed value
    // must equal the raw text, so quotes or backslashes in the input never end the literal early.
    // The error object is reused from the first compile.
    auto valueQuery = compile(quoted, map, error);
    check(valueQuery && valueQuery->tree().where && valueQuery->tree().where->valueText == text);
    return 0;
}
