// Command 1341 and dialog 100: the lists built from the host's trees, the
// enabling of "Valider", the run, and the parameter file saved and loaded.
#include "addon/index/ComputeIndex.h"
#include "addon/index/IdxDlgCreate.h"
#include "addon/index/IndexParameterFile.h"
#include "addon/res/IndexDialogTemplate.h"
#include "tests/addon/tiles/TileCommandFixture.h"
#include "tests/support/TempFolder.h"

#include <xgo_controls.h>
#include <xgo_scopes.h>

#include <unistd.h>

#include <filesystem>

using plat::ui::DialogAction;

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// Runs the test in a folder of its own: the parameter files are formatted by
// the "StyleSheet.xsl" of the current directory.
class ScopedCurrentDirectory {
public:
    // The previous directory is stored before the switch so the destructor can return to it; if
    // the switch throws, no destructor runs and the directory is left as it was.
    explicit ScopedCurrentDirectory(const fs::path& folder) : m_previous(fs::current_path()) {
        fs::current_path(folder);
    }
    // Runs when the owning fixture or test scope ends, so each test's change of directory is
    // undone even after failed expectations.
    ~ScopedCurrentDirectory() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

// Adds two street fields, page and cell squares and one selected street to the fixture's map.
// Members are built in declaration order, so the temporary folder exists before cwd moves into it,
// and cwd is destroyed, restoring the directory, before the folder is.
class IndexDialogTest : public TileCommandFixture {
protected:
    void SetUp() override {
        TileCommandFixture::SetUp();
        // Each createSubtype call returns the (type, subtype) numbers used later to create objects
        // and to pick the field name in square().
        streets = testsupport::createSubtype(map, L"Rues", L"Rue", 2, {{L"Nom", 1}, {L"Commune", 1}});
        pages = testsupport::createSubtype(map, L"Atlas", L"Pages", 4, {{L"NumPage", 1}});
        cells = testsupport::createSubtype(map, L"Atlas", L"Carreaux", 4, {{L"NumCarro", 1}});
        testsupport::createSubtype(map, L"Atlas", L"Traits", 2);
        // Two pages and two cells share the same geometry, 1000 wide and side by side at x 0 and
        // 1000, so every point falls in page and cell of the same rank: 1010 with 12, 1011 with
        // 13.
        square(pages, 0, L"1010");
        square(pages, 1000, L"1011");
        square(cells, 0, L"12");
        square(cells, 1000, L"13");
        // North-eastwards across both pages: its reference point is on 1011.
        const int32_t move[] = {1000, 800};
        // The street runs from (500, 1100) in the first square to (1500, 1900) in the second, so
        // it meets both pages. An intersection index therefore gives "1010 - 1011", and a
        // reference-point index gives only 1011.
        XGOOBJECT* street = XgoCreateObject(map, streets.first, streets.second, 500, 1100, 1, move);
        setField(street, "Nom", L"Rue de l'Église");
        setField(street, "Commune", L"Ville");
        // The street goes through a list into the host selection; the index command refuses an
        // empty selection.
        const xgo::ListScope list(map, XgoCreateList(map));
        XgoAddToList(map, list.get(), street);
        XgoAddToHostList(map, XGO_LIST_SELECTION, list.get());
        // The style sheet is copied into the folder that is now the current directory, because the
        // parameter writer loads it from there; removing it makes the writer fail.
        fs::copy_file(fs::path(ATLAS_CONFIG_DIR) / "StyleSheet.xsl", folder / "StyleSheet.xsl");
    }

    void setField(XGOOBJECT* o, const char* name, const std::wstring& value) {
        XGORECORD r = XgoOpenObjectRecord(map, o);
        // The field number is looked up from the object's own type and subtype, so one helper
        // serves streets, pages and cells.
        XgoSetFieldText(map, r, XgoGetFieldNo(map, XgoGetObjectTypeNo(map, o), XgoGetObjectSubtypeNo(map, o), name),
                        value.c_str());
        XgoCommitObjectRecord(map, r);
    }
    void square(std::pair<short, short> subtype, int32_t x, const std::wstring& number) {
        // From corner (x, 2000) the moves go right, down, left, up, giving a square over x..x+1000
        // and y 1000..2000.
        const int32_t moves[] = {1000, 0, 0, -1000, -1000, 0, 0, 1000};
        XGOOBJECT* o = XgoCreateObject(map, subtype.first, subtype.second, x, 2000, 4, moves);
        // Any subtype other than the pages pair gets "NumCarro", so only pages and cells may be
        // passed.
        setField(o, subtype == pages ? "NumPage" : "NumCarro", number);
    }

