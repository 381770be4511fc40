// Runs a bound query against the map behind a QuerySource.
#pragma once

#include "xgo/query/Ast.h"
#include "xgo/query/Query.h"

namespace xgo::query {

RunResult evaluateQuery(const Query& query, const QuerySource& source);

}  // namespace xgo::query
