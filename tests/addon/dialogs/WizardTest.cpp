// The atlas wizard (dialog 216): step rules, pictures, grid, order of
// magnitude, loading an atlas and creation.
#include "addon/atlas/AtlasCommands.h"
#include "addon/atlas/CWizardAtlas.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "tests/addon/dialogs/DialogFixture.h"
#include "tests/support/TempFolder.h"
#include "xgo/include/xgo_host.h"

using namespace plat::ui;

namespace {

// Drives the six-step atlas wizard window 216 and the free functions that back it. The first two
// tests call WizardOrdreDeGrandeur and WizardStripBand with no window; the rest start from a
// wizard that SetUp creates, shows and keeps in the WizardWindow slot, with wiz pointing at it.
// The tests move between steps with next and Précédent and check each step through the caption
// text. toStep4 fills steps 1 to 3 and ends on step 4, and most tests continue from there into the
// grid part, the arrows part, the corners and creation. Tests that need other formats or another
// band position close the wizard and recreate it after changing the setting.
class Wizard : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // Cancel, the close box and creation set this slot back to null, as later tests check; wiz
        // is a plain copy of the pointer.
        WizardWindow() = CreateWizardWindow();
        ASSERT_NE(WizardWindow(), nullptr);
        ShowAndCenterWizard(WizardWindow());
        wiz = WizardWindow();
    }
    void next() { UserInput::click(*wiz, IDC_B_SUI); }
    std::wstring caption() const { return wiz->getCaption(); }
    // Steps 1 to 4 with a name, an A4 page at 1/25000.
    void toStep4(bool portrait = true, bool avec = true) {
        UserInput::typeText(*wiz, IDC_WIZ_NOM, L"Nord");
        next();
        UserInput::click(*wiz, portrait ? IDC_R_POR : IDC_R_PAY);
        UserInput::selectText(*wiz, IDC_WIZ_FORMAT, L"A4");
        next();
        UserInput::selectText(*wiz, IDC_WIZ_ECHELLE, L"1/25000");
        UserInput::typeText(*wiz, IDC_WIZ_DEBORD_H, L"500");
        UserInput::typeText(*wiz, IDC_WIZ_DEBORD_V, L"500");
        next();
        UserInput::click(*wiz, avec ? IDC_R_DEB_REL_AVEC : IDC_R_DEB_REL_SANS);
    }
    CWIZARD_ATLAS* wiz = nullptr;
};

TEST(WizardRules, OrderOfMagnitudeKeepsTwoSignificantDigitsInMetres) {
    struct Case {
        int32_t w, h;
        uint32_t scale;
        long expected;
    };
    // The smaller side in millimetres times the scale gives metres, kept to two significant
    // digits: 210 mm at 1/25000 is 5250 m and expects 5200, while 263 mm at 1/20000 is 5260 m and
    // expects 5300; 99 m stays 99 and zero stays zero.
    for (const Case& c : {Case{210, 297, 25000, 5200}, Case{263, 400, 20000, 5300}, Case{99, 200, 1000, 99},
                          Case{297, 210, 10000, 2100}, Case{100, 150, 1000, 100}, Case{0, 0, 1000, 0}})
        EXPECT_EQ(WizardOrdreDeGrandeur(c.w, c.h, c.scale), c.expected) << c.w << "x" << c.h << " 1/" << c.scale;
}

namespace B {
// Hidden is left empty and stands for a strip that is not shown in that layout.
constexpr std::optional<BandSide> Nord = BandSide::Nord, Sud = BandSide::Sud, Est = BandSide::Est,
                                  Ouest = BandSide::Ouest, Hidden;
}  // namespace B

