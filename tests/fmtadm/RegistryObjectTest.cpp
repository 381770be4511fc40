/*
 * Checks the RegistryObject held by MGlobal, which reads, writes and deletes values by hive, key
 * path and value name, and returns a status code while setting LastRegError. It also checks the
 * list helpers, which work on keys holding a "Nombre" count and values named "1", "2" and so on.
 * Results are read back with valuesOf, through a fresh Registry on the same file, so they reflect
 * what was written to disk.
 */
#include "FmtAdmFixture.h"

#include "fmtadm/RegistryList.h"
#include "fmtadm/RegistryObject.h"

namespace {

using plat::Hive;

class RegistryObjectTest : public FmtAdmTest {
protected:
    RegistryObject& reg() { return global().registryObject; }
    // No part of this path exists at the start, so the first write must create every level.
    const QString key = QStringLiteral("Software\\KV\\Essai\\Sous");
};

TEST_F(RegistryObjectTest, WriteCreatesTheKeyPathAndReadGivesTypedData) {
    // A kRegSz value reads back as a QString, and a kRegDword value as a UInt.
    EXPECT_EQ(reg().RegWrite(Hive::CurrentUser, key, "Texte", QStringLiteral("A4\\210\\297\\10"), kRegSz), kRegOk);
    EXPECT_EQ(reg().RegWrite(Hive::CurrentUser, key, "Nombre", 6, kRegDword), kRegOk);
    EXPECT_EQ(reg().LastRegError, "No error");
    EXPECT_EQ(valuesOf(key), (Values{{L"Nombre", L"dword:6"}, {L"Texte", L"A4\\210\\297\\10"}}));

    QVariant text = reg().RegRead(Hive::CurrentUser, key, "Texte");
    EXPECT_EQ(text.typeId(), QMetaType::QString);
    EXPECT_EQ(text.toString(), "A4\\210\\297\\10");
    // Value names are matched without regard to case.
    QVariant number = reg().RegRead(Hive::CurrentUser, key, "nombre");  // names ignore case
    EXPECT_EQ(number.typeId(), QMetaType::UInt);
    EXPECT_EQ(number.toUInt(), 6u);

    // Overwriting changes the type too.
    EXPECT_EQ(reg().RegWrite(Hive::CurrentUser, key, "Nombre", "7", kRegSz), kRegOk);
    // After text is written over the number, a read gives back text.
    EXPECT_EQ(reg().RegRead(Hive::CurrentUser, key, "Nombre").toString(), "7");
}

// A missing value gives an invalid QVariant, or the default argument when one is passed.
// Non-numeric text for a dword, the unknown type code 3, and the LocalMachine hive are each
// refused.
TEST_F(RegistryObjectTest, FailuresSetLastRegErrorAndSuccessResetsIt) {
    EXPECT_FALSE(reg().RegRead(Hive::CurrentUser, key, "Absent").isValid());
    EXPECT_EQ(reg().LastRegError, "Sub key or named value not found");
    EXPECT_EQ(reg().RegRead(Hive::CurrentUser, key, "Absent", 12).toInt(), 12) << "default on failure";

    EXPECT_EQ(reg().RegDelete(Hive::CurrentUser, key, QStringLiteral("Absent")), kRegNotFound);
    EXPECT_EQ(reg().LastRegError, "Sub key or named value not found");
    EXPECT_EQ(reg().RegDelete(Hive::CurrentUser, key), kRegNotFound);

    EXPECT_EQ(reg().RegWrite(Hive::CurrentUser, key, "N", "douze", kRegDword), kRegTypeMismatch);
    EXPECT_EQ(reg().RegWrite(Hive::CurrentUser, key, "N", "1", 3), kRegTypeMismatch);
    EXPECT_EQ(reg().RegWrite(Hive::LocalMachine, key, "N", "1", kRegSz), kRegAccessDenied);
    // None of the three refused writes left a value behind.
    EXPECT_FALSE(valuesOf(key).count(L"N"));

    // The next success puts LastRegError back to "No error".
    EXPECT_EQ(reg().RegWrite(Hive::CurrentUser, key, "N", "1", kRegSz), kRegOk);
    EXPECT_EQ(reg().LastRegError, "No error");
}

TEST_F(RegistryObjectTest, DeleteRemovesAValueOrTheWholeKey) {
    reg().RegWrite(Hive::CurrentUser, key, "a", "1", kRegSz);
    reg().RegWrite(Hive::CurrentUser, key, "b", "2", kRegSz);
    reg().RegWrite(Hive::CurrentUser, key + "\\Enfant", "c", "3", kRegSz);
    EXPECT_EQ(reg().RegDelete(Hive::CurrentUser, key, QStringLiteral("a")), kRegOk);
    EXPECT_EQ(valuesOf(key), (Values{{L"b", L"2"}}));
    // With no value name, the key is deleted along with its subkeys, while the parent key stays.
    EXPECT_EQ(reg().RegDelete(Hive::CurrentUser, key), kRegOk);
    EXPECT_FALSE(registry().keyExists(key.toStdWString()));
    EXPECT_FALSE(registry().keyExists((key + "\\Enfant").toStdWString()));
    EXPECT_TRUE(registry().keyExists(L"Software\\KV\\Essai"));
}

TEST_F(RegistryObjectTest, ListEditsWorkOnTheCurrentRegistry) {
    // A count written as text by hand still counts.
    registry().set(key.toStdWString(), L"Nombre", plat::RegValue::str(L"2"));
    registry().set(key.toStdWString(), L"1", plat::RegValue::str(L"a"));
    registry().set(key.toStdWString(), L"2", plat::RegValue::str(L"b"));
    // The count stored as the text "2" is read as 2, so "c" becomes value "3" and the count is
    // rewritten as dword 3.
    EXPECT_EQ(AppendListEntry(reg(), key, "c"), kRegOk);
    EXPECT_EQ(valuesOf(key), (Values{{L"Nombre", L"dword:3"}, {L"1", L"a"}, {L"2", L"b"}, {L"3", L"c"}}));

    // A gap in the list moves down as a gap; values after the count stay.
    registry().deleteValue(key.toStdWString(), L"3");
    registry().set(key.toStdWString(), L"Nombre", plat::RegValue::dword(4));
    registry().set(key.toStdWString(), L"4", plat::RegValue::str(L"d"));
    registry().set(key.toStdWString(), L"9", plat::RegValue::str(L"hors liste"));
    // Index 0 is value "1". Before the call: Nombre 4, 1=a, 2=b, 3 missing, 4=d, 9=hors liste.
    // Each slot shifts down by one (b to 1, the gap to 2, d to 3), the count drops to 3, and value
    // 9, being past the count, is untouched.
    EXPECT_EQ(RemoveListEntry(reg(), key, 0, "a"), kRegOk);
    EXPECT_EQ(valuesOf(key), (Values{{L"Nombre", L"dword:3"}, {L"1", L"b"}, {L"3", L"d"}, {L"9", L"hors liste"}}));

    // Index 2 is value "3", holding d. Index 1 is value "2", which is missing. Index 8 is value
    // "9", which lies past the count of 3. A negative index is refused.
    EXPECT_EQ(ReplaceListEntry(reg(), key, 2, "d", "e"), kRegOk);
    EXPECT_EQ(ReplaceListEntry(reg(), key, 1, "", "x"), kRegNotFound) << "a missing entry is not rewritten";
    EXPECT_EQ(ReplaceListEntry(reg(), key, 8, "hors liste", "x"), kRegNotFound) << "past the count";
    EXPECT_EQ(RemoveListEntry(reg(), key, -1, "b"), kRegNotFound);
    EXPECT_EQ(valuesOf(key), (Values{{L"Nombre", L"dword:3"}, {L"1", L"b"}, {L"3", L"e"}, {L"9", L"hors liste"}}));
    // The result is 9, the highest numbered value, not the count of 3.
    EXPECT_EQ(HighestListEntry(reg(), key), 9u);
}

}  // namespace
