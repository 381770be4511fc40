/*
 * Keeps the process-wide format and scale lists in one static instance and fills them from the
 * registry values described in the header. LoadFormats and LoadScales read the count, then the
 * values "1" to n. Each builds a new vector and replaces the stored list in a single move, so a
 * reload never leaves a half-built list. The getters return copies. The Find look-ups search from
 * the end, so the last duplicate wins, while the selection-index helpers pick the first match.
 */
#include "addon/atlas/AtlFormat.h"

#include "addon/base/Settings.h"
#include "platform/registry/Registry.h"

#include <algorithm>

namespace {

// The two lists. Only the host's user-interface thread touches them.
struct Lists {
    std::vector<AtlFormat> formats;
    std::vector<AtlScale> scales;
};

Lists& lists() {
    // Function-local static, built on first use and shared by every function here.
    static Lists l;
    return l;
}

uint32_t readCount(const wchar_t* key) {
    const auto v = plat::Registry::current().get(key, kCountValueName);
    if (!v) return 0;
    // A count stored as a DWORD is taken as is. A text count that parses to zero or less gives 0,
    // and so does a missing value.
    if (v->type == plat::RegType::Dword) return v->number;
    const int32_t n = DecimalToLong(v->text);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

std::wstring readText(const wchar_t* key, uint32_t index) {
    const auto v = plat::Registry::current().get(key, std::to_wstring(index));
    if (!v) return {};
    // Each entry is the value named by its decimal index. A DWORD entry is turned into its decimal
    // text, so both parsers always get text.
    if (v->type == plat::RegType::Dword) return std::to_wstring(v->number);
    return v->text;
}

// Cuts `rest` at its first backslash into `part`; the backslash must exist
// and must not be the first character.
bool takePart(std::wstring& rest, std::wstring& part) {
    const size_t pos = rest.find(L'\\');
    if (pos == std::wstring::npos || pos == 0) return false;
    part = rest.substr(0, pos);
    rest.erase(0, pos + 1);
    return true;
}

template <class T, class Pred>
std::optional<T> findLast(const std::vector<T>& list, Pred pred) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (pred(*it)) return *it;
    return std::nullopt;
}

}  // namespace

AtlScale::AtlScale(uint32_t denominator)
    : m_name(L"1/" + std::to_wstring(static_cast<int32_t>(denominator))), m_denominator(denominator) {}

std::optional<AtlFormat> ParseFormatValue(const std::wstring& value) {
    std::wstring rest = value;
    std::wstring name, width, height;
    // Example: "A4\210\297\15" gives name A4, width 210, height 297, and the remaining "15" as
    // band thickness. An empty name or a missing separator rejects the value.
    if (!takePart(rest, name) || !takePart(rest, width) || !takePart(rest, height)) return std::nullopt;
    return AtlFormat(name, DecimalToLong(width), DecimalToLong(height), DecimalToLong(rest));
}

bool LoadFormats() {
    std::vector<AtlFormat> formats;
    bool ok = true;
    // The count is capped at kMaxListEntries. A value that fails to parse is dropped, but the
    // other entries are still kept.
    const uint32_t n = std::min(readCount(kFormatsKey), kMaxListEntries);
    for (uint32_t i = 1; i <= n; ++i) {
        if (auto f = ParseFormatValue(readText(kFormatsKey, i)))
            formats.push_back(std::move(*f));
        else
            ok = false;
    }
    SetFormatList(std::move(formats));
    return ok;
}

bool LoadScales() {
    std::vector<AtlScale> scales;
    bool ok = true;
    const uint32_t n = std::min(readCount(kScalesKey), kMaxListEntries);
    for (uint32_t i = 1; i <= n; ++i) {
        try {
            scales.emplace_back(static_cast<uint32_t>(DecimalToLong(readText(kScalesKey, i))));
        } catch (...) {
            ok = false;
        }
    }
    SetScaleList(std::move(scales));
    return ok;
}

std::vector<AtlFormat> GetFormatList() {
    return lists().formats;
}

std::vector<AtlScale> GetScaleList() {
    return lists().scales;
}

void SetFormatList(std::vector<AtlFormat> formats) {
    lists().formats = std::move(formats);
}

void SetScaleList(std::vector<AtlScale> scales) {
    lists().scales = std::move(scales);
}

int FormatSelectionIndex(const std::vector<AtlFormat>& formats, const std::wstring& name) {
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i].m_name == name) return static_cast<int>(i);
    return formats.empty() ? -1 : 0;
}

int ScaleSelectionIndex(const std::vector<AtlScale>& scales, uint32_t denominator) {
    for (size_t i = 0; i < scales.size(); ++i)
        if (scales[i].m_denominator == denominator) return static_cast<int>(i);
    return scales.empty() ? -1 : 0;
}

std::optional<AtlFormat> FindFormat(const std::wstring& name) {
    return findLast(lists().formats, [&](const AtlFormat& f) { return f.m_name == name; });
}

std::optional<AtlScale> FindScaleByDenominator(uint32_t denominator) {
    return findLast(lists().scales, [&](const AtlScale& s) { return s.m_denominator == denominator; });
}

std::optional<AtlScale> FindScaleByName(const std::wstring& name) {
    return findLast(lists().scales, [&](const AtlScale& s) { return s.m_name == name; });
}
