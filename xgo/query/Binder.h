// Resolves the names of a parsed query against a map's schema and lists.
#pragma once

#include <optional>
#include <string_view>

#include "xgo/query/Ast.h"
#include "xgo/query/QueryErrors.h"
#include "xgo/query/QuerySource.h"

namespace xgo::query {

// Fills the type, subtype and field numbers and the numeric values; false
// with `error` filled for an unknown name or a value that is not a number.
bool bindQuery(Query& query, const QuerySource& source, QueryError& error);

// Reads a value as a number: optional blanks, optional sign, digits with an
// optional "." fraction and exponent; nothing else (no locale, no inf/nan).
std::optional<double> parseNumber(std::string_view text);

}  // namespace xgo::query
