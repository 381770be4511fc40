// Types, subtypes and fields of a map, with the per-subtype object data
// (field columns, field-equality indexes, spatial index).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xgo.h"
#include "xgo/engine/ChunkedStorage.h"
#include "xgo/engine/CompactText.h"
#include "xgo/engine/FieldIndex.h"
#include "xgo/engine/SubtypeSpatialIndex.h"

namespace xgo {

// Field type codes and object kinds are those of xgo.h (XGO_FIELD_*,
// XGO_KIND_*): one definition for the engine, the query language and the
// documents.
bool isValidFieldType(int code);
bool isValidKind(int kind);
bool isNumericFieldType(int code);

struct Field {
    int number = 0;    // from 1, creation order
    std::string name;  // UTF-8
    int type = 0;
};

struct Subtype {
    int typeNo = 0;
    int number = 0;    // from 1 within its type
    std::string name;  // UTF-8
    int kind = 0;
    bool deleted = false;
    bool isVirtual = false;  // a label layer's own subtype: not iterated
    bool hasLayer = false;   // XgoCreateSubtypeLayer was called
    bool visible = true;     // display state, kept here for the whole host
    int drawLayer = 0;       // display state: higher layers are drawn above lower ones
    std::uint32_t slot = 0;  // index in the schema's subtype table

    std::vector<Field> fields;  // field n at fields[n-1]

    // Object data, one row per object ever created in the subtype (creation
    // order); a deleted object's row stays, flagged through its object.
    std::vector<std::uint32_t> rowObject;  // row -> object index
    // Small chunks: a map has many subtypes and fields, most with few objects.
    std::vector<ChunkedVector<CompactText, 10>> columns;  // field n-1 -> row -> value
    std::vector<std::unique_ptr<FieldIndex>> indexes;     // field n-1 -> index (lazy)
    SubtypeSpatialIndex spatial;
    std::uint32_t liveCount = 0;

    const Field* field(int n) const {
        return n >= 1 && std::size_t(n) <= fields.size() ? &fields[std::size_t(n) - 1] : nullptr;
    }
    const Field* fieldByName(std::string_view name) const;
};

struct Type {
    int number = 0;    // from 1
    std::string name;  // UTF-8
    bool deleted = false;
    std::vector<std::uint32_t> subtypeSlots;  // subtype n at subtypeSlots[n-1]
};

class Schema {
public:
    // Lookups (deleted items are absent). Names are compared exactly.
    const Type* type(int number) const;
    Type* type(int number);
    const Type* typeByName(std::string_view name) const;
    Subtype* subtype(int type, int subtype);
    const Subtype* subtype(int type, int subtype) const;
    Subtype* subtypeByName(int type, std::string_view name);
    const Subtype* subtypeByName(int type, std::string_view name) const;
    Subtype* subtypeAtSlot(std::uint32_t slot) { return subtypes_[slot].get(); }
    const Subtype* subtypeAtSlot(std::uint32_t slot) const { return subtypes_[slot].get(); }

    // Creation. Answer the item (existing or new); null when refused (bad
    // name or code, kind / field type clash, numbering exhausted).
    Type* ensureType(std::string_view name);
    Subtype* ensureSubtype(Type& type, std::string_view name, int kind);
    // A label layer's own subtype: numbered like the others, never iterated.
    Subtype* createVirtualSubtype(Type& type, std::string_view name, int kind);
    const Field* ensureField(Subtype& subtype, std::string_view name, int fieldType);
    // Takes back the fields added after the subtype had `count` fields, with
    // their values (an import that failed half-way).
    void dropFieldsAfter(Subtype& subtype, std::size_t count);

    // Iteration in creation order (0 at the end).
    int firstType() const;
    int nextType(int previous) const;
    int firstSubtype(int type) const;
    int nextSubtype(int type, int previous) const;

    // Marks deleted (objects are the map's business).
    void markTypeDeleted(Type& type);
    void markSubtypeDeleted(Subtype& subtype);

    std::size_t subtypeSlotCount() const { return subtypes_.size(); }

    // Changes with every type, subtype or field created or deleted. Values
    // come from one process-wide sequence, so two schemas (or a schema and
    // a later one at the same address) never share a value.
    std::uint64_t revision() const { return revision_; }

private:
    void changed();

    std::uint64_t revision_ = nextRevision();
    static std::uint64_t nextRevision();
    std::vector<std::unique_ptr<Type>> types_;  // type n at types_[n-1]
    std::vector<std::unique_ptr<Subtype>> subtypes_;
};

}  // namespace xgo
