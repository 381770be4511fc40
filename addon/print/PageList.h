#pragma once
// The page list typed in the page printing dialog: items separated by ";",
// each a page name used as typed or a range "first-last" of numbered pages.
// Parsing and range matching have no host dependency.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One item of a page list.
struct PageListItem {
    std::wstring text;            // the item as typed
    bool range = false;           // contains "-"
    std::wstring suffix;          // range: "A", "B" or empty
    int64_t first = 0, last = 0;  // range: decimal prefixes of both parts
    std::wstring rejection;       // range: the warning when the item is refused
};

// Cuts the text at every ";" (empty items included) and reads each item.
std::vector<PageListItem> ParsePageList(const std::wstring& text);
PageListItem ParsePageListItem(const std::wstring& item);

// The page name the range generates for `i`: i in decimal, a "0" in front of
// a three-character text, then the suffix.
std::wstring RangePageName(int64_t i, const std::wstring& suffix);

// The number i whose generated name (RangePageName with `suffix`) is `name`;
// nullopt when no number generates it.
std::optional<int64_t> RangeNumberOfName(const std::wstring& name, const std::wstring& suffix);

// Of the existing page names, those the range generates, in increasing
// order of their number: the pages a walk over every number from first to
// last would find, found without walking (a range may span 2^31 numbers).
std::vector<std::wstring> PagesOfRange(const PageListItem& range, const std::vector<std::wstring>& existing);
