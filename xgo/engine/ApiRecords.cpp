// C entry points: field records and field values.
#include "xgo/engine/Api.h"
#include "xgo/engine/FieldValues.h"
#include "xgo/engine/Records.h"

using namespace xgo;
using namespace xgo::api;

namespace {

// Bundles the three pointers openRecord resolves. A failed open returns a default Open with all
// three null, and callers test only `record` to tell success from refusal.
struct Open {
    Map* map = nullptr;
    Record* record = nullptr;
    Subtype* subtype = nullptr;
};

// An open record of `map` whose subtype still exists.
Open openRecord(XGOMAP map, XGORECORD handle) {
    Open o;
    o.map = mapOf(map);
    // An unknown map or a null handle refuses at once, before the session's record table is
    // consulted.
    if (!o.map || !handle) return {};
    o.record = Session::get()->records().get(handle);
    // A handle opened through another map is refused: the serial stored at open time must equal
    // this map's serial.
    if (!o.record || o.record->mapSerial != o.map->serial()) return {};
    // The subtype is found by the slot saved when the record was opened, not by its type and
    // subtype numbers. A slot whose subtype was deleted refuses the record.
    o.subtype = o.map->schema().subtypeAtSlot(o.record->subtypeSlot);
    if (!o.subtype || o.subtype->deleted) return {};
    return o;
}

// Regular field of the record's subtype, the record grown to hold it.
const Field* regularField(Open& o, long field) {
    // Field numbers here are 1-based: callers index `values[field - 1]`, and commit writes index f
    // back as field f + 1. A null lookup refuses the field.
    const Field* f = o.subtype->field(int(field));
    if (!f) return nullptr;
    // Fields added to the subtype after the record was opened leave `values` shorter than
    // `fields`. Growing both vectors keeps `values[field - 1]` and `dirty[field - 1]` in range,
    // and the new entries start default-valued and not dirty.
    if (o.record->values.size() < o.subtype->fields.size()) {
        o.record->values.resize(o.subtype->fields.size());
        o.record->dirty.resize(o.subtype->fields.size(), 0);
    }
    return f;
}

// X, Y and the identifier are not held in `values`. Record reads fetch them from the map, and
// record writes refuse them.
bool isSystemField(long field) {
    return field == XGO_FIELD_X || field == XGO_FIELD_Y || field == XGO_FIELD_IDENTIFIER;
}

}  // namespace

