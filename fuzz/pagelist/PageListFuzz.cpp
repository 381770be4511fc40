// Fuzz target for the page list of the page printing dialog (UTF-8 text).
// Every range must find, among page names made from the input, exactly the
// pages a walk over each number from first to last finds, in the same order
// (checked when the range is short enough to walk).
#include "addon/print/PageList.h"
#include "platform/codepage/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = plat::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<PageListItem> items = ParsePageList(text);
    if (items.empty()) std::abort();
    // Existing pages: the items themselves and the names around their bounds.
    std::set<std::wstring> existing;
    for (const PageListItem& item : items) {
        existing.insert(item.text);
        for (int64_t d = -2; d <= 2; ++d)
            for (const wchar_t* suffix : {L"", L"A", L"B"}) {
                existing.insert(RangePageName(item.first + d, suffix));
                existing.insert(RangePageName(item.last + d, suffix));
            }
    }
    const std::vector<std::wstring> names(existing.begin(), existing.end());
    for (const PageListItem& item : items) {
        if (!item.range) continue;
        if (item.first < INT32_MIN || item.first > INT32_MAX || item.last < INT32_MIN || item.last > INT32_MAX)
            std::abort();
        const std::vector<std::wstring> found = PagesOfRange(item, names);
        if (item.last - item.first > 5000) continue;
        std::vector<std::wstring> walked;
        for (int64_t i = item.first; i <= item.last; ++i) {
            const std::wstring name = RangePageName(i, item.suffix);
            if (existing.count(name)) walked.push_back(name);
            if (RangeNumberOfName(name, item.suffix) != i) std::abort();
        }
        if (walked != found) std::abort();
    }
    return 0;
}
