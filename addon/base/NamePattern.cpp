/*
 * Parses a name pattern into the literal text before and after its %s, then uses those parts
 * either to build a name or to check a name and extract the atlas name from it.
 */
#include "addon/base/NamePattern.h"

namespace {

// Splits a pattern around its %s: literal prefix and suffix (with %% read as
// %), the number of %s found.
struct PatternParts {
    std::wstring prefix;
    std::wstring suffix;
    int placeholders = 0;
};

// Text goes to the prefix until the first %s and to the suffix after it; a second %s only raises
// the count, and the callers then refuse the pattern. A trailing % or a % before any other
// character is copied literally, e.g. "A%dB_%s%%" gives prefix "A%dB_" and suffix "%".
PatternParts splitPattern(const std::wstring& pattern) {
    PatternParts p;
    std::wstring* out = &p.prefix;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'%' && i + 1 < pattern.size()) {
            const wchar_t next = pattern[i + 1];
            if (next == L's') {
                ++p.placeholders;
                out = &p.suffix;
                ++i;
                continue;
            }
            if (next == L'%') {
                *out += L'%';
                ++i;
                continue;
            }
        }
        *out += c;
    }
    return p;
}

}  // namespace

std::wstring FormatNamePattern(const std::wstring& pattern, const std::wstring& atlasName) {
    const PatternParts p = splitPattern(pattern);
    if (p.placeholders > 1) return {};
    if (p.placeholders == 0) return p.prefix;
    return p.prefix + atlasName + p.suffix;
}

bool MatchNamePattern(const std::wstring& pattern, const std::wstring& name, std::vector<std::wstring>* parts) {
    if (!parts) return false;
    const PatternParts p = splitPattern(pattern);
    if (p.placeholders > 1) return false;
    if (p.placeholders == 0) return name == p.prefix;
    // A name shorter than the prefix compares unequal here. For example, "Tuiles_%s" against
    // "Tuiles_Nord" matches, and with an empty suffix "Nord" is appended.
    if (name.compare(0, p.prefix.size(), p.prefix) != 0) return false;
    const std::wstring rest = name.substr(p.prefix.size());
    if (p.suffix.empty()) {
        if (rest.empty()) return false;
        parts->push_back(rest);
        return true;
    }
    const size_t pos = rest.find(p.suffix);
    // Position 0 would mean an empty atlas name. The match then needs the text from pos onwards to
    // be exactly the suffix: with suffix "_P", "A_P_B_P" fails because "_P_B_P" differs.
    if (pos == std::wstring::npos || pos == 0) return false;
    parts->push_back(rest.substr(0, pos));
    return rest.compare(pos, std::wstring::npos, p.suffix) == 0;
}
