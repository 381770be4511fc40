#pragma once
// The atlas name as the definition dialogs (parameters, wizard) read it from
// their name box: the typed text without the white space around it.
#include <cwctype>
#include <string>

inline std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}
