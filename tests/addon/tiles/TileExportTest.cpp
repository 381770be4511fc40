/*
 * Exercises atlas export and import through the folder chooser, file prompts and message boxes of
 * a scripted user, on drives rooted in a temporary folder. makeAtlas builds an atlas with its
 * structure, its parameter object, and three pages, each with a band and a cell. ExportAtlasPages
 * writes the atlas as <name>.txt in the chosen folder, and ImportAtlasPages reads such a file back
 * into the same map or a new one. The import cases compare centreObjectCount before and after to
 * prove that a refused or failed import leaves the map as it was, and check pending() to prove
 * every scripted answer was used.
 */
#include "addon/atlas/CATLAS.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/res/TileDialogTemplates.h"
#include "addon/atlas/AtlasList.h"
#include "addon/tiles/TileExport.h"
#include "platform/codepage/CodePage.h"
#include "tests/addon/tiles/TileCommandFixture.h"
#include "tests/support/ScopedDrives.h"
#include "tests/support/TempFolder.h"
#include "xgo/include/xgo_host.h"

#include <filesystem>
#include <initializer_list>

using plat::ui::DialogAction;
using plat::ui::IDNO;
using plat::ui::IDOK;
using plat::ui::IDYES;

namespace {

// The same file as exportFolder() / Centre.txt, named as the scripted user and the messages see
// it.
constexpr wchar_t kExportFile[] = L"C:\\Atlas\\Export\\Centre.txt";

class TileExportTest : public TileCommandFixture {
protected:
    void SetUp() override {
        TileCommandFixture::SetUp();
        // The folder is made before each test because chooseExportFolder only validates the
        // chooser where it opens, and the tests read and write files there directly.
        std::filesystem::create_directories(exportFolder());
    }

    std::filesystem::path exportFolder() const { return drives.root() / "C" / "Atlas" / "Export"; }

    // Atlas `name` with its structure and parameter object, active, and three
    // pages "1" to "3" (page "2" hidden), each with a band and a cell.
    void makeAtlas(const std::wstring& name) {
        // CRE_GenererStructure and CreateAtlasPObject must both succeed before objects can be
        // added to the atlas subtypes. SetCurrentMap then makes this atlas the active one, which
        // GetCurrentAtlas reads back.
        CATLAS atlas;
        atlas.NomAtlas = name;
        atlas.Carte = map;
        ASSERT_TRUE(atlas.CRE_GenererStructure());
        ASSERT_TRUE(atlas.CreateAtlasPObject());
        SetCurrentMap(map, name);
        for (int i = 1; i <= 3; ++i) {
            const std::wstring number = std::to_wstring(i);
            // Each page set sits at x = 1000 i, and pages are created in order. So index 1 of a
            // later query is page 2, the one marked Invisible.
            add(name, L"SousTypeD", i * 1000,
                {{L"ChampDNumPage", number}, {L"ChampDIsInvisible", i == 2 ? L"Invisible" : L"Visible"}});
            add(name, L"SousTypeB", i * 1000, {{L"ChampBNumTuile", number}});
            add(name, L"SousTypeC", i * 1000, {{L"ChampCNumTuile", number}});
        }
    }

    XGOOBJECT* add(const std::wstring& atlas, const wchar_t* subtypeSetting, int32_t x,
                   std::initializer_list<std::pair<const wchar_t*, std::wstring>> fields) {
        const int32_t moves[] = {500, 0, 0, 500, -500, 0};
        XGOOBJECT* o =
            XgoCreateObject(map, GetAtlasTypeNumber(), GetAtlasSubTypeNumber(atlas, subtypeSetting), x, 0, 3, moves);
        // Fields are given by setting name and written after the object exists, so callers may
        // pass any subset of them.
        for (const auto& [setting, text] : fields)
            SetObjectField(map, o, setting, text);
        return o;
    }

    std::vector<XGOOBJECT*> atlasObjects(const std::wstring& atlas, const wchar_t* subtypeSetting) const {
        // objectsOf takes narrow text, so the subtype name resolved for this atlas is converted
        // before the query.
        std::string type = "Atlas", subtype = plat::toAnsi(AtlasSubTypeName(atlas, subtypeSetting));
        return objectsOf(type, subtype);
    }

