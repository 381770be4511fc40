// C entry points: schema lookups, iteration, creation and deletion.
#include <vector>

#include "xgo/engine/Api.h"

using namespace xgo;
using namespace xgo::api;

namespace {

// Null when the map handle is unknown or the schema has no such type and subtype pair.
const Subtype* subtypeOf(XGOMAP map, short type, short subtype) {
    Map* m = mapOf(map);
    return m ? m->schema().subtype(type, subtype) : nullptr;
}

// One record of XgoCreateSchema; answers its status.
int createItem(Map& m, SchemaRecord& r) {
    std::string typeName = fromWide(r.typeName);
    std::string subtypeName = fromWide(r.subtypeName);
    Schema& schema = m.schema();
    // A record without `fieldName` creates or reuses a type and a subtype of kind `r.code`. A
    // record with one adds a field of type `r.code` to a type and subtype that must already exist.
    // Status is 0 on success and 2 on any refusal.
    if (!r.fieldName) {
        if (!isValidKind(r.code) || subtypeName.empty()) return 2;
        Type* t = schema.ensureType(typeName);
        if (!t) return 2;
        // Numbers are written into the record as soon as they are known, so a later failure still
        // leaves the earlier numbers filled in.
        r.typeNo = std::int16_t(t->number);
        Subtype* s = schema.ensureSubtype(*t, subtypeName, r.code);
        if (!s) return 2;
        r.subtypeNo = std::int16_t(s->number);
        return 0;
    }
    const Type* t = schema.typeByName(typeName);
    if (!t) return 2;
    r.typeNo = std::int16_t(t->number);
    Subtype* s = schema.subtypeByName(t->number, subtypeName);
    if (!s) return 2;
    r.subtypeNo = std::int16_t(s->number);
    const Field* f = schema.ensureField(*s, fromWide(r.fieldName), r.code);
    if (!f) return 2;
    r.fieldNo = f->number;
    return 0;
}

}  // namespace

extern "C" {

short XgoGetTypeNo(XGOMAP map, const char* typeName) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        // 0 is answered both for a missing map or name and for a type the schema does not know.
        if (!m || !typeName) return 0;
        const Type* t = m->schema().typeByName(fromAnsi(typeName));
        return t ? short(t->number) : 0;
    });
}

short XgoGetSubtypeNo(XGOMAP map, const char* typeName, const char* subtypeName) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        if (!m || !typeName || !subtypeName) return 0;
        const Type* t = m->schema().typeByName(fromAnsi(typeName));
        if (!t) return 0;
        const Subtype* s = m->schema().subtypeByName(t->number, fromAnsi(subtypeName));
        return s ? short(s->number) : 0;
    });
}

long XgoGetFieldNo(XGOMAP map, short type, short subtype, const char* fieldName) {
    return guarded(0L, [&]() -> long {
        const Subtype* s = subtypeOf(map, type, subtype);
        if (!s || !fieldName) return 0;
        std::string name = fromAnsi(fieldName);
        // X and Y resolve by name to their system numbers before the subtype's own fields are
        // searched.
        if (name == "X") return XGO_FIELD_X;
        if (name == "Y") return XGO_FIELD_Y;
        const Field* f = s->fieldByName(name);
        return f ? f->number : 0;
    });
}

short XgoGetFieldType(XGOMAP map, short type, short subtype, long field) {
    return guarded<short>(0, [&]() -> short {
        const Subtype* s = subtypeOf(map, type, subtype);
        if (!s) return 0;
        // System fields report fixed types without looking at the subtype's fields, though the
        // subtype must still exist.
        if (field == XGO_FIELD_X || field == XGO_FIELD_Y) return XGO_FIELD_REAL;
        if (field == XGO_FIELD_IDENTIFIER) return XGO_FIELD_INTEGER;
        const Field* f = s->field(int(field));
        return f ? short(f->type) : 0;
    });
}

long XgoGetTypeName(XGOMAP map, short type, char* buffer, long size) {
    return guarded(-1L, [&] {
        Map* m = mapOf(map);
        const Type* t = m ? m->schema().type(type) : nullptr;
        // -1 on refusal; otherwise whatever `copyAnsi` answers for the name and buffer.
        return t ? copyAnsi(t->name, buffer, size) : -1L;
    });
}

long XgoGetSubtypeName(XGOMAP map, short type, short subtype, char* buffer, long size) {
    return guarded(-1L, [&] {
        const Subtype* s = subtypeOf(map, type, subtype);
        return s ? copyAnsi(s->name, buffer, size) : -1L;
    });
}

long XgoGetFieldName(XGOMAP map, short type, short subtype, long field, char* buffer, long size) {
    return guarded(-1L, [&] {
        const Subtype* s = subtypeOf(map, type, subtype);
        if (!s) return -1L;
        // X and Y are named here without consulting the subtype's fields. Any other number goes
        // through the subtype's field lookup.
        if (field == XGO_FIELD_X) return copyAnsi("X", buffer, size);
        if (field == XGO_FIELD_Y) return copyAnsi("Y", buffer, size);
        const Field* f = s->field(int(field));
        return f ? copyAnsi(f->name, buffer, size) : -1L;
    });
}

