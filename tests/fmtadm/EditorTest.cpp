/*
 * Drives the formats-and-scales editor window against a registry that each test seeds with three
 * formats and three scales. The tests check list contents, the enabled state of the
 * add/delete/modify buttons, the stored values and count, and the boxes shown through `messages`.
 * A format entry is name, width, height and band thickness joined by backslashes. Later tests
 * change the registry behind an open window to check that stale entries are refused.
 */
#include "FmtAdmFixture.h"

#include "fmtadm/FrmBdr.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Split on backslashes, A3\297\420\12 fills the name, width, height and band boxes with A3, 297,
// 420 and 12.
const std::vector<std::wstring> kFormats = {L"A4\\210\\297\\10", L"A3\\297\\420\\12", L"A2\\420\\594\\15"};
const std::vector<std::wstring> kScales = {L"5000", L"10000", L"25000"};

// SetUp rewrites both lists before every test; a test that calls `setList` afterwards replaces
// that seed.
class EditorTest : public FmtAdmTest {
protected:
    void SetUp() override {
        setList(kFormatsKey, kFormats);
        setList(kEchellesKey, kScales);
    }

    // Tests read the lists right after this returns, so by then the window has loaded them from
    // the registry.
    std::unique_ptr<FrmBdr> open() {
        auto w = std::make_unique<FrmBdr>(global());
        w->show();
        return w;
    }

    static QStringList items(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    static void typeFormat(FrmBdr& w, const QString& name, const QString& width, const QString& height,
                           const QString& band) {
        type(w.TxtForNom, name);
        type(w.TxtForLar, width);
        type(w.TxtForHau, height);
        type(w.TxtForEpa, band);
    }

    // The order is add, delete, modify, matching literals such as {false, true, true}.
    static std::vector<bool> formatButtons(const FrmBdr& w) {
        return {w.CmdForAdd->isEnabled(), w.CmdForSup->isEnabled(), w.CmdForMod->isEnabled()};
    }
    static std::vector<bool> scaleButtons(const FrmBdr& w) {
        return {w.CmdEchAdd->isEnabled(), w.CmdEchSup->isEnabled(), w.CmdEchMod->isEnabled()};
    }
    static QStringList toQt(const std::vector<std::wstring>& v) {
        QStringList out;
        for (const auto& s : v)
            out << QString::fromStdWString(s);
        return out;
    }
};

const std::vector<bool> kAllOff = {false, false, false};

// After loading three entries, `vFormat` and `vEchelle` hold the last value read, the third one,
// and the counts read 3.
TEST_F(EditorTest, OpeningLoadsBothListsAndDisablesTheButtons) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Gestion Formats et Echelles de l'Atlas");
    EXPECT_EQ(w->FraFormat->title(), "Format");
    EXPECT_EQ(w->FraEch->title(), "Echelle");
    EXPECT_EQ(w->LblForNom->text(), "Nom");
    EXPECT_EQ(w->LblForLar->text(), "Largeur");
    EXPECT_EQ(w->LblForHau->text(), "Hauteur");
    EXPECT_EQ(w->LblForEpa->text(), "Epaisseur de bandeau");
    EXPECT_EQ(w->LblEchVal->text(), "1/");
    for (QPushButton* b : {w->CmdForAdd, w->CmdEchAdd})
        EXPECT_EQ(b->text(), "Ajouter");
    for (QPushButton* b : {w->CmdForSup, w->CmdEchSup})
        EXPECT_EQ(b->text(), "Supprimer");
    for (QPushButton* b : {w->CmdForMod, w->CmdEchMod})
        EXPECT_EQ(b->text(), "Modifier");
    EXPECT_EQ(w->CmdQuitter->text(), "Quitter");

    EXPECT_EQ(items(w->LstFormat), toQt(kFormats));
    EXPECT_EQ(items(w->LstEch), toQt(kScales));
    EXPECT_EQ(global().vNbFormat.toUInt(), 3u);
    EXPECT_EQ(global().vNbEchelle.toUInt(), 3u);
    EXPECT_EQ(global().vFormat.toString(), "A2\\420\\594\\15");
    EXPECT_EQ(global().vEchelle.toString(), "25000");
    EXPECT_EQ(formatButtons(*w), kAllOff);
    EXPECT_EQ(scaleButtons(*w), kAllOff);
    EXPECT_TRUE(messages.empty());
}

