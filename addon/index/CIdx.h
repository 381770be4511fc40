#pragma once
// The index computation object: which objects are indexed, how the columns
// and the values of one column are separated, and how reference objects are
// found for an object.
#include <xgo.h>

#include <string>

// How the reference objects of an indexed object are found.
enum IndexationType : int {
    kIndexReferencePoint = 0,  // the reference objects under one point of the object
    kIndexIntersection = 1,    // the reference objects the object intersects
    kIndexInclusion = 2,       // the reference objects the object lies inside
};

inline constexpr wchar_t kIndexSettingsKey[] = L"Software\\KV\\Index";

class CIdx {
public:
    // The current map when `map` is null. The separators are read once here
    // from the values "ColSep" and "ValSep" of kIndexSettingsKey.
    explicit CIdx(XGOMAP map = nullptr);
    virtual ~CIdx() = default;

    XGOMAP m_map = nullptr;
    std::wstring m_typeName;
    std::wstring m_subtypeName;
    std::wstring m_columnSeparator = L";";
    std::wstring m_valueSeparator = L" - ";
    bool m_selectionOnly = true;
    int m_indexationType = kIndexReferencePoint;
};
