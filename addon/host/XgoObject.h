#pragma once
// A host object seen through its map, for field and geometry access. It
// owns neither handle.
#include <xgo.h>

#include <string>
#include <vector>

class XgoObject {
public:
    XgoObject() = default;
    XgoObject(XGOMAP map, XGOOBJECT* object) : m_map(map), m_object(object) {}
    virtual ~XgoObject() = default;
    XgoObject(const XgoObject&) = default;
    XgoObject& operator=(const XgoObject&) = default;

    // Field text by name (empty when missing).
    void GetFieldValue(const std::wstring& fieldName, std::wstring& text) const;
    // Field as a real by name; `number` untouched when anything is missing.
    void GetFieldNumber(const std::wstring& fieldName, double& number) const;
    // Field write by name; a failure shows "erreur XgoObject::SetFieldValue2".
    void SetFieldValue2(const std::wstring& fieldName, const std::wstring& text);
    // Centre of the object's box in stored coordinates; either output may be
    // null. False when the box cannot be read (outputs untouched).
    bool GetCentre(double* x, double* y) const;
    // Outline in stored coordinates: the start point then one point per
    // outline offset. Answers the number of offsets n (points holds n + 1
    // points), or -1 when the outline cannot be read (points empty).
    long GetOutline(std::vector<XGOPOINT>& points) const;

    XGOMAP m_map = nullptr;
    XGOOBJECT* m_object = nullptr;
};