// Iteration starts here, and each returned number is passed back to `XgoGetNextType`. An unknown
// map answers 0.
short XgoGetFirstType(XGOMAP map) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        return m ? short(m->schema().firstType()) : 0;
    });
}

short XgoGetNextType(XGOMAP map, short previousType) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        return m ? short(m->schema().nextType(previousType)) : 0;
    });
}

// Subtype iteration pairs this with `XgoGetNextSubtype` in the same way, within one type.
short XgoGetFirstSubtype(XGOMAP map, short type) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        return m ? short(m->schema().firstSubtype(type)) : 0;
    });
}

short XgoGetNextSubtype(XGOMAP map, short type, short previousSubtype) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        return m ? short(m->schema().nextSubtype(type, previousSubtype)) : 0;
    });
}

short XgoGetSubtypeKind(XGOMAP map, short type, short subtype) {
    return guarded<short>(0, [&]() -> short {
        const Subtype* s = subtypeOf(map, type, subtype);
        return s ? short(s->kind) : 0;
    });
}

// Answers the subtype number, reusing an existing type and subtype with the same names. An
// existing subtype of a different kind is refused, as are empty names and invalid kinds.
short XgoCreateSubtype(XGOMAP map, const wchar_t* typeName, const wchar_t* subtypeName, short kind) {
    return guarded<short>(0, [&]() -> short {
        Map* m = mapOf(map);
        if (!m || !typeName || !subtypeName || !isValidKind(kind)) return 0;
        std::string tn = fromWide(typeName), sn = fromWide(subtypeName);
        if (tn.empty() || sn.empty()) return 0;
        // Refuse before creating the type, so a refusal changes nothing.
        if (const Type* existing = m->schema().typeByName(tn)) {
            const Subtype* s = m->schema().subtypeByName(existing->number, sn);
            if (s && s->kind != kind) return 0;
        }
        Type* t = m->schema().ensureType(tn);
        Subtype* s = t ? m->schema().ensureSubtype(*t, sn, kind) : nullptr;
        return s ? short(s->number) : 0;
    });
}

// Only sets flags on an existing subtype of matching kind. A subtype that already has a layer
// keeps its visibility and still returns 1.
int XgoCreateSubtypeLayer(XGOMAP map, const wchar_t* typeName, const wchar_t* subtypeName, short kind) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || !typeName || !subtypeName) return 0;
        const Type* t = m->schema().typeByName(fromWide(typeName));
        Subtype* s = t ? m->schema().subtypeByName(t->number, fromWide(subtypeName)) : nullptr;
        if (!s || s->kind != kind) return 0;
        if (!s->hasLayer) {
            s->hasLayer = true;
            s->visible = true;
        }
        return 1;
    });
}

// Every record is processed even after a failure. Each record's status and numbers are reset
// first, so a failed record shows zeros for anything not reached. Returns 1 only if every record
// succeeded, which includes a count of 0.
int XgoCreateSchema(XGOMAP map, long count, SchemaRecord* records) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || count < 0 || (count > 0 && !records)) return 0;
        bool all = true;
        for (long i = 0; i < count; ++i) {
            SchemaRecord& r = records[i];
            r.status = 0;
            r.typeNo = r.subtypeNo = 0;
            r.fieldNo = 0;
            int status = 2;
            // Exceptions are caught per record, so one failing record neither aborts the rest nor
            // leaves their statuses unset.
            try {
                status = createItem(*m, r);
            } catch (...) {
                status = 2;
            }
            r.status = status;
            all = all && status == 0;
        }
        return all ? 1 : 0;
    });
}

// Validates all records, then deletes in record order, and returns 1 once validation passes.
// Unlike `XgoCreateSchema`, a count of 0 returns 0.
int XgoDeleteSchema(XGOMAP map, long count, const SchemaDeletionRecord* records) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || count <= 0 || !records) return 0;
        Schema& schema = m->schema();
        // Check everything first: a bad record deletes nothing.
        for (long i = 0; i < count; ++i) {
            const SchemaDeletionRecord& r = records[i];
            if (!schema.type(r.typeNo)) return 0;
            if (r.subtypeNo != 0 && !schema.subtype(r.typeNo, r.subtypeNo)) return 0;
        }
        for (long i = 0; i < count; ++i) {
            const SchemaDeletionRecord& r = records[i];
            Type* t = schema.type(r.typeNo);
            if (!t) continue;  // already gone with an earlier record
            // `subtypeNo` 0 deletes the whole type along with its subtypes.
            if (r.subtypeNo == 0) {
                m->deleteType(*t);
            } else if (Subtype* s = schema.subtype(r.typeNo, r.subtypeNo)) {
                m->deleteSubtype(*s);
            }
        }
        return 1;
    });
}

}  // extern "C"