    // The dialog open as a window, acted on step by step.
    CIdxDlgCreate& open() {
        // emplace replaces an earlier index and dialog, so open() can run again after
        // destroyWindow. The index is built first because the dialog is handed a reference to it.
        index.emplace(map);
        dialog.emplace(map, *index);
        EXPECT_TRUE(dialog->create());
        return *dialog;
    }
    // The action is copied so it can be tied to dialog IDD_INDEX_CREATE without changing the
    // caller's action.
    void act(const DialogAction& action) { user.act(DialogAction(action).in(IDD_INDEX_CREATE)); }
    void custom(int id, const std::wstring& action) { act(DialogAction::custom(id, action)); }
    // Texts are read in list order, so comparisons also check the order of entries.
    std::vector<std::wstring> entries(int list) const {
        std::vector<std::wstring> out;
        for (int i = 0; i < dialog->getCount(list); ++i)
            out.push_back(dialog->getItemText(list, i));
        return out;
    }
    bool validerEnabled() const { return dialog->isEnabled(plat::ui::IDOK); }
    // The search covers the radio range from IDC_IDX_REFERENCE_POINT to IDC_IDX_INCLUSION; the
    // tests expect 0 when none of them is checked.
    int checkedRadio() const { return dialog->getCheckedRadioButton(IDC_IDX_REFERENCE_POINT, IDC_IDX_INCLUSION); }
    // Tests look for "chosen: <item>;" inside this description to learn the combo's choice.
    std::wstring combo() const { return dialog->customControl(IDC_IDX_SUBTYPE)->describe(); }

    // A dialog filled as a user would: pages and cells, the street names.
    void fill(const std::wstring& indexFile) {
        // Both tree items are selected before one Add click, which adds every selected item. Pages
        // come before cells, and that order becomes the column order of the index file.
        custom(IDC_IDX_REF_TREE, L"select Atlas\\Pages\\NumPage");
        custom(IDC_IDX_REF_TREE, L"select Atlas\\Carreaux\\NumCarro");
        act(DialogAction::click(IDC_IDX_REF_ADD));
        // The sub-type must be chosen first: the field tree only offers that sub-type's fields,
        // and selecting a field it does not offer makes the script fail.
        custom(IDC_IDX_SUBTYPE, L"select Rues\\Rue");
        custom(IDC_IDX_FIELD_TREE, L"select Rues\\Rue\\Nom");
        act(DialogAction::click(IDC_IDX_FIELD_ADD));
        act(DialogAction::type(IDC_IDX_FILE, indexFile));
    }

