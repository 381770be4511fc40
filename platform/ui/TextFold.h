#pragma once
// Case folding used by the toolkit's case-insensitive searches (list box
// searches, tree paths): ASCII and Latin-1 letters, independent of the C locale.
#include <string>
#include <string_view>

namespace plat::ui::detail {

inline wchar_t foldChar(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 32);
    return c;
}

inline std::wstring fold(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out)
        c = foldChar(c);
    return out;
}

inline bool equalsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldChar(a[i]) != foldChar(b[i])) return false;
    return true;
}

inline bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// Ordering of sorted list boxes and tree items.
inline bool lessNoCase(std::wstring_view a, std::wstring_view b) {
    return fold(a) < fold(b);
}

}  // namespace plat::ui::detail
