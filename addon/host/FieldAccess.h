#pragma once
// Reading and writing one field of one object, by field name or by field
// setting ("<field name>\<type letter>" under Types).
#include <xgo.h>

#include <string>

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
