/*
 * Implements schema lookups and creation over two owning tables: types by number, and subtypes by
 * slot, each type listing its subtype slots in number order. Numbers are position plus one and are
 * never reused; deletion only flags items, so lookups skip flagged ones and iteration passes over
 * them. Creation answers the existing item when the name is taken with the same kind or field
 * type, and null on a clash. Adding a field also adds a column sized to the subtype's rows and an
 * empty index slot, so fields, columns and indexes stay parallel.
 */
#include "xgo/engine/Schema.h"

#include <algorithm>
#include <utility>

namespace xgo {

namespace {
// Caps the count of types, of subtypes per type and of fields per subtype, so every number fits
// the signed 16-bit typeNo and subtypeNo of Object.
constexpr int kMaxNumber = 32767;  // numbers travel as 16-bit values
}

bool isValidFieldType(int code) {
    // Accepts the codes from XGO_FIELD_CHARACTER to XGO_FIELD_TIME, plus XGO_FIELD_MEMO.
    return (code >= XGO_FIELD_CHARACTER && code <= XGO_FIELD_TIME) || code == XGO_FIELD_MEMO;
}
bool isValidKind(int kind) {
    return kind >= XGO_KIND_POINT && kind <= XGO_KIND_SURFACE;
}
bool isNumericFieldType(int code) {
    // Booleans count as numeric, so QueryBridge refuses text equality lookups on them as on
    // integers and reals.
    return code == XGO_FIELD_INTEGER || code == XGO_FIELD_REAL || code == XGO_FIELD_BOOLEAN;
}

const Field* Subtype::fieldByName(std::string_view name) const {
    // Linear scan with exact comparison; ensureField keeps names unique within a subtype, so the
    // first match is the only one.
    for (const Field& f : fields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

const Type* Schema::type(int number) const {
    // Number 0, a negative number or one past the table gives null before indexing.
    if (number < 1 || std::size_t(number) > types_.size()) return nullptr;
    const Type* t = types_[std::size_t(number) - 1].get();
    return t->deleted ? nullptr : t;
}

Type* Schema::type(int number) {
    // The non-const overloads share the const lookup and drop const from its answer.
    return const_cast<Type*>(std::as_const(*this).type(number));
}

const Type* Schema::typeByName(std::string_view name) const {
    for (const auto& t : types_) {
        if (!t->deleted && t->name == name) return t.get();
    }
    return nullptr;
}

const Subtype* Schema::subtype(int typeNo, int number) const {
    const Type* t = type(typeNo);
    if (!t || number < 1 || std::size_t(number) > t->subtypeSlots.size()) return nullptr;
    // Subtype number n maps through the type's list to a slot, and the slot indexes subtypes_.
    const Subtype* s = subtypes_[t->subtypeSlots[std::size_t(number) - 1]].get();
    return s->deleted ? nullptr : s;
}

Subtype* Schema::subtype(int typeNo, int number) {
    return const_cast<Subtype*>(std::as_const(*this).subtype(typeNo, number));
}

const Subtype* Schema::subtypeByName(int typeNo, std::string_view name) const {
    const Type* t = type(typeNo);
    if (!t) return nullptr;
    // Searches only this type's subtypes, so one name may recur under other types; virtual
    // subtypes are found here, unlike in iteration.
    for (std::uint32_t slot : t->subtypeSlots) {
        const Subtype* s = subtypes_[slot].get();
        if (!s->deleted && s->name == name) return s;
    }
    return nullptr;
}

Subtype* Schema::subtypeByName(int typeNo, std::string_view name) {
    return const_cast<Subtype*>(std::as_const(*this).subtypeByName(typeNo, name));
}

Type* Schema::ensureType(std::string_view name) {
    if (name.empty()) return nullptr;
    if (const Type* t = typeByName(name)) return const_cast<Type*>(t);
    // Deleted types keep their numbers, so they still count toward the cap.
    if (types_.size() >= std::size_t(kMaxNumber)) return nullptr;
    auto t = std::make_unique<Type>();
    t->number = int(types_.size()) + 1;
    t->name = std::string(name);
    types_.push_back(std::move(t));
    return types_.back().get();
}

Subtype* Schema::ensureSubtype(Type& type, std::string_view name, int kind) {
    if (name.empty() || !isValidKind(kind)) return nullptr;
    // A taken name with another kind gives null rather than a second subtype.
    if (Subtype* s = subtypeByName(type.number, name)) return s->kind == kind ? s : nullptr;
    // Built through the virtual path and then flagged real, so both paths share numbering and slot
    // assignment.
    Subtype* s = createVirtualSubtype(type, name, kind);
    if (s) s->isVirtual = false;
    return s;
}

Subtype* Schema::createVirtualSubtype(Type& type, std::string_view name, int kind) {
    if (name.empty() || !isValidKind(kind)) return nullptr;
    if (type.subtypeSlots.size() >= std::size_t(kMaxNumber)) return nullptr;
    auto s = std::make_unique<Subtype>();
    s->typeNo = type.number;
    s->number = int(type.subtypeSlots.size()) + 1;
    s->name = std::string(name);
    s->kind = kind;
    s->isVirtual = true;
    // The slot is the position in subtypes_, which only grows, so it stays valid.
    s->slot = std::uint32_t(subtypes_.size());
    type.subtypeSlots.push_back(s->slot);
    subtypes_.push_back(std::move(s));
    return subtypes_.back().get();
}

const Field* Schema::ensureField(Subtype& subtype, std::string_view name, int fieldType) {
    // X and Y are refused because they name the coordinate system fields.
    if (name.empty() || !isValidFieldType(fieldType) || name == "X" || name == "Y") return nullptr;
    if (const Field* f = subtype.fieldByName(name)) return f->type == fieldType ? f : nullptr;
    if (subtype.fields.size() >= std::size_t(kMaxNumber)) return nullptr;
    Field f;
    f.number = int(subtype.fields.size()) + 1;
    f.name = std::string(name);
    f.type = fieldType;
    subtype.fields.push_back(std::move(f));
    // The new column starts with one entry per existing row, e.g. 5 entries for a subtype with 5
    // objects created.
    subtype.columns.emplace_back(subtype.rowObject.size());
    subtype.indexes.emplace_back();
    return &subtype.fields.back();
}

void Schema::dropFieldsAfter(Subtype& subtype, std::size_t count) {
    // Pops from the end so fields, columns and indexes stay parallel; a count at or above the
    // current size changes nothing.
    while (subtype.fields.size() > count) {
        subtype.fields.pop_back();
        subtype.columns.pop_back();
        subtype.indexes.pop_back();
    }
}

int Schema::firstType() const {
    return nextType(0);
}

int Schema::nextType(int previous) const {
    // Type n sits at position n-1, so starting at position `previous` resumes just after it, e.g.
    // previous 3 scans from type 4; a negative value starts from the first.
    for (std::size_t i = std::size_t(std::max(previous, 0)); i < types_.size(); ++i) {
        if (!types_[i]->deleted) return types_[i]->number;
    }
    return 0;
}

int Schema::firstSubtype(int typeNo) const {
    return nextSubtype(typeNo, 0);
}

int Schema::nextSubtype(int typeNo, int previous) const {
    const Type* t = type(typeNo);
    if (!t) return 0;
    for (std::size_t i = std::size_t(std::max(previous, 0)); i < t->subtypeSlots.size(); ++i) {
        const Subtype* s = subtypes_[t->subtypeSlots[i]].get();
        // Virtual subtypes are skipped here, though lookup by number or name still finds them.
        if (!s->deleted && !s->isVirtual) return s->number;
    }
    return 0;
}

void Schema::markTypeDeleted(Type& type) {
    for (std::uint32_t slot : type.subtypeSlots)
        markSubtypeDeleted(*subtypes_[slot]);
    type.deleted = true;
}

void Schema::markSubtypeDeleted(Subtype& subtype) {
    subtype.deleted = true;
    // Frees the object data kept per subtype but keeps fields and rowObject.
    subtype.columns.clear();
    subtype.indexes.clear();
    subtype.spatial.clear();
    subtype.liveCount = 0;
}

}  // namespace xgo
