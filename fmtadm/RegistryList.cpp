/*
 * Edits a numbered registry list through RegistryObject::RegUpdate, each change being one closure
 * run on the hive data, so the check and the write happen together. Helpers map between 0-based
 * positions and the value names "1" … "n", read the "Nombre" count, and confirm that the entry
 * still holds the text the window shows before replacing or removing it. HighestListEntry instead
 * reads the value names straight from the registry to bound how far a reader goes.
 */
#include "fmtadm/RegistryList.h"

#include "platform/registry/RegKeyPath.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::map<std::wstring, plat::RegValue, plat::RegLess>;

std::wstring valueName(uint64_t number) {
    return std::to_wstring(number);
}

// The number a value name stands for ("1" … "n", no leading zero); 0 otherwise.
uint64_t entryNumber(const std::wstring& name) {
    // Empty names, names with a leading zero or names longer than ten digits are not entries: "01"
    // gives 0. Ten digits keeps the number far below the uint64_t limit, so "9999999999" gives
    // 9999999999.
    if (name.empty() || name.size() > 10 || name[0] == L'0') return 0;
    uint64_t n = 0;
    for (wchar_t c : name) {
        if (c < L'0' || c > L'9') return 0;
        n = n * 10 + static_cast<uint64_t>(c - L'0');
    }
    return n;
}

// A missing count means an empty list; RegValueCount accepts both number and text counts.
uint32_t countOf(const Values& values) {
    auto it = values.find(kCountValueName.toStdWString());
    return it == values.end() ? 0 : RegValueCount(it->second);
}

// The key's values, creating the key (and its parents) when asked.
Values* valuesOf(plat::RegHiveData& data, const QString& key, bool create) {
    auto path = plat::normalizeKeyPath(key.toStdWString());
    // An empty or unreadable path gives null, which AppendListEntry reports as a bad key and the
    // other two as not found.
    if (!path || path->empty()) return nullptr;
    if (create) plat::regEnsureKey(data, *path);
    auto it = data.keys.find(*path);
    return it == data.keys.end() ? nullptr : &it->second.values;
}

// True when the entry at `position` is still the one the window shows.
bool stillShown(const Values& values, int position, const QString& shownText) {
    // The position is 0-based: position 2 checks value "3", and only when the count is at least 3.
    if (position < 0 || static_cast<uint64_t>(position) + 1 > countOf(values)) return false;
    auto it = values.find(valueName(static_cast<uint64_t>(position) + 1));
    return it != values.end() && RegValueText(it->second) == shownText;
}

long notFound(QString& why) {
    why = kRegNotFoundText;
    return kRegNotFound;
}

}  // namespace

long AppendListEntry(RegistryObject& reg, const QString& key, const QString& text) {
    return reg.RegUpdate(plat::Hive::CurrentUser, [&](plat::RegHiveData& data, QString& why) -> long {
        Values* values = valuesOf(data, key, true);
        if (!values) {
            why = QStringLiteral("Invalid key name");
            return kRegBadKey;
        }
        const uint64_t n = countOf(*values);
        // The count is stored as a 32-bit number, so a list at 4294967295 entries cannot grow.
        if (n >= 0xFFFFFFFFu) {
            why = QStringLiteral("The list is full");
            return kRegCannotWrite;
        }
        (*values)[valueName(n + 1)] = plat::RegValue::str(text.toStdWString());
        (*values)[kCountValueName.toStdWString()] = plat::RegValue::dword(static_cast<uint32_t>(n + 1));
        return kRegOk;
    });
}

long ReplaceListEntry(RegistryObject& reg, const QString& key, int position, const QString& shownText,
                      const QString& text) {
    return reg.RegUpdate(plat::Hive::CurrentUser, [&](plat::RegHiveData& data, QString& why) -> long {
        Values* values = valuesOf(data, key, false);
        if (!values || !stillShown(*values, position, shownText)) return notFound(why);
        (*values)[valueName(static_cast<uint64_t>(position) + 1)] = plat::RegValue::str(text.toStdWString());
        return kRegOk;
    });
}

long RemoveListEntry(RegistryObject& reg, const QString& key, int position, const QString& shownText) {
    return reg.RegUpdate(plat::Hive::CurrentUser, [&](plat::RegHiveData& data, QString& why) -> long {
        Values* values = valuesOf(data, key, false);
        if (!values || !stillShown(*values, position, shownText)) return notFound(why);
        const uint64_t n = countOf(*values);
        const uint64_t removed = static_cast<uint64_t>(position) + 1;
        // Every entry from `removed`+1 to n moves down by one (a missing one
        // stays missing). Only the values present are visited, so a count
        // far larger than the list costs nothing.
        std::vector<std::pair<uint64_t, plat::RegValue>> later;
        // Example with n=5 and removed=2: value "2" is erased, and "3", "4" and "5" are collected
        // and erased, then written back as "2", "3" and "4", and the count becomes 4. Names above
        // n and non-numeric names stay untouched.
        for (auto it = values->begin(); it != values->end();) {
            const uint64_t number = entryNumber(it->first);
            if (number >= removed && number <= n) {
                // Moving entries out first and writing them back afterwards avoids overwriting an
                // entry that has not moved yet, since the map is ordered by name and not by
                // number.
                if (number > removed) later.emplace_back(number, it->second);
                it = values->erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [number, value] : later)
            (*values)[valueName(number - 1)] = std::move(value);
        (*values)[kCountValueName.toStdWString()] = plat::RegValue::dword(static_cast<uint32_t>(n - 1));
        return kRegOk;
    });
}

uint64_t HighestListEntry(RegistryObject& reg, const QString& key) {
    uint64_t highest = 0;
    // Non-numeric names such as "Nombre" give 0 and do not change the result.
    for (const auto& name : reg.registry().valueNames(key.toStdWString()))
        highest = std::max(highest, entryNumber(name));
    return highest;
}