// Deleting the whole OrvalisV47 key removes both lists. Exactly one warning appears per missing
// count, formats first, and both counts stay invalid.
TEST_F(EditorTest, MissingKeysShowEmptyCountsAndLeaveTheListsEmpty) {
    registry().deleteKey(L"Software\\KV\\OrvalisV47");
    auto w = open();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "vNbFormat = Empty");
    EXPECT_EQ(messages[0].text, "Sub key or named value not found");
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages[1].title, "vNbEchelle = Empty");
    EXPECT_EQ(messages[1].icon, MessageIcon::Warning);
    EXPECT_EQ(w->LstFormat->count(), 0);
    EXPECT_EQ(w->LstEch->count(), 0);
    EXPECT_FALSE(global().vNbFormat.isValid());
    EXPECT_FALSE(global().vNbEchelle.isValid());

    // The first add creates the key.
    type(w->TxtEchVal, "25000");
    // An add on a missing key writes the count and the first value, so the stored list becomes
    // just 25000.
    QTest::mouseClick(w->CmdEchAdd, Qt::LeftButton);
    EXPECT_EQ(valuesOf(kEchellesKey), listValues({L"25000"}));
    EXPECT_EQ(items(w->LstEch), QStringList{"25000"});
}

// A count of 2 with one format value, and 3 with two scale values, each give one report; the scale
// title names the missing index, (3).
TEST_F(EditorTest, CountBeyondTheValuesReportsEachMissingEntry) {
    setList(kFormatsKey, {L"A4\\210\\297\\10"}, 2);
    setList(kEchellesKey, {L"5000", L"10000"}, 3);
    auto w = open();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "vFormat = Empty");
    EXPECT_EQ(messages[0].text, "Sub key or named value not found");
    EXPECT_EQ(messages[1].title, "vEchelle = Empty (3)");
    EXPECT_EQ(w->LstFormat->count(), 1);
    EXPECT_EQ(w->LstEch->count(), 2);
    EXPECT_FALSE(global().vEchelle.isValid()) << "the last value read was missing";

    // A damaged count does not make the window read for ever.
    messages.clear();
    // With a count of 0x7FFFFFFF and one stored value, the reload still ends with one report
    // naming index 2, the first missing one, rather than probing every index.
    setList(kEchellesKey, {L"5000"}, 0x7FFFFFFF);
    w->Form_Load();
    EXPECT_EQ(w->LstEch->count(), 1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "vFormat = Empty");
    EXPECT_EQ(messages[1].title, "vEchelle = Empty (2)");
}

// Selecting row 1 splits its entry across the four boxes.
TEST_F(EditorTest, SelectingAnEntryFillsTheBoxes) {
    auto w = open();
    w->LstFormat->setCurrentRow(1);
    EXPECT_EQ(w->TxtForNom->text(), "A3");
    EXPECT_EQ(w->TxtForLar->text(), "297");
    EXPECT_EQ(w->TxtForHau->text(), "420");
    EXPECT_EQ(w->TxtForEpa->text(), "12");
    // The name is the selected entry's own: modify yes, add no.
    EXPECT_EQ(formatButtons(*w), (std::vector<bool>{false, true, true}));

    w->LstEch->setCurrentRow(2);
    EXPECT_EQ(w->TxtEchVal->text(), "25000");
    // A scale already in the list: neither add nor modify.
    EXPECT_EQ(scaleButtons(*w), (std::vector<bool>{false, true, false}));
}

// Entries with fewer than four parts leave the remaining boxes empty, while extra parts all go
// into the band box.
TEST_F(EditorTest, FormatEntriesWithFewerPartsLeaveBoxesEmpty) {
    setList(kFormatsKey, {L"Plan", L"Plan\\100", L"X\\1\\2\\3\\4"});
    auto w = open();
    w->LstFormat->setCurrentRow(0);
    EXPECT_EQ(w->TxtForNom->text(), "Plan");
    EXPECT_EQ(w->TxtForLar->text(), "");
    w->LstFormat->setCurrentRow(1);
    EXPECT_EQ(w->TxtForLar->text(), "100");
    EXPECT_EQ(w->TxtForHau->text(), "");
    EXPECT_EQ(formatButtons(*w), (std::vector<bool>{false, true, false})) << "an empty box";
    w->LstFormat->setCurrentRow(2);
    EXPECT_EQ(w->TxtForEpa->text(), "3\\4") << "the band thickness is all the rest";
}

