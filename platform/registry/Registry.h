#pragma once
// File-backed registry: keys and typed values for the current user, plus a
// read-only local-machine hive used as fallback. The files use the text format
// of registry export files ("Windows Registry Editor Version 5.00").
//
// Every write is one transaction: take the file lock, re-read the file, apply
// the change, write a temporary file and rename it over the old one. Readers
// re-read the file when it changed on disk, so a value written by another
// process is seen at the next read and a reader never sees a half-written file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/PlatformApi.h"

namespace plat {

enum class RegType : uint32_t { String = 1, ExpandString = 2, Dword = 4 };

struct PLAT_API RegValue {
    RegType type = RegType::String;
    std::wstring text;    // String / ExpandString
    uint32_t number = 0;  // Dword

    static RegValue str(std::wstring t) { return {RegType::String, std::move(t), 0}; }
    static RegValue expand(std::wstring t) { return {RegType::ExpandString, std::move(t), 0}; }
    static RegValue dword(uint32_t n) { return {RegType::Dword, {}, n}; }
    bool operator==(const RegValue&) const = default;
};

// Case-insensitive ordering for key paths and value names, as on Windows.
struct PLAT_API RegLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// One key: its values (the unnamed default value has the empty name).
struct PLAT_API RegKeyData {
    std::map<std::wstring, RegValue, RegLess> values;
    bool operator==(const RegKeyData&) const = default;
};

// A whole hive in memory: full key path (without the hive name) -> key.
// Parent keys are always present for every stored key.
struct PLAT_API RegHiveData {
    std::map<std::wstring, RegKeyData, RegLess> keys;
    bool operator==(const RegHiveData&) const = default;
};

enum class Hive { CurrentUser, LocalMachine };

// Parsing error of a .reg text: 1-based line number and reason.
struct PLAT_API RegParseError {
    int line = 0;
    std::string reason;
};

// Parses registry export text (UTF-8, or UTF-16LE with BOM). Keys may name
// HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE (or HKCU / HKLM); `[-KEY]` and
// `"name"=-` deletions are applied in file order to `hives` and listed in
// `deletedKeys` / `deletedValues` (RegParseOptions can refuse them). A bad
// line gives nullopt with its line number and reason.
struct PLAT_API RegFileContent {
    std::map<Hive, RegHiveData> hives;
    std::vector<std::pair<Hive, std::wstring>> deletedKeys;
    std::vector<std::tuple<Hive, std::wstring, std::wstring>> deletedValues;
};
PLAT_API std::optional<RegFileContent> parseRegText(const std::string& bytes, RegParseError* error);
// The same with restrictions: deletions refused, or keys of other hives than
// HKEY_CURRENT_USER refused (both reported with their line).
struct PLAT_API RegParseOptions {
    bool allowDeletions = true;
    bool currentUserOnly = false;
};
PLAT_API std::optional<RegFileContent> parseRegText(const std::string& bytes, RegParseError* error,
                                                    const RegParseOptions& options);
// Writes a hive as export text (UTF-8), keys sorted, values in name order.
// Strings holding line breaks or control characters are written as hex(1).
PLAT_API std::string formatRegText(Hive hive, const RegHiveData& data, const std::wstring& underKey = {});
// Writes every hive of a content (deletions are not written).
PLAT_API std::string formatRegFile(const RegFileContent& content);

class PLAT_API Registry {
public:
    // userFile: the current user's hive file (created on first write).
    // machineFile: optional read-only hive consulted when the user hive lacks a value.
    Registry(std::filesystem::path userFile, std::filesystem::path machineFile = {});
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The registry of this user: $ATLAS_REGISTRY, else
    // $XDG_CONFIG_HOME/atlas/registry.reg (or ~/.config/atlas/registry.reg);
    // machine hive: $ATLAS_REGISTRY_MACHINE when set.
    static Registry& current();
    // Tests point the process at another file; resets current().
    static void resetCurrent();

    const std::filesystem::path& userFile() const;

    // --- reading (current user, then the machine hive as fallback) ---
    bool keyExists(const std::wstring& key) const;
    std::optional<RegValue> get(const std::wstring& key, const std::wstring& name) const;
    std::vector<std::wstring> valueNames(const std::wstring& key) const;
    std::vector<std::wstring> subKeys(const std::wstring& key) const;
    // Snapshot of the user hive (or of the machine hive).
    RegHiveData snapshot() const;
    RegHiveData snapshot(Hive hive) const;

    // --- writing (current user only); false when the file cannot be written ---
    // Key paths may carry a "HKEY_CURRENT_USER\" or "HKCU\" prefix; missing
    // parent keys are created. Value names cannot hold line breaks or NUL.
    bool createKey(const std::wstring& key);
    bool set(const std::wstring& key, const std::wstring& name, const RegValue& value);
    // Deleting a value or key that does not exist gives false, with lastError()
    // "Sub key or named value not found".
    bool deleteValue(const std::wstring& key, const std::wstring& name);
    bool deleteKey(const std::wstring& key);  // with its subkeys
    // Several changes in one locked transaction; `edit` returns false to abandon
    // (then nothing is written and the result is false). An edit that changes
    // nothing writes nothing.
    bool transact(const std::function<bool(RegHiveData&)>& edit);

    // Imports a .reg file as an administrator would: values are overwritten,
    // `[-KEY]` and `"name"=-` delete. Only HKEY_CURRENT_USER keys are accepted.
    // All or nothing: a bad file changes nothing.
    bool importRegFile(const std::filesystem::path& regFile, RegParseError* error = nullptr);
    bool importContent(const RegFileContent& content);

    // Installs the values of a .reg file for keys/values the user does not
    // have yet; never overwrites an existing value. Returns false on a bad file.
    bool installDefaults(const std::filesystem::path& regFile, RegParseError* error = nullptr);

    // Last error text (I/O or lock), for tools.
    std::string lastError() const;

    // A writer waits this long (default 10 s) for a lock another program
    // holds, then fails with a clear lastError() and writes nothing.
    static void setLockTimeout(std::chrono::milliseconds timeout);
    // A registry file that does not parse reads as empty; the problem
    // ("<file>:<line>: <reason>") is reported once per process and fault, to
    // standard error unless a reporter is installed (null: back to standard
    // error). Installing a reporter forgets what was reported.
    static void setProblemReporter(std::function<void(const std::string&)> reporter);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Installs config/OrvalisV47.reg (and the other installed .reg files of the
// config directory, in name order) into the current user's registry: only
// values the user lacks are added, nothing is overwritten. Each file is
// installed once per content (a stamp under Software\Atlas\FirstRun), so a
// value the user deleted does not come back until the file changes;
// `evenIfInstalled` ignores the stamps. `error` receives the problems met
// (bad files are skipped, the others installed).
// The config directory is $ATLAS_CONFIG_DIR, else the installed
// <program dir>/../share/atlas/config, else (programs of the build tree only)
// the source tree's config.
PLAT_API bool installFirstRunSettings();
PLAT_API bool installFirstRunSettings(bool evenIfInstalled, std::string* error);
PLAT_API std::filesystem::path configDirectory();
// Where the registry of this user lives (see Registry::current()).
PLAT_API std::filesystem::path defaultUserRegistryFile();
// The key holding the first-run stamps.
inline constexpr const wchar_t* kFirstRunKey = L"Software\\Atlas\\FirstRun";

}  // namespace plat
