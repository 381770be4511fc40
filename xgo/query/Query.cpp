/*
 * Ties the pieces together: compile() parses the text, binds its names against a QuerySource and
 * wraps the tree in an immutable CompiledQuery. run() passes that tree to the evaluator, and the
 * accessors read the tree's fields.
 */
#include "xgo/query/Query.h"

#include "xgo/query/Ast.h"
#include "xgo/query/Binder.h"
#include "xgo/query/Evaluator.h"
#include "xgo/query/Parser.h"

namespace xgo::query {

CompiledQuery::CompiledQuery(std::unique_ptr<Query> query) : query_(std::move(query)) {}
CompiledQuery::~CompiledQuery() = default;

int CompiledQuery::type() const {
    return query_->type;
}
int CompiledQuery::subtype() const {
    return query_->subtype;
}
bool CompiledQuery::memorize() const {
    return query_->memorize;
}
bool CompiledQuery::noMenu() const {
    return query_->noMenu;
}

std::unique_ptr<CompiledQuery> compile(std::string_view text, const QuerySource& source, QueryError& error) {
    // The reset ensures that a successful compile leaves code 0 even when `error` held an earlier
    // failure.
    error = QueryError{};
    auto query = parseQuery(text, error);
    if (!query) return nullptr;
    if (!bindQuery(*query, source, error)) return nullptr;
    return std::make_unique<CompiledQuery>(std::move(query));
}

RunResult run(const CompiledQuery& query, const QuerySource& source) {
    return evaluateQuery(query.tree(), source);
}

// Adds no surrounding quotes. `a"b\c` becomes `a\"b\\c`; the reserve of two extra bytes is only an
// initial capacity.
std::string escapeQuoted(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace xgo::query
