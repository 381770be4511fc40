#pragma once
// Entry points of the atlas definition commands (parameters, wizard, page
// creation by rectangle) as the dispatcher (addon/shell) calls them.
#include <array>
#include <cstdint>

#include <xgo.h>

class CATLAS;
class CWIZARD_ATLAS;

// 1305: the modeless wizard window. Creation builds it (not yet shown);
// the shell then shows and centres it, and destroys it on the next 1305.
// WizardWindow() is the open window (null when none): the shell sets it after
// creation and clears it when it destroys the window; the wizard clears it
// when it closes itself, the mouse procedure shows it again after a drag.
CWIZARD_ATLAS*& WizardWindow();
CWIZARD_ATLAS* CreateWizardWindow();
void ShowAndCenterWizard(CWIZARD_ATLAS* wizard);
void DestroyWizardWindow(CWIZARD_ATLAS* wizard);
void WizardInitFromAtlas(CWIZARD_ATLAS* wizard, const CATLAS& atlas);
void WizardSetExtentFromRectangle(CWIZARD_ATLAS* wizard, const std::array<int32_t, 4>& rectangle);
// The wizard exists but is hidden (while its extent is drawn on the map);
// shown again as it was left.
bool WizardIsHidden(const CWIZARD_ATLAS* wizard);
void WizardShowAgain(CWIZARD_ATLAS* wizard);

// 1311: the atlas parameter dialog.
void SetAtlasParams();

// Event 0x8085 without a wizard: pages of the active atlas in the rectangle.
void CreateAtlasPages(const std::array<int32_t, 4>& rectangle);

// The rectangle mouse mode registered at host start-up.
extern "C" int RectMouseModeProc(XGOMAP map, void* window, unsigned int message);
