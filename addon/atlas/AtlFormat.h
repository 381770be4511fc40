#pragma once
// Page formats and scales offered by the add-on. Both lists are read from
// the registry once, when the host is ready (LoadFormats, LoadScales), and
// kept for the life of the add-on; users work on copies.
//
// Registry (current user):
//   Software\KV\OrvalisV47\Formats   "Nombre" (number) n, "1".."n" = "name\width\height\band"
//   Software\KV\OrvalisV47\Echelles  "Nombre" (number) n, "1".."n" = denominator
// Paper lengths are in millimetres.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AtlFormat {
public:
    AtlFormat() = default;
    AtlFormat(std::wstring name, int32_t width, int32_t height, int32_t bandThickness)
        : m_name(std::move(name)), m_width(width), m_height(height), m_bandThickness(bandThickness) {}
    virtual ~AtlFormat() = default;
    AtlFormat(const AtlFormat&) = default;
    AtlFormat& operator=(const AtlFormat&) = default;

    std::wstring m_name;   // shown in lists, stored in ChampPFormatAtlas
    int32_t m_width = 0;   // sheet width, portrait
    int32_t m_height = 0;  // sheet height, portrait
    int32_t m_bandThickness = 0;
};

class AtlScale {
public:
    AtlScale() = default;
    explicit AtlScale(uint32_t denominator);
    virtual ~AtlScale() = default;
    AtlScale(const AtlScale&) = default;
    AtlScale& operator=(const AtlScale&) = default;

    std::wstring m_name;         // "1/%d" of the denominator
    uint32_t m_denominator = 0;  // stored in ChampPEchelAtlas
};

// Registry keys of the two lists (without the hive) and the count value.
constexpr wchar_t kFormatsKey[] = L"Software\\KV\\OrvalisV47\\Formats";
constexpr wchar_t kScalesKey[] = L"Software\\KV\\OrvalisV47\\Echelles";
inline constexpr wchar_t kCountValueName[] = L"Nombre";

// Entries read beyond this count are ignored: a corrupt "Nombre" must not
// make the add-on fill memory with empty entries.
inline constexpr uint32_t kMaxListEntries = 10000;

// Parses one format value "name\width\height\band"; nothing when a
// separator is missing or starts the remaining text.
std::optional<AtlFormat> ParseFormatValue(const std::wstring& value);

// Reloads the process-wide lists from the registry. LoadFormats answers false
// when an entry was skipped; LoadScales when an entry could not be added.
bool LoadFormats();
bool LoadScales();

// Copies of the lists, in registry order.
std::vector<AtlFormat> GetFormatList();
std::vector<AtlScale> GetScaleList();

// Replaces a list (tests and tools that build lists without the registry).
void SetFormatList(std::vector<AtlFormat> formats);
void SetScaleList(std::vector<AtlScale> scales);

// Entry a dialog selects in a list it offers: the first one matching the
// current value (format by name, scale by denominator), else the first
// entry; -1 for an empty list.
int FormatSelectionIndex(const std::vector<AtlFormat>& formats, const std::wstring& name);
int ScaleSelectionIndex(const std::vector<AtlScale>& scales, uint32_t denominator);

// Look-ups; when several entries match, the last one wins.
std::optional<AtlFormat> FindFormat(const std::wstring& name);
std::optional<AtlScale> FindScaleByDenominator(uint32_t denominator);
std::optional<AtlScale> FindScaleByName(const std::wstring& name);