// Add needs every box filled, a nonzero width and a name not in the list. Modify also needs a
// selection, with the name either the selected one's or new. Names compare case-sensitively, and a
// band of 0 is accepted.
TEST_F(EditorTest, FormatButtonsFollowTheBoxes) {
    struct Case {
        int selected;
        QString name, width, height, band;
        bool add, modify;
    };
    const Case cases[] = {
        {-1, "B5", "176", "250", "8", true, false},    // new name, nothing selected: add only
        {-1, "A4", "210", "297", "10", false, false},  // existing name
        {-1, "B5", "", "250", "8", false, false},      // a box empty
        {-1, "", "176", "250", "8", false, false},
        {0, "A4", "211", "297", "10", false, true},    // the selected entry's name
        {0, "A3", "297", "420", "12", false, false},   // another entry's name
        {0, "A4bis", "210", "297", "10", true, true},  // a new name
        {0, "a4", "210", "297", "10", true, true},     // names compare exactly
        {1, "B5", "0", "250", "8", false, false},      // a sheet of width 0
        {1, "B5", "176", "250", "0", true, true},      // a band of 0 is allowed
    };
    auto w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.width.toStdString() + " sel " + std::to_string(c.selected));
        w->LstFormat->setCurrentRow(c.selected);
        typeFormat(*w, c.name, c.width, c.height, c.band);
        EXPECT_EQ(w->CmdForAdd->isEnabled(), c.add);
        EXPECT_EQ(w->CmdForMod->isEnabled(), c.modify);
    }
}

// With A4 at rows 0 and 2, the name resolves to row 2. So modify is refused from row 0 and allowed
// from row 2.
TEST_F(EditorTest, DuplicateNamesModifyOnlyTheLastOne) {
    setList(kFormatsKey, {L"A4\\210\\297\\10", L"A3\\297\\420\\12", L"A4\\200\\290\\5"});
    auto w = open();
    w->LstFormat->setCurrentRow(0);
    type(w->TxtForLar, "215");
    EXPECT_FALSE(w->CmdForMod->isEnabled()) << "a later entry has the same name";
    w->LstFormat->setCurrentRow(2);
    type(w->TxtForLar, "215");
    EXPECT_TRUE(w->CmdForMod->isEnabled());
}

// Each box filters its input: backslashes dropped from the name, non-digits from the numbers,
// leading zeros from a scale, and accented letters kept.
TEST_F(EditorTest, BoxesRefuseWhatWouldBreakTheEntry) {
    auto w = open();
    type(w->TxtForNom, "A\\4");
    EXPECT_EQ(w->TxtForNom->text(), "A4") << "a backslash separates the parts";
    type(w->TxtForLar, "2a1.0");
    EXPECT_EQ(w->TxtForLar->text(), "210");
    type(w->TxtEchVal, "025000");
    EXPECT_EQ(w->TxtEchVal->text(), "25000") << "no leading zero: equal scales are equal texts";
    type(w->TxtForNom, QStringLiteral("Demi-raisin été"));
    EXPECT_EQ(w->TxtForNom->text(), QStringLiteral("Demi-raisin été"));
}

// With 5000 selected, another scale already in the list or an empty box disables both buttons;
// only a new value such as 20000 enables them.
TEST_F(EditorTest, DuplicateScaleDisablesAddAndModify) {
    auto w = open();
    w->LstEch->setCurrentRow(0);
    const std::pair<QString, bool> cases[] = {{"10000", false}, {"25000", false}, {"20000", true}, {"", false}};
    for (const auto& [text, enabled] : cases) {
        SCOPED_TRACE(text.toStdString());
        type(w->TxtEchVal, text);
        EXPECT_EQ(w->CmdEchAdd->isEnabled(), enabled);
        EXPECT_EQ(w->CmdEchMod->isEnabled(), enabled);
    }
}

// Without a selection, valid new text enables add but never modify.
TEST_F(EditorTest, ModifyNeedsASelectedEntry) {
    auto w = open();
    type(w->TxtEchVal, "20000");
    EXPECT_TRUE(w->CmdEchAdd->isEnabled());
    EXPECT_FALSE(w->CmdEchMod->isEnabled());
    typeFormat(*w, "B5", "176", "250", "8");
    EXPECT_TRUE(w->CmdForAdd->isEnabled());
    EXPECT_FALSE(w->CmdForMod->isEnabled());
}

