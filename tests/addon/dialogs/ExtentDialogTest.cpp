// Extent dialog 169 and the page creation of event 0x8085 (CreateAtlasPages).
#include "addon/atlas/AtlAtlasExtent.h"
#include "addon/atlas/AtlasCommands.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "tests/addon/dialogs/DialogFixture.h"

using namespace plat::ui;

namespace {

// Drives extent dialog 169 on its own and through CreateAtlasPages. The tests cover the first-page
// type controls for each kind of active atlas, the 10 to 99 range of the first column and row, the
// prompt for an oriented atlas without a first type, and the extent the pages get. Every test
// except the last first calls makeAtlas, which builds an atlas and makes it the active one.
// Message boxes are answered by queuing a reply on the scripted user before the click that raises
// them.
class ExtentDialog : public DialogFixture {
protected:
    // The corners and first numbers are set before create, so the edits open with 100, 4000 and 10
    // as the first test checks; create(true) must succeed or the helper records a fatal failure.
    void open(AtlAtlasExtent& dlg) {
        dlg.NOX = 100;
        dlg.NOY = 200;
        dlg.SEX = 3000;
        dlg.SEY = 4000;
        dlg.PremiereColonne = 10;
        dlg.PremiereLigne = 10;
        ASSERT_TRUE(dlg.create(true));
    }
};

TEST_F(ExtentDialog, FirstPageTypeFollowsTheActiveAtlas) {
    struct Case {
        const wchar_t* orientation;
        bool oriented;
        const wchar_t* first;
        const wchar_t* second;
        bool enabled;
        const wchar_t* directionWithSecond;
    };
    // For non-oriented atlases the dialog shows corner pairs and keeps the first-type choice
    // disabled, so only oriented cases click the second radio; they then expect its side, Sud for
    // Paysage and Est for Portrait, while the others stay Normal.
    const Case cases[] = {
        {L"Portrait", false, L"Nord/Ouest", L"Sud/Est", false, L"Normal"},
        {L"Paysage", false, L"Nord/Ouest", L"Sud/Est", false, L"Normal"},
        {L"Paysage", true, L"Nord", L"Sud", true, L"Sud"},
        {L"Portrait", true, L"Ouest", L"Est", true, L"Est"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each round gets a new name (A0 to A3) because makeAtlas creates a new structure and
        // makes it the active atlas the dialog reads.
        const std::wstring name = L"A" + std::to_wstring(n++);
        makeAtlas(name, c.orientation, c.oriented);
        AtlAtlasExtent dlg;
        open(dlg);
        EXPECT_EQ(dlg.getText(IDC_EMP_NO_X), L"100");
        EXPECT_EQ(dlg.getText(IDC_EMP_SE_Y), L"4000");
        EXPECT_EQ(dlg.getText(IDC_EMP_COLONNE), L"10");
        EXPECT_EQ(dlg.getText(IDC_EMP_TYPE_1), c.first) << name;
        EXPECT_EQ(dlg.getText(IDC_EMP_TYPE_2), c.second) << name;
        EXPECT_EQ(dlg.isEnabled(IDC_EMP_TYPE_1), c.enabled) << name;
        EXPECT_EQ(dlg.isEnabled(IDC_EMP_TYPE_GROUPE), c.enabled) << name;
        if (c.enabled) UserInput::click(dlg, IDC_EMP_TYPE_2);
        UserInput::click(dlg, IDOK);
        EXPECT_EQ(dlg.m_ok, 1) << name;
        EXPECT_STREQ(NumberingDirectionText(dlg.SensNumerotation), c.directionWithSecond) << name;
    }
}

TEST_F(ExtentDialog, FirstColumnAndRowMustLieBetween10And99) {
    makeAtlas(L"Nord", L"Portrait", false);
    struct Case {
        int id;
        const wchar_t* text;
        bool accepted;
    };
    for (const Case& c :
         {Case{IDC_EMP_COLONNE, L"9", false}, Case{IDC_EMP_COLONNE, L"10", true}, Case{IDC_EMP_COLONNE, L"99", true},
          Case{IDC_EMP_COLONNE, L"100", false}, Case{IDC_EMP_LIGNE, L"9", false}, Case{IDC_EMP_LIGNE, L"100", false}}) {
        AtlAtlasExtent dlg;
        open(dlg);
        UserInput::typeText(dlg, c.id, c.text);
        // A refused value raises the range message, answered OK here; pending() of zero then shows
        // the box did come, and an accepted value raises none.
        if (!c.accepted) user.answerMessageBox(IDOK, L"Entrez un entier compris entre 10 et 99.");
        UserInput::click(dlg, IDOK);
        // isCreated still true means the dialog stayed open after a refusal.
        EXPECT_EQ(dlg.isCreated(), !c.accepted) << c.id << " " << DecimalToLong(c.text);
        EXPECT_EQ(user.pending(), 0u);
        if (c.accepted) {
            EXPECT_EQ(c.id == IDC_EMP_COLONNE ? dlg.PremiereColonne : dlg.PremiereLigne, DecimalToLong(c.text));
        }
    }
}

TEST_F(ExtentDialog, OrientedAtlasNeedsTheFirstPageType) {
    makeAtlas(L"Nord", L"Paysage", true);
    AtlAtlasExtent dlg;
    open(dlg);
    // The OK answer is queued before the click because the box appears while no first type is
    // chosen; the dialog stays open.
    user.answerMessageBox(IDOK);
    UserInput::click(dlg, IDOK);
    ASSERT_EQ(user.messageBoxes().size(), 1u);
    EXPECT_EQ(user.messageBoxes()[0].text, L"Sélectionnez le type de la tuile Nord-Oest.");
    EXPECT_EQ(user.messageBoxes()[0].caption, L"Orvalis 4.x");
    EXPECT_TRUE(dlg.isCreated());
    // On a Paysage oriented atlas the first radio is Nord, so choosing it gives the direction
    // Nord.
    UserInput::click(dlg, IDC_EMP_TYPE_1);
    UserInput::click(dlg, IDOK);
    EXPECT_EQ(dlg.SensNumerotation, NumberingDirection::Nord);
}

// The corners come pre-filled in order whatever the drag, and typed corners
// are put in order before the pages are made.
TEST_F(ExtentDialog, PagesCoverTheOrderedCorners) {
    makeAtlas(L"Nord", L"Portrait", false);
    user.queue(DialogAction::type(IDC_EMP_NO_X, L"60000").in(169));
    user.queue(DialogAction::type(IDC_EMP_SE_X, L"0").in(169));
    user.queue(DialogAction::click(IDOK).in(169));
    // The dragged corners 50000,90000 and 0,0 show in order, NOX 0 and SEY 90000; the typed NO_X
    // 60000 and SE_X 0 are ordered again before the pages are made.
    CreateAtlasPages({50000, 90000, 0, 0});
    ASSERT_FALSE(user.failure()) << std::string(user.failure()->begin(), user.failure()->end());
    EXPECT_TRUE(user.transcriptContains(L"dialog closed 169"));

    // The dialog showed the dragged rectangle in order.
    CATLAS atlas = readAtlas(L"Nord");
    EXPECT_EQ(atlas.NOX, 0);
    EXPECT_EQ(atlas.SEY, 90000);
    // Non-oriented A4 portrait at 1/25000: 3000 m x 5175 m of net page.
    EXPECT_EQ(atlas.SEX, 3 * 30000);
    EXPECT_EQ(atlas.NOY, 90000 - 2 * 51750);
}

TEST_F(ExtentDialog, NothingHappensWithoutAnActiveAtlas) {
    // Without an active atlas no dialog or box may appear, so the transcript stays empty.
    CreateAtlasPages({0, 0, 1000, 1000});
    EXPECT_FALSE(user.failure());
    EXPECT_TRUE(user.transcript().empty());
}

}  // namespace
