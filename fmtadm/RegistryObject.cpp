/*
 * Wraps the platform registry with numeric error codes and a LastRegError text. Every public
 * operation resets LastRegError first, and fail records the text and returns the code. Only the
 * current-user hive can be written, while reads can address the local-machine hive through a path
 * prefix. RegUpdate runs an edit closure inside the platform transaction and reports the closure's
 * own refusal ahead of any platform failure.
 */
#include "fmtadm/RegistryObject.h"

#include "platform/registry/RegKeyPath.h"

#include <limits>

namespace {

std::wstring wide(const QString& s) {
    return s.toStdWString();
}

// Key path as the platform expects it for a hive.
std::wstring keyFor(plat::Hive hive, const QString& key) {
    // Current-user keys are passed as they are; local-machine keys get the hive prefix.
    if (hive == plat::Hive::LocalMachine) return L"HKEY_LOCAL_MACHINE\\" + wide(key);
    return wide(key);
}

}  // namespace

QString RegValueText(const plat::RegValue& value) {
    // Numbers are shown in decimal, so a count of 12 reads "12".
    if (value.type == plat::RegType::Dword) return QString::number(value.number);
    return QString::fromStdWString(value.text);
}

uint32_t RegValueCount(const plat::RegValue& value) {
    if (value.type == plat::RegType::Dword) return value.number;
    uint64_t n = 0;
    // Text counts take only the leading digits: "12abc" gives 12, "abc" gives 0, and anything past
    // 4294967295 gives that maximum.
    for (wchar_t c : value.text) {
        if (c < L'0' || c > L'9') break;
        n = n * 10 + static_cast<uint64_t>(c - L'0');
        if (n > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(n);
}

RegistryObject::RegistryObject(plat::Registry& registry) : m_registry(registry) {}

long RegistryObject::fail(long code, const QString& systemText) {
    // The system's wording for a missing name is shown in the program's own words.
    LastRegError =
        systemText.contains(QStringLiteral("name is not in use"), Qt::CaseInsensitive) ? kRegNotFoundText : systemText;
    return code;
}

bool RegistryObject::writable(plat::Hive hive) {
    // Any other hive is refused with the access-denied code, and its text is recorded.
    if (hive == plat::Hive::CurrentUser) return true;
    fail(kRegAccessDenied, QStringLiteral("Access is denied."));
    return false;
}

QVariant RegistryObject::RegRead(plat::Hive hive, const QString& key, const QString& valueName,
                                 const QVariant& defaultValue) {
    LastRegError = kNoRegError;
    auto value = m_registry.get(keyFor(hive, key), wide(valueName));
    // For a missing value, LastRegError gets the not-found text and the default is returned, which
    // is an invalid QVariant when none was given.
    if (!value) {
        fail(kRegNotFound, kRegNotFoundText);
        return defaultValue;
    }
    if (value->type == plat::RegType::Dword) return QVariant(static_cast<uint>(value->number));
    return QVariant(QString::fromStdWString(value->text));
}

long RegistryObject::RegWrite(plat::Hive hive, const QString& key, const QString& valueName, const QVariant& data,
                              long type) {
    LastRegError = kNoRegError;
    if (!writable(hive)) return kRegAccessDenied;
    plat::RegValue value;
    switch (type) {
        case kRegSz:
            value = plat::RegValue::str(wide(data.toString()));
            break;
        case kRegExpandSz:
            value = plat::RegValue::expand(wide(data.toString()));
            break;
        case kRegDword: {
            bool ok = false;
            // Accepted range is -2147483648 to 4294967295: -1 is stored as 4294967295, while
            // 4294967296 or non-numeric text gives a type mismatch.
            const qlonglong n = data.toLongLong(&ok);
            // A 32-bit number: negative values are kept as their two's complement.
            if (!ok || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<uint32_t>::max())
                return fail(kRegTypeMismatch, QStringLiteral("Type mismatch"));
            value = plat::RegValue::dword(static_cast<uint32_t>(n));
            break;
        }
        default:
            return fail(kRegTypeMismatch, QStringLiteral("Type mismatch"));
    }
    if (!m_registry.set(keyFor(hive, key), wide(valueName), value))
        return fail(kRegCannotWrite, QString::fromStdString(m_registry.lastError()));
    return kRegOk;
}

long RegistryObject::RegDelete(plat::Hive hive, const QString& key, const std::optional<QString>& valueName) {
    LastRegError = kNoRegError;
    if (!writable(hive)) return kRegAccessDenied;
    const bool ok = valueName ? m_registry.deleteValue(keyFor(hive, key), wide(*valueName))
                              : m_registry.deleteKey(keyFor(hive, key));
    if (ok) return kRegOk;
    const QString why = QString::fromStdString(m_registry.lastError());
    // The not-found code is returned only when the platform's text equals the program's not-found
    // wording exactly; every other failure is reported as cannot-write.
    return fail(why == kRegNotFoundText ? kRegNotFound : kRegCannotWrite, why);
}

long RegistryObject::RegUpdate(plat::Hive hive, const Edit& edit) {
    LastRegError = kNoRegError;
    if (!writable(hive)) return kRegAccessDenied;
    long refused = kRegOk;
    QString why;
    const bool ok = m_registry.transact([&](plat::RegHiveData& data) {
        // Returning false abandons the transaction; the code is kept in `refused`, so the
        // closure's own error wins over the platform's.
        refused = edit(data, why);
        return refused == kRegOk;
    });
    if (refused != kRegOk) return fail(refused, why);
    if (!ok) return fail(kRegCannotWrite, QString::fromStdString(m_registry.lastError()));
    return kRegOk;
}
