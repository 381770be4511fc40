// A small in-memory map behind the QuerySource interface, with call counters
// so tests can see which path the evaluator took. Also used by the fuzzer.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "xgo/query/Binder.h"
#include "xgo/query/QuerySource.h"

namespace xgo::query::testing {

// Axis-aligned box in map units; the spatial queries below treat both of its edges as inclusive.
struct FakeRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// `created` is the object's position in `objects` when it was added. object(), scans and spatial
// queries skip a deleted object, but the index lookups and creationOrder still see it.
struct FakeObject {
    ObjectId id = 0;
    int type = 0;
    int subtype = 0;
    std::uint64_t created = 0;
    std::map<int, std::string> values;  // field number -> text ("" when absent)
    FakeRect box;
    bool deleted = false;
};

// Field names are looked up per type and subtype. X and Y are answered by findField for every
// subtype, so they need no entry here.
struct FakeSubtype {
    int type = 0;
    int number = 0;
    std::string name;
    std::map<std::string, FieldInfo> fields;
};

// Implements QuerySource over public containers that tests fill directly. The counters record
// scans, index lookups and spatial calls; they are mutable because every QuerySource query is
// const.
class FakeQuerySource : public QuerySource {
public:
    // Calls the evaluator made, by kind.
    mutable int scans = 0;
    mutable int textLookups = 0;
    mutable int numberLookups = 0;
    mutable int intersectingCalls = 0;
    mutable int includedInCalls = 0;
    bool indexed = true;  // false: the lookups answer "no index"

    std::map<std::string, int> types;
    std::vector<FakeSubtype> subtypes;
    std::vector<FakeObject> objects;
    std::vector<ObjectId> selection;
    std::map<std::string, std::vector<ObjectId>> lists;

    int addType(const std::string& name, int number) {
        types[name] = number;
        return number;
    }
    // The reference points into a vector and stays good only until the next addSubtype, so tests
    // set `fields` straight away.
    FakeSubtype& addSubtype(int type, const std::string& name, int number) {
        subtypes.push_back(FakeSubtype{type, number, name, {}});
        return subtypes.back();
    }
    // Adds an object with the given id (ids need not grow with creation).
    FakeObject& addObject(ObjectId id, int type, int subtype, FakeRect box, std::map<int, std::string> values = {}) {
        // `created` takes objects.size() before the push, so creation order is insertion order (0
        // for the first object, 1 for the second) whatever the id.
        objects.push_back(FakeObject{id, type, subtype, objects.size(), std::move(values), box, false});
        return objects.back();
    }
    // Linear search that skips deleted objects. Every per-object read goes through here, so a
    // deleted id reads as absent.
    const FakeObject* object(ObjectId id) const {
        for (const auto& o : objects)
            if (o.id == id && !o.deleted) return &o;
        return nullptr;
    }
    void resetCounters() const { scans = textLookups = numberLookups = intersectingCalls = includedInCalls = 0; }

    // Identifier system field: derived from the id so tests can tell them apart.
    static double identifierOf(ObjectId id) { return static_cast<double>(id + 1000); }

    std::optional<int> findType(std::string_view name) const override {
        auto it = types.find(std::string(name));
        if (it == types.end()) return std::nullopt;
        return it->second;
    }
    std::optional<int> findSubtype(int type, std::string_view name) const override {
        for (const auto& s : subtypes)
            if (s.type == type && s.name == name) return s.number;
        return std::nullopt;
    }
    std::optional<FieldInfo> findField(int type, int subtype, std::string_view name) const override {
        if (name == "X") return FieldInfo{XGO_FIELD_X, XGO_FIELD_REAL};
        if (name == "Y") return FieldInfo{XGO_FIELD_Y, XGO_FIELD_REAL};
        for (const auto& s : subtypes) {
            if (s.type != type || s.number != subtype) continue;
            auto it = s.fields.find(std::string(name));
            if (it != s.fields.end()) return it->second;
        }
        return std::nullopt;
    }

