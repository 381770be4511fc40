// Recursive-descent parser: query text -> syntax tree (names not yet bound).
#pragma once

#include <memory>
#include <string_view>

#include "xgo/query/Ast.h"
#include "xgo/query/QueryErrors.h"

namespace xgo::query {

// Null with `error` filled when the text is not a well-formed query.
std::unique_ptr<Query> parseQuery(std::string_view text, QueryError& error);

}  // namespace xgo::query
