#pragma once
// Reading and writing one field of one object, by field name or by field
// setting ("<field name>\<type letter>" under Types).
#include <xgo.h>

#include <string>
#include <string_view>

// Field text by name; empty when the map, object, record or field is missing.
// Answers whether the field was read.
bool GetObjectFieldText(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, std::wstring& text);

// Field write by name. The record is written back whenever it opened with
// valid type and subtype numbers, even when the field was not found. Answers
// whether the field was set and written.
bool SetObjectFieldText(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, const std::wstring& text);
bool SetObjectFieldNumber(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, double number);

// Field access by setting. Integer (I) and real (R) fields receive the whole
// number at the start of the text ("12.9" -> 12, "abc" -> 0); other fields
// the text.
bool GetObjectField(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldSetting, std::wstring& text);
bool SetObjectField(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldSetting, const std::wstring& text);

// Field as a real by name (XgoGetFieldNumber); false, value untouched, when
// anything is missing.
bool GetObjectFieldNumber(XGOMAP map, XGOOBJECT* object, const std::wstring& fieldName, double& number);

// Text of field `field` of an open record (two-call length pattern).
std::wstring ReadRecordFieldText(XGOMAP map, XGORECORD record, long field);

// Fields of objects read straight from the map, without opening a record (a
// record copies every field of its object): one call for the usual short
// texts, a second one only for long ones. Texts end at their first NUL, as a
// text read into a buffer does.
class ObjectFieldReader {
public:
    explicit ObjectFieldReader(XGOMAP map) : m_map(map) {}
    // Empty for field 0 or a field the host has no text for; valid until the
    // next call.
    std::wstring_view View(XGOOBJECT* object, long field);
    std::wstring Text(XGOOBJECT* object, long field) { return std::wstring(View(object, field)); }

private:
    static constexpr long kShort = 64;
    XGOMAP m_map;
    wchar_t m_buffer[kShort];
    std::wstring m_long;
};

// A field of an object as text, read without opening a record (0: empty).
std::wstring ReadObjectField(XGOMAP map, XGOOBJECT* object, long field);
