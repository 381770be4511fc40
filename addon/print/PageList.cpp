/*
 * Reads the typed page list and matches ranges against existing page names. Each ";"-separated
 * item becomes a PageListItem; a range keeps its suffix letter and the leading numbers of both
 * parts. PagesOfRange inverts RangePageName on each existing name instead of generating every
 * number, so a huge range costs only the number of names.
 */
#include "addon/print/PageList.h"

#include <algorithm>
#include <cwctype>
#include <map>

namespace {

// Whole number at the start of the text: blanks, an optional sign, digits
// (reading stops at the first non-digit; 0 without digits). Saturates to
// the 32-bit range, as the bounds of a range are 32-bit numbers.
int64_t DecimalPrefix(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - L'0'), int64_t{1} << 32);
    value = negative ? -value : value;
    return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
}

std::wstring Rejection(const std::wstring& item, const wchar_t* letterMessage) {
    std::wstring text = L"Erreur dans la saisie des pages [" + item + L"].";
    if (letterMessage) text += letterMessage;
    return text;
}

}  // namespace

PageListItem ParsePageListItem(const std::wstring& item) {
    PageListItem out;
    out.text = item;
    // Only the first dash splits, and a leading minus sign counts as one: "-3" is a range from 0
    // to 3.
    const size_t dash = item.find(L'-');
    if (dash == std::wstring::npos) return out;
    out.range = true;
    const std::wstring left = item.substr(0, dash), right = item.substr(dash + 1);
    const auto has = [](const std::wstring& s, wchar_t c) { return s.find(c) != std::wstring::npos; };
    // The letter must be the last character of both parts.
    const auto suffixed = [](const std::wstring& s, wchar_t c) { return s.find(c) == s.size() - 1; };
    // A is tested before B, and a letter in only one part gets the plain rejection. The suffix is
    // set and the numbers are still read even when the item is rejected.
    if (has(left, L'A') && has(right, L'A')) {
        // find returns the first occurrence, so "1A2A" fails the end test.
        if (!suffixed(left, L'A') || !suffixed(right, L'A'))
            out.rejection = Rejection(item, L"\nLa lettre A est nécessairement en fin du nom de page.");
        out.suffix = L"A";
    } else if (has(left, L'B') && has(right, L'B')) {
        if (!suffixed(left, L'B') || !suffixed(right, L'B'))
            out.rejection = Rejection(item, L"\nLa lettre B est nécessairement en fin du nom de page.");
        out.suffix = L"B";
    } else if (has(left, L'A') || has(left, L'B') || has(right, L'A') || has(right, L'B')) {
        out.rejection = Rejection(item, nullptr);
    }
    out.first = DecimalPrefix(left);
    out.last = DecimalPrefix(right);
    return out;
}

std::vector<PageListItem> ParsePageList(const std::wstring& text) {
    std::vector<PageListItem> items;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L';', start);
        // E.g. "1;;3-5;" gives four items: "1", an empty one, the range 3 to 5 and a final empty
        // one.
        items.push_back(ParsePageListItem(text.substr(start, end - start)));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return items;
}

std::wstring RangePageName(int64_t i, const std::wstring& suffix) {
    std::wstring name = std::to_wstring(i);
    // E.g. 7 gives "7", 123 gives "0123", 1234 gives "1234", and -12 (text "-12") gives "0-12".
    if (name.size() == 3) name.insert(0, L"0");
    return name + suffix;
}

std::optional<int64_t> RangeNumberOfName(const std::wstring& name, const std::wstring& suffix) {
    // The name must be longer than its suffix and end with it.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::wstring digits = name.substr(0, name.size() - suffix.size());
    // The number as written, or after the "0" put before 3-character texts.
    for (const std::wstring& written : {digits, digits.size() == 4 && digits[0] == L'0' ? digits.substr(1) : L""}) {
        const bool negative = !written.empty() && written[0] == L'-';
        const std::wstring body = written.substr(negative ? 1 : 0);
        // At most 11 digits keep the value within int64 while it is built.
        if (body.empty() || body.size() > 11 ||
            !std::all_of(body.begin(), body.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            continue;
        int64_t value = 0;
        for (wchar_t c : body)
            value = value * 10 + (c - L'0');
        if (negative) value = -value;
        // Only the text the range writes for that number names it.
        if (RangePageName(value, suffix) == name) return value;
    }
    return std::nullopt;
}

std::vector<std::wstring> PagesOfRange(const PageListItem& range, const std::vector<std::wstring>& existing) {
    std::map<int64_t, std::wstring> found;
    for (const std::wstring& name : existing) {
        const auto i = RangeNumberOfName(name, range.suffix);
        // emplace keeps the first name met for a number, so a repeated name appears once.
        if (i && *i >= range.first && *i <= range.last) found.emplace(*i, name);
    }
    std::vector<std::wstring> out;
    out.reserve(found.size());
    for (auto& [i, name] : found)
        out.push_back(std::move(name));
    return out;
}
