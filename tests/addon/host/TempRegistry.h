/*
 * Redirects the process registry to a file in a new temporary directory and writes or deletes
 * values under the add-on's settings key. The constructor sets ATLAS_REGISTRY and clears
 * ATLAS_REGISTRY_MACHINE before calling resetCurrent, so the next Registry::current() opens the
 * new file. The destructor resets the registry again before deleting the directory. With several
 * live instances, the one built last is in use, because each overwrites the same variable.
 */
#pragma once
// Test fixture piece: points the process registry at a fresh temporary file
// (never the user's real registry) and removes it afterwards.
#include "platform/registry/Registry.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

class TempRegistry {
public:
    explicit TempRegistry(bool installConfig = false) {
        // The process id, a counter shared by every instance and a random number keep directory
        // names apart within a process and across test processes.
        static std::atomic<int> counter{0};
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("atlas-test-reg-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(counter++) + "-" + std::to_string(rd()));
        // This form throws if the directory cannot be created, so the test fails before any
        // registry use.
        std::filesystem::create_directories(m_dir);
        m_path = m_dir / "registry.reg";
        ::setenv("ATLAS_REGISTRY", m_path.c_str(), 1);
        ::unsetenv("ATLAS_REGISTRY_MACHINE");
        plat::Registry::resetCurrent();
        // When asked, the new file is also filled with the first-run settings.
        if (installConfig) plat::installFirstRunSettings();
    }
    ~TempRegistry() {
        plat::Registry::resetCurrent();
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_dir, ec);
    }
    // A copy would delete the same directory a second time.
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    // Sets a string value under Software\KV\OrvalisV47\<section>.
    void set(const std::wstring& section, const std::wstring& name, const std::wstring& text) {
        plat::Registry::current().set(key(section), name, plat::RegValue::str(text));
    }
    void setNumber(const std::wstring& section, const std::wstring& name, uint32_t n) {
        plat::Registry::current().set(key(section), name, plat::RegValue::dword(n));
    }
    void remove(const std::wstring& section, const std::wstring& name) {
        plat::Registry::current().deleteValue(key(section), name);
    }
    void removeKey(const std::wstring& section) { plat::Registry::current().deleteKey(key(section)); }

    // An empty section stands for the settings key itself, so values can be written at its root.
    static std::wstring key(const std::wstring& section) {
        return section.empty() ? std::wstring(L"Software\\KV\\OrvalisV47") : L"Software\\KV\\OrvalisV47\\" + section;
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_path;
};
