/*
 * Answers the query language's questions about one map by turning query object ids into map object
 * indexes and forwarding each call to Map and its Schema. Every lookup by id goes through
 * liveIndexOfId, so ids of deleted objects, of other maps or stale handles read as absent instead
 * of failing. Type and subtype lookups hide virtual subtypes, so a label layer's own subtype never
 * reaches a query. Equality lookups use Map::findEqual's field index only where text equality is
 * exact, and answer nullopt otherwise. Spatial questions prepare a shape from the other object's
 * points and ask Map for the subtype's matching objects.
 */
#include "xgo/engine/QueryBridge.h"

#include <cmath>

#include "xgo/engine/FieldValues.h"
#include "xgo/engine/Session.h"

namespace xgo {

// Virtual subtypes are treated as absent, so no query can reach a label layer's own subtype
// through this bridge.
Subtype* QueryBridge::subtype(int type, int subtype) const {
    Subtype* s = map_->schema().subtype(type, subtype);
    return s && !s->isVirtual ? s : nullptr;
}

// Converts in input order, so an ordering from the map, such as findEqual's creation order, is
// kept.
std::vector<query::ObjectId> QueryBridge::ids(const std::vector<std::uint32_t>& indexes) const {
    std::vector<query::ObjectId> out;
    out.reserve(indexes.size());
    for (std::uint32_t i : indexes)
        out.push_back(idOf(i));
    return out;
}

std::optional<int> QueryBridge::findType(std::string_view name) const {
    const Type* t = map_->schema().typeByName(name);
    return t ? std::optional<int>(t->number) : std::nullopt;
}

std::optional<int> QueryBridge::findSubtype(int type, std::string_view name) const {
    const Subtype* s = map_->schema().subtypeByName(type, name);
    return s && !s->isVirtual ? std::optional<int>(s->number) : std::nullopt;
}

std::optional<query::FieldInfo> QueryBridge::findField(int type, int st, std::string_view name) const {
    const Subtype* s = subtype(type, st);
    if (!s) return std::nullopt;
    // "X" and "Y" resolve to the coordinate system fields before the subtype's own fields are
    // searched; ensureField refuses those names, so no regular field can hide them.
    if (name == "X") return query::FieldInfo{XGO_FIELD_X, XGO_FIELD_REAL};
    if (name == "Y") return query::FieldInfo{XGO_FIELD_Y, XGO_FIELD_REAL};
    const Field* f = s->fieldByName(name);
    if (!f) return std::nullopt;
    return query::FieldInfo{f->number, f->type};
}

void QueryBridge::forEachObject(int type, int st, const std::function<bool(query::ObjectId)>& visit) const {
    const Subtype* s = subtype(type, st);
    if (!s) return;
    // Index-based: the visitor must not change the map, but stay safe anyway.
    for (std::size_t row = 0; row < s->rowObject.size(); ++row) {
        std::uint32_t index = s->rowObject[row];
        if (map_->isLive(index) && !visit(idOf(index))) return;
    }
}

bool QueryBridge::isObjectOf(query::ObjectId id, int type, int st) const {
    // Ids of deleted, foreign or stale objects answer false here.
    auto i = map_->liveIndexOfId(id);
    if (!i) return false;
    const Object& o = map_->object(*i);
    return o.typeNo == type && o.subtypeNo == st;
}

std::optional<std::string> QueryBridge::readText(query::ObjectId id, const query::FieldInfo& field) const {
    auto i = map_->liveIndexOfId(id);
    // Map::text covers system fields too; nullopt both for a dead id and for an unknown value.
    return i ? map_->text(*i, field.number) : std::nullopt;
}

std::optional<double> QueryBridge::readNumber(query::ObjectId id, const query::FieldInfo& field) const {
    auto i = map_->liveIndexOfId(id);
    return i ? map_->number(*i, field.number) : std::nullopt;
}

std::optional<std::vector<query::ObjectId>> QueryBridge::findEqualText(int type, int st, const query::FieldInfo& field,
                                                                       std::string_view value) const {
    Subtype* s = subtype(type, st);
    // Regular field numbers start at 1, so anything below cannot name a column with an index.
    if (!s || field.number < 1) return std::nullopt;
    const Field* f = s->field(field.number);
    // Numeric fields hold normalised text: a text lookup there is not exact.
    if (!f || isNumericFieldType(f->type)) return std::nullopt;
    return ids(map_->findEqual(*s, field.number, value));
}

std::optional<std::vector<query::ObjectId>> QueryBridge::findEqualNumber(int type, int st,
                                                                         const query::FieldInfo& field,
                                                                         double value) const {
    Subtype* s = subtype(type, st);
    if (!s) return std::nullopt;
    // The identifier is answered by direct lookup, not an index: the value must be a whole number
    // from 1 up, e.g. 42.0 finds identifier 42, while 0 or 42.5 gives an empty list rather than
    // nullopt. The 9.0e18 bound keeps the conversion to uint64 in range, and the object must be
    // live and in this subtype.
    if (field.number == XGO_FIELD_IDENTIFIER) {
        std::vector<query::ObjectId> out;
        if (value >= 1 && value <= 9.0e18 && std::floor(value) == value) {
            auto index = map_->indexOfIdentifier(std::uint64_t(value));
            if (index && map_->isLive(*index) && map_->object(*index).subtypeSlot == s->slot)
                out.push_back(idOf(*index));
        }
        return out;
    }
    if (field.number < 1) return std::nullopt;
    const Field* f = s->field(field.number);
    // A non-finite value has no formatted text that could match a stored one.
    if (!f || !isNumericFieldType(f->type) || !std::isfinite(value)) return std::nullopt;
    // Integer and boolean fields hold only whole numbers, so 3.7 can match nothing and answers an
    // empty list, while 3.0 goes on to the lookup.
    if (f->type != XGO_FIELD_REAL && std::trunc(value) != value) return std::vector<query::ObjectId>{};
    // The number is formatted the way the field's values are stored, so the index compares exact
    // text.
    return ids(map_->findEqual(*s, field.number, formatNumber(f->type, value)));
}

bool QueryBridge::isSelected(query::ObjectId id) const {
    auto i = map_->liveIndexOfId(id);
    return i && (map_->object(*i).flags & Object::kSelected);
}

std::vector<query::ObjectId> QueryBridge::selectedObjects() const {
    // selection() drops deleted objects first, so only live ones are returned.
    return ids(map_->selection().items());
}

std::optional<std::vector<query::ObjectId>> QueryBridge::namedList(std::string_view name) const {
    long n = map_->findNamedList(name);
    // findNamedList answers 0 when no list has that name.
    if (n == 0) return std::nullopt;
    std::vector<std::uint32_t> live;
    // A named list may still hold deleted objects, so they are filtered out here.
    for (std::uint32_t i : map_->list(n)->items()) {
        if (map_->isLive(i)) live.push_back(i);
    }
    return ids(live);
}

std::vector<query::ObjectId> QueryBridge::intersecting(int type, int st, query::ObjectId other) const {
    Subtype* s = subtype(type, st);
    auto i = map_->liveIndexOfId(other);
    if (!s || !i) return {};
    const Object& o = map_->object(*i);
    // The shape is built from the other object's kind and points (the single point of a point
    // object); the result comes in no particular order.
    spatial::PreparedShape shape(map_->session().geos(), o.kind, map_->points(o));
    return ids(map_->intersecting(*s, shape));
}

std::vector<query::ObjectId> QueryBridge::includedIn(int type, int st, query::ObjectId other) const {
    Subtype* s = subtype(type, st);
    auto i = map_->liveIndexOfId(other);
    if (!s || !i) return {};
    const Object& o = map_->object(*i);
    // Same as intersecting, but keeps only the subtype's objects covered by the other object's
    // shape.
    spatial::PreparedShape shape(map_->session().geos(), o.kind, map_->points(o));
    return ids(map_->coveredBy(*s, shape));
}

}  // namespace xgo