    // Visits live objects of exactly this type and subtype in insertion order, and stops as soon
    // as visit returns false. Each call counts as one scan however early it stops.
    void forEachObject(int type, int subtype, const std::function<bool(ObjectId)>& visit) const override {
        ++scans;
        for (const auto& o : objects)
            if (!o.deleted && o.type == type && o.subtype == subtype && !visit(o.id)) return;
    }
    bool isObjectOf(ObjectId id, int type, int subtype) const override {
        const FakeObject* o = object(id);
        return o && o->type == type && o->subtype == subtype;
    }
    // Identifier is computed as id + 1000, so id 33 reads "1033". X and Y are the box's lower-left
    // corner. A field the object does not store reads as an empty string, not nullopt.
    std::optional<std::string> readText(ObjectId id, const FieldInfo& field) const override {
        const FakeObject* o = object(id);
        if (!o) return std::nullopt;
        if (field.number == XGO_FIELD_IDENTIFIER) return std::to_string(id + 1000);
        if (field.number == XGO_FIELD_X) return std::to_string(o->box.x1);
        if (field.number == XGO_FIELD_Y) return std::to_string(o->box.y1);
        auto it = o->values.find(field.number);
        return it == o->values.end() ? std::string() : it->second;
    }
    // Identifier is returned exactly without going through text. Every other field, X and Y
    // included, is parsed from readText, so a number read always agrees with its text.
    std::optional<double> readNumber(ObjectId id, const FieldInfo& field) const override {
        const FakeObject* o = object(id);
        if (!o) return std::nullopt;
        if (field.number == XGO_FIELD_IDENTIFIER) return identifierOf(id);
        auto text = readText(id, field);
        return text ? parseNumber(*text) : std::nullopt;
    }
    // Returns nullopt before counting when indexed is false, so a test can tell an unanswered
    // lookup from an empty answer.
    std::optional<std::vector<ObjectId>> findEqualText(int type, int subtype, const FieldInfo& field,
                                                       std::string_view value) const override {
        if (!indexed) return std::nullopt;
        ++textLookups;
        std::vector<ObjectId> out;
        // A sloppy index (allowed: a superset): deleted objects and every subtype
        // of the type. The evaluator must check liveness and subtype.
        for (const auto& o : objects)
            if (o.type == type && (o.subtype == subtype || o.values.count(field.number)) && rawText(o, field) == value)
                out.push_back(o.id);
        // The tests expect results in creation order, which this reversed list no longer has.
        std::reverse(out.begin(), out.end());  // any order is allowed
        return out;
    }
    // Filters on exact subtype, unlike findEqualText, but still returns deleted objects. Stored
    // text is parsed, and the identifier is computed from the id.
    std::optional<std::vector<ObjectId>> findEqualNumber(int type, int subtype, const FieldInfo& field,
                                                         double value) const override {
        if (!indexed) return std::nullopt;
        ++numberLookups;
        std::vector<ObjectId> out;
        for (const auto& o : objects) {
            if (o.type != type || o.subtype != subtype) continue;
            auto n = field.number == XGO_FIELD_IDENTIFIER ? std::optional<double>(identifierOf(o.id))
                                                          : parseNumber(rawText(o, field));
            if (n && *n == value) out.push_back(o.id);
        }
        return out;
    }
    // Unlike object(), this also finds deleted objects. An unknown id gets the largest uint64
    // value, above any `created` value.
    std::uint64_t creationOrder(ObjectId id) const override {
        for (const auto& o : objects)
            if (o.id == id) return o.created;
        return ~std::uint64_t{0};
    }

    // Linear search over the selection, which may hold ids of any type or subtype.
    bool isSelected(ObjectId id) const override {
        return std::find(selection.begin(), selection.end(), id) != selection.end();
    }
    std::vector<ObjectId> selectedObjects() const override { return selection; }
    // nullopt marks an unknown name, as distinct from a list that exists but is empty.
    std::optional<std::vector<ObjectId>> namedList(std::string_view name) const override {
        auto it = lists.find(std::string(name));
        if (it == lists.end()) return std::nullopt;
        return it->second;
    }

    // Closed-interval overlap on both axes, so boxes that only share an edge intersect:
    // {10,0,20,10} meets {0,0,10,10}.
    std::vector<ObjectId> intersecting(int type, int subtype, ObjectId other) const override {
        ++intersectingCalls;
        return spatial(type, subtype, other, [](const FakeRect& a, const FakeRect& b) {
            return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
        });
    }
    // True when box a lies wholly inside b, edges allowed: {0,0,10,10} is inside {0,0,25,25}, but
    // {20,0,30,10} is not.
    std::vector<ObjectId> includedIn(int type, int subtype, ObjectId other) const override {
        ++includedInCalls;
        return spatial(type, subtype, other, [](const FakeRect& a, const FakeRect& b) {
            return a.x1 >= b.x1 && a.x2 <= b.x2 && a.y1 >= b.y1 && a.y2 <= b.y2;
        });
    }

private:
    // The stored-value part of readText without the identifier, X and Y cases. The index lookups
    // match on this text alone.
    static std::string rawText(const FakeObject& o, const FieldInfo& field) {
        auto it = o.values.find(field.number);
        return it == o.values.end() ? std::string() : it->second;
    }
    // Returns nothing when the reference object is missing or deleted. Otherwise it tests live
    // objects of the subtype against the reference box, in insertion order.
    template <typename Pred>
    std::vector<ObjectId> spatial(int type, int subtype, ObjectId other, Pred pred) const {
        std::vector<ObjectId> out;
        const FakeObject* with = object(other);
        if (!with) return out;
        for (const auto& o : objects)
            if (!o.deleted && o.type == type && o.subtype == subtype && pred(o.box, with->box)) out.push_back(o.id);
        return out;
    }
};

}  // namespace xgo::query::testing