extern "C" {

// Copies every regular field of the object into a new record, taking each column's text at the
// object's row. `dirty` starts all zero, so a later commit writes back only fields set after
// opening. Returns null for an unknown map or object.
XGORECORD XgoOpenObjectRecord(XGOMAP map, XGOOBJECT* object) {
    return guarded<XGORECORD>(nullptr, [&]() -> XGORECORD {
        Map* m = mapOf(map);
        if (!m) return nullptr;
        auto i = objectOf(*m, object);
        if (!i) return nullptr;
        const Object& obj = m->object(*i);
        const Subtype& s = m->subtypeOf(obj);
        RecordTable& table = Session::get()->records();
        XGORECORD h = table.open();
        Record& r = *table.get(h);
        r.mapSerial = m->serial();
        r.object = *i;
        r.typeNo = obj.typeNo;
        r.subtypeNo = obj.subtypeNo;
        r.subtypeSlot = obj.subtypeSlot;
        r.values.resize(s.fields.size());
        r.dirty.assign(s.fields.size(), 0);
        for (std::size_t f = 0; f < s.fields.size(); ++f)
            r.values[f] = s.columns[f][obj.row].str();
        return h;
    });
}

// Opens an empty record for an object that does not exist yet, and refuses virtual subtypes. With
// `forNewObject` set, commit writes nothing and returns 0, and system field reads return 0.
XGORECORD XgoNewObjectRecord(XGOMAP map, short type, short subtype) {
    return guarded<XGORECORD>(nullptr, [&]() -> XGORECORD {
        Map* m = mapOf(map);
        if (!m) return nullptr;
        const Subtype* s = m->schema().subtype(type, subtype);
        if (!s || s->isVirtual) return nullptr;
        RecordTable& table = Session::get()->records();
        XGORECORD h = table.open();
        Record& r = *table.get(h);
        r.mapSerial = m->serial();
        r.forNewObject = true;
        r.typeNo = s->typeNo;
        r.subtypeNo = s->number;
        r.subtypeSlot = s->slot;
        r.values.resize(s->fields.size());
        r.dirty.assign(s->fields.size(), 0);
        return h;
    });
}

// Writes dirty values back, then closes the handle. The write happens only when the record's
// object is live and still in the subtype slot it had at open time. Otherwise the handle is closed
// anyway and 0 is returned.
int XgoCommitObjectRecord(XGOMAP map, XGORECORD record) {
    return guarded(0, [&] {
        Open o = openRecord(map, record);
        if (!o.record) {
            // Still close a record of this map whose subtype went away.
            Map* m = mapOf(map);
            Record* r = Session::get() ? Session::get()->records().get(record) : nullptr;
            if (m && r && r->mapSerial == m->serial()) Session::get()->records().close(record);
            return 0;
        }
        int result = 0;
        Record& r = *o.record;
        if (!r.forNewObject && o.map->isLive(r.object) && o.map->object(r.object).subtypeSlot == r.subtypeSlot) {
            // Bounded by both sizes, so f stays within `values` and within the subtype's current
            // fields, whichever is shorter.
            for (std::size_t f = 0; f < r.values.size() && f < o.subtype->fields.size(); ++f) {
                // Each dirty value is moved out rather than copied. The record is closed right
                // after, so nothing reads the emptied value.
                if (r.dirty[f]) o.map->setValue(r.object, int(f) + 1, std::move(r.values[f]));
            }
            result = 1;
        }
        Session::get()->records().close(record);
        return result;
    });
}

// Closes without writing anything. The handle must belong to this map, and the answer reflects
// what the table's close reports.
int XgoCloseObjectRecord(XGOMAP map, XGORECORD record) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        RecordTable& table = Session::get()->records();
        Record* r = table.get(record);
        if (!r || r->mapSerial != m->serial()) return 0;
        return table.close(record) ? 1 : 0;
    });
}

// System fields are read from the live object, so a record for a new object has none. Regular
// fields come from the record's own copy, including edits not yet committed. Any refusal answers
// 0; otherwise the result is what `copyWideWithNul` answers.
long XgoGetFieldText(XGOMAP map, XGORECORD record, long field, wchar_t* buffer, long size) {
    return guarded(0L, [&] {
        Open o = openRecord(map, record);
        if (!o.record) return 0L;
        if (isSystemField(field)) {
            if (o.record->forNewObject) return 0L;
            std::optional<std::string> t = o.map->text(o.record->object, int(field));
            return t ? copyWideWithNul(*t, buffer, size) : 0L;
        }
        if (!regularField(o, field)) return 0L;
        return copyWideWithNul(o.record->values[std::size_t(field) - 1], buffer, size);
    });
}

// Reads straight from the map without opening a record, so it sees committed values only, never a
// record's pending edits.
long XgoGetObjectFieldText(XGOMAP map, XGOOBJECT* object, long field, wchar_t* buffer, long size) {
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        if (!m) return 0L;
        auto i = objectOf(*m, object);
        if (!i) return 0L;
        if (isSystemField(field)) {
            std::optional<std::string> t = m->text(*i, int(field));
            return t ? copyWideWithNul(*t, buffer, size) : 0L;
        }
        const Object& o = m->object(*i);
        const Subtype& s = m->subtypeOf(o);
        if (!s.field(int(field))) return 0L;
        return copyWideWithNul(m->value(o, int(field)), buffer, size);
    });
}