    // The folder chooser opens at the export folder; Valider.
    void chooseExportFolder() { user.queue(DialogAction::ok().in(IDD_DIR_CHOOSER)); }

    bool exportFileExists() const { return std::filesystem::exists(exportFolder() / "Centre.txt"); }

    testsupport::ScopedDrives drives;
};

TEST_F(TileExportTest, RoundTripIntoAnotherMapRestoresTheHiddenTilesWithTheirBandsAndCells) {
    makeAtlas(L"Centre");
    // Page 2 is also hidden in the map itself. After the import into a new map, the page, band and
    // cell at index 1 must be invisible, the others visible, and a single status text must report
    // tile 2.
    XgoSetObjectVisible(map, atlasObjects(L"Centre", L"SousTypeD")[1], 0);
    chooseExportFolder();
    user.answerMessageBox(IDOK, L"L'exportation du fichier C:\\Atlas\\Export\\Centre.txt s'est déroulée correctement !",
                          L"ATLAS");
    EXPECT_TRUE(ExportAtlasPages());
    ASSERT_TRUE(exportFileExists());

    // The import runs into a second, empty map, which must have become the current one.
    map = XgoHostNewMap("autre");
    ASSERT_EQ(XgoGetCurrentMap(), map);
    user.answerFile(kExportFile);
    user.answerMessageBox(IDOK, L"L'importation du fichier C:\\Atlas\\Export\\Centre.txt s'est déroulée correctement !",
                          L"ATLAS");
    EXPECT_TRUE(ImportAtlasPages());
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
    EXPECT_EQ(user.pending(), 0u);

    std::wstring active;
    EXPECT_TRUE(GetCurrentAtlas(map, active));
    EXPECT_EQ(active, L"Centre");
    EXPECT_EQ(atlasObjects(L"Centre", L"SousTypeP").size(), 1u);
    const auto pages = atlasObjects(L"Centre", L"SousTypeD");
    ASSERT_EQ(pages.size(), 3u);
    const auto bands = atlasObjects(L"Centre", L"SousTypeB");
    const auto cells = atlasObjects(L"Centre", L"SousTypeC");
    for (size_t i = 0; i < 3; ++i) {
        const int visible = i == 1 ? 0 : 1;
        EXPECT_EQ(XgoHostGetObjectVisible(map, pages[i]), visible) << i;
        EXPECT_EQ(XgoHostGetObjectVisible(map, bands[i]), visible) << i;
        EXPECT_EQ(XgoHostGetObjectVisible(map, cells[i]), visible) << i;
    }
    EXPECT_EQ(hooks.statusTexts, std::vector<std::wstring>{L"Tuile 2 rendue invisible."});
}

TEST_F(TileExportTest, NamesThatCannotBeAFileInTheFolderAreRefused) {
    struct Case {
        const wchar_t* name;
        bool accepted;
    } cases[] = {
        {L"Centre", true},     {L"Vieux Port", true}, {L"Forêt", true}, {L"..", false},
        {L"..\\..\\x", false}, {L"a/b", false},       {L"a\\b", false}, {L"Nord:1", false},
        {L"CON", false},       {L"Centre.", false},   {L"x\ty", false}, {L"\u0141\u00f3d\u017a", false},
    };
    // An accepted name gives exactly folder + name + .txt; a refused name gives no path and a
    // non-empty reason. The refused names include parent steps, either separator, a colon, a
    // reserved device name, a trailing dot and a tab.
    for (const Case& c : cases) {
        std::wstring problem;
        const auto path = ExportFilePath(L"C:\\Atlas\\Export\\", c.name, problem);
        EXPECT_EQ(path.has_value(), c.accepted) << c.name;
        if (path)
            EXPECT_EQ(*path, L"C:\\Atlas\\Export\\" + std::wstring(c.name) + L".txt");
        else
            EXPECT_FALSE(problem.empty()) << c.name;
    }
}

TEST_F(TileExportTest, AnActiveAtlasNameLeadingOutOfTheFolderWritesNothing) {
    makeAtlas(L"Centre");
    // From C:\Atlas\Export, ..\..\Centre would lead to C:\Centre.txt. After the refusal, the test
    // checks that neither that file nor one at the drive root exists.
    SetCurrentMap(map, L"..\\..\\Centre");
    chooseExportFolder();
    user.answerMessageBox(IDOK, L"ne peut pas être exporté sous ce nom");
    EXPECT_FALSE(ExportAtlasPages());
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(drives.root() / "C" / "Centre.txt"));
    EXPECT_FALSE(std::filesystem::exists(drives.root() / "Centre.txt"));
}

