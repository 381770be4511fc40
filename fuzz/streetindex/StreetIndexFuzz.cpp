// Fuzz target for the street index printed at the end of the atlas: an index
// file (UTF-8 text) read back and laid out on sheets of a small grid. Every
// street read must appear once on the sheets with all its pages, and a
// sheet always holds exactly its grid's lines.
#include "addon/print/StreetIndexSheets.h"
#include "platform/codepage/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = plat::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    // Four-digit values are printed pages; "9999" lies under a large page.
    const auto entries = ReadStreetIndex(text, L";", L" - ", [](const std::wstring& v) -> std::optional<std::wstring> {
        if (v.size() != 4 || v.find_first_not_of(L"0123456789") != std::wstring::npos) return std::nullopt;
        return v == L"9999" ? std::wstring(L"GD01") : v;
    });
    IndexSheetGrid grid;
    grid.columns = 2;
    grid.lines = 3 + int(size % 3);
    grid.pageSlots = 1 + int(size % 2);
    grid.cellChars = 5;
    grid.nameChars = 8;
    size_t names = 0, pages = 0, expectedPages = 0;
    for (const StreetIndexEntry& e : entries) {
        if (e.name.empty() || e.pages.empty()) std::abort();
        expectedPages += e.pages.size();
    }
    for (const IndexSheet& sheet : LayOutIndexSheets(entries, grid)) {
        if (sheet.lines.size() != size_t(grid.columns * grid.lines)) std::abort();
        for (const IndexSheetLine& line : sheet.lines) {
            if (line.pages.size() > size_t(grid.pageSlots)) std::abort();
            if (line.heading) continue;
            names += line.name.empty() ? 0 : 1;
            pages += line.pages.size();
        }
    }
    if (names != entries.size() || pages != expectedPages) std::abort();
    return 0;
}
