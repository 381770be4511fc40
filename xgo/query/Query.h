// The host query language: compile a query text against a map, run it.
//
// Grammar (keywords are case-insensitive, blanks are free, ";" ends a text):
//
//   query     := "Select" "From" name "," name clause* [ ";" ]   (name: quoted or bare)
//   clause    := "Where" "(" expr ")"
//              | "Options" "(" [ option {"," option} ] ")"
//              | "Topo" "(" topo {"," topo} ")"
//                (clauses in any order, each at most once)
//   expr      := and { "Or" and }
//   and       := unary { "And" unary }
//   unary     := "Not" unary | "(" expr ")" | term
//   term      := field op value | field "Has" value
//              | "Position" ( "IntersectingSelection" | "IncludedInSelection" )
//   field     := "Identifier" | quoted-name | bare-name
//   op        := "=" | "<>" | "<" | ">" | "<=" | ">="
//   value     := quoted-text | number          (number: [-+]digits[.digits][e[-+]digits])
//   option    := "Memorize" | "NoMenu"
//   topo      := "OnlySelected" | "Intersecting" name | "IncludedIn" name
//
// Quoted texts (names and values): a double quote inside is written \" and a
// backslash \\ ; a backslash before any other character stays a backslash
// (so unescaped Windows paths still read as written). Whatever a quoted value
// holds, it is only ever a value: it cannot end the quotes or add conditions.
// Builders of query texts must escape values with escapeQuoted().
//
// Semantics:
//  - Text fields (character, memo, date, time) compare as text: equality is
//    byte-exact (case-sensitive), ordering by byte (code point) value.
//  - Numeric fields (integer, real, boolean) and Identifier compare
//    numerically; the value must then read as a number (compile error 17).
//  - `Has` is true when the field's text contains the value, case-sensitive
//    (byte substring); an empty value is contained in every non-empty text.
//  - An empty text field reads as "" (so `"f" = ""` finds empty fields); an
//    empty numeric field has no number and satisfies no comparison.
//  - Position IntersectingSelection / IncludedInSelection: the object
//    intersects / lies inside at least one selected object.
//  - Topo restricts the candidates: OnlySelected to selected objects,
//    Intersecting / IncludedIn "list" to objects intersecting / inside at
//    least one object of the named host list. Several Topo items all apply.
//  - The result lists each matching object once, in creation order.
//  - Memorize asks the host to put the result in its host list -2; NoMenu is
//    accepted and has no effect on the result.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xgo/query/QueryErrors.h"
#include "xgo/query/QuerySource.h"

namespace xgo::query {

struct Query;  // bound syntax tree, see Ast.h

// A query compiled against one map's schema; immutable, reusable.
class CompiledQuery {
public:
    explicit CompiledQuery(std::unique_ptr<Query> query);
    ~CompiledQuery();
    CompiledQuery(const CompiledQuery&) = delete;
    CompiledQuery& operator=(const CompiledQuery&) = delete;

    int type() const;
    int subtype() const;
    bool memorize() const;
    bool noMenu() const;
    const Query& tree() const { return *query_; }

private:
    std::unique_ptr<Query> query_;
};

// Compiles `text`. On failure returns null and fills `error` (code != 0,
// 0-based byte position in `text`, French message); on success `error` is
// reset to code 0. Never throws on any input.
std::unique_ptr<CompiledQuery> compile(std::string_view text, const QuerySource& source, QueryError& error);

struct RunResult {
    bool ok = false;            // false: `error` tells why, `ids` is empty
    std::vector<ObjectId> ids;  // matching objects, creation order, no duplicates
    bool memorize = false;      // the query asked for Memorize
    QueryError error;
};

// Evaluates a compiled query on the map behind `source`. Field equalities in
// the top-level conjunction are answered through the source's indexes,
// Position/Topo through its spatial operations; everything else by a scan of
// the subtype.
RunResult run(const CompiledQuery& query, const QuerySource& source);

// The text to place between double quotes so that the quoted text reads back
// as `value` (escapes " and \).
std::string escapeQuoted(std::string_view value);

}  // namespace xgo::query