// Adding appends the value after the last index, leaves the list unsorted (2500 goes after 25000),
// raises the count to 4, and turns all three buttons off.
TEST_F(EditorTest, AddWritesTheNextValueAndTheCount) {
    auto w = open();
    typeFormat(*w, QStringLiteral("Raisin é"), "500", "650", "14");
    QTest::mouseClick(w->CmdForAdd, Qt::LeftButton);
    std::vector<std::wstring> formats = kFormats;
    formats.push_back(L"Raisin é\\500\\650\\14");
    EXPECT_EQ(valuesOf(kFormatsKey), listValues(formats));
    EXPECT_EQ(items(w->LstFormat), toQt(formats));
    EXPECT_EQ(global().vNbFormat.toUInt(), 4u);
    EXPECT_EQ(formatButtons(*w), kAllOff);

    type(w->TxtEchVal, "2500");
    QTest::mouseClick(w->CmdEchAdd, Qt::LeftButton);
    EXPECT_EQ(valuesOf(kEchellesKey), listValues({L"5000", L"10000", L"25000", L"2500"}));
    EXPECT_EQ(scaleButtons(*w), kAllOff);
    EXPECT_TRUE(messages.empty());
}

// Modify writes only the selected index; afterwards the selection is cleared (row -1) and the
// buttons are off.
TEST_F(EditorTest, ModifyRewritesOnlyTheSelectedValue) {
    auto w = open();
    w->LstFormat->setCurrentRow(0);
    type(w->TxtForEpa, "11");
    QTest::mouseClick(w->CmdForMod, Qt::LeftButton);
    EXPECT_EQ(valuesOf(kFormatsKey), listValues({L"A4\\210\\297\\11", kFormats[1], kFormats[2]}));
    EXPECT_EQ(formatButtons(*w), kAllOff);
    EXPECT_EQ(w->LstFormat->currentRow(), -1);

    w->LstEch->setCurrentRow(1);
    type(w->TxtEchVal, "12500");
    QTest::mouseClick(w->CmdEchMod, Qt::LeftButton);
    EXPECT_EQ(valuesOf(kEchellesKey), listValues({L"5000", L"12500", L"25000"}));
    EXPECT_EQ(items(w->LstEch), (QStringList{"5000", "12500", "25000"}));
    EXPECT_TRUE(messages.empty());
}