TEST(WizardRules, StripsStandForTheBandsOfTheTable) {
    struct Row {
        int strip;
        std::optional<BandSide> avecPortrait, avecPaysage, sansPortrait, sansPaysage;
    };
    // The columns are binding with or without, crossed with portrait or landscape, as in the calls
    // below; without binding the south strip stands for the north band in landscape and the east
    // strip for the west band in portrait, and each binding strip exists only with binding in one
    // orientation.
    const Row table[] = {
        {IDC_WIZ_BANDE_NORD, B::Nord, B::Nord, B::Nord, B::Nord},
        {IDC_WIZ_BANDE_SUD, B::Sud, B::Sud, B::Sud, B::Nord},
        {IDC_WIZ_BANDE_OUEST, B::Ouest, B::Ouest, B::Ouest, B::Ouest},
        {IDC_WIZ_BANDE_EST, B::Est, B::Est, B::Ouest, B::Est},
        {IDC_WIZ_BANDE_RELIURE_OUEST, B::Ouest, B::Hidden, B::Hidden, B::Hidden},
        {IDC_WIZ_BANDE_RELIURE_EST, B::Est, B::Hidden, B::Hidden, B::Hidden},
        {IDC_WIZ_BANDE_RELIURE_NORD, B::Hidden, B::Nord, B::Hidden, B::Hidden},
        {IDC_WIZ_BANDE_RELIURE_SUD, B::Hidden, B::Sud, B::Hidden, B::Hidden},
    };
    for (const Row& r : table) {
        EXPECT_EQ(WizardStripBand(r.strip, true, true), r.avecPortrait) << r.strip;
        EXPECT_EQ(WizardStripBand(r.strip, true, false), r.avecPaysage) << r.strip;
        EXPECT_EQ(WizardStripBand(r.strip, false, true), r.sansPortrait) << r.strip;
        EXPECT_EQ(WizardStripBand(r.strip, false, false), r.sansPaysage) << r.strip;
    }
}

TEST_F(Wizard, OpensOnTheFirstStepWithItsTexts) {
    EXPECT_TRUE(wiz->isWindowVisible());
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 1/6)");
    EXPECT_EQ(wiz->getText(IDC_WIZ_NOM), L"Atlas");
    EXPECT_EQ(wiz->getText(IDC_WIZ_TITRE), L"Orvalis V4.7");
    EXPECT_EQ(wiz->getText(IDC_B_SUI), L"Suivant >>");
    EXPECT_EQ(wiz->getText(IDC_B_PREC), L"<< Précédent");
    EXPECT_FALSE(wiz->isEnabled(IDC_B_PREC));
    EXPECT_TRUE(wiz->isVisible(IDC_WIZ_NOM));
    EXPECT_FALSE(wiz->isVisible(IDC_R_POR));
    EXPECT_FALSE(wiz->isVisible(IDC_WIZ_PANEL_FIRST));
    EXPECT_EQ(wiz->getCurSel(IDC_WIZ_FORMAT), 0);
    // Step 1 already holds 500 for the horizontal overlap and nothing for the vertical one; step 3
    // recomputes them.
    EXPECT_EQ(wiz->getText(IDC_WIZ_DEBORD_H), L"500");
    EXPECT_EQ(wiz->getText(IDC_WIZ_DEBORD_V), L"");
    EXPECT_EQ(wiz->tabCount(IDC_WIZ_ONGLETS), 4);
    EXPECT_EQ(wiz->tabGetItemText(IDC_WIZ_ONGLETS, 1), L"Tableau d'assemblage");
    // Every panel sits where the first one is.
    EXPECT_EQ(wiz->getControlRect(IDC_WIZ_PANEL_FIRST + 7), wiz->getControlRect(IDC_WIZ_PANEL_FIRST));
    // The orientation radios sit 10 units to the right of the name label.
    EXPECT_EQ(wiz->getControlRect(IDC_R_POR).x, wiz->getControlRect(IDC_WIZ_NOM_LABEL).x + 10);
}

TEST_F(Wizard, StepThreeShowsTheOrderOfMagnitudeAndLowersTheOverlaps) {
    // The wizard is recreated so that it reads the new single 120 by 200 mm format; step 2 then
    // passes with that format.
    SetFormatList({AtlFormat(L"Carte", 120, 200, 5)});
    TheApp().CloseWizard();
    wiz = WizardWindow() = CreateWizardWindow();
    ShowAndCenterWizard(wiz);
    UserInput::typeText(*wiz, IDC_WIZ_NOM, L"Nord");
    next();
    next();
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 3/6)");
    // 120 mm at 1/1000 is 120 m on the ground; a quarter of it is 30.
    EXPECT_EQ(wiz->getText(IDC_WIZ_GRANDEUR), L"120");
    EXPECT_EQ(wiz->getText(IDC_WIZ_DEBORD_H), L"30");
    EXPECT_EQ(wiz->getText(IDC_WIZ_DEBORD_V), L"");
    UserInput::typeText(*wiz, IDC_WIZ_DEBORD_H, L"500");
    UserInput::typeText(*wiz, IDC_WIZ_DEBORD_V, L"100");
    // At 1/10000 the order of magnitude is 1200 m, so the typed 500 m horizontal overlap is
    // lowered to a quarter, 300, while the 100 m vertical one is kept.
    UserInput::selectText(*wiz, IDC_WIZ_ECHELLE, L"1/10000");
    EXPECT_EQ(wiz->getText(IDC_WIZ_GRANDEUR), L"1200");
    EXPECT_EQ(wiz->getText(IDC_WIZ_DEBORD_H), L"300");
    EXPECT_EQ(wiz->getText(IDC_WIZ_DEBORD_V), L"100");
    EXPECT_FALSE(wiz->isEnabled(IDC_WIZ_GRANDEUR));
}

