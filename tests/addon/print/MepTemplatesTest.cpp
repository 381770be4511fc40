// Choosing the layout templates of an atlas (dialog 172, commands 1331-1334)
// and the wizard's template lists.
#include "addon/res/MepDialogTemplates.h"
#include "tests/addon/print/PrintFixture.h"

#include <functional>

using namespace plat::ui;

namespace {

const wchar_t* const kFields[] = {L"ChampPMEPME", L"ChampPMEPLeg", L"ChampPMEPPag", L"ChampPMEPTA"};

class MepTemplatesTest : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        for (const wchar_t* f : kFields)
            SetObjectField(map, parameters, f, L"avant");
    }
    // Runs a command choosing entry `index` of its list; answers the list's entries.
    std::vector<std::wstring> choose(const std::function<void()>& command, int index) {
        std::vector<std::wstring> entries;
        user.probe = [&](Dialog& d) {
            for (int i = 0; i < d.getCount(IDC_MEP_LIST); ++i)
                entries.push_back(d.getItemText(IDC_MEP_LIST, i));
            caption = d.getCaption();
            validerAtOpen = d.isEnabled(IDOK);
        };
        user.queue(DialogAction::selectIndex(IDC_MEP_LIST, index).in(IDD_CREATE_MEP));
        user.queue(DialogAction::click(IDOK).in(IDD_CREATE_MEP));
        command();
        EXPECT_FALSE(user.failure()) << std::string(user.failure()->begin(), user.failure()->end());
        return entries;
    }
    std::vector<std::wstring> fields() const {
        std::vector<std::wstring> out;
        for (const wchar_t* f : kFields)
            out.push_back(parameter(f));
        return out;
    }
    struct Probing : testsupport::ScopedScriptedUser {
        std::function<void(Dialog&)> probe;
        void runModal(Dialog& dialog) override {
            if (auto p = std::exchange(probe, nullptr)) p(dialog);
            ScriptedUser::runModal(dialog);
        }
    };
    Probing user;
    std::wstring caption;
    bool validerAtOpen = true;
};

// Each command lists its own kind's templates and stores into its own field only.
TEST_F(MepTemplatesTest, EachCommandChoosesItsOwnKind) {
    for (const char* kind : {"ModeEmploi_", "Legende_", "Page_", "TableauAssemblage_"})
        for (const char* orientation : {"_Portrait", "_Paysage"})
            layout(std::string("Modele_") + kind + "A4" + orientation);
    layout("Modele_Page_A3_Portrait");
    struct Case {
        std::function<void()> command;
        const wchar_t* caption;
        int field;
    };
    const Case cases[] = {{ChooseInstructionsTemplate, L"Mise en page Mode d'Emploi", 0},
                          {ChooseLegendTemplate, L"Mise en page Légende", 1},
                          {ChoosePageTemplate, L"Mise en page des cartes", 2},
                          {ChooseAssemblyTableTemplate, L"Mise en page Tableau d'Assemblage", 3}};
    const wchar_t* keys[] = {L"ModeEmploi_", L"Legende_", L"Page_", L"TableauAssemblage_"};
    for (const Case& c : cases) {
        for (const wchar_t* f : kFields)
            SetObjectField(map, parameters, f, L"avant");
        // A layout named exactly as the prefix shows its whole name, not an empty row.
        const std::wstring name = std::wstring(L"Modele_") + keys[c.field] + L"A4_Portrait";
        EXPECT_EQ(choose(c.command, 0), std::vector<std::wstring>{name}) << c.caption;
        EXPECT_EQ(caption, c.caption);
        EXPECT_FALSE(validerAtOpen);
        std::vector<std::wstring> expected(4, L"avant");
        expected[c.field] = name;
        EXPECT_EQ(fields(), expected) << c.caption;
    }
    EXPECT_TRUE(hooks.messages.empty());
}

// With the MEP keys missing every kind has the same prefix (the format and
// nothing else): the Page command still writes the Page field only, and the
// legend and assembly table keep theirs.
TEST_F(MepTemplatesTest, MissingKindKeysDoNotMakeEveryKindMatch) {
    for (const wchar_t* key : {L"Modele", L"ModeEmploi", L"Legende", L"Page", L"TableauAssemblage", L"Portrait"})
        reg.remove(L"MEP", key);
    layout("Plan A4");
    layout("Legende A4");
    EXPECT_EQ(choose(ChoosePageTemplate, 1), (std::vector<std::wstring>{L"an A4", L"gende A4"}));
    EXPECT_EQ(fields(), (std::vector<std::wstring>{L"avant", L"avant", L"Legende A4", L"avant"}));
}

// An entry whose prefix sits inside its name is stored under the layout's
// real name, which printing can then open.
TEST_F(MepTemplatesTest, TheLayoutsRealNameIsStored) {
    layout("Modele_Page_A4_Portrait");
    layout("Old_Modele_Page_A4_Portrait");
    EXPECT_EQ(choose(ChoosePageTemplate, 1), (std::vector<std::wstring>{L"Modele_Page_A4_Portrait", L"rait"}));
    EXPECT_EQ(parameter(L"ChampPMEPPag"), L"Old_Modele_Page_A4_Portrait");
    EXPECT_NE(XgoFindLayout(map, "Old_Modele_Page_A4_Portrait"), 0);
    EXPECT_EQ(XgoFindLayout(map, "Modele_Page_A4_Portraitrait"), 0);
}

TEST_F(MepTemplatesTest, WithoutCandidatesOnlyCancelCloses) {
    layout("Modele_Page_A3_Portrait");
    user.queue(DialogAction::cancel().in(IDD_CREATE_MEP));
    ChoosePageTemplate();
    EXPECT_FALSE(user.failure());
    EXPECT_EQ(parameter(L"ChampPMEPPag"), L"avant");
}

TEST_F(MepTemplatesTest, WithoutActiveAtlasTheListIsEmpty) {
    layout("Modele_Page_A4_Portrait");
    ClearActiveAtlasRecord();
    std::vector<std::wstring> entries{L"?"};
    user.probe = [&](Dialog& d) { entries.assign(size_t(d.getCount(IDC_MEP_LIST)), L""); };
    user.queue(DialogAction::cancel().in(IDD_CREATE_MEP));
    ChoosePageTemplate();
    EXPECT_TRUE(entries.empty());
}

}  // namespace