TEST_F(TileExportTest, OnlyAFileOfThatExactNameAsksBeforeBeingOverwritten) {
    makeAtlas(L"Centre");
    // The .bak file shares the base name but not the extension. Only the success box is answered,
    // so no overwrite question may appear because of it.
    testsupport::writeFile(exportFolder() / "Centre.bak", "old");
    chooseExportFolder();
    user.answerMessageBox(IDOK, L"s'est déroulée correctement");
    EXPECT_TRUE(ExportAtlasPages());

    // The name is matched without regard to case, as the file system of the atlas is.
    std::filesystem::rename(exportFolder() / "Centre.txt", exportFolder() / "CENTRE.TXT");
    const std::string before = testsupport::readFile(exportFolder() / "CENTRE.TXT");
    chooseExportFolder();
    // Answering No to the overwrite question still counts as a completed export and returns true,
    // while both files keep their content.
    user.answerMessageBox(IDNO, L"Voulez-vous écraser le fichier C:\\Atlas\\Export\\Centre.txt ?", L"ATLAS");
    EXPECT_TRUE(ExportAtlasPages());
    EXPECT_EQ(testsupport::readFile(exportFolder() / "CENTRE.TXT"), before);
    EXPECT_EQ(testsupport::readFile(exportFolder() / "Centre.bak"), "old");
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
    EXPECT_EQ(user.pending(), 0u);
}

// The selection used to be written (and success reported) when the atlas
// lacked one of its main subtypes.
TEST_F(TileExportTest, AnAtlasWithoutItsSubtypesIsNotExportedAndTheFailureIsShown) {
    makeAtlas(L"Centre");
    // A Centre page is selected so there is something to write. Fantome has none of the atlas
    // subtypes, so the export must report failure and create no file.
    XgoHostSelectObject(map, atlasObjects(L"Centre", L"SousTypeD")[0], 1);
    SetCurrentMap(map, L"Fantome");
    chooseExportFolder();
    user.answerMessageBox(
        IDOK, L"L'exportation du fichier C:\\Atlas\\Export\\Fantome.txt ne s'est pas déroulée correctement !");
    EXPECT_FALSE(ExportAtlasPages());
    EXPECT_FALSE(std::filesystem::exists(exportFolder() / "Fantome.txt"));
    EXPECT_EQ(user.pending(), 0u);
}

class TileImportTest : public TileExportTest {
protected:
    // Centre exported to the export folder, then the map emptied of it.
    void exportCentre() {
        // Centre stays in the map after the export, so each import below meets an existing atlas
        // of that name.
        makeAtlas(L"Centre");
        chooseExportFolder();
        user.answerMessageBox(IDOK, L"s'est déroulée correctement");
        ASSERT_TRUE(ExportAtlasPages());
    }
    // Counts objects of all four Centre subtypes together, for comparing before and after an
    // import.
    size_t centreObjectCount() const {
        size_t n = 0;
        for (const wchar_t* s : {L"SousTypeP", L"SousTypeD", L"SousTypeB", L"SousTypeC"})
            n += atlasObjects(L"Centre", s).size();
        return n;
    }
};

// A file named after another atlas used to be imported as the atlas it
// holds (Centre's pages twice) and reported as a success.
TEST_F(TileImportTest, AFileThatDoesNotHoldTheAtlasOfItsNameIsRefusedBeforeAnythingChanges) {
    exportCentre();
    // The copy holds Centre but is named Centre (2), which is the atlas the import looks for. The
    // refusal must leave the count unchanged and create no Centre (2) subtype.
    std::filesystem::copy_file(exportFolder() / "Centre.txt", exportFolder() / "Centre (2).txt");
    const size_t before = centreObjectCount();
    user.answerFile(L"C:\\Atlas\\Export\\Centre (2).txt");
    user.answerMessageBox(IDOK, L"ne contient pas l'atlas Centre (2)");
    EXPECT_FALSE(ImportAtlasPages());
    EXPECT_EQ(centreObjectCount(), before);
    EXPECT_EQ(GetAtlasSubTypeNumber(L"Centre (2)", L"SousTypeP"), 0);
    EXPECT_EQ(user.pending(), 0u);
}

