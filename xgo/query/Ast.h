// Syntax tree of a query, filled by the parser and bound by the binder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xgo/query/QuerySource.h"

namespace xgo::query {

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Has };

enum class SpatialRelation { Intersecting, IncludedIn };

struct Expr {
    enum class Kind { Or, And, Not, Compare, Position };

    Kind kind = Kind::Compare;
    int position = 0;  // where the node starts in the text

    // Or / And: two or more children; Not: one.
    std::vector<std::unique_ptr<Expr>> children;

    // Compare
    CompareOp op = CompareOp::Equal;
    std::string fieldName;
    int fieldPosition = 0;
    bool isIdentifier = false;
    FieldInfo field;        // bound
    std::string valueText;  // the value as written (unescaped)
    int valuePosition = 0;
    bool valueIsNumberLiteral = false;
    double number = 0;  // bound for numeric comparisons

    // Position
    SpatialRelation relation = SpatialRelation::Intersecting;

    bool numeric() const { return isIdentifier || isNumericField(field.typeCode); }
};

struct TopoItem {
    enum class Kind { OnlySelected, Intersecting, IncludedIn };
    Kind kind = Kind::OnlySelected;
    std::string listName;
    int position = 0;
};

struct Query {
    std::string typeName;
    int typePosition = 0;
    std::string subtypeName;
    int subtypePosition = 0;
    int type = 0;                 // bound
    int subtype = 0;              // bound
    std::unique_ptr<Expr> where;  // null: every object
    bool memorize = false;
    bool noMenu = false;
    std::vector<TopoItem> topo;
};

}  // namespace xgo::query