TEST_F(Wizard, AFormatWithoutBandSkipsStepsFiveAndSixBothWays) {
    // A4 has a band of 10 and Plan of 0; with Plan, Suivant from step 4 goes straight to step 5
    // and Précédent returns to step 4.
    SetFormatList({AtlFormat(L"A4", 210, 297, 10), AtlFormat(L"Plan", 100, 150, 0)});
    TheApp().CloseWizard();
    wiz = WizardWindow() = CreateWizardWindow();
    ShowAndCenterWizard(wiz);
    UserInput::typeText(*wiz, IDC_WIZ_NOM, L"Nord");
    next();
    UserInput::selectText(*wiz, IDC_WIZ_FORMAT, L"Plan");
    next();
    next();
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 4/6)");
    next();
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 5/6)");
    EXPECT_EQ(wiz->getText(IDC_WIZ_NOMBRE_LARGEUR), L"1");  // the grid was calculated on the way
    UserInput::click(*wiz, IDC_B_PREC);
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 4/6)");
    UserInput::click(*wiz, IDC_B_PREC);
    UserInput::click(*wiz, IDC_B_PREC);
    UserInput::selectText(*wiz, IDC_WIZ_FORMAT, L"A4");
    next();
    next();
    next();
    // With A4 again the same path stops at step 4 part 2.
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 4/6 - Partie 2)");
}

TEST_F(Wizard, SansInPortraitSwitchesTheBindingBandOff) {
    toStep4(true, false);
    next();
    ASSERT_EQ(caption(), L"Assistant de création d'atlas (Etape 4/6 - Partie 2)");
    EXPECT_FALSE(wiz->isVisible(IDC_WIZ_BANDE_RELIURE_EST));
    EXPECT_FALSE(wiz->isVisible(IDC_WIZ_BANDE_RELIURE_NORD));
    EXPECT_TRUE(wiz->isVisible(IDC_WIZ_BANDE_EST));
    EXPECT_EQ(wiz->getBitmap(IDC_WIZ_IMAGE_BANDEAUX), IDB_PORTRAIT_SANS_DEBORD);
    // The east strip of the right page stands for the west band.
    EXPECT_EQ(wiz->getBitmap(IDC_WIZ_BANDE_EST), IDB_BANDE_V_PRESENTE);
    // The east strip stands for the west band here: clicking it leaves both flags at 0 and the
    // west strip shows absent; the south strip then sets only the south flag.
    UserInput::click(*wiz, IDC_WIZ_BANDE_EST);
    EXPECT_EQ(wiz->m_bandOuest, 0);
    EXPECT_EQ(wiz->m_bandEst, 0);
    EXPECT_EQ(wiz->getBitmap(IDC_WIZ_BANDE_OUEST), IDB_BANDE_V_ABSENTE);
    UserInput::click(*wiz, IDC_WIZ_BANDE_SUD);
    EXPECT_EQ(wiz->m_bandSud, 1);
    EXPECT_EQ(wiz->m_bandEst, 0);
}

TEST_F(Wizard, SansInLandscapeKeepsTheSouthBandOff) {
    toStep4(false, false);
    next();
    EXPECT_FALSE(wiz->isVisible(IDC_WIZ_BANDE_RELIURE_SUD));
    UserInput::click(*wiz, IDC_WIZ_BANDE_SUD);  // stands for the north band here
    EXPECT_EQ(wiz->m_bandNord, 0);
    // In landscape without binding the east strip sets the east flag and the south flag stays 0.
    UserInput::click(*wiz, IDC_WIZ_BANDE_EST);
    EXPECT_EQ(wiz->m_bandEst, 1);
    EXPECT_EQ(wiz->m_bandSud, 0);
}

