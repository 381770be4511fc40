/*
 * Reads and writes object fields through the field-access helpers, and derives geometry from the
 * host. That geometry is the centre of the object's box and an outline rebuilt from a start point
 * plus relative offsets.
 */
#include "addon/host/XgoObject.h"

#include "addon/base/KvExcept.h"
#include "addon/base/Numbers.h"
#include "addon/host/FieldAccess.h"

void XgoObject::GetFieldValue(const std::wstring& fieldName, std::wstring& text) const {
    GetObjectFieldText(m_map, m_object, fieldName, text);
}

void XgoObject::GetFieldNumber(const std::wstring& fieldName, double& number) const {
    GetObjectFieldNumber(m_map, m_object, fieldName, number);
}

void XgoObject::SetFieldValue2(const std::wstring& fieldName, const std::wstring& text) {
    try {
        SetObjectFieldText(m_map, m_object, fieldName, text);
    } catch (...) {
        KvAppMessageBox(L"erreur XgoObject::SetFieldValue2");
    }
}

bool XgoObject::GetCentre(double* x, double* y) const {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!XgoGetObjectBox(m_map, m_object, &x1, &y1, &x2, &y2)) return false;
    // The sum is taken in double so two large int32 corners cannot overflow; for example, x1 = 10
    // and x2 = 21 give 15.5.
    if (x) *x = (static_cast<double>(x1) + x2) * 0.5;
    if (y) *y = (static_cast<double>(y1) + y2) * 0.5;
    return true;
}

long XgoObject::GetOutline(std::vector<XGOPOINT>& points) const {
    points.clear();
    std::vector<int16_t> offsets(2 * XGO_MAX_OUTLINE_OFFSETS);
    const long n = XgoGetObjectPoints(m_map, m_object, offsets.data());
    // A negative count, or one above the buffer's capacity, answers -1 with points left empty.
    if (n < 0 || n > XGO_MAX_OUTLINE_OFFSETS) return -1;
    const double s = PrecisionScale(static_cast<int>(XgoGetMapPrecision(m_map)));
    double x = 0, y = 0;
    GetFieldNumber(L"X", x);
    GetFieldNumber(L"Y", y);
    // The start point comes in map units; the offsets are stored units.
    int64_t px = TruncToInt32(x * s);
    int64_t py = TruncToInt32(y * s);
    points.reserve(static_cast<size_t>(n) + 1);
    points.push_back({static_cast<int32_t>(px), static_cast<int32_t>(py)});
    for (long i = 0; i < n; ++i) {
        // Offsets accumulate in int64 before each point is truncated to int32. For example, a
        // start of (100, 50) with offsets (3, -2) and (4, 1) gives points (103, 48) and (107, 49).
        px += offsets[2 * i];
        py += offsets[2 * i + 1];
        points.push_back({TruncToInt32(static_cast<double>(px)), TruncToInt32(static_cast<double>(py))});
    }
    return n;
}