    std::pair<short, short> streets, pages, cells;
    // Holds the per-test folder that becomes the current directory and receives index and
    // parameter files.
    testsupport::TempFolder folder{"index-dialog"};
    ScopedCurrentDirectory cwd{folder.path()};
    // Both are optional so open() can rebuild them in place.
    std::optional<CIdx> index;
    std::optional<CIdxDlgCreate> dialog;
};

TEST_F(IndexDialogTest, ListsFromTheTreesAndValiderOnlyWithBothListsAndAFile) {
    CIdxDlgCreate& dlg = open();
    // Valider stays disabled until both lists have entries and the index file field is filled;
    // intersection is the default radio.
    EXPECT_FALSE(validerEnabled());
    EXPECT_EQ(checkedRadio(), IDC_IDX_INTERSECTION);
    EXPECT_FALSE(dlg.isVisible(IDC_IDX_FILTER));
    EXPECT_FALSE(dlg.isVisible(IDC_IDX_FILTER_LABEL));
    // Only surface subtypes are offered as reference objects.
    EXPECT_THROW(custom(IDC_IDX_REF_TREE, L"select Atlas\\Traits"), plat::ui::ScriptFailure);
    user.clearFailure();

    // Subtype, field and bare type items: "Type/SubType[Field]", "Type/SubType", nothing.
    for (const wchar_t* item : {L"select Atlas\\Pages\\NumPage", L"select Atlas\\Carreaux", L"select Atlas"})
        custom(IDC_IDX_REF_TREE, item);
    // One click adds the two selected items; the bare type adds nothing, so two entries result.
    act(DialogAction::click(IDC_IDX_REF_ADD));
    EXPECT_EQ(entries(IDC_IDX_REF_LIST), (std::vector<std::wstring>{L"Atlas/Pages[NumPage]", L"Atlas/Carreaux"}));
    EXPECT_EQ(dlg.sendMessage(IDC_IDX_REF_TREE, XGOCTL_SELECTED_COUNT), 0);  // the tree's selection is cleared
    custom(IDC_IDX_REF_TREE, L"select Atlas\\Carreaux\\NumCarro");
    act(DialogAction::click(IDC_IDX_REF_ADD));
    act(DialogAction::type(IDC_IDX_FILE, (folder / "rues.txt").wstring()));
    // The reference list and the file are set but the field list is empty, so Valider stays
    // disabled.
    EXPECT_FALSE(validerEnabled());

    // A new sub-type offers its fields and empties the field list.
    custom(IDC_IDX_SUBTYPE, L"select Rues\\Rue");
    for (const wchar_t* item : {L"select Rues\\Rue\\Commune", L"select Rues\\Rue\\Nom"}) {
        custom(IDC_IDX_FIELD_TREE, item);
        act(DialogAction::click(IDC_IDX_FIELD_ADD));
    }
    EXPECT_EQ(entries(IDC_IDX_FIELD_LIST), (std::vector<std::wstring>{L"Commune", L"Nom"}));
    EXPECT_TRUE(validerEnabled());
    // Choosing another sub-type empties the field list, which disables Valider again.
    custom(IDC_IDX_SUBTYPE, L"select Atlas\\Pages");
    EXPECT_EQ(dlg.getCount(IDC_IDX_FIELD_LIST), 0);
    EXPECT_FALSE(validerEnabled());
    EXPECT_THROW(custom(IDC_IDX_FIELD_TREE, L"select Rues\\Rue\\Nom"), plat::ui::ScriptFailure);
    user.clearFailure();
    custom(IDC_IDX_SUBTYPE, L"select Rues\\Rue");
    custom(IDC_IDX_FIELD_TREE, L"select Rues\\Rue\\Nom");
    act(DialogAction::click(IDC_IDX_FIELD_ADD));
    EXPECT_TRUE(validerEnabled());
    // Emptying the file field alone is enough to disable Valider.
    act(DialogAction::type(IDC_IDX_FILE, L""));
    EXPECT_FALSE(validerEnabled());
    act(DialogAction::type(IDC_IDX_FILE, (folder / "rues.txt").wstring()));

    // Up and Down move the selected entries past unselected ones only.
    struct Move {
        int button;
        std::vector<int> selection;
        std::vector<std::wstring> after;
    } moves[] = {
        {IDC_IDX_REF_DOWN, {0}, {L"Atlas/Carreaux", L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]"}},
        {IDC_IDX_REF_DOWN, {1, 2}, {L"Atlas/Carreaux", L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]"}},
        {IDC_IDX_REF_UP, {1, 2}, {L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]", L"Atlas/Carreaux"}},
        {IDC_IDX_REF_UP, {0, 2}, {L"Atlas/Pages[NumPage]", L"Atlas/Carreaux", L"Atlas/Carreaux[NumCarro]"}},
        {IDC_IDX_REF_DEL, {1}, {L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]"}},
    };
    // Trace from [Pages[NumPage], Carreaux, Carreaux[NumCarro]]. Down {0} swaps the first two.
    // Down {1, 2} changes nothing, because the last entry cannot go lower and entry 1 cannot pass
    // it. Up {1, 2} puts Carreaux last. Up {0, 2} keeps entry 0 on top and moves entry 2 up one
    // place. Delete {1} drops Carreaux.
    for (const Move& m : moves) {
        act(DialogAction::selectIndexes(IDC_IDX_REF_LIST, m.selection));
        act(DialogAction::click(m.button));
        EXPECT_EQ(entries(IDC_IDX_REF_LIST), m.after) << m.button;
    }
    // After the deletion no entry stays selected.
    EXPECT_EQ(dlg.getSelItems(IDC_IDX_REF_LIST), std::vector<int>{});
    act(DialogAction::selectIndexes(IDC_IDX_REF_LIST, {0, 1}));
    act(DialogAction::click(IDC_IDX_REF_DEL));
    // Deleting both remaining references leaves the reference list empty, so Valider is disabled.
    EXPECT_FALSE(validerEnabled());
}

TEST_F(IndexDialogTest, ValiderWritesTheIndexShowsTheCountAndCloses) {
    open();
    fill((folder / "rues.txt").wstring());
    // The answer is queued before the click because the count box is shown during the run.
    user.answerMessageBox(plat::ui::IDOK, L"Un objet de la sélection a été indéxé.", L"OrvalisV47");
    act(DialogAction::click(plat::ui::IDOK));
    EXPECT_FALSE(dialog->isCreated());
    // The header has the field and then one column per reference list entry in list order; the
    // default intersection lists both pages and both cells the street crosses.
    EXPECT_EQ(readFile(folder / "rues.txt"),
              "Nom;Atlas/Pages[NumPage];Atlas/Carreaux[NumCarro]\r\nRue de l'\xC9glise;1010 - 1011;12 - 13\r\n");
    // The count box is owned by the dialog, not by the host window.
    EXPECT_EQ(user.messageBoxes().back().ownerDialogId, IDD_INDEX_CREATE);

    // Through the command: an empty selection stops it before the dialog.
    XgoClearSelection(map);
    user.answerMessageBox(plat::ui::IDOK);
    // The command checks the selection before creating the dialog, so only the empty-selection box
    // appears.
    CreateIndexCommand();
    EXPECT_EQ(user.boxTexts().back(),
              L"L'index est calculé sur la sélection.\nLa sélection est vide.\n\nLa procédure en cours va être "
              L"abandonnée !");
}

TEST_F(IndexDialogTest, AStopKeepsTheDialogAndThePreviousIndex) {
    writeFile(folder / "rues.txt", "previous");
    open();
    fill((folder / "rues.txt").wstring());
    // The hook stops the run at its first check, so no box is shown and the earlier file content
    // survives.
    hooks.stopAfter = 0;
    act(DialogAction::click(plat::ui::IDOK));
    EXPECT_TRUE(dialog->isCreated());
    EXPECT_TRUE(user.messageBoxes().empty());
    EXPECT_EQ(readFile(folder / "rues.txt"), "previous");
}

TEST_F(IndexDialogTest, AChoiceThatCannotBeCollectedIsSaidAndTheRunGoesOn) {
    open();
    fill((folder / "rues.txt").wstring());
    // A sub-type the map does not have leaves the sub-type box without a choice.
    writeFile(folder / "p.xml",
              "<INTERFACE><XGOCOMBO nom='SousTypeIndexe'><VALEUR>Routes/Route</VALEUR></XGOCOMBO>"
              "<LISTE nom='ObjetsIndexes'><VALEUR>Nom</VALEUR></LISTE></INTERFACE>");
    user.answerFile((folder / "p.xml").wstring());
    // Loading a sub-type the map lacks leaves the combo with no choice but keeps the field list,
    // so Valider stays enabled.
    act(DialogAction::click(IDC_IDX_PARAM_LOAD));
    EXPECT_NE(combo().find(L"chosen: none;"), std::wstring::npos) << combo();
    // Three boxes are answered in the order the run shows them: the parameter error, the host's
    // unknown type, then the empty result. The run still closes the dialog.
    user.answerMessageBox(plat::ui::IDOK,
                          L"Erreur lors de la récupération des paramètres de l'index !\n"
                          L"[Récupération du type/sous-type des objets]",
                          L"Assistant création d'index");
    // The finder's query names no type: the host says so, and nothing is indexed.
    user.answerMessageBox(plat::ui::IDOK, L"Type inconnu");
    user.answerMessageBox(plat::ui::IDOK, L"La sélection ne contient pas d'objet pour cette indexation !");
    act(DialogAction::click(plat::ui::IDOK));
    EXPECT_FALSE(dialog->isCreated());
}

TEST_F(IndexDialogTest, ADialogThatCannotOpenIsSaid) {
    // Without the host's controls the dialog cannot be made.
    plat::ui::unregisterCustomControlClass(XGOCTL_COMBO_CLASS);
    user.answerMessageBox(plat::ui::IDOK, L"Erreur lors de l'ouverture de l'assistant création d'index !", L"Repertor");
    CreateIndexCommand();
    EXPECT_EQ(user.messageBoxes().size(), 1u);
}

TEST_F(IndexDialogTest, ParameterFileRoundTripWithAmpersandsAndAccents) {
    open();
    // The ampersand in the index path checks that the TEXTE value is escaped and read back intact.
    fill(L"C:\\Index\\rues & co.txt");
    custom(IDC_IDX_REF_TREE, L"select Atlas\\Pages");
    act(DialogAction::click(IDC_IDX_REF_ADD));
    // An entry inserted directly carries &, <, >, quotes and accented letters that no tree item
    // would produce.
    dialog->insertString(IDC_IDX_REF_LIST, -1, L"Œuvres & <Sites>/Église[Nom \"long\"]");
    act(DialogAction::click(IDC_IDX_INCLUSION));
    // Cancelling the file dialog saves to the path already in the field.
    act(DialogAction::type(IDC_IDX_PARAM_FILE, (folder / "param.xml").wstring()));
    // With the file dialog cancelled, the path typed in the parameter field is used, and saving
    // shows no box.
    user.cancelFile();
    act(DialogAction::click(IDC_IDX_PARAM_SAVE));
    EXPECT_TRUE(user.messageBoxes().empty()) << user.boxTexts().front();
    const std::string bytes = readFile(folder / "param.xml");
    EXPECT_NE(bytes.find("encoding=\"iso-8859-1\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("<INTERFACE nom=\"Cr\xE9"
                         "ation d'index\" xgo=\"Repertor.xgo\">"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("&amp; &lt;Sites&gt;/\xC9glise"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("<VALEUR>PointReference</VALEUR>"), std::string::npos) << bytes;
    // The indentation before LISTE comes from the style sheet copied in SetUp.
    EXPECT_NE(bytes.find("\n  <LISTE"), std::string::npos) << "formatted by the style sheet: " << bytes;

    const auto savedRefs = entries(IDC_IDX_REF_LIST);
    // The saved list is read before the window is destroyed; a fresh dialog is then filled only
    // from the file.
    dialog->destroyWindow();
    open();
    user.answerFile((folder / "param.xml").wstring());
    act(DialogAction::click(IDC_IDX_PARAM_LOAD));
    EXPECT_EQ(entries(IDC_IDX_REF_LIST), savedRefs);
    EXPECT_EQ(entries(IDC_IDX_FIELD_LIST), std::vector<std::wstring>{L"Nom"});
    EXPECT_EQ(dialog->getText(IDC_IDX_FILE), L"C:\\Index\\rues & co.txt");
    EXPECT_EQ(checkedRadio(), IDC_IDX_INCLUSION);
    EXPECT_NE(combo().find(L"chosen: Rues\\Rue;"), std::wstring::npos) << combo();
    EXPECT_TRUE(validerEnabled());

    // A type without subtype is saved as "Type/" and comes back as the type alone.
    custom(IDC_IDX_SUBTYPE, L"select Atlas");
    user.answerFile((folder / "type.xml").wstring());
    act(DialogAction::click(IDC_IDX_PARAM_SAVE));
    // A type chosen without a sub-type is written with a trailing slash and, once loaded, selects
    // the bare type.
    EXPECT_NE(readFile(folder / "type.xml").find("<VALEUR>Atlas/</VALEUR>"), std::string::npos);
    custom(IDC_IDX_SUBTYPE, L"select Rues\\Rue");
    user.answerFile((folder / "type.xml").wstring());
    act(DialogAction::click(IDC_IDX_PARAM_LOAD));
    EXPECT_NE(combo().find(L"chosen: Atlas;"), std::wstring::npos) << combo();
}

TEST_F(IndexDialogTest, ElementsMissingFromTheFileKeepTheDialogsValues) {
    open();
    fill((folder / "rues.txt").wstring());
    struct Case {
        const char* content;
        // 0 is what checkedRadio() returns when none of the three radios is checked.
        int radio;  // 0: none checked
        std::vector<std::wstring> references;
    } cases[] = {
        // No OPTION: the radios stay; only the reference list changes.
        {"<INTERFACE><LISTE nom='ObjetsReference'><VALEUR>A/B</VALEUR></LISTE></INTERFACE>",
         IDC_IDX_INTERSECTION,
         {L"A/B"}},
        {"<INTERFACE><OPTION nom='TypeIndexation'><VALEUR>Centroide</VALEUR></OPTION></INTERFACE>",
         IDC_IDX_REFERENCE_POINT,
         {L"A/B"}},
        // A word that names no type unchecks all three.
        {"<INTERFACE><OPTION nom='TypeIndexation'><VALEUR>Centre</VALEUR></OPTION></INTERFACE>", 0, {L"A/B"}},
    };
    // Each file holds only some elements: a missing OPTION keeps the radios, a missing reference
    // LISTE keeps the earlier list, and the field list, absent from every case, stays "Nom".
    for (const Case& c : cases) {
        writeFile(folder / "p.xml", c.content);
        user.answerFile((folder / "p.xml").wstring());
        act(DialogAction::click(IDC_IDX_PARAM_LOAD));
        EXPECT_EQ(checkedRadio(), c.radio) << c.content;
        EXPECT_EQ(entries(IDC_IDX_REF_LIST), c.references) << c.content;
        EXPECT_EQ(entries(IDC_IDX_FIELD_LIST), std::vector<std::wstring>{L"Nom"}) << c.content;
    }
    // With no radio checked the index is made by reference point.
    act(DialogAction::selectIndexes(IDC_IDX_REF_LIST, {0}));
    act(DialogAction::click(IDC_IDX_REF_DEL));
    custom(IDC_IDX_REF_TREE, L"select Atlas\\Pages\\NumPage");
    act(DialogAction::click(IDC_IDX_REF_ADD));
    user.answerMessageBox(plat::ui::IDOK, L"Un objet de la sélection a été indéxé.");
    act(DialogAction::click(plat::ui::IDOK));
    // With no radio checked the run falls back to the reference point, which lies on page 1011
    // only.
    EXPECT_EQ(index->m_indexationType, kIndexReferencePoint);
    EXPECT_EQ(readFile(folder / "rues.txt"), "Nom;Atlas/Pages[NumPage]\r\nRue de l'\xC9glise;1011\r\n");
}

TEST_F(IndexDialogTest, AFileThatIsNotAParameterFileIsRefusedAndNothingChanges) {
    writeFile(folder / "secret.txt", "secret");
    struct Case {
        const char* name;
        std::string content;
        const wchar_t* reason;
    } cases[] = {
        {"image.xml", std::string("\x89PNG\r\n\x1a\n\0\0", 10), L"(ligne 1"},
        {"other.xml", "<?xml version='1.0'?><LAYOUT/>", L"ce n'est pas un fichier de paramétrage"},
        {"entity.xml",
         "<?xml version='1.0'?><!DOCTYPE INTERFACE [<!ENTITY s SYSTEM '" + (folder / "secret.txt").string() +
             "'>]><INTERFACE><TEXTE nom='Fichier'><VALEUR>&s;</VALEUR></TEXTE></INTERFACE>",
         L"DOCTYPE"},
        {"net.xml", "<?xml version='1.0'?><!DOCTYPE INTERFACE SYSTEM 'http://127.0.0.1:9/p.dtd'><INTERFACE/>",
         L"DOCTYPE"},
        {"missing.xml", "", L"ne peut pas être lu"},
    };
    open();
    fill(L"C:\\Index\\rues.txt");
    // Each refused file must leave both lists and the index file field unchanged; only the
    // parameter file field takes the chosen path.
    for (const Case& c : cases) {
        const fs::path path = folder / c.name;
        // The missing case writes no file, so loading fails because the file cannot be read.
        if (!c.content.empty()) writeFile(path, c.content);
        user.answerFile(path.wstring());
        user.answerMessageBox(plat::ui::IDOK, L"Impossible d'ouvrir le fichier XML : " + path.wstring() + L"\n");
        act(DialogAction::click(IDC_IDX_PARAM_LOAD));
        // Only a part of the box text is checked, because the rest of the text depends on the
        // case.
        EXPECT_NE(user.boxTexts().back().find(c.reason), std::wstring::npos) << user.boxTexts().back();
        EXPECT_EQ(entries(IDC_IDX_REF_LIST),
                  (std::vector<std::wstring>{L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]"}));
        EXPECT_EQ(entries(IDC_IDX_FIELD_LIST), std::vector<std::wstring>{L"Nom"});
        EXPECT_EQ(dialog->getText(IDC_IDX_FILE), L"C:\\Index\\rues.txt");
        EXPECT_EQ(dialog->getText(IDC_IDX_PARAM_FILE), path.wstring());
    }
}

// The last argument of WriteIndexParameterFile makes step n fail. The expected list has 6 setup
// steps, 6 steps for each of the 5 elements and 5 closing steps, 41 in all, and step 42 is the
// first that succeeds.
TEST(IndexParameterWriter, EveryStepThatFailsSaysWhichAndWritesNothing) {
    testsupport::TempFolder folder("index-writer");
    fs::copy_file(fs::path(ATLAS_CONFIG_DIR) / "StyleSheet.xsl", folder / "StyleSheet.xsl");
    ScopedCurrentDirectory cwd(folder.path());
    IndexParameters p{{L"A/B[C]"}, L"Rues/Rue", L"Surface", {L"Nom"}, L"rues.txt"};
    const std::wstring x = L"Impossible de créer le fichier XML, ";
    std::vector<std::wstring> expected = {L"Impossible de créer l'instanciation de classe XML",
                                          x + L"balises INTERFACE \n",
                                          x + L"Attribut nom INTERFACE \n",
                                          x + L"Attribut xgo INTERFACE \n",
                                          x + L"instruction de processus \n",
                                          x + L"pré-insertion \n"};
    const std::pair<const wchar_t*, const wchar_t*> elements[] = {{L"LISTE", L"A/B[C]"},
                                                                  {L"XGOCOMBO", L"Rues/Rue"},
                                                                  {L"OPTION", L"Surface"},
                                                                  {L"LISTE index", L"Nom"},
                                                                  {L"TEXTE", L"rues.txt"}};
    for (const auto& [element, value] : elements) {
        // Only the field list's element uses the "index" form of the value tag.
        const std::wstring valeur = std::wstring(element) == L"LISTE index" ? L"VALEUR index" : L"VALEUR";
        expected.push_back(x + L"création élément " + element + L" \n");
        expected.push_back(x + L"Attribut nom " + element + L" \n");
        expected.push_back(x + L"rattachement de " + element + L" \n");
        expected.push_back(x + L"création élément " + valeur + L" \n");
        // substr(6) drops "VALEUR", leaving "" or " index", which gives "Texte valeur : rues.txt"
        // or "Texte valeur index : Nom".
        expected.push_back(x + L"Texte valeur" + valeur.substr(6) + L" : " + value);
        expected.push_back(x + L"rattachement de " + valeur + L" \n");
    }
    expected.push_back(L"Impossible de créer l'instance de StyleSheet : ");
    expected.push_back(L"Impossible de charger le fichier StyleSheet : ");
    expected.push_back(L"Impossible de créer l'instance de FormattedDoc : ");
    expected.push_back(x + L"requête dispatch \n");
    expected.push_back(x + L"sauvegarde \n");
    const fs::path file = folder / "p.xml";
    for (std::size_t step = 1; step <= expected.size(); ++step) {
        std::wstring message;
        EXPECT_FALSE(WriteIndexParameterFile(file.wstring(), p, message, int(step))) << step;
        // Only a prefix is compared, since some messages carry extra text after the colon.
        EXPECT_EQ(message.substr(0, expected[step - 1].size()), expected[step - 1]) << step;
        EXPECT_FALSE(fs::exists(file)) << step;
    }
    std::wstring message;
    // Once a step number past the last step is reached, nothing is made to fail and the file is
    // written.
    ASSERT_TRUE(WriteIndexParameterFile(file.wstring(), p, message, int(expected.size()) + 1)) << message;

    // Real failures: a folder that does not exist, no style sheet here.
    EXPECT_FALSE(WriteIndexParameterFile((folder / "nowhere" / "p.xml").wstring(), p, message));
    EXPECT_EQ(message, x + L"sauvegarde \n");
    fs::remove(folder / "StyleSheet.xsl");
    // The file written above is removed so that the check on the file after the failed load
    // concerns this call alone.
    fs::remove(file);
    EXPECT_FALSE(WriteIndexParameterFile(file.wstring(), p, message));
    EXPECT_EQ(message.rfind(L"Impossible de charger le fichier StyleSheet : ", 0), 0u) << message;
    // The failed load appends a reason after the prefix.
    EXPECT_GT(message.size(), std::wstring(L"Impossible de charger le fichier StyleSheet : ").size());
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
