// Atlas definition commands not written yet. The wizard is an empty window
// object so that the shell's toggle and menu check mark already work; the
// other commands do nothing.
#include "addon/shell/AtlasCommands.h"

class CWIZARD_ATLAS {};

CWIZARD_ATLAS* CreateWizardWindow() { return new CWIZARD_ATLAS; }
void ShowAndCenterWizard(CWIZARD_ATLAS*) {}
void DestroyWizardWindow(CWIZARD_ATLAS* wizard) { delete wizard; }
void WizardInitFromAtlas(CWIZARD_ATLAS*, const CATLAS&) {}
void WizardSetExtentFromRectangle(CWIZARD_ATLAS*, const std::array<int32_t, 4>&) {}

void SetAtlasParams() {}
void CreateAtlasPages(const std::array<int32_t, 4>&) {}

extern "C" int RectMouseModeProc(XGOMAP, void*, unsigned int) { return 1; }
