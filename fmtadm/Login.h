#pragma once
// The administration login: a user name and a salted password hash kept in
// the registry (installed with the program's defaults, changed with
// `regtool set-password`). The password itself is never stored or shown.
#include "platform/registry/Registry.h"

#include <QString>

// The user name to offer in the login window.
QString AdministrationUser(plat::Registry& registry);

// True when both match the stored login (exact, case-sensitive). Runs the
// same work whatever the user name, and compares in constant time.
bool CheckAdministrationLogin(plat::Registry& registry, const QString& user, const QString& password);