TEST_F(Wizard, StripClicksAndBandPositionEmptyTheGridEdits) {
    toStep4();
    next();
    // Counts and Calculer fill the sizes; typing a size then empties both counts, and typing a
    // count empties both sizes.
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_HAUTEUR, L"4");
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_LARGEUR, L"5");
    UserInput::click(*wiz, IDC_B_CALCULER);
    EXPECT_FALSE(wiz->getText(IDC_WIZ_TAILLE_HAUTEUR).empty());
    UserInput::typeText(*wiz, IDC_WIZ_TAILLE_LARGEUR, L"100");
    EXPECT_EQ(wiz->getText(IDC_WIZ_NOMBRE_LARGEUR), L"");
    EXPECT_EQ(wiz->getText(IDC_WIZ_NOMBRE_HAUTEUR), L"");
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_LARGEUR, L"5");
    EXPECT_EQ(wiz->getText(IDC_WIZ_TAILLE_LARGEUR), L"");
    // The strips: every edit empties.
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_HAUTEUR, L"4");
    UserInput::click(*wiz, IDC_B_CALCULER);
    UserInput::click(*wiz, IDC_WIZ_BANDE_NORD);
    for (int id : {IDC_WIZ_TAILLE_HAUTEUR, IDC_WIZ_TAILLE_LARGEUR, IDC_WIZ_NOMBRE_HAUTEUR, IDC_WIZ_NOMBRE_LARGEUR})
        EXPECT_EQ(wiz->getText(id), L"") << id;
    // The band position radios empty only the sizes.
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_HAUTEUR, L"4");
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_LARGEUR, L"5");
    UserInput::click(*wiz, IDC_B_CALCULER);
    // Intérieur also sets the current band position read by GetCurrentBandPosition, and it empties
    // the sizes but keeps the counts.
    UserInput::click(*wiz, IDC_R_BAND_POS_INT);
    EXPECT_FALSE(GetCurrentBandPosition());
    EXPECT_EQ(wiz->getText(IDC_WIZ_TAILLE_HAUTEUR), L"");
    EXPECT_EQ(wiz->getText(IDC_WIZ_NOMBRE_HAUTEUR), L"4");
}

TEST_F(Wizard, InsideTheOverlapNeedsOverlapsWiderThanTheBand) {
    toStep4();
    // Back to step 3 for the vertical overlap; two Suivant then reach step 4 part 2, where the
    // band position radios are.
    UserInput::click(*wiz, IDC_B_PREC);
    // 10 mm of band at 1/25000 is 250 m.
    UserInput::typeText(*wiz, IDC_WIZ_DEBORD_V, L"249");
    next();
    next();
    // 249 m is below the 250 m band, so Intérieur is disabled and Bord checked; at 250 m it is
    // enabled again.
    EXPECT_FALSE(wiz->isEnabled(IDC_R_BAND_POS_INT));
    EXPECT_EQ(wiz->isDlgButtonChecked(IDC_R_BAND_POS_EXT), BST_CHECKED);
    UserInput::click(*wiz, IDC_B_PREC);
    UserInput::click(*wiz, IDC_B_PREC);
    UserInput::typeText(*wiz, IDC_WIZ_DEBORD_V, L"250");
    next();
    next();
    EXPECT_TRUE(wiz->isEnabled(IDC_R_BAND_POS_INT));
}

TEST_F(Wizard, ArrowsToggleTheNumberingDirections) {
    toStep4(true, false);
    next();
    UserInput::click(*wiz, IDC_WIZ_BANDE_SUD);  // strips empty the grid: first the bands
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_HAUTEUR, L"2");
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_LARGEUR, L"2");
    UserInput::click(*wiz, IDC_B_CALCULER);
    // Part 3 holds the numbering arrows.
    next();
    ASSERT_EQ(caption(), L"Assistant de création d'atlas (Etape 4/6 - Partie 3)");
    // Facing pages: the right page's vertical arrow runs along its east edge.
    EXPECT_TRUE(wiz->isVisible(IDC_WIZ_FLECHE_V_B_EST));
    EXPECT_FALSE(wiz->isVisible(IDC_WIZ_FLECHE_V_B_OUEST));
    EXPECT_EQ(wiz->getBitmap(IDC_WIZ_FLECHE_V_A_OUEST), IDB_FLECHE_SUD);
    // Clicking the east arrow of the right page sets BandeauV_NS to 0 and turns the left page's
    // west arrow from south to north; the north arrow then sets BandeauH_OE to 0 and points the
    // right page's arrow west.
    UserInput::click(*wiz, IDC_WIZ_FLECHE_V_B_EST);
    EXPECT_EQ(wiz->BandeauV_NS, 0);
    EXPECT_EQ(wiz->BandeauH_OE, 1);
    EXPECT_EQ(wiz->getBitmap(IDC_WIZ_FLECHE_V_A_OUEST), IDB_FLECHE_NORD);
    UserInput::click(*wiz, IDC_WIZ_FLECHE_H_A_NORD);
    EXPECT_EQ(wiz->BandeauH_OE, 0);
    EXPECT_EQ(wiz->getBitmap(IDC_WIZ_FLECHE_H_B_NORD), IDB_FLECHE_OUEST);
}

