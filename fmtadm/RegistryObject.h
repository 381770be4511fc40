#pragma once
// Registry access of the administration program, on top of the platform
// registry (the same file the add-on reads). Every write is one locked
// read-modify-write, so values written meanwhile by the add-on's tools or by
// another copy of this program are kept.
#include "platform/registry/Registry.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// Error numbers returned by RegWrite / RegDelete / RegUpdate (Windows codes).
inline constexpr long kRegOk = 0;
inline constexpr long kRegNotFound = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr long kRegAccessDenied = 5;    // ERROR_ACCESS_DENIED
inline constexpr long kRegBadKey = 1010;       // ERROR_BADKEY
inline constexpr long kRegCannotWrite = 1013;  // ERROR_CANTWRITE
inline constexpr long kRegTypeMismatch = 13;   // data cannot be stored with that type

// Value types accepted by RegWrite.
inline constexpr long kRegSz = 1;
inline constexpr long kRegExpandSz = 2;
inline constexpr long kRegDword = 4;

inline const QString kNoRegError = QStringLiteral("No error");
inline const QString kRegNotFoundText = QStringLiteral("Sub key or named value not found");

class RegistryObject {
public:
    explicit RegistryObject(plat::Registry& registry);

    // Text of the last failure; "No error" after a successful operation.
    QString LastRegError = kNoRegError;

    // The value's data (QString for texts, uint for numbers). On failure the
    // default when one is given, otherwise an invalid QVariant (Empty).
    QVariant RegRead(plat::Hive hive, const QString& key, const QString& valueName,
                     const QVariant& defaultValue = QVariant());
    // Creates the key path when missing, then creates or overwrites the value.
    long RegWrite(plat::Hive hive, const QString& key, const QString& valueName, const QVariant& data, long type);
    // Removes the value, or the key with its subkeys when no value name is given.
    long RegDelete(plat::Hive hive, const QString& key, const std::optional<QString>& valueName = std::nullopt);

    // Several changes applied together in one locked write, against the
    // registry as it is at that moment. `edit` returns kRegOk to commit, or an
    // error number with its text in `why` to abandon (nothing is written).
    using Edit = std::function<long(plat::RegHiveData& data, QString& why)>;
    long RegUpdate(plat::Hive hive, const Edit& edit);

    plat::Registry& registry() { return m_registry; }

private:
    long fail(long code, const QString& systemText);
    bool writable(plat::Hive hive);

    plat::Registry& m_registry;
};

// Reads a registry value as the program shows it: texts as they are, numbers
// in decimal.
QString RegValueText(const plat::RegValue& value);
// The decimal number at the start of a value (a count); 0 when there is none.
uint32_t RegValueCount(const plat::RegValue& value);
