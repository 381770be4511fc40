// The atlases of a map, the active atlas record, and commands 1370 / 1375.
#include "ShellFixture.h"

#include "addon/atlas/AtlDlgAtlasList.h"
#include "addon/atlas/AtlasList.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "platform/codepage/CodePage.h"

using plat::ui::DialogAction;
using plat::ui::IDNO;
using plat::ui::IDOK;
using plat::ui::IDYES;

namespace {

// Collects the names GetAtlasList fills for the current map, so a test can check the whole list
// with one vector comparison. The tests expect them in the host's creation order.
std::vector<std::wstring> AtlasNames() {
    std::vector<std::wstring> names;
    GetAtlasList(names);
    return names;
}

// Subtype number of the D pages of `atlasName`, 0 when gone.
short PagesSubtype(const std::wstring& atlasName) {
    return GetAtlasSubTypeNumber(atlasName, L"SousTypeD");
}

}  // namespace

// Every test in this fixture starts the add-on first. Otherwise commands sent through
// GeoConceptAdd would answer as before start-up, where almost all are greyed.
class AtlasListTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StartAddOn();
    }

    // Passes only if the scripted user recorded no failure and consumed every queued action and
    // scripted answer. Any failure text is printed as UTF-8.
    void ExpectScriptDone() {
        EXPECT_FALSE(user->failure().has_value()) << plat::toUtf8(user->failure().value_or(L""));
        EXPECT_EQ(user->pending(), 0u);
    }
};

// The record keeps one entry per map. Setting a map again replaces its entry, and removal only
// takes effect when the given name equals the one recorded for that map.
TEST_F(AtlasListTest, RecordKeepsOneEntryPerMapInInsertionOrder) {
    XGOMAP other = XgoHostNewMap("other");
    SetCurrentMap(map, L"Nord");
    SetCurrentMap(other, L"Sud");
    SetCurrentMap(map, L"Est");  // replaced in place
    std::wstring name;
    EXPECT_TRUE(GetCurrentAtlas(map, name));
    EXPECT_EQ(name, L"Est");
    EXPECT_TRUE(GetCurrentAtlas(other, name));
    EXPECT_EQ(name, L"Sud");

    RemoveCurrentAtlas(map, L"Nord");  // not this map's name: nothing removed
    EXPECT_TRUE(IsAnyActivAtlasInMap(map));
    RemoveCurrentAtlas(map, L"Est");
    EXPECT_FALSE(GetCurrentAtlas(map, name));
    // A failed lookup also clears the output name, which still held "Est" before this call.
    EXPECT_TRUE(name.empty());
    EXPECT_FALSE(IsAnyActivAtlasInMap(map));

    // An empty name still makes an entry, so GetCurrentAtlas succeeds and returns an empty string.
    SetCurrentMap(map, L"");
    EXPECT_TRUE(GetCurrentAtlas(map, name));
    EXPECT_FALSE(IsAnyActivAtlasInMap(map));  // an empty name is no active atlas
}

// Names are listed in creation order ("Sud" then "Nord"), not sorted.
TEST_F(AtlasListTest, ListsValidAtlasesInHostOrder) {
    EXPECT_TRUE(AtlasNames().empty());
    ASSERT_TRUE(CreateAtlasStructure(L"Sud"));
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    EXPECT_EQ(AtlasNames(), (std::vector<std::wstring>{L"Sud", L"Nord"}));
    EXPECT_TRUE(IsAnyAtlasInMap(map));

    // Without a current map nothing is listed.
    XgoHostSetCurrentMap(nullptr);
    EXPECT_TRUE(AtlasNames().empty());
}

// A pages subtype of the wrong kind is enough to exclude an atlas, even when its other three
// subtypes exist as surfaces.
TEST_F(AtlasListTest, AtlasWhosePagesHaveTheWrongKindIsNotListed) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    // Pages of "Est" created as lines: its other subtypes may exist, it is not an atlas.
    const std::wstring type = AtlasTypeName();
    const std::wstring pages = AtlasSubTypeName(L"Est", L"SousTypeD");
    ASSERT_NE(XgoCreateSubtype(map, type.c_str(), pages.c_str(), XGO_KIND_LINE), 0);
    // These return values go unchecked: only the line-kind pages subtype matters to the outcome.
    for (const wchar_t* s : {L"SousTypeP", L"SousTypeB", L"SousTypeC"})
        XgoCreateSubtype(map, type.c_str(), AtlasSubTypeName(L"Est", s).c_str(), XGO_KIND_SURFACE);
    EXPECT_EQ(AtlasNames(), (std::vector<std::wstring>{L"Nord"}));
}

