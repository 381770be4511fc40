// The map as the query compiler and evaluator see it.
//
// The engine implements QuerySource over its maps; the query code never sees
// engine classes. Every operation is const and must not throw for ids that are
// unknown or deleted: it answers "nothing" (nullopt, empty list, false).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <xgo.h>

namespace xgo::query {

// Opaque object identity, stable while the map is open (never reused).
using ObjectId = std::uint64_t;

// Field type codes are those of the host schema (XGO_FIELD_* of xgo.h); the
// object identifier system field (the `Identifier` keyword of the language)
// is XGO_FIELD_IDENTIFIER, read with readNumber/readText like any field.

struct FieldInfo {
    int number = 0;    // field number in the subtype, or a system field number
    int typeCode = 0;  // XGO_FIELD_* code
};

// How a field compares: codes 2, 3 and 4 (boolean as 0/1) numerically, every
// other code (character, memo, date, time) as text.
inline bool isNumericField(int typeCode) {
    return typeCode == XGO_FIELD_INTEGER || typeCode == XGO_FIELD_REAL || typeCode == XGO_FIELD_BOOLEAN;
}

class QuerySource {
public:
    virtual ~QuerySource() = default;

    // ---- Schema (used by compile) ---------------------------------------
    // Names are compared however the engine compares them; nullopt when absent.
    virtual std::optional<int> findType(std::string_view name) const = 0;
    virtual std::optional<int> findSubtype(int type, std::string_view name) const = 0;
    // Regular fields of the subtype, and also the system fields "X" and "Y"
    // (coordinates of the start point, numeric) under numbers of the engine's
    // choice. The identifier is not looked up here (see kIdentifierField).
    virtual std::optional<FieldInfo> findField(int type, int subtype, std::string_view name) const = 0;

    // ---- Data (used by run) ---------------------------------------------
    // Visits the live objects of a subtype in creation order; the visitor
    // answers false to stop.
    virtual void forEachObject(int type, int subtype, const std::function<bool(ObjectId)>& visit) const = 0;
    // True when the object exists (not deleted) and belongs to type/subtype.
    virtual bool isObjectOf(ObjectId id, int type, int subtype) const = 0;
    // Field value as text / number. readText: nullopt only when the object or
    // field is missing (an empty value is ""). readNumber: nullopt also when the
    // value is empty or not a number. The evaluator asks text fields for text
    // and numeric fields (and the identifier) for numbers.
    virtual std::optional<std::string> readText(ObjectId id, const FieldInfo& field) const = 0;
    virtual std::optional<double> readNumber(ObjectId id, const FieldInfo& field) const = 0;
    // Indexed equality lookups: the live objects of the subtype whose field
    // equals the value (text: exact byte equality, the empty text included;
    // number: numeric equality).
    // Answer nullopt when no index covers the field: the evaluator then scans.
    // A superset is allowed (every candidate is checked again); any order.
    virtual std::optional<std::vector<ObjectId>> findEqualText(int type, int subtype, const FieldInfo& field,
                                                               std::string_view value) const = 0;
    virtual std::optional<std::vector<ObjectId>> findEqualNumber(int type, int subtype, const FieldInfo& field,
                                                                 double value) const = 0;
    // Sort key that orders objects of a map by creation. Default: the id itself
    // (engines that hand out increasing ids need not override).
    virtual std::uint64_t creationOrder(ObjectId id) const { return id; }

    // ---- Selection and named lists --------------------------------------
    virtual bool isSelected(ObjectId id) const = 0;
    virtual std::vector<ObjectId> selectedObjects() const = 0;
    // Objects of the named host list; nullopt when no list has that name.
    virtual std::optional<std::vector<ObjectId>> namedList(std::string_view name) const = 0;

    // ---- Spatial (answered from the engine's spatial index) -------------
    // Live objects of type/subtype whose geometry intersects that of `other`
    // / lies inside that of `other`. `other` itself may be part of the answer
    // when it is of that subtype. Any order; empty when `other` is unknown.
    virtual std::vector<ObjectId> intersecting(int type, int subtype, ObjectId other) const = 0;
    virtual std::vector<ObjectId> includedIn(int type, int subtype, ObjectId other) const = 0;
};

}  // namespace xgo::query