TEST_F(Wizard, CreationTakesTheOrderedCornersAndTheDefaultFirstNumbers) {
    toStep4(true, false);
    next();
    // 2 down and 3 across are stored as CarroY 2 and CarroX 3.
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_HAUTEUR, L"2");
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_LARGEUR, L"3");
    UserInput::click(*wiz, IDC_B_CALCULER);
    next();
    next();
    ASSERT_EQ(caption(), L"Assistant de création d'atlas (Etape 5/6)");
    EXPECT_EQ(wiz->getText(IDC_R_TUILE_NouO), L"Ouest");
    EXPECT_TRUE(wiz->isEnabled(IDC_R_TUILE_SouE));
    // X1 1000 and X2 500 are out of order; the atlas stores NOX 500, the smaller one.
    UserInput::typeText(*wiz, IDC_WIZ_X1, L"1000");
    UserInput::typeText(*wiz, IDC_WIZ_Y1, L"2000");
    UserInput::typeText(*wiz, IDC_WIZ_X2, L"500");
    UserInput::typeText(*wiz, IDC_WIZ_Y2, L"3000");
    // The empty first row falls back to 10, and choosing Sud/Est makes the first tile the east
    // one.
    UserInput::typeText(*wiz, IDC_WIZ_LIGNE, L"");
    UserInput::typeText(*wiz, IDC_WIZ_COLONNE, L"12");
    UserInput::click(*wiz, IDC_R_TUILE_SouE);
    next();
    ASSERT_EQ(wiz->getText(IDC_B_SUI), L"Créer");
    EXPECT_EQ(wiz->getItemText(IDC_WIZ_MODELES_PAGE, 0), L"Aucun modèle disponible");
    // The success box is answered No, then the wizard is gone and the slot is null.
    user.answerMessageBox(IDNO, L"L'Atlas a été créé avec succès.");
    next();
    ASSERT_FALSE(user.failure()) << std::string(user.failure()->begin(), user.failure()->end());
    EXPECT_EQ(WizardWindow(), nullptr);

    CATLAS atlas = readAtlas(L"Nord");
    EXPECT_EQ(atlas.NOX, 500);
    EXPECT_EQ(atlas.SEY, 3000);
    EXPECT_EQ(atlas.CarroX, 3);
    EXPECT_EQ(atlas.CarroY, 2);
    EXPECT_TRUE(atlas.AtlasOriente);
    EXPECT_FALSE(atlas.BandeauOnEst);
    EXPECT_TRUE(atlas.MEPPag.empty());
    // First row 10 (left empty), first column 12, numbered from the east.
    std::wstring numberField;
    GetTypesSettingPair(L"ChampDNumPage", &numberField, nullptr);
    // The first page must exist as an object of the atlas page subtype whose number field equals
    // 1012B.
    EXPECT_NE(TrouverObjet(AtlasTypeName(), AtlasSubTypeName(L"Nord", L"SousTypeD"), numberField, L"1012B", L"="),
              nullptr);
}