// Command 1370 opens dialog 168. "Sud" is selected in list control 1047 and confirmed with OK, the
// command returns 1, and the record for the map moves from "Nord" to "Sud".
TEST_F(AtlasListTest, ChoosingAnAtlasMakesItActive) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    ASSERT_TRUE(CreateAtlasStructure(L"Sud"));
    SetCurrentMap(map, L"Nord");

    // The actions are queued before the command, because GeoConceptAdd consumes them in queue
    // order while it runs.
    user->queue(DialogAction::select(1047, L"Sud").in(168));
    user->queue(DialogAction::click(IDOK).in(168));
    EXPECT_EQ(GeoConceptAdd(7, 1370), 1);
    ExpectScriptDone();

    std::wstring name;
    EXPECT_TRUE(GetCurrentAtlas(map, name));
    EXPECT_EQ(name, L"Sud");
    EXPECT_TRUE(user->transcriptContains(L"dialog opened 168"));
    // The chosen atlas is shown, the other hidden.
    EXPECT_EQ(XgoGetSubtypeVisible(map, GetAtlasTypeNumber(), PagesSubtype(L"Sud")), 1);
    EXPECT_EQ(XgoGetSubtypeVisible(map, GetAtlasTypeNumber(), PagesSubtype(L"Nord")), 0);
}

// Both commands use the same dialog class. The command number given to the constructor chooses the
// caption and the OK button text. OK starts disabled while nothing is selected.
TEST_F(AtlasListTest, ChoiceDialogTitleAndButtons) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    struct Case {
        int command;
        const wchar_t* button;
        const wchar_t* caption;  // the menu caption without its "&" marker
    };
    for (const Case& c :
         {Case{1370, L"Activer", L"Choix de l'atlas actif"}, Case{1375, L"Supprimer", L"Suppression d'un atlas"}}) {
        // The names are passed unsorted, so finding "Alpha" at item 0 proves the dialog sorts its
        // list.
        AtlDlgAtlasList dlg({L"Nord", L"Alpha"}, c.command);
        ASSERT_TRUE(dlg.create(false));
        EXPECT_EQ(dlg.getCaption(), c.caption);
        EXPECT_EQ(dlg.getText(IDOK), c.button);
        EXPECT_FALSE(dlg.isEnabled(IDOK));
        ASSERT_EQ(dlg.getCount(1047), 2);
        EXPECT_EQ(dlg.getItemText(1047, 0), L"Alpha");  // sorted list
        // Each case destroys its dialog before the next case creates another.
        dlg.destroyWindow();
    }
}

// Command 1375 is cancelled after a selection. The atlas's pages subtype survives and the map
// still has no active atlas.
TEST_F(AtlasListTest, CancellingTheChoiceChangesNothing) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    user->queue(DialogAction::select(1047, L"Nord").in(168));
    user->queue(DialogAction::cancel().in(168));
    GeoConceptAdd(7, 1375);
    ExpectScriptDone();
    EXPECT_NE(PagesSubtype(L"Nord"), 0);
    EXPECT_FALSE(IsAnyActivAtlasInMap(map));
}

// "Nord" is deleted while it is the active atlas. Only its subtypes go, the atlas type stays for
// "Sud", and the active entry is cleared.
TEST_F(AtlasListTest, DeletingOneOfTwoAtlasesRemovesItsSubtypes) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    ASSERT_TRUE(CreateAtlasStructure(L"Sud"));
    SetCurrentMap(map, L"Nord");

    user->queue(DialogAction::select(1047, L"Nord").in(168));
    user->queue(DialogAction::click(IDOK).in(168));
    // Each scripted answer pairs an expected text and caption with the button to press. The
    // confirmation comes before the completion box.
    user->answerMessageBox(IDYES, L"Voulez-vous vraiment supprimer l'atlas \"Nord\" ?", L"ATLAS");
    user->answerMessageBox(IDOK, L"Suppression de l'Atlas terminée correctement", L"OrvalisV47");
    GeoConceptAdd(7, 1375);
    ExpectScriptDone();

    EXPECT_EQ(PagesSubtype(L"Nord"), 0);
    EXPECT_NE(PagesSubtype(L"Sud"), 0);
    EXPECT_NE(GetAtlasTypeNumber(), 0);
    EXPECT_FALSE(IsAnyActivAtlasInMap(map));
    EXPECT_EQ(AtlasNames(), (std::vector<std::wstring>{L"Sud"}));
}

