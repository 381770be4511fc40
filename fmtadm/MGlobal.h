#pragma once
// Program-wide values shared by the two windows.
#include "fmtadm/Messages.h"
#include "fmtadm/RegistryObject.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// Registry keys of the two lists (read by the add-on at host start) and of
// the administration login.
inline const QString kFormatsKey = QStringLiteral("Software\\KV\\OrvalisV47\\Formats");
inline const QString kEchellesKey = QStringLiteral("Software\\KV\\OrvalisV47\\Echelles");
inline const QString kAdministrationKey = QStringLiteral("Software\\KV\\Administration");
inline const QString kUserValueName = QStringLiteral("Utilisateur");
inline const QString kPasswordValueName = QStringLiteral("MotDePasse");
// The user offered when the login setting is missing.
inline const QString kDefaultUser = QStringLiteral("responsablecfg");

struct MGlobal {
    explicit MGlobal(plat::Registry& registry, MessageFunction messageFunction = ShowMessageBox)
        : registryObject(registry), message(std::move(messageFunction)) {}

    int16_t attemptCounter = 0;  // failed logins since the login window opened
    QVariant vNbFormat;          // "Nombre" of the formats; invalid (Empty) when unreadable
    QVariant vFormat;            // last format value read
    QVariant vNbEchelle;         // "Nombre" of the scales; invalid (Empty) when unreadable
    QVariant vEchelle;           // last scale value read
    RegistryObject registryObject;
    MessageFunction message;
};