// A template whose prefix sits inside its layout's name is stored under
// the layout's real name (the list shows the name cut by the prefix's length).
TEST_F(Wizard, ChosenTemplatesKeepTheirLayoutsRealNames) {
    // Each layout is written to the same temporary file and imported before the next name
    // overwrites it.
    testsupport::TempFolder folder;
    for (const char* name : {"Old_Modele_Page_A4_Portrait", "Modele_TableauAssemblage_A4_Portrait"}) {
        const auto path = folder / "layout.xml";
        testsupport::writeFile(path, std::string("<layout name=\"") + name + "\" width=\"210\" height=\"297\"/>");
        ASSERT_NE(XgoHostImportLayout(map, path.c_str(), nullptr), 0);
    }
    toStep4(true, false);
    next();
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_HAUTEUR, L"1");
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_LARGEUR, L"1");
    UserInput::click(*wiz, IDC_B_CALCULER);
    next();
    next();
    UserInput::typeText(*wiz, IDC_WIZ_X1, L"0");
    UserInput::typeText(*wiz, IDC_WIZ_Y1, L"0");
    UserInput::typeText(*wiz, IDC_WIZ_X2, L"1000");
    UserInput::typeText(*wiz, IDC_WIZ_Y2, L"1000");
    next();
    // The 27-character name Old_Modele_Page_A4_Portrait shows only its last 4 characters in the
    // list.
    ASSERT_EQ(wiz->getItemText(IDC_WIZ_MODELES_PAGE, 0), L"rait");
    // A layout named exactly as the prefix shows its whole name.
    ASSERT_EQ(wiz->getItemText(IDC_WIZ_MODELES_TA, 0), L"Modele_TableauAssemblage_A4_Portrait");
    // With both first entries chosen, the atlas must store the full layout names and no legend
    // template.
    wiz->setCurSel(IDC_WIZ_MODELES_PAGE, 0);
    wiz->setCurSel(IDC_WIZ_MODELES_TA, 0);
    user.answerMessageBox(IDNO, L"L'Atlas a été créé avec succès.");
    next();
    ASSERT_FALSE(user.failure()) << std::string(user.failure()->begin(), user.failure()->end());
    const CATLAS atlas = readAtlas(L"Nord");
    EXPECT_EQ(atlas.MEPPag, L"Old_Modele_Page_A4_Portrait");
    EXPECT_EQ(atlas.MEPTA, L"Modele_TableauAssemblage_A4_Portrait");
    EXPECT_TRUE(atlas.MEPLeg.empty());
}

TEST_F(Wizard, LoadedAtlasComesBackWithItsExtentTenUnitsInside) {
    // The atlas is read back and changed only in memory; WizardInitFromAtlas fills the wizard from
    // this copy.
    makeAtlas(L"Sud", L"Paysage", true);
    CATLAS atlas = readAtlas(L"Sud");
    atlas.NOX = 100;
    atlas.NOY = 200;
    atlas.SEX = 50000;
    atlas.SEY = 60000;
    atlas.BandeauOnSud = true;
    atlas.BandeauExterieurDebord = false;
    atlas.Echelle = AtlScale(2500);
    atlas.Echelle.m_name = L"1/2500";
    WizardInitFromAtlas(wiz, atlas);
    EXPECT_EQ(wiz->getText(IDC_WIZ_NOM), L"Sud");
    EXPECT_EQ(wiz->getItemText(IDC_WIZ_FORMAT, wiz->getCurSel(IDC_WIZ_FORMAT)), L"A4");
    // The search from the third entry meets 1/2500 before 1/25000.
    EXPECT_EQ(wiz->getItemText(IDC_WIZ_ECHELLE, wiz->getCurSel(IDC_WIZ_ECHELLE)), L"1/2500");
    EXPECT_EQ(wiz->getText(IDC_WIZ_X1), L"100");
    // NOY 200 shows as 210 and SEX 50000 as 49990, while NOX and SEY keep their values.
    EXPECT_EQ(wiz->getText(IDC_WIZ_Y1), L"210");
    EXPECT_EQ(wiz->getText(IDC_WIZ_X2), L"49990");
    EXPECT_EQ(wiz->getText(IDC_WIZ_Y2), L"60000");
    EXPECT_EQ(wiz->getText(IDC_WIZ_NOMBRE_LARGEUR), L"2");
    EXPECT_EQ(wiz->getText(IDC_WIZ_NOMBRE_HAUTEUR), L"3");
    EXPECT_EQ(wiz->isDlgButtonChecked(IDC_R_PAY), BST_CHECKED);
    EXPECT_EQ(wiz->isDlgButtonChecked(IDC_R_DEB_REL_SANS), BST_CHECKED);
    // BandeauExterieurDebord false checks Intérieur.
    EXPECT_EQ(wiz->isDlgButtonChecked(IDC_R_BAND_POS_INT), BST_CHECKED);
    EXPECT_EQ(wiz->m_bandSud, 1);
}

TEST_F(Wizard, MouseExtentHidesTheWizardAndFillsTheCornersInOrder) {
    toStep4();
    next();
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_HAUTEUR, L"2");
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_LARGEUR, L"2");
    UserInput::click(*wiz, IDC_B_CALCULER);
    next();
    next();
    // Saisie hides the wizard for a mouse drag; showing it again and passing the rectangle fill
    // the corners.
    UserInput::click(*wiz, IDC_B_SAISIE);
    EXPECT_FALSE(wiz->isWindowVisible());
    WizardShowAgain(wiz);
    // Given as 9000,8000 and 1000,2000, the corners fill X1 and Y1 with the smaller pair
    // 1000,2000.
    WizardSetExtentFromRectangle(wiz, {9000, 8000, 1000, 2000});
    EXPECT_TRUE(wiz->isWindowVisible());
    EXPECT_EQ(wiz->getText(IDC_WIZ_X1), L"1000");
    EXPECT_EQ(wiz->getText(IDC_WIZ_Y1), L"2000");
    EXPECT_EQ(wiz->getText(IDC_WIZ_X2), L"9000");
    EXPECT_EQ(wiz->getText(IDC_WIZ_Y2), L"8000");
}

