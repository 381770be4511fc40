/*
 * Redirects the process registry to registry.reg in a private temporary folder through
 * ATLAS_REGISTRY, then resets the current registry so the redirect takes effect. It also wraps the
 * value and key edits that tests make under one fixed software key. The destructor body resets the
 * current registry again before the members, and with them the folder, are destroyed.
 */
#include "tests/support/ScopedRegistry.h"

#include <stdlib.h>

#include "platform/registry/Registry.h"

namespace testsupport {

ScopedRegistry::ScopedRegistry(bool installSettings) : m_folder("atlas-test-reg"), m_path(m_folder / "registry.reg") {
    ::setenv("ATLAS_REGISTRY", m_path.c_str(), 1);
    ::unsetenv("ATLAS_REGISTRY_MACHINE");
    // The reset comes after the variables are changed, so whatever the registry reads next sees
    // the new file and no machine setting.
    plat::Registry::resetCurrent();
    if (installSettings) m_installed = plat::installFirstRunSettings();
}

ScopedRegistry::~ScopedRegistry() {
    plat::Registry::resetCurrent();
}

void ScopedRegistry::set(const std::wstring& section, const std::wstring& name, const std::wstring& text) {
    plat::Registry::current().set(key(section), name, plat::RegValue::str(text));
}

void ScopedRegistry::setNumber(const std::wstring& section, const std::wstring& name, std::uint32_t n) {
    plat::Registry::current().set(key(section), name, plat::RegValue::dword(n));
}

void ScopedRegistry::remove(const std::wstring& section, const std::wstring& name) {
    plat::Registry::current().deleteValue(key(section), name);
}

void ScopedRegistry::removeKey(const std::wstring& section) {
    plat::Registry::current().deleteKey(key(section));
}

// An empty section gives the root key itself, with no trailing backslash. "Display" gives
// Software\KV\OrvalisV47\Display.
std::wstring ScopedRegistry::key(const std::wstring& section) {
    return section.empty() ? std::wstring(L"Software\\KV\\OrvalisV47") : L"Software\\KV\\OrvalisV47\\" + section;
}

}  // namespace testsupport