// Deleting row r moves each later entry down one index and lowers the count. For example, deleting
// 10000 from 5000, 10000, 25000 stores 5000, 25000.
TEST_F(EditorTest, DeleteRenumbersTheEntriesAfterIt) {
    struct Case {
        std::vector<std::wstring> before;
        int row;
        std::vector<std::wstring> after;
    };
    const Case cases[] = {
        {{L"5000"}, 0, {}},                                       // the only entry
        {{L"5000", L"10000", L"25000"}, 1, {L"5000", L"25000"}},  // the middle of three
        {{L"5000", L"10000", L"25000"}, 0, {L"10000", L"25000"}},
        {{L"5000", L"10000", L"25000"}, 2, {L"5000", L"10000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        setList(kEchellesKey, c.before);
        setList(kFormatsKey, {L"A4\\210\\297\\10", L"A3\\297\\420\\12", L"A2\\420\\594\\15"});
        auto w = open();
        w->LstEch->setCurrentRow(c.row);
        QTest::mouseClick(w->CmdEchSup, Qt::LeftButton);
        EXPECT_EQ(valuesOf(kEchellesKey), listValues(c.after));
        EXPECT_EQ(items(w->LstEch), toQt(c.after));
        EXPECT_EQ(scaleButtons(*w), kAllOff);

        w->LstFormat->setCurrentRow(c.row);
        QTest::mouseClick(w->CmdForSup, Qt::LeftButton);
        std::vector<std::wstring> formats = kFormats;
        formats.erase(formats.begin() + c.row);
        EXPECT_EQ(valuesOf(kFormatsKey), listValues(formats));
        EXPECT_TRUE(messages.empty());
    }
    // Only entry: "Nombre" is 0 and no numbered value is left.
    setList(kEchellesKey, {L"5000"});
    auto w = open();
    w->LstEch->setCurrentRow(0);
    QTest::mouseClick(w->CmdEchSup, Qt::LeftButton);
    EXPECT_EQ(valuesOf(kEchellesKey), (Values{{L"Nombre", L"dword:0"}}));
}

// Before deleting or rewriting, the window compares the stored value with the one it shows. On a
// mismatch it refuses with an error box, leaves the registry untouched and, for a delete, reloads
// the list.
TEST_F(EditorTest, EntryChangedByAnotherProgramIsLeftAlone) {
    auto w = open();
    // Another administrator deletes the first scale after this window read the list.
    setList(kEchellesKey, {L"10000", L"25000"});
    w->LstEch->setCurrentRow(0);  // still shows 5000
    QTest::mouseClick(w->CmdEchSup, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "RegDelete Error");
    EXPECT_EQ(messages[0].text, "Sub key or named value not found");
    EXPECT_EQ(valuesOf(kEchellesKey), listValues({L"10000", L"25000"})) << "10000 was not deleted in its place";
    EXPECT_EQ(items(w->LstEch), (QStringList{"10000", "25000"})) << "reloaded";

    messages.clear();
    setList(kFormatsKey, {L"A4\\210\\297\\10", L"A3\\297\\420\\99"});
    w->Form_Load();
    w->LstFormat->setCurrentRow(1);
    setList(kFormatsKey, {L"A4\\210\\297\\10", L"A3\\297\\420\\12"});  // changed meanwhile
    type(w->TxtForEpa, "13");
    QTest::mouseClick(w->CmdForMod, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "RegWrite Error");
    EXPECT_EQ(valuesOf(kFormatsKey), listValues({L"A4\\210\\297\\10", L"A3\\297\\420\\12"}));
}

// The second window adds 15000 as entry 4 while this one still counts 3. This window's add then
// goes to index 5 instead of overwriting 4, and its list shows all 5 entries.
TEST_F(EditorTest, TwoEditorsAddingKeepBothEntries) {
    // This window's message callback ignores every box, so only the first window's boxes are
    // checked.
    MGlobal otherGlobal(registry(), [](QWidget*, const QString&, const QString&, MessageIcon) {});
    auto mine = open();
    FrmBdr other(otherGlobal);
    type(other.TxtEchVal, "15000");
    QTest::mouseClick(other.CmdEchAdd, Qt::LeftButton);
    type(mine->TxtEchVal, "20000");  // this window still counts 3 entries
    QTest::mouseClick(mine->CmdEchAdd, Qt::LeftButton);
    EXPECT_EQ(valuesOf(kEchellesKey), listValues({L"5000", L"10000", L"25000", L"15000", L"20000"}));
    EXPECT_EQ(mine->LstEch->count(), 5);
}

// A registry file that does not parse makes the add fail with a warning whose text is neither
// empty nor "No error". The file keeps its exact bytes and the window stays open.
TEST_F(EditorTest, FailedWriteIsShownAndTheProgramGoesOn) {
    auto w = open();
    // A registry file that no longer parses is never overwritten.
    {
        std::ofstream out(registryFile(), std::ios::binary | std::ios::trunc);
        out << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"x\"=bad\n";
    }
    const std::string damaged = readFileText(registryFile());
    type(w->TxtEchVal, "20000");
    QTest::mouseClick(w->CmdEchAdd, Qt::LeftButton);
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "RegWrite Error");
    EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(messages[0].text.isEmpty());
    EXPECT_EQ(messages[0].text.contains("No error"), false);
    EXPECT_EQ(readFileText(registryFile()), damaged);
    EXPECT_TRUE(w->isVisible());
}

// Both the Quitter button and closing the window hide it and show the same single restart
// reminder, titled "Quillet".
TEST_F(EditorTest, QuitterAsksToRestartTheHost) {
    auto w = open();
    QTest::mouseClick(w->CmdQuitter, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Vous devez relancer GeoConcept pour que vos changements soient pris en compte."));
    EXPECT_EQ(messages[0].title, "Quillet");
    EXPECT_FALSE(w->isVisible());

    // Closed from its title bar, the window gives the same reminder.
    messages.clear();
    auto again = open();
    again->close();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Quillet");
}

}  // namespace
