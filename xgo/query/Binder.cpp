/*
 * Resolves a parsed query against a QuerySource. bindQuery looks up the type, then the subtype
 * within that type, then binds the where tree, then checks each named topo list, stopping at the
 * first failure. Binding writes its results into the tree in place, so a failure can leave the
 * query partly bound. parseNumber is the strict number reader bindExpr uses for the values of
 * numeric comparisons.
 */
#include "xgo/query/Binder.h"

#include <charconv>
#include <cmath>

namespace xgo::query {
namespace {

// Always answers false, so that callers can write `return fail(...)`.
bool fail(QueryError& error, int code, int position, std::string_view detail) {
    error.code = code;
    error.position = position;
    error.message = queryErrorText(code, detail);
    return false;
}

// Logical nodes bind their children depth first and stop at the first error; Position nodes have
// no names to bind.
bool bindExpr(Expr& expr, const Query& query, const QuerySource& source, QueryError& error) {
    switch (expr.kind) {
        case Expr::Kind::Or:
        case Expr::Kind::And:
        case Expr::Kind::Not:
            for (auto& child : expr.children) {
                if (!bindExpr(*child, query, source, error)) return false;
            }
            return true;
        case Expr::Kind::Position:
            return true;
        case Expr::Kind::Compare:
            break;
    }
    // Identifier comparisons use a built-in integer field, so they are always numeric.
    if (expr.isIdentifier) {
        expr.field = FieldInfo{XGO_FIELD_IDENTIFIER, XGO_FIELD_INTEGER};
    } else {
        auto field = source.findField(query.type, query.subtype, expr.fieldName);
        if (!field) return fail(error, kErrUnknownField, expr.fieldPosition, expr.fieldName);
        expr.field = *field;
    }
    // Has keeps its value as written, even on a numeric field. Every other numeric comparison
    // needs a value parseNumber accepts: "12" binds to 12, while "abc" fails with
    // kErrNumberExpected at the value's position.
    if (expr.op != CompareOp::Has && expr.numeric()) {
        auto number = parseNumber(expr.valueText);
        if (!number) return fail(error, kErrNumberExpected, expr.valuePosition, expr.valueText);
        expr.number = *number;
    }
    return true;
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Only spaces and tabs are trimmed.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and hex forms: only digits or "." may start.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return std::nullopt;
    double value = 0;
    // The general format accepts both fixed and exponent forms, so " 1.5e3 " gives 1500. Trailing
    // text such as "1.5x" leaves end short and fails, and a value too large for a double fails
    // with result_out_of_range.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    // The sign is applied after parsing; "+-5" has already been rejected because '-' cannot start
    // the digits.
    return negative ? -value : value;
}

bool bindQuery(Query& query, const QuerySource& source, QueryError& error) {
    auto type = source.findType(query.typeName);
    if (!type) return fail(error, kErrUnknownType, query.typePosition, query.typeName);
    query.type = *type;
    auto subtype = source.findSubtype(query.type, query.subtypeName);
    if (!subtype) return fail(error, kErrUnknownSubtype, query.subtypePosition, query.subtypeName);
    query.subtype = *subtype;
    if (query.where && !bindExpr(*query.where, query, source, error)) return false;
    for (const TopoItem& item : query.topo) {
        // OnlySelected needs no list; every other topo item needs its named list to exist.
        if (item.kind != TopoItem::Kind::OnlySelected && !source.namedList(item.listName)) {
            return fail(error, kErrUnknownList, item.position, item.listName);
        }
    }
    return true;
}

}  // namespace xgo::query