TEST_F(Wizard, CancelAndTheCloseBoxDestroyTheWindow) {
    // Both Cancel and the close box destroy the window, so the transcript counts two destructions.
    UserInput::click(*wiz, IDCANCEL);
    EXPECT_EQ(WizardWindow(), nullptr);
    wiz = WizardWindow() = CreateWizardWindow();
    ShowAndCenterWizard(wiz);
    UserInput::closeWindow(*wiz);
    EXPECT_EQ(WizardWindow(), nullptr);
    EXPECT_EQ(user.countInTranscript(L"window destroyed 216"), 2u);
}

TEST_F(Wizard, EmptyNameAndExistingAtlasKeepStepOne) {
    makeAtlas(L"Nord", L"Portrait", false);
    // A blank name is refused; " Nord " is trimmed, meets the atlas made above and raises the
    // replace question, where No keeps step 1 with the name and Annuler enabled and Yes moves on
    // to step 2.
    UserInput::typeText(*wiz, IDC_WIZ_NOM, L" ");
    user.answerMessageBox(IDOK, L"Veuillez saisir un nom");
    next();
    UserInput::typeText(*wiz, IDC_WIZ_NOM, L" Nord ");
    user.answerMessageBox(IDNO, L"L'Atlas que vous voulez créer existe déjà.\nVoulez-vous le remplacer ?");
    next();
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 1/6)");
    EXPECT_TRUE(wiz->isEnabled(IDC_WIZ_NOM));
    EXPECT_TRUE(wiz->isEnabled(IDCANCEL));
    user.answerMessageBox(IDYES);
    next();
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 2/6)");
    EXPECT_FALSE(user.failure());
}

// The band position the atlas is made with is the radio's, for P and for the
// pieces drawn: choosing "Intérieur", then lowering the vertical overlap so
// that step 5 forces "Bord", gives an atlas whose bands lie outside.
TEST_F(Wizard, TheRadioBandPositionIsTheAtlasOwnForPAndPieces) {
    toStep4();  // A4 at 1/25000: the band is 250 m; overlaps 500 m
    next();
    UserInput::click(*wiz, IDC_R_BAND_POS_INT);
    // Intérieur is chosen first, so the current position is interior before step 3 lowers the
    // overlap.
    EXPECT_FALSE(GetCurrentBandPosition());
    UserInput::click(*wiz, IDC_B_PREC);
    UserInput::click(*wiz, IDC_B_PREC);
    // A vertical overlap of 0 m is below the 250 m band, so on return to part 2 Bord is forced
    // checked.
    UserInput::typeText(*wiz, IDC_WIZ_DEBORD_V, L"0");
    next();
    next();
    ASSERT_EQ(wiz->isDlgButtonChecked(IDC_R_BAND_POS_EXT), BST_CHECKED);
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_HAUTEUR, L"2");
    UserInput::typeText(*wiz, IDC_WIZ_NOMBRE_LARGEUR, L"2");
    UserInput::click(*wiz, IDC_B_CALCULER);
    next();
    next();
    // A 10 by 10 extent from the origin.
    for (auto [id, text] : {std::pair{IDC_WIZ_X1, L"0"}, std::pair{IDC_WIZ_Y1, L"0"}, std::pair{IDC_WIZ_X2, L"10"},
                            std::pair{IDC_WIZ_Y2, L"10"}})
        UserInput::typeText(*wiz, id, text);
    next();
    user.answerMessageBox(IDNO, L"L'Atlas a été créé avec succès.");
    next();
    ASSERT_FALSE(user.failure()) << std::string(user.failure()->begin(), user.failure()->end());
    // The atlas keeps Bord although Intérieur was clicked earlier.
    EXPECT_TRUE(readAtlas(L"Nord").BandeauExterieurDebord);

    // No band piece lies over the page.
    short page = 0, band = 0, kind = 0;
    // Subtype numbers of the page objects and the band pieces, used to pick objects from the map
    // below.
    ASSERT_TRUE(IsAtlasSubTypeCorrect(L"Nord", L"SousTypeD", page, kind));
    ASSERT_TRUE(IsAtlasSubTypeCorrect(L"Nord", L"SousTypeB", band, kind));
    XGORECT pageBox{};
    std::vector<XGORECT> pieces;
    // Objects are walked by index from 1 to the count; the last page object found gives pageBox.
    for (long i = 1; i <= XgoHostGetObjectCount(map); ++i) {
        XGOOBJECT* o = XgoHostGetObjectAt(map, i);
        XGORECT r{};
        XgoGetObjectBox(map, o, &r.x1, &r.y1, &r.x2, &r.y2);
        if (XgoGetObjectSubtypeNo(map, o) == page) pageBox = r;
        if (XgoGetObjectSubtypeNo(map, o) == band) pieces.push_back(r);
    }
    ASSERT_EQ(pieces.size(), 4u);  // two north, two west
    for (const XGORECT& r : pieces) {
        // The comparisons are strict, so a piece that only touches the page edge does not count as
        // overlapping.
        const bool overlaps = r.x1 < pageBox.x2 && pageBox.x1 < r.x2 && r.y1 < pageBox.y2 && pageBox.y1 < r.y2;
        EXPECT_FALSE(overlaps) << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
    }
}

