#pragma once
// Key path helpers shared by the registry, its text format and the tools.
#include "platform/PlatformApi.h"
#include "platform/registry/Registry.h"

#include <optional>
#include <string>

namespace plat {

// Case folding used for key and value names (Windows compares names without
// regard to case): ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
PLAT_API wchar_t regFoldCase(wchar_t c);
PLAT_API bool regEqualNoCase(const std::wstring& a, const std::wstring& b);
// True when `key` is `ancestor` itself or lies below it.
PLAT_API bool regKeyIsWithin(const std::wstring& key, const std::wstring& ancestor);
// The parent path ("" for a top-level key).
PLAT_API std::wstring regParentKey(const std::wstring& key);

// Canonical form of a key path below a hive: no leading or trailing
// backslash; nullopt when a component is empty or holds a control character.
PLAT_API std::optional<std::wstring> normalizeKeyPath(const std::wstring& path);

// A key as typed by a user: "HKEY_CURRENT_USER\...", "HKCU\...",
// "HKEY_LOCAL_MACHINE\...", "HKLM\..." or a bare path (current user).
struct PLAT_API RegKeyRef {
    Hive hive = Hive::CurrentUser;
    std::wstring path;
};
PLAT_API std::optional<RegKeyRef> parseKeyArgument(const std::wstring& text);
// "HKEY_CURRENT_USER" / "HKEY_LOCAL_MACHINE".
PLAT_API const wchar_t* hiveName(Hive hive);

// Hive data edits keeping the invariant that every key's parents exist.
PLAT_API void regEnsureKey(RegHiveData& data, const std::wstring& path);
// Removes a key and everything below it.
PLAT_API void regEraseTree(RegHiveData& data, const std::wstring& path);
// Adds the keys and values of `source` that `data` lacks; true when it added any.
PLAT_API bool regAddMissing(RegHiveData& data, const RegHiveData& source);

}  // namespace plat