// Calls `proc` once for each live object of the subtype, in row order, passing one text per entry
// of `fields` in the same order. Returns the number of calls made, or -1 when the arguments or the
// subtype are refused. A false answer from `proc` stops the walk, and that object is still
// counted.
long XgoReadSubtypeFields(XGOMAP map, short type, short subtype, const long* fields, long count, XGOFIELDSPROC proc,
                          void* data) {
    return guarded(-1L, [&]() -> long {
        Map* m = mapOf(map);
        if (!m || !proc || !fields || count < 1) return -1L;
        const Subtype* s = m->schema().subtype(type, subtype);
        if (!s || s->isVirtual || s->deleted) return -1L;
        // One buffer per field, grown to the longest text met: the walk
        // allocates nothing once the buffers fit.
        std::vector<std::vector<wchar_t>> buffers(std::size_t(count), std::vector<wchar_t>(64));
        std::vector<const wchar_t*> texts(static_cast<std::size_t>(count));
        // `copyWideWithNul` answers the length it needs. When that exceeds the buffer (say 100
        // against the initial 64), the buffer grows to 100 and the copy is redone. The returned
        // pointer stays valid only until the next widen into that buffer.
        auto widen = [](std::string_view text, std::vector<wchar_t>& buffer) {
            const long size = long(buffer.size());
            const long needed = copyWideWithNul(text, buffer.data(), size);
            if (needed > size) {
                buffer.resize(std::size_t(needed));
                copyWideWithNul(text, buffer.data(), needed);
            }
            return static_cast<const wchar_t*>(buffer.data());
        };
        long reported = 0;
        // By row index: the subtype's rows are in creation order, and the
        // walk stays safe if the callback breaks its promise.
        for (std::size_t row = 0; row < s->rowObject.size(); ++row) {
            const std::uint32_t index = s->rowObject[row];
            // `rowObject` may name objects that are no longer live. These are skipped and not
            // counted.
            if (!m->isLive(index)) continue;
            const Object& o = m->object(index);
            for (std::size_t k = 0; k < std::size_t(count); ++k) {
                const long field = fields[k];
                if (isSystemField(field)) {
                    const std::optional<std::string> t = m->text(index, int(field));
                    texts[k] = widen(t ? std::string_view(*t) : std::string_view(), buffers[k]);
                } else {
                    // A field number the subtype does not know yields an empty text rather than
                    // failing the walk.
                    texts[k] = widen(s->field(int(field)) ? m->value(o, int(field)) : std::string_view(), buffers[k]);
                }
            }
            ++reported;
            // `texts` points into buffers that are reused for the next object, so `proc` must copy
            // any text it keeps past the call.
            if (!proc(m->handleOf(index), texts.data(), data)) break;
        }
        return reported;
    });
}

// Stores the text normalised for the field's type and marks it dirty; nothing reaches the map
// until commit. System fields cannot be set.
int XgoSetFieldText(XGOMAP map, XGORECORD record, long field, const wchar_t* text) {
    return guarded(0, [&] {
        Open o = openRecord(map, record);
        if (!o.record || isSystemField(field)) return 0;
        const Field* f = regularField(o, field);
        if (!f) return 0;
        o.record->values[std::size_t(field) - 1] = normaliseText(f->type, fromWide(text));
        o.record->dirty[std::size_t(field) - 1] = 1;
        return 1;
    });
}

// For a regular field the stored text is parsed. Text that `parseNumber` rejects, or an
// unavailable system field, returns 0 and leaves `*value` untouched.
int XgoGetFieldNumber(XGOMAP map, XGORECORD record, long field, double* value) {
    return guarded(0, [&] {
        Open o = openRecord(map, record);
        if (!o.record || !value) return 0;
        std::optional<double> v;
        if (isSystemField(field)) {
            if (!o.record->forNewObject) v = o.map->number(o.record->object, int(field));
        } else if (regularField(o, field)) {
            v = parseNumber(o.record->values[std::size_t(field) - 1]);
        }
        if (!v) return 0;
        *value = *v;
        return 1;
    });
}

// The number is stored as text formatted for the field's type, so `XgoGetFieldNumber` later parses
// that text, not the original double.
int XgoSetFieldNumber(XGOMAP map, XGORECORD record, long field, double value) {
    return guarded(0, [&] {
        Open o = openRecord(map, record);
        if (!o.record || isSystemField(field)) return 0;
        const Field* f = regularField(o, field);
        if (!f) return 0;
        o.record->values[std::size_t(field) - 1] = formatNumber(f->type, value);
        o.record->dirty[std::size_t(field) - 1] = 1;
        return 1;
    });
}

}  // extern "C"
