#pragma once
// Points the process registry at a fresh file in a private temporary folder
// (never the user's real registry), optionally with the installed settings,
// and puts it back afterwards.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace testsupport {

// First lines of a registry file as the registry editor writes them.
inline const std::string kRegFileHeader = "Windows Registry Editor Version 5.00\n\n";

class ScopedRegistry {
public:
    // `installSettings`: the first-run settings of the add-on are installed.
    explicit ScopedRegistry(bool installSettings = false);
    ~ScopedRegistry();
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

    // Values under Software\KV\OrvalisV47\<section> (the root when empty).
    void set(const std::wstring& section, const std::wstring& name, const std::wstring& text);
    void setNumber(const std::wstring& section, const std::wstring& name, std::uint32_t n);
    void remove(const std::wstring& section, const std::wstring& name);
    void removeKey(const std::wstring& section);
    static std::wstring key(const std::wstring& section);

    // Whether the installed settings were asked for and installed.
    bool settingsInstalled() const { return m_installed; }
    // The registry file, and the folder it lives in (free for other files).
    const std::filesystem::path& path() const { return m_path; }
    const TempFolder& folder() const { return m_folder; }

private:
    TempFolder m_folder;
    std::filesystem::path m_path;
    bool m_installed = false;
};

}  // namespace testsupport
