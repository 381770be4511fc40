/*
 * Supplies the name rules the registry relies on: a case fold for key and value names, an ordering
 * in which a key's subkeys directly follow it, path normalisation, parsing of keys typed by a
 * user, and edits of a hive's key map. The edit helpers keep every ancestor of a stored key
 * present, the empty root excepted. regEraseTree and the readers walk a subtree by starting at
 * lower_bound and stopping at the first key outside it, which works only under the RegLess order.
 */
#include "platform/registry/RegKeyPath.h"

#include <cwctype>

namespace plat {

// Maps a lower-case letter to its upper-case form and returns every other character unchanged. For
// example, U+0105 is odd in the first Extended-A run and becomes U+0104, while U+0142 lies in a
// shifted run where lower case is even and becomes U+0141.
wchar_t regFoldCase(wchar_t c) {
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80) return (u >= 'a' && u <= 'z') ? static_cast<wchar_t>(u - 32) : c;
    // Latin-1: à..þ except ÷ ; ÿ folds to Ÿ.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<wchar_t>(u - 32);
    if (u == 0xFF) return static_cast<wchar_t>(0x178);
    if (u >= 0x100 && u <= 0x17F) {
        // Latin Extended-A: pairs upper/lower, with two shifted runs.
        if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
            return (u % 2 == 0) ? static_cast<wchar_t>(u - 1) : c;
        // These code points have no partner one below them, so they are returned as they are.
        if (u == 0x130 || u == 0x131 || u == 0x138 || u == 0x149 || u == 0x178 || u == 0x17F) return c;
        return (u % 2 == 1) ? static_cast<wchar_t>(u - 1) : c;
    }
    // U+03B1..U+03C9 map to U+0391..U+03A9; final sigma U+03C2 is left alone.
    if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return static_cast<wchar_t>(u - 32);  // Greek
    if (u >= 0x430 && u <= 0x44F) return static_cast<wchar_t>(u - 32);                // Cyrillic
    // U+0450..U+045F map 80 down to U+0400..U+040F.
    if (u >= 0x450 && u <= 0x45F) return static_cast<wchar_t>(u - 80);
    return c;
}

bool RegLess::operator()(const std::wstring& a, const std::wstring& b) const {
    // The separator sorts before every character so that a key's subkeys
    // directly follow it.
    auto rank = [](wchar_t c) -> int64_t { return c == L'\\' ? -1 : static_cast<int64_t>(regFoldCase(c)); };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // For example, take "A\B" against "A B": at index 1 the separator ranks -1 against 32, so
        // "A\B" sorts first and no sibling such as "A B" can fall between "A" and its subkeys.
        int64_t ra = rank(a[i]), rb = rank(b[i]);
        if (ra != rb) return ra < rb;
    }
    // When one string is a prefix of the other, the shorter one sorts first, so a key comes before
    // its own subkeys.
    return a.size() < b.size();
}

bool regEqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (regFoldCase(a[i]) != regFoldCase(b[i])) return false;
    return true;
}

bool regKeyIsWithin(const std::wstring& key, const std::wstring& ancestor) {
    if (ancestor.empty()) return true;
    if (key.size() < ancestor.size()) return false;
    if (!regEqualNoCase(key.substr(0, ancestor.size()), ancestor)) return false;
    // A match must cover whole components. Ancestor "Software\App" contains "software\app\X" but
    // not "Software\Apps", because the character after the prefix must be a separator. An empty
    // ancestor is the hive root and contains every key.
    return key.size() == ancestor.size() || key[ancestor.size()] == L'\\';
}

std::wstring regParentKey(const std::wstring& key) {
    auto pos = key.rfind(L'\\');
    // For example, "A\B\C" gives "A\B", and a key without a separator gives the root "".
    return pos == std::wstring::npos ? std::wstring{} : key.substr(0, pos);
}

std::optional<std::wstring> normalizeKeyPath(const std::wstring& path) {
    size_t begin = 0, end = path.size();
    while (begin < end && path[begin] == L'\\')
        ++begin;
    while (end > begin && path[end - 1] == L'\\')
        --end;
    // Leading and trailing separators are cut first, so "\A\B\" yields "A\B" and a string of only
    // separators yields the root "". A doubled separator inside, which is an empty component, or
    // any C0 control or DEL yields nullopt.
    std::wstring out = path.substr(begin, end - begin);
    wchar_t prev = 0;
    for (wchar_t c : out) {
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        if (c == L'\\' && prev == L'\\') return std::nullopt;
        prev = c;
    }
    return out;
}

const wchar_t* hiveName(Hive hive) {
    return hive == Hive::LocalMachine ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
}

std::optional<RegKeyRef> parseKeyArgument(const std::wstring& text) {
    static const struct {
        const wchar_t* name;
        Hive hive;
    } prefixes[] = {
        {L"HKEY_CURRENT_USER", Hive::CurrentUser},
        {L"HKCU", Hive::CurrentUser},
        {L"HKEY_LOCAL_MACHINE", Hive::LocalMachine},
        {L"HKLM", Hive::LocalMachine},
    };
    RegKeyRef ref;
    std::wstring rest = text;
    for (const auto& p : prefixes) {
        std::wstring name = p.name;
        // A prefix counts only when the text ends there or a separator follows, so "HKCUX" stays a
        // bare current-user path. The leftover keeps its leading separator, which normalizeKeyPath
        // strips. With no prefix, hive keeps its CurrentUser default.
        if (text.size() >= name.size() && regEqualNoCase(text.substr(0, name.size()), name) &&
            (text.size() == name.size() || text[name.size()] == L'\\')) {
            ref.hive = p.hive;
            rest = text.substr(name.size());
            break;
        }
    }
    auto path = normalizeKeyPath(rest);
    if (!path) return std::nullopt;
    ref.path = *path;
    return ref;
}

void regEnsureKey(RegHiveData& data, const std::wstring& path) {
    data.keys.try_emplace(path);  // "" is the hive root, kept only when named
    // Adds every ancestor up to but not including the root, so "A\B\C" also creates "A\B" and "A".
    for (std::wstring key = regParentKey(path); !key.empty(); key = regParentKey(key))
        data.keys.try_emplace(key);
}

void regEraseTree(RegHiveData& data, const std::wstring& path) {
    // The loop stops at the first key outside path. It therefore needs an order in which a key's
    // descendants directly follow it, which RegLess gives.
    auto it = data.keys.lower_bound(path);
    while (it != data.keys.end() && regKeyIsWithin(it->first, path))
        it = data.keys.erase(it);
}

bool regAddMissing(RegHiveData& data, const RegHiveData& source) {
    bool changed = false;
    for (const auto& [path, key] : source.keys) {
        if (!data.keys.count(path)) {
            regEnsureKey(data, path);
            changed = true;
        }
        auto& target = data.keys[path];
        for (const auto& [name, value] : key.values)
            changed = target.values.try_emplace(name, value).second || changed;
    }
    return changed;
}

}  // namespace plat
