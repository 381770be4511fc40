#pragma once
// The atlas wizard (command 1305): a modeless window of eight steps that
// gathers every parameter of an atlas and then builds it in one pass
// (CATLAS::CRE_CreerAtlas). The shell opens and closes the window
// (WizardWindow() in AtlasCommands.h).
#include "addon/atlas/CATLAS.h"
#include "platform/ui/Dialog.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Band side a strip of step 5 stands for, by binding option and
// orientation; none when the strip is hidden.
std::optional<BandSide> WizardStripBand(int stripId, bool avecDebordReliure, bool portrait);

// Order of magnitude of a page (metres on the ground of the sheet's shorter
// side, kept to two significant digits); negative when it cannot be computed.
long WizardOrdreDeGrandeur(int32_t formatWidth, int32_t formatHeight, uint32_t scaleDenominator);

class CWIZARD_ATLAS : public plat::ui::Dialog {
public:
    CWIZARD_ATLAS();

    int m_step = 1;
    uint8_t m_suppress = 0;  // set while the wizard rewrites the grid edits
    uint8_t m_bandNord = 1, m_bandEst = 0, m_bandOuest = 1, m_bandSud = 0;
    uint8_t BandeauH_OE = 1, BandeauV_NS = 1;
    // Real layout names behind the entries of the four template lists (Page, TA, legend, instructions).
    std::array<std::vector<std::wstring>, 4> m_templateNames;

    bool onInitDialog() override;
    bool onCommand(int id, int notifyCode) override;
    std::intptr_t onNotify(int id, int code, plat::ui::NotifyInfo& info) override;
    void onCancel() override;

    void InitFromAtlas(const CATLAS& atlas);
    void SetExtentFromRectangle(const std::array<int32_t, 4>& rectangle);

    // Values read from the controls.
    std::wstring Name() const;
    Orientation ChosenOrientation() const;
    AtlFormat Format() const;
    AtlScale Scale() const;
    bool FormatHasBand() const;

    void ShowStep(int step);
    static std::wstring StepTitle(int step);

private:
    void ArrangePanels();
    void Next();
    void Previous();
    void GridCalculation(bool fromCalculer);
    void OrderOfMagnitude();
    void FillTemplateLists();
    std::wstring TemplatePrefix(const std::wstring& kindKey) const;
    // The real name of the layout chosen in a template list; empty when none.
    std::wstring ChosenTemplate(int listId) const;
    void DrawPagePictures();
    void DrawStrips();
    void DrawArrows();
    void ShowTemplateList(int tab);
    void ClearSizes(bool withFlag);
    void ClearCounts(bool withFlag);
    void ToggleStrip(int stripId);
    void Create();
    // Closes the window on its own (Cancel, close box, creation).
    void CloseSelf();
    CATLAS AtlasFromControls() const;
    int PairPicture() const;
};

// The shell's hooks for the wizard beyond those it declares itself: the
// mouse procedure shows the hidden window again at the end of a drag.
void WizardShowAgain(CWIZARD_ATLAS* wizard);
