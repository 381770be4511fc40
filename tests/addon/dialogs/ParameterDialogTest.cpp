// Parameter dialog 167 and command 1311 (SetAtlasParams).
#include "addon/atlas/AtlDlgNewAtlas.h"
#include "addon/atlas/AtlasCommands.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "tests/addon/dialogs/DialogFixture.h"

using namespace plat::ui;

namespace {

// Checks parameter dialog 167 directly and through the SetAtlasParams command. The tests cover its
// opening values, its fallbacks for unknown values, the picture, and the grid rules linking sizes,
// counts, Calculer and Valider, as well as the refusals at Valider. The open helper fills dlg the
// way the command does and creates it, calculate types two counts and presses Calculer, and grid
// reads the four grid edits back. The command tests do not touch dlg; they queue DialogActions
// that run when the command opens dialog 167, then read the stored atlas back with readAtlas.
class ParameterDialog : public DialogFixture {
protected:
    // The dialog as SetAtlasParams fills it, open and shown.
    void open() {
        dlg.m_nom = L"Atlas";
        dlg.m_orientation = kOrientPortrait;
        dlg.m_format = L"A4";
        dlg.m_echelle = 25000;
        dlg.m_debordH = 1000;
        dlg.m_debordV = 1000;
        ASSERT_TRUE(dlg.create(true));
    }
    // Types the numbers of cells down and across, then presses Calculer.
    void calculate(const wchar_t* down, const wchar_t* across) {
        UserInput::typeText(dlg, IDC_PAR_NOMBRE_HAUTEUR, down);
        UserInput::typeText(dlg, IDC_PAR_NOMBRE_LARGEUR, across);
        UserInput::click(dlg, IDC_PAR_CALCULER);
    }
    // Order is size down, size across, count down, count across, the same order as the Step
    // table's grid vectors.
    std::vector<std::wstring> grid() const {
        return {dlg.getText(IDC_PAR_TAILLE_HAUTEUR), dlg.getText(IDC_PAR_TAILLE_LARGEUR),
                dlg.getText(IDC_PAR_NOMBRE_HAUTEUR), dlg.getText(IDC_PAR_NOMBRE_LARGEUR)};
    }
    AtlDlgNewAtlas dlg;
};

TEST_F(ParameterDialog, OpensWithTheDefaultsAndTheGridLocked) {
    open();
    EXPECT_EQ(dlg.getCaption(), L"Paramètres de l'atlas");
    EXPECT_EQ(dlg.getText(IDC_PAR_NOM), L"Atlas");
    EXPECT_EQ(dlg.getText(IDC_PAR_PORTRAIT), L"Portrait");
    EXPECT_EQ(dlg.getText(IDC_PAR_PAYSAGE), L"Paysage");
    EXPECT_EQ(dlg.isDlgButtonChecked(IDC_PAR_PORTRAIT), BST_CHECKED);
    // A4 and 1/25000 are both in the installed lists, so they are the current selections.
    EXPECT_EQ(dlg.getItemText(IDC_PAR_FORMAT, dlg.getCurSel(IDC_PAR_FORMAT)), L"A4");
    EXPECT_EQ(dlg.getItemText(IDC_PAR_ECHELLE, dlg.getCurSel(IDC_PAR_ECHELLE)), L"1/25000");
    EXPECT_EQ(dlg.getText(IDC_PAR_DEBORD_H), L"1000");
    EXPECT_EQ(dlg.getText(IDC_PAR_DEBORD_V), L"1000");
    // The horizontal overlap spinner runs from 0 to 30000.
    EXPECT_EQ(dlg.spinGetRange(IDC_PAR_SPIN_H), std::make_pair(0, 30000));
    // Until a binding radio is chosen the four grid edits, Calculer and Valider stay disabled and
    // the picture is the no-choice bitmap.
    for (int id : std::initializer_list<int>{IDC_PAR_TAILLE_HAUTEUR, IDC_PAR_TAILLE_LARGEUR, IDC_PAR_NOMBRE_HAUTEUR,
                                             IDC_PAR_NOMBRE_LARGEUR, IDC_PAR_CALCULER, IDOK})
        EXPECT_FALSE(dlg.isEnabled(id)) << id;
    EXPECT_EQ(dlg.getBitmap(IDC_PAR_IMAGE), IDB_AUCUN_CHOIX);
}

TEST_F(ParameterDialog, UnknownInitialValuesSelectTheFirstEntries) {
    // B7 and 12345 are in neither installed list and Unknown is no orientation, so both lists fall
    // back to index 0 and the orientation becomes Portrait.
    dlg.m_format = L"B7";
    dlg.m_echelle = 12345;
    dlg.m_orientation = Orientation::Unknown;
    ASSERT_TRUE(dlg.create(true));
    EXPECT_EQ(dlg.getCurSel(IDC_PAR_FORMAT), 0);
    EXPECT_EQ(dlg.getCurSel(IDC_PAR_ECHELLE), 0);
    EXPECT_EQ(dlg.m_orientation, Orientation::Portrait);
}

TEST_F(ParameterDialog, PictureFollowsOrientationAndBinding) {
    open();
    struct Case {
        int orientation, binding, bitmap;
    };
    for (const Case& c : {Case{IDC_PAR_PORTRAIT, IDC_PAR_RELIURE_OUI, IDB_PORTRAIT_AVEC_DEBORD},
                          Case{IDC_PAR_PORTRAIT, IDC_PAR_RELIURE_NON, IDB_PORTRAIT_SANS_DEBORD},
                          Case{IDC_PAR_PAYSAGE, IDC_PAR_RELIURE_OUI, IDB_PAYSAGE_AVEC_DEBORD},
                          Case{IDC_PAR_PAYSAGE, IDC_PAR_RELIURE_NON, IDB_PAYSAGE_SANS_DEBORD}}) {
        // Binding is clicked before orientation, so the bitmap checked reflects both choices of
        // the case.
        UserInput::click(dlg, c.binding);
        UserInput::click(dlg, c.orientation);
        EXPECT_EQ(dlg.getBitmap(IDC_PAR_IMAGE), c.bitmap) << c.orientation << " " << c.binding;
    }
}

// After every grid change: Calculer only with one pair complete and the other
// not, Valider only with all four filled or all four empty.
TEST_F(ParameterDialog, GridEditsClearEachOtherAndDriveTheButtons) {
    open();
    // Choosing a binding unlocks the grid and Valider, with all four edits empty, which Valider
    // accepts.
    UserInput::click(dlg, IDC_PAR_RELIURE_NON);
    EXPECT_TRUE(dlg.isEnabled(IDC_PAR_TAILLE_HAUTEUR));
    EXPECT_TRUE(dlg.isEnabled(IDOK));
    EXPECT_FALSE(dlg.isEnabled(IDC_PAR_CALCULER));

    struct Step {
        int id;
        const wchar_t* text;
        std::vector<std::wstring> grid;  // size down, size across, count down, count across
        bool calculer, valider;
    };
    // Typing a size empties both counts and typing a count empties both sizes; step five types 100
    // across after the counts 4 and 5 and leaves only 100. Clearing that last edit makes all four
    // empty, so Valider is enabled again.
    const Step steps[] = {
        {IDC_PAR_TAILLE_HAUTEUR, L"250", {L"250", L"", L"", L""}, false, false},
        {IDC_PAR_TAILLE_LARGEUR, L"300", {L"250", L"300", L"", L""}, true, false},
        {IDC_PAR_NOMBRE_HAUTEUR, L"4", {L"", L"", L"4", L""}, false, false},
        {IDC_PAR_NOMBRE_LARGEUR, L"5", {L"", L"", L"4", L"5"}, true, false},
        {IDC_PAR_TAILLE_LARGEUR, L"100", {L"", L"100", L"", L""}, false, false},
        {IDC_PAR_TAILLE_LARGEUR, L"", {L"", L"", L"", L""}, false, true},
    };
    for (const Step& s : steps) {
        UserInput::typeText(dlg, s.id, s.text);
        EXPECT_EQ(grid(), s.grid) << s.id << " " << std::wstring(s.text).size();
        EXPECT_EQ(dlg.isEnabled(IDC_PAR_CALCULER), s.calculer) << s.id;
        EXPECT_EQ(dlg.isEnabled(IDOK), s.valider) << s.id;
    }
}

TEST_F(ParameterDialog, CalculerFillsTheSizesInMetresAndAnyOtherChangeEmptiesTheGrid) {
    open();
    UserInput::click(dlg, IDC_PAR_RELIURE_NON);
    // Counts of 5 down and 4 across divide the net page of 4000 m by 5175 m into cells of 1000 m
    // by 1035 m.
    calculate(L"5", L"4");
    // A4 portrait at 1/25000, 1000 m overlaps, oriented, north and west
    // bands: 4000 m x 5175 m of net page.
    EXPECT_EQ(grid(), (std::vector<std::wstring>{L"1035", L"1000", L"5", L"4"}));
    EXPECT_TRUE(dlg.isEnabled(IDOK));
    EXPECT_FALSE(dlg.isEnabled(IDC_PAR_CALCULER));

    // Each change of overlap, format, scale or orientation must empty the grid; calculate runs
    // again after each so the next change starts from a filled grid.
    for (auto change : {+[](Dialog& d) { UserInput::typeText(d, IDC_PAR_DEBORD_H, L"900"); },
                        +[](Dialog& d) { UserInput::selectText(d, IDC_PAR_FORMAT, L"A3"); },
                        +[](Dialog& d) { UserInput::selectText(d, IDC_PAR_ECHELLE, L"1/10000"); },
                        +[](Dialog& d) { UserInput::click(d, IDC_PAR_PAYSAGE); }}) {
        change(dlg);
        EXPECT_EQ(grid(), (std::vector<std::wstring>{L"", L"", L"", L""}));
        calculate(L"5", L"4");
    }
    // Neither Calculer nor any of the changes raised a message box.
    EXPECT_TRUE(user.messageBoxes().empty());
}

TEST_F(ParameterDialog, ValiderWithEmptyGridAsksForOneCellAndNoDoesNothing) {
    open();
    UserInput::click(dlg, IDC_PAR_RELIURE_OUI);
    // No to the empty-grid question keeps the dialog open with m_ok 0; Yes closes it with one cell
    // each way, m_oriente 0, and A4 at 1/25000 kept.
    user.answerMessageBox(IDNO);
    UserInput::click(dlg, IDOK);
    ASSERT_EQ(user.messageBoxes().size(), 1u);
    EXPECT_EQ(user.messageBoxes()[0].caption, L"Paramètrage atlas");
    EXPECT_EQ(user.messageBoxes()[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(dlg.isCreated());
    EXPECT_EQ(dlg.m_ok, 0);

    user.answerMessageBox(IDYES);
    UserInput::click(dlg, IDOK);
    EXPECT_FALSE(dlg.isCreated());
    EXPECT_EQ(dlg.m_ok, 1);
    EXPECT_EQ(dlg.m_carroX, 1);
    EXPECT_EQ(dlg.m_carroY, 1);
    EXPECT_EQ(dlg.m_oriente, 0);
    EXPECT_EQ(dlg.m_format, L"A4");
    EXPECT_EQ(dlg.m_echelle, 25000u);
}

TEST_F(ParameterDialog, AnEmptyNameIsRefused) {
    open();
    // A name of spaces counts as empty; the grid is filled first, so the name is the only thing
    // Valider can refuse.
    UserInput::typeText(dlg, IDC_PAR_NOM, L"   ");
    UserInput::click(dlg, IDC_PAR_RELIURE_NON);
    calculate(L"1", L"1");
    user.answerMessageBox(IDOK);
    UserInput::click(dlg, IDOK);
    EXPECT_EQ(boxTexts(), std::vector<std::wstring>{L"Veuillez saisir un nom"});
    EXPECT_TRUE(dlg.isCreated());
}

// The whole command: a new atlas with the defaults, then its redefinition.
TEST_F(ParameterDialog, CommandCreatesTheParameterObjectAndAsksBeforeReplacing) {
    // Binding Non with 5 down and 4 across gives an oriented atlas with CarroY 5 and CarroX 4; the
    // success box is answered OK.
    user.queue(DialogAction::click(IDC_PAR_RELIURE_NON).in(167));
    user.queue(DialogAction::type(IDC_PAR_NOMBRE_HAUTEUR, L"5").in(167));
    user.queue(DialogAction::type(IDC_PAR_NOMBRE_LARGEUR, L"4").in(167));
    user.queue(DialogAction::click(IDC_PAR_CALCULER).in(167));
    user.queue(DialogAction::click(IDOK).in(167));
    user.answerMessageBox(IDOK, L"Atlas paramétré avec succès.");
    SetAtlasParams();
    ASSERT_FALSE(user.failure()) << std::string(user.failure()->begin(), user.failure()->end());

    std::wstring active;
    ASSERT_TRUE(GetCurrentAtlas(map, active));
    EXPECT_EQ(active, L"Atlas");
    CATLAS atlas = readAtlas(L"Atlas");
    EXPECT_EQ(atlas.OrientAtlas, Orientation::Portrait);
    EXPECT_EQ(atlas.Format.m_name, L"A4");
    EXPECT_EQ(atlas.Echelle.m_denominator, 25000u);
    EXPECT_EQ(atlas.Debord, 1000);
    EXPECT_EQ(atlas.DebordV, 1000);
    EXPECT_TRUE(atlas.AtlasOriente);
    EXPECT_EQ(atlas.CarroX, 4);
    EXPECT_EQ(atlas.CarroY, 5);
    // The new oriented atlas has only north and west bands and no page template.
    EXPECT_TRUE(atlas.BandeauOnNord && atlas.BandeauOnOuest && !atlas.BandeauOnSud && !atlas.BandeauOnEst);
    EXPECT_TRUE(atlas.MEPPag.empty());
    EXPECT_EQ(user.messageBoxes().back().style, MB_OK | MB_ICONEXCLAMATION);

    // No keeps the atlas as it was; Yes replaces its parameter object.
    for (int answer : {IDNO, IDYES}) {
        // The redefinition uses binding Oui and a 2 by 2 grid, so CarroX shows which parameter
        // object survived: 4 after No, 2 after Yes, and the success box comes only after Yes.
        user.queue(DialogAction::click(IDC_PAR_RELIURE_OUI).in(167));
        user.queue(DialogAction::type(IDC_PAR_NOMBRE_HAUTEUR, L"2").in(167));
        user.queue(DialogAction::type(IDC_PAR_NOMBRE_LARGEUR, L"2").in(167));
        user.queue(DialogAction::click(IDC_PAR_CALCULER).in(167));
        user.queue(DialogAction::click(IDOK).in(167));
        user.answerMessageBox(answer, L"L'atlas que vous voulez créer existe déjà.\nVoulez-vous le remplacer ?",
                              L"ATLAS");
        if (answer == IDYES) user.answerMessageBox(IDOK, L"Atlas paramétré avec succès.");
        SetAtlasParams();
        ASSERT_FALSE(user.failure());
        EXPECT_EQ(readAtlas(L"Atlas").CarroX, answer == IDYES ? 2 : 4);
    }
    // Every queued answer was used.
    EXPECT_EQ(user.pending(), 0u);
}

TEST_F(ParameterDialog, AnnulerChangesNothing) {
    user.queue(DialogAction::cancel().in(167));
    SetAtlasParams();
    EXPECT_FALSE(user.failure());
    // Annuler leaves no atlas type on the map and shows no box.
    EXPECT_EQ(GetAtlasTypeNumber(), 0);
    EXPECT_TRUE(user.messageBoxes().empty());
}

// Names the map's code page cannot hold, or that cannot be file names, are
// refused at Valider with a message; the dialog stays open.
TEST_F(ParameterDialog, UnusableNamesAreRefused) {
    open();
    UserInput::click(dlg, IDC_PAR_RELIURE_NON);
    calculate(L"1", L"1");
    // Ł is outside the map's code page and a colon cannot be in a file name; each refusal is
    // answered OK and leaves m_ok 0.
    for (const wchar_t* name : {L"Łódź", L"a:b"}) {
        UserInput::typeText(dlg, IDC_PAR_NOM, name);
        user.answerMessageBox(IDOK);
        UserInput::click(dlg, IDOK);
        EXPECT_TRUE(dlg.isCreated()) << name;
        EXPECT_EQ(dlg.m_ok, 0);
    }
    ASSERT_EQ(user.messageBoxes().size(), 2u);
    EXPECT_NE(user.messageBoxes()[0].text.find(L"Ł"), std::wstring::npos);
    EXPECT_NE(user.messageBoxes()[1].text.find(L"nom de fichier"), std::wstring::npos);
    UserInput::typeText(dlg, IDC_PAR_NOM, L"Fin ");  // trimmed to "Fin"
    UserInput::click(dlg, IDOK);
    EXPECT_FALSE(dlg.isCreated());
    EXPECT_EQ(dlg.m_nom, L"Fin");
}

// The cell sizes take a decimal point; the whole part is used.
TEST_F(ParameterDialog, CellSizesAcceptTheDecimalPoint) {
    open();
    UserInput::click(dlg, IDC_PAR_RELIURE_NON);
    // Net page 4000 m x 5175 m: 500 m and 450 m divide neither... 5175 / 450.9
    // -> 450 would not fit, but 4000 / 500.7 -> 500 does.
    UserInput::typeText(dlg, IDC_PAR_TAILLE_LARGEUR, L"500.7");
    // Only the whole parts are used: 4000 / 500 gives 8 across and 5175 / 345 gives 15 down, as
    // the grid shows after Calculer, while the edit keeps the typed decimal.
    UserInput::typeText(dlg, IDC_PAR_TAILLE_HAUTEUR, L"345.2");
    EXPECT_EQ(dlg.getText(IDC_PAR_TAILLE_LARGEUR), L"500.7");
    UserInput::click(dlg, IDC_PAR_CALCULER);
    EXPECT_EQ(grid(), (std::vector<std::wstring>{L"345", L"500", L"15", L"8"}));
    EXPECT_TRUE(user.messageBoxes().empty());
}

// Valider makes the check generation makes: cells thinner than one map unit
// are refused here with the same message, not at page creation.
TEST_F(ParameterDialog, ValiderRefusesCellsGenerationCannotDraw) {
    open();
    UserInput::click(dlg, IDC_PAR_RELIURE_NON);
    // 4000 m of net width is 160 mm of paper: 200 cells leave 0 mm each.
    calculate(L"5", L"200");
    // 4000 m split 200 times is 20 m per cell across; Valider refuses it with the format, overlap
    // and scale message and keeps the dialog open.
    ASSERT_EQ(grid(), (std::vector<std::wstring>{L"1035", L"20", L"5", L"200"}));
    user.answerMessageBox(IDOK);
    UserInput::click(dlg, IDOK);
    EXPECT_TRUE(dlg.isCreated());
    EXPECT_EQ(dlg.m_ok, 0);
    ASSERT_EQ(user.messageBoxes().size(), 1u);
    EXPECT_EQ(user.messageBoxes()[0].text.rfind(L"Les valeurs choisies pour les Format, Débord et Echelle", 0), 0u);

    // With 4 across and 5 down recalculated, Valider accepts and closes the dialog with m_ok 1.
    UserInput::typeText(dlg, IDC_PAR_NOMBRE_LARGEUR, L"4");
    UserInput::typeText(dlg, IDC_PAR_NOMBRE_HAUTEUR, L"5");
    UserInput::click(dlg, IDC_PAR_CALCULER);
    UserInput::click(dlg, IDOK);
    EXPECT_FALSE(dlg.isCreated());
    EXPECT_EQ(dlg.m_ok, 1);
}

}  // namespace
