// The engine seen through the query language's QuerySource interface.
// Object ids are the XGOOBJECT* handle values, so they grow with creation.
#pragma once

#include "xgo/engine/Map.h"
#include "xgo/query/QuerySource.h"

namespace xgo {

// Adapts one Map to query::QuerySource; it holds the map by pointer and owns nothing, so it must
// not outlive the map.
class QueryBridge final : public query::QuerySource {
public:
    explicit QueryBridge(Map& map) : map_(&map) {}

    std::optional<int> findType(std::string_view name) const override;
    std::optional<int> findSubtype(int type, std::string_view name) const override;
    std::optional<query::FieldInfo> findField(int type, int subtype, std::string_view name) const override;

    void forEachObject(int type, int subtype, const std::function<bool(query::ObjectId)>& visit) const override;
    bool isObjectOf(query::ObjectId id, int type, int subtype) const override;
    std::optional<std::string> readText(query::ObjectId id, const query::FieldInfo& field) const override;
    std::optional<double> readNumber(query::ObjectId id, const query::FieldInfo& field) const override;
    std::optional<std::vector<query::ObjectId>> findEqualText(int type, int subtype, const query::FieldInfo& field,
                                                              std::string_view value) const override;
    std::optional<std::vector<query::ObjectId>> findEqualNumber(int type, int subtype, const query::FieldInfo& field,
                                                                double value) const override;

    bool isSelected(query::ObjectId id) const override;
    std::vector<query::ObjectId> selectedObjects() const override;
    std::optional<std::vector<query::ObjectId>> namedList(std::string_view name) const override;

    std::vector<query::ObjectId> intersecting(int type, int subtype, query::ObjectId other) const override;
    std::vector<query::ObjectId> includedIn(int type, int subtype, query::ObjectId other) const override;

    // An object's query id is its handle value: map serial above kObjectIndexBits and index + 1
    // below, e.g. serial 2, index 0 gives (2 << 40) | 1. Ids thus grow with creation within a map
    // and are never 0.
    query::ObjectId idOf(std::uint32_t index) const { return objectHandleValue(map_->handleOf(index)); }

private:
    // Answers a live, non-virtual subtype, or null.
    Subtype* subtype(int type, int subtype) const;
    // Maps object indexes to query ids, keeping their order.
    std::vector<query::ObjectId> ids(const std::vector<std::uint32_t>& indexes) const;

    Map* map_;
};

}  // namespace xgo
