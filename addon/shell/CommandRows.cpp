// The rows of the add-on's command table (see addon/base/CommandTable.h):
// the dispatcher is the one place that sees every subsystem's handlers.
#include "addon/atlas/AtlasCommands.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/RectMouseMode.h"
#include "addon/base/CommandTable.h"
#include "addon/base/DisplayRefresh.h"
#include "addon/index/IdxDlgCreate.h"
#include "addon/print/AtlDlgCreateMEP.h"
#include "addon/print/AuxiliarySheets.h"
#include "addon/print/DisplayTabs.h"
#include "addon/print/PagePrintingCommand.h"
#include "addon/print/StreetIndexSheets.h"
#include "addon/shell/CarroyageApp.h"
#include "addon/shell/ShellCommands.h"
#include "addon/tiles/CrossReferences.h"
#include "addon/tiles/Deletion.h"
#include "addon/tiles/LargeTileBatch.h"
#include "addon/tiles/LargeTileFromSelection.h"
#include "addon/tiles/Renumbering.h"
#include "addon/tiles/StandAloneGrid.h"
#include "addon/tiles/TileExport.h"

#include <xgo.h>

namespace {

using enum CommandRule;
using enum MenuAnchor;

// Wraps the member call in a free function, so the table can hold a plain function pointer to the
// application object's toggle.
void ToggleWizard() {
    TheApp().ToggleWizard();
}

// Passes host command 60 on through RunHostCommandNotified; the row with id 1321 runs it.
void RunHostCommand60() {
    RunHostCommandNotified(60);
}
// Does the same for host command 50, which the row with id 1324 runs.
void RunHostCommand50() {
    RunHostCommandNotified(50);
}

// A command whose subsystem is not written would be `false` here: greyed and
// refused with a message. Every subsystem is written now.
constexpr bool kBuilt = true;

// id, caption value, rule, handler, built, separator before, anchor, menu flags
constexpr CommandEntry kCommands[] = {
    // The menu tree, in insertion order.
    {1300, L"mnuAtlas", StartedUp, nullptr, kBuilt, false, MenuBar, 6},
    {1310, L"mnuDec", StartedUp, nullptr, kBuilt, false, First, 13},
    {1305, L"mnuAtlasWizard", Wizard, ToggleWizard, kBuilt, false, Step2, 72},
    {1315, L"mnuTuiRenum", ActiveAtlas, RenumTuile, kBuilt, false, Step2, 64},
    {1319, L"mnuTuiUpdtRv", ActiveAtlas, UpdateAtlasRenvoisCommand, kBuilt, false, Step2, 64},
    {1370, L"mnuActiv", AnyAtlas, SetActiveAtlas, kBuilt, false, Step2, 64},
    {1375, L"mnuAtlasSup", StartedUp, SupAtlas, kBuilt, false, Step2, 64},
    {1313, L"mnuTuiSuppr", ActiveAtlas, nullptr, kBuilt, true, Previous, 5},
    {1308, L"mnuDecSuppr", ActiveAtlas, DestroySomeAtlasPagesCommand, kBuilt, false, Previous, 9},
    {1309, L"mnuTuiSupprSel", ActiveAtlas, DestroyAtlasSelectedPagesCommand, kBuilt, false, Previous, 1},
    {1314, L"mnuTuiConcat", ActiveAtlas, nullptr, kBuilt, true, Previous, 5},
    {1306, L"mnuTuiConcatSel", ActiveAtlas, CreateLargeTileFromSelection, kBuilt, false, Previous, 9},
    {1307, L"mnuTuiConcatBatch", ActiveAtlas, ConcatenateTilesCommand, kBuilt, false, Previous, 1},
    {1340, L"mnuInd", StartedUp, nullptr, kBuilt, true, Previous, 5},
    {1341, L"mnuIndCreat", ActiveAtlas, CreateIndexCommand, kBuilt, false, Previous, 9},
    {1342, L"mnuIndVis", StartedUp, OpenIndexFile, kBuilt, false, Previous, 1},
    {201, L"mnuCar", Never, nullptr, kBuilt, true, Previous, 5},
    {200, L"mnuCarParam", ActiveAtlas, NewCarroyage, kBuilt, false, Previous, 9},
    {1320, L"mnuMef", AnyAtlas, nullptr, kBuilt, true, Previous, 5},
    {1325, L"mnuMefSauv", ActiveAtlas, ExportDisplayCommand, kBuilt, false, Previous, 9},
    {1326, L"mnuMefCharg", ActiveAtlas, ImportDisplayCommand, kBuilt, false, Previous, 1},
    {1330, L"mnuMep", StartedUp, nullptr, kBuilt, true, Previous, 5},
    {1333, L"mnuMepPag", ActiveAtlas, ChoosePageTemplate, kBuilt, false, Previous, 9},
    {1332, L"mnuMepLeg", ActiveAtlas, ChooseLegendTemplate, kBuilt, false, Previous, 1},
    {1331, L"mnuMepMod", ActiveAtlas, ChooseInstructionsTemplate, kBuilt, false, Previous, 1},
    {1334, L"mnuMepTA", ActiveAtlas, ChooseAssemblyTableTemplate, kBuilt, false, Previous, 1},
    {1350, L"mnuImp", ActiveAtlas, nullptr, kBuilt, true, Previous, 5},
    {1351, L"mnuImpPag", ActiveAtlas, PrintPagesCommand, kBuilt, false, Previous, 9},
    {1352, L"mnuImpLeg", ActiveAtlas, PrintLegendCommand, kBuilt, false, Previous, 1},
    {1353, L"mnuImpMe", ActiveAtlas, PrintInstructionsCommand, kBuilt, false, Previous, 1},
    {1354, L"mnuImpTA", ActiveAtlas, PrintAssemblyTableCommand, kBuilt, false, Previous, 1},
    {1360, L"mnuAdministration", Always, StartAdministration, kBuilt, true, Previous, 1},
    // Commands outside the tree: the host or a dialog sends them.
    {1311, L"mnuDecParam", StartedUp, SetAtlasParams, kBuilt, false, None, 0},
    {1312, L"mnuDecCreat", ActiveAtlas, ArmRectangleMouseMode, kBuilt, false, None, 0},
    {1316, L"mnuDecSauv", ActiveAtlas, ExportAtlasCommand, kBuilt, false, None, 0},
    {1317, L"mnuDecCharg", StartedUp, ImportAtlasCommand, kBuilt, false, None, 0},
    {1321, L"mnuMefSelect", StartedUp, RunHostCommand60, kBuilt, false, None, 0},
    {1322, L"mnuMefEnrPage", ActiveAtlas, NewDisplayCommand, kBuilt, false, None, 0},
    {1323, L"mnuMefEnrTA", ActiveAtlas, SaveTADisplayCommand, kBuilt, false, None, 0},
    {1324, L"mnuMefModifApp", StartedUp, RunHostCommand50, kBuilt, false, None, 0},
    {1380, L"mnuAtlasAbout", Always, ShowAboutBox, kBuilt, false, None, 0},
    // The street index printed after the pages (a print run's last sheets).
    {1355, L"mnuImpIdx", ActiveAtlas, PrintStreetIndexCommand, kBuilt, false, None, 0},
};

}  // namespace

// The rows are read through this span. Each row's rule decides what GetMenuState answers. Its
// handler is what OnSelectMenu runs, and a null handler makes a run do nothing. Rows 1360 and 1380
// use the Always rule, so they answer enabled even if start-up failed. Row 201 uses Never, so it
// is always greyed even though it has a place in the tree. Rows anchored None have no menu item,
// but they are still looked up by id when the host or a dialog sends them. Every id appears once,
// so a lookup by id finds a single row.
std::span<const CommandEntry> AddOnCommands() {
    return kCommands;
}