// A new atlas starts from the current band position.
TEST_F(Wizard, BandRadioStartsFromTheCurrentBandPosition) {
    // The wizard from SetUp was made with the position true; it is closed and recreated after
    // setting false so the radio starts from the new value.
    TheApp().CloseWizard();
    SetCurrentBandPosition(false);
    wiz = WizardWindow() = CreateWizardWindow();
    ShowAndCenterWizard(wiz);
    EXPECT_EQ(wiz->isDlgButtonChecked(IDC_R_BAND_POS_INT), BST_CHECKED);
}

// Names the map's code page cannot hold, or that cannot be file names, stay
// on step 1 with a message, and nothing is created.
TEST_F(Wizard, UnusableNamesKeepStepOne) {
    // Ł is outside the code page, the slash cannot be in a file name, and CON and the trailing dot
    // are refused as well; each box is answered OK.
    for (const wchar_t* name : {L"Łódź", L"Nord/Sud", L"CON", L"Atlas."}) {
        UserInput::typeText(*wiz, IDC_WIZ_NOM, name);
        user.answerMessageBox(IDOK);
        next();
        EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 1/6)") << name;
    }
    ASSERT_EQ(user.messageBoxes().size(), 4u);
    // The first message lists the characters the code page lacks, Ł and ź.
    EXPECT_NE(user.messageBoxes()[0].text.find(L": Łź"), std::wstring::npos) << user.messageBoxes()[0].text;
    EXPECT_NE(user.messageBoxes()[1].text.find(L"nom de fichier"), std::wstring::npos);
    // None of the refused names created an atlas type.
    EXPECT_EQ(GetAtlasTypeNumber(), 0);
    UserInput::typeText(*wiz, IDC_WIZ_NOM, L"Łodz");  // "ó" is in the code page, "Ł" is not
    user.answerMessageBox(IDOK);
    next();
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 1/6)");
    // Côte d'Azur passes with no box and reaches step 2.
    UserInput::typeText(*wiz, IDC_WIZ_NOM, L"Côte d'Azur");
    next();
    EXPECT_EQ(caption(), L"Assistant de création d'atlas (Etape 2/6)");
}

// The cell sizes take a decimal point; the whole part is used.
TEST_F(Wizard, CellSizesAcceptTheDecimalPoint) {
    toStep4();
    next();
    UserInput::typeText(*wiz, IDC_WIZ_TAILLE_HAUTEUR, L"450.9");
    UserInput::typeText(*wiz, IDC_WIZ_TAILLE_LARGEUR, L"400.2");
    EXPECT_EQ(wiz->getText(IDC_WIZ_TAILLE_HAUTEUR), L"450.9");
    user.answerMessageBox(IDOK);  // the sizes may be lowered to fit
    UserInput::click(*wiz, IDC_B_CALCULER);
    // At most 450, never 4509, which would mean the decimal point had been dropped.
    const int32_t down = DecimalToLong(wiz->getText(IDC_WIZ_TAILLE_HAUTEUR));
    EXPECT_GT(down, 0);
    EXPECT_LE(down, 450);  // never 4509
    EXPECT_LE(DecimalToLong(wiz->getText(IDC_WIZ_TAILLE_LARGEUR)), 400);
}

}  // namespace
