/*
 * Reads the administration user name and password hash from the registry and checks a typed login
 * against them. The hash check always runs before the name comparison, and the typed password copy
 * is overwritten with zeros once it has been verified.
 */
#include "fmtadm/Login.h"

#include "fmtadm/MGlobal.h"
#include "platform/security/PasswordHash.h"

#include <algorithm>
#include <string>

namespace {

// A missing value or a number value reads as empty, which AdministrationUser turns into the
// default user and which makes the name check fail.
std::wstring storedText(plat::Registry& registry, const QString& name) {
    auto value = registry.get(kAdministrationKey.toStdWString(), name.toStdWString());
    if (!value || value->type == plat::RegType::Dword) return {};
    return value->text;
}

// Equality whose duration depends only on the lengths.
bool sameText(const std::wstring& a, const std::wstring& b) {
    const size_t n = std::max(a.size(), b.size());
    // The length flag is needed because the shorter text is padded with 0: "ab" against "ab"
    // followed by L'\0' would otherwise compare equal.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = i < a.size() ? a[i] : 0;
        const wchar_t y = i < b.size() ? b[i] : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

void wipe(std::wstring& s) {
    std::fill(s.begin(), s.end(), L'\0');
}

}  // namespace

QString AdministrationUser(plat::Registry& registry) {
    std::wstring user = storedText(registry, kUserValueName);
    return user.empty() ? kDefaultUser : QString::fromStdWString(user);
}

bool CheckAdministrationLogin(plat::Registry& registry, const QString& user, const QString& password) {
    const std::wstring storedUser = storedText(registry, kUserValueName);
    const std::wstring storedHash = storedText(registry, kPasswordValueName);
    std::wstring typed = password.toStdWString();
    // The hash is checked even for a wrong name, so the answer takes as long.
    const bool passwordOk = plat::verifyPassword(typed, storedHash);
    wipe(typed);
    // An empty stored name never matches, even when the typed name is empty too.
    const bool userOk = !storedUser.empty() && sameText(user.toStdWString(), storedUser);
    return userOk && passwordOk;
}
