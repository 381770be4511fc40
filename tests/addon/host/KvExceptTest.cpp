/*
 * Checks the add-on's error objects and message boxes, captured by a recording UI. KvExcept
 * carries a text and a style. The stop variant appends the abandon sentence with style 0x10, and
 * the warning variant keeps its text with style 0x30. Show captions its box with the add-on title
 * current at that moment. Further tests cover silent aborts, the other boxes and the warning
 * ReadRegistryValue shows for each failed read.
 */
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

namespace {

class KvExceptTest : public ::testing::Test {
protected:
    // The add-on title is global; ShowUsesTheAddOnTitleOfTheMoment changes it, so it is put back
    // to "Exception" for later tests.
    void TearDown() override { SetAddOnTitle(L"Exception"); }
    testsupport::RecordingUi ui;
};

TEST_F(KvExceptTest, ErrorObjectsCarryTextAndStyle) {
    const KvExceptStop stop(L"erreur");
    EXPECT_EQ(stop.Text(), L"erreur\n\nLa procédure en cours va être abandonnée !");
    EXPECT_EQ(stop.Style(), 0x10u);
    const KvExceptWarn warn(L"attention");
    EXPECT_EQ(warn.Text(), L"attention");
    EXPECT_EQ(warn.Style(), 0x30u);
    EXPECT_EQ(KvExcept(L"x").Style(), 0u);

    // Thrown by value, caught as the base, copied with text and style.
    try {
        throw KvExceptStop(L"erreur");
    } catch (const KvExcept& e) {
        // Copying through the base keeps both the derived text and the style.
        const KvExcept copy = e;
        EXPECT_EQ(copy.Text(), stop.Text());
        EXPECT_EQ(copy.Style(), 0x10u);
    }
}

TEST_F(KvExceptTest, ShowUsesTheAddOnTitleOfTheMoment) {
    EXPECT_EQ(GetAddOnTitle(), L"Exception");
    // Shown before the title changes, so this box still carries "Exception".
    KvExceptStop(L"erreur").Show();
    SetAddOnTitle(L"Orvalis 4.x");
    KvExceptWarn(L"attention").Show();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].caption, L"Exception");
    EXPECT_EQ(ui.boxes[0].text, L"erreur\n\nLa procédure en cours va être abandonnée !");
    EXPECT_EQ(ui.boxes[0].style, 0x10u);
    EXPECT_EQ(ui.boxes[1].caption, L"Orvalis 4.x");
    EXPECT_EQ(ui.boxes[1].style, 0x30u);
}

TEST_F(KvExceptTest, SilentAbortShowsNothing) {
    auto command = [] {
        try {
            // Whether it is caught as KvExcept and shown, or caught by the catch-all, the silent
            // abort must leave no box.
            ThrowSilentAbort();
        } catch (const KvExcept& e) {
            e.Show();
        } catch (...) {}
    };
    command();
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(KvExceptTest, OtherBoxesCaptions) {
    // The application box uses style 0 and the add-on caption, while the warning box is unowned
    // with style 0x30.
    KvAppMessageBox(L"fini");
    KvWarningBox(L"requête");
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].caption, L"OrvalisV47");
    EXPECT_EQ(ui.boxes[0].style, 0u);
    EXPECT_FALSE(ui.boxes[1].owned);
    EXPECT_EQ(ui.boxes[1].style, 0x30u);
    EXPECT_EQ(ui.boxes[1].caption, L"Erreur");  // the platform's default caption
}

TEST_F(KvExceptTest, ReadRegistryValueWarnsWithTheFullPath) {
    testsupport::ScopedRegistry reg;
    reg.set(L"Types", L"PointPcoordX", L"1250");
    const std::wstring key = L"Software\\KV\\OrvalisV47\\Types";
    EXPECT_EQ(ReadRegistryValue(key, kIdPointPcoordX), L"1250");
    EXPECT_TRUE(ui.boxes.empty());

    // Four failed reads, each returning "No value" with one box: a missing value, a missing key, a
    // number instead of a string, and 600 wide characters (1200 bytes) exceeding the 1024-byte
    // buffer.
    EXPECT_EQ(ReadRegistryValue(key, kIdPointPcoordY), L"No value");
    EXPECT_EQ(ReadRegistryValue(L"Software\\KV\\Absent", kIdPointPcoordX), L"No value");
    reg.setNumber(L"Types", L"PointPcoordY", 12);  // not a string
    EXPECT_EQ(ReadRegistryValue(key, kIdPointPcoordY), L"No value");
    reg.set(L"Types", L"PointPcoordY", std::wstring(600, L'9'));  // more than the 1024-byte buffer
    EXPECT_EQ(ReadRegistryValue(key, kIdPointPcoordY), L"No value");
    ASSERT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(ui.boxes[0].caption, L"Erreur de paramétrage");
    EXPECT_EQ(ui.boxes[0].style, 0x30u);
    EXPECT_FALSE(ui.boxes[0].owned);
    // The text gives the full path, hive prefix, key and value name, so the missing setting can be
    // located.
    EXPECT_EQ(ui.boxes[0].text,
              L"Contactez votre administrateur, Problème de définition dans la valeur de la base de registre:\n"
              L"HKEY_CURRENT_USER\\Software\\KV\\OrvalisV47\\Types\\PointPcoordY");
    EXPECT_EQ(ui.boxes[1].text,
              L"Contactez votre administrateur, Problème de définition dans la valeur de la base de registre:\n"
              L"HKEY_CURRENT_USER\\Software\\KV\\Absent\\PointPcoordX");
}

}  // namespace