// When the last atlas goes, the atlas type itself is deleted (type number 0). Menu state 38 for
// 1370 then answers greyed (0x10000), since no atlas is left.
TEST_F(AtlasListTest, DeletingTheOnlyAtlasRemovesTheWholeType) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    SetCurrentMap(map, L"Nord");
    user->queue(DialogAction::select(1047, L"Nord").in(168));
    user->queue(DialogAction::click(IDOK).in(168));
    user->answerMessageBox(IDYES, L"Voulez-vous vraiment supprimer l'atlas \"Nord\" ?", L"ATLAS");
    user->answerMessageBox(IDOK, L"Suppression de l'Atlas terminée correctement");
    GeoConceptAdd(7, 1375);
    ExpectScriptDone();
    EXPECT_EQ(GetAtlasTypeNumber(), 0);
    EXPECT_EQ(GeoConceptAdd(38, 1370), 0x10000);
}

// Answering no leaves the pages subtype in place, and no completion box is scripted.
TEST_F(AtlasListTest, AnsweringNoKeepsTheAtlas) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    user->queue(DialogAction::select(1047, L"Nord").in(168));
    user->queue(DialogAction::click(IDOK).in(168));
    user->answerMessageBox(IDNO, L"Voulez-vous vraiment supprimer l'atlas \"Nord\" ?", L"ATLAS");
    GeoConceptAdd(7, 1375);
    ExpectScriptDone();
    EXPECT_NE(PagesSubtype(L"Nord"), 0);
}

// The display tab whose name comes from the "Page" tab pattern, formatted with the atlas name, is
// removed along with the atlas. DeleteAtlasStructure is called directly here, without the dialog,
// and still shows the completion box.
TEST_F(AtlasListTest, DisplayTabsOfTheAtlasGoWithIt) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    // The host takes tab names as narrow ANSI strings, hence the conversion. An empty result would
    // leave nothing to look up afterwards.
    const std::string pageTab = plat::toAnsi(FormatNamePattern(GetTabSetting(L"Page"), L"Nord"));
    ASSERT_FALSE(pageTab.empty());
    ASSERT_NE(XgoCreateTab(map, pageTab.c_str(), 0), 0);
    user->answerMessageBox(IDOK, L"Suppression de l'Atlas terminée correctement");
    DeleteAtlasStructure(L"Nord");
    ExpectScriptDone();
    EXPECT_EQ(XgoFindTab(map, pageTab.c_str()), 0);
}

// Both commands check for a current map before anything else and stop after one message box. That
// box is answered once per command.
TEST_F(AtlasListTest, CommandsWithoutAMapStopWithTheMessage) {
    XgoHostSetCurrentMap(nullptr);
    for (int command : {1370, 1375}) {
        user->answerMessageBox(IDOK,
                               L"Aucune carte n'est actuellement active.\n\nLa procédure en cours va être abandonnée !",
                               L"Orvalis 4.x");
        GeoConceptAdd(7, command);
    }
    ExpectScriptDone();
}

// DestroyAtlasPages removes only the two pages objects and keeps the point object of the
// "SousTypeP" subtype. DestroyAtlasObjects then removes that remaining object. Without a current
// map, both calls return false.
TEST_F(AtlasListTest, DestroyAtlasPagesKeepsTheParameterObject) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    const short type = GetAtlasTypeNumber();
    const short p = GetAtlasSubTypeNumber(L"Nord", L"SousTypeP");
    const short d = PagesSubtype(L"Nord");
    ASSERT_NE(XgoCreatePointObject(map, type, p, 10, 10, nullptr), nullptr);
    const int32_t square[] = {100, 0, 0, 100, -100, 0};
    ASSERT_NE(XgoCreateObject(map, type, d, 0, 0, 3, square), nullptr);
    ASSERT_NE(XgoCreateObject(map, type, d, 200, 0, 3, square), nullptr);
    // This count of 3 is the baseline the two destroy calls are measured against.
    ASSERT_EQ(XgoHostGetObjectCount(map), 3);

    EXPECT_TRUE(DestroyAtlasPages(L"Nord"));
    EXPECT_EQ(XgoHostGetObjectCount(map), 1);
    EXPECT_TRUE(DestroyAtlasObjects(L"Nord"));
    EXPECT_EQ(XgoHostGetObjectCount(map), 0);

    XgoHostSetCurrentMap(nullptr);
    EXPECT_FALSE(DestroyAtlasPages(L"Nord"));
    EXPECT_FALSE(DestroyAtlasObjects(L"Nord"));
}