TEST_F(TileImportTest, AnUnreadableOrTruncatedFileChangesNothing) {
    exportCentre();
    const std::string whole = testsupport::readFile(exportFolder() / "Centre.txt");
    // Only the first half of the exported text is kept.
    testsupport::writeFile(exportFolder() / "Centre.txt", whole.substr(0, whole.size() / 2));
    const size_t before = centreObjectCount();
    user.answerFile(kExportFile);
    user.answerMessageBox(
        IDOK, L"L'importation du fichier C:\\Atlas\\Export\\Centre.txt ne s'est pas déroulée correctement !");
    EXPECT_FALSE(ImportAtlasPages());
    EXPECT_EQ(centreObjectCount(), before);
    EXPECT_EQ(user.pending(), 0u);
}

// The atlas used to be deleted without a question when one of its subtypes
// was missing; now any atlas with objects asks, and No keeps it.
TEST_F(TileImportTest, AnAtlasWithObjectsIsOverwrittenOnlyAfterYes) {
    exportCentre();
    // Removing Centre's cell subtype leaves an atlas that has objects but is missing a subtype.
    // Answering No leaves the rest untouched and still returns true; answering Yes rebuilds all
    // three subtypes from the file.
    const SchemaDeletionRecord cells{GetAtlasTypeNumber(), GetAtlasSubTypeNumber(L"Centre", L"SousTypeC"), 0};
    ASSERT_TRUE(XgoDeleteSchema(map, 1, &cells));
    const size_t before = centreObjectCount();
    user.answerFile(kExportFile);
    user.answerMessageBox(IDNO, L"Voulez-vous écraser l'atlas Centre ?", L"ATLAS");
    EXPECT_TRUE(ImportAtlasPages());
    EXPECT_EQ(centreObjectCount(), before);

    user.answerFile(kExportFile);
    user.answerMessageBox(IDYES, L"Voulez-vous écraser l'atlas Centre ?");
    user.answerMessageBox(IDOK, L"s'est déroulée correctement");
    EXPECT_TRUE(ImportAtlasPages());
    EXPECT_EQ(atlasObjects(L"Centre", L"SousTypeP").size(), 1u);
    EXPECT_EQ(atlasObjects(L"Centre", L"SousTypeD").size(), 3u);
    EXPECT_EQ(atlasObjects(L"Centre", L"SousTypeC").size(), 3u);
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
    EXPECT_EQ(user.pending(), 0u);
}

// The old objects used to be deleted before the import: a file the map
// cannot take (here coordinates beyond its range once in millimetres) left
// the atlas empty.
TEST_F(TileImportTest, AFailedImportKeepsTheAtlasItWouldHaveReplaced) {
    makeAtlas(L"Centre");
    // A page at x = 200000000 dm is 20000000000 mm, beyond the 32-bit range of the millimetre map
    // made below. So that import must fail even after Yes.
    add(L"Centre", L"SousTypeD", 200000000, {{L"ChampDNumPage", L"loin"}});
    chooseExportFolder();
    user.answerMessageBox(IDOK, L"s'est déroulée correctement");
    ASSERT_TRUE(ExportAtlasPages());

    map = XgoHostNewMap("millimetres");
    ASSERT_TRUE(XgoHostSetMapUnit(map, XgoGetUnitCode("mm")));
    makeAtlas(L"Centre");
    // The millimetre map gets its own Centre, whose object count must survive the failed import.
    const size_t before = centreObjectCount();
    user.answerFile(kExportFile);
    user.answerMessageBox(IDYES, L"Voulez-vous écraser l'atlas Centre ?");
    user.answerMessageBox(IDOK, L"ne s'est pas déroulée correctement");
    EXPECT_FALSE(ImportAtlasPages());
    EXPECT_EQ(centreObjectCount(), before);
    EXPECT_EQ(user.pending(), 0u);
}

}  // namespace
