/*
 * Reads and writes single fields of host objects. OpenRecord opens an object's record through
 * RecordScope and resolves field names against the object's type and subtype. Every write goes
 * through writeField, which commits the record even when the field lookup or the write failed, and
 * succeeds only when both worked. The setting-based calls split "<name>\<letter>" and choose a
 * number or text write by the letter. ObjectFieldReader reads text without a record, using a
 * 64-char member buffer first and a heap string only for longer texts.
 */
#include "addon/host/FieldAccess.h"

#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "platform/codepage/CodePage.h"
#include <xgo_scopes.h>

#include <cwchar>

namespace {

// An object's record opened for field access, with the object's type and
// subtype for field lookups; closed without writing unless committed.
class OpenRecord {
public:
    // With a null map or object, type and subtype stay 0, so valid() is false; the RecordScope is
    // still built from them.
    OpenRecord(XGOMAP map, XGOOBJECT* object) : m_map(map), m_record(map, object) {
        if (!map || !object) return;
        m_type = XgoGetObjectTypeNo(map, object);
        m_subtype = XgoGetObjectSubtypeNo(map, object);
    }

    bool valid() const { return m_record && m_type != 0 && m_subtype != 0; }
    // 0 when the name is not a field of the object's subtype.
    long field(const std::wstring& name) const {
        return XgoGetFieldNo(m_map, m_type, m_subtype, plat::toAnsi(name).c_str());
    }
    XGORECORD record() const { return m_record.get(); }
    bool commit() { return m_record.commit(); }

private:
    XGOMAP m_map = nullptr;
    xgo::RecordScope m_record;
    short m_type = 0;
    short m_subtype = 0;
};

template <class Write>
bool writeField(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, Write write) {
    if (!map || !object || fieldName.empty()) return false;
    OpenRecord rec(map, object);
    if (!rec.valid()) return false;
    const long field = rec.field(fieldName);
    // A field number of 0 skips the write but not the commit below.
    const bool set = field != 0 && write(rec.record(), field);
    // The commit runs whatever the write returned, so an opened record is always written back.
    const bool committed = rec.commit();
    return set && committed;
}

}  // namespace

std::wstring ReadRecordFieldText(XGOMAP map, XGORECORD record, long field) {
    // Two-call pattern: a size query with a null buffer, then a read into a buffer of that many
    // chars, cut at the first NUL; a size of 0 or less gives an empty text.
    const long size = XgoGetFieldText(map, record, field, nullptr, 0);
    if (size <= 0) return {};
    std::wstring buffer(static_cast<size_t>(size), L'\0');
    XgoGetFieldText(map, record, field, buffer.data(), size);
    buffer.resize(std::wcslen(buffer.c_str()));
    return buffer;
}

bool GetObjectFieldText(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, std::wstring& text) {
    // Cleared first, so every false return leaves the text empty.
    text.clear();
    if (!map || !object || fieldName.empty()) return false;
    OpenRecord rec(map, object);
    if (!rec.valid()) return false;
    const long field = rec.field(fieldName);
    if (field == 0) return false;
    text = ReadRecordFieldText(map, rec.record(), field);
    return true;
}

bool SetObjectFieldText(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, const std::wstring& text) {
    return writeField(map, object, fieldName, [&](XGORECORD record, long field) {
        return XgoSetFieldText(map, record, field, text.c_str()) != 0;
    });
}

bool SetObjectFieldNumber(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, double number) {
    return writeField(map, object, fieldName,
                      [&](XGORECORD record, long field) { return XgoSetFieldNumber(map, record, field, number) != 0; });
}

bool GetObjectFieldNumber(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, double& number) {
    if (!map || !object || fieldName.empty()) return false;
    OpenRecord rec(map, object);
    if (!rec.valid()) return false;
    const long field = rec.field(fieldName);
    return field != 0 && XgoGetFieldNumber(map, rec.record(), field, &number) != 0;
}

bool GetObjectField(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldSetting, std::wstring& text) {
    std::wstring fieldName;
    GetTypesSettingPair(fieldSetting, &fieldName, nullptr);
    return GetObjectFieldText(map, object, fieldName, text);
}

bool SetObjectField(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldSetting, const std::wstring& text) {
    std::wstring fieldName, letter;
    GetTypesSettingPair(fieldSetting, &fieldName, &letter);
    const short type = FieldTypeFromLetter(letter);
    // Integer and real fields get DecimalToLong(text) as a double. Any other letter, including an
    // unknown one (type 0), is written as text.
    if (type == XGO_FIELD_INTEGER || type == XGO_FIELD_REAL)
        return SetObjectFieldNumber(map, object, fieldName, DecimalToLong(text));
    return SetObjectFieldText(map, object, fieldName, text);
}

std::wstring_view ObjectFieldReader::View(XGOOBJECT* object, long field) {
    if (!field) return {};
    // First read into the 64-char member buffer; the host answers the size the text needs.
    const long size = XgoGetObjectFieldText(m_map, object, field, m_buffer, kShort);
    if (size <= 0) return {};
    // A text that fits is cut at its first NUL within the answered size, without copying.
    if (size <= kShort) return std::wstring_view(m_buffer, wcsnlen(m_buffer, static_cast<std::size_t>(size)));
    // Longer texts get a second read into m_long, sized exactly; for example, a size of 100 fills
    // 100 chars. A view points into m_buffer or m_long, so the next View call overwrites it.
    m_long.assign(static_cast<std::size_t>(size), L'\0');
    const long got = XgoGetObjectFieldText(m_map, object, field, m_long.data(), size);
    if (got <= 0) return {};
    return std::wstring_view(m_long.data(), wcsnlen(m_long.data(), m_long.size()));
}

std::wstring ReadObjectField(XGOMAP map, XGOOBJECT* object, long field) {
    // The reader is a temporary; Text copies the view before the reader is destroyed.
    return ObjectFieldReader(map).Text(object, field);
}
