#include "addon/shell/CarroyageApp.h"

#include "addon/atlas/AtlFormat.h"
#include "addon/atlas/CATLAS.h"
#include "addon/host/AtlasSchema.h"
#include "addon/index/IndexCommands.h"
#include "addon/print/PrintCommands.h"
#include "addon/res/StringTable.h"
#include "addon/shell/AtlasCommands.h"
#include "addon/shell/AtlasList.h"
#include "addon/shell/DisplayRefresh.h"
#include "addon/shell/KvDlgAbout.h"
#include "addon/shell/KvExcept.h"
#include "addon/shell/MenuTree.h"
#include "addon/shell/ShellCommands.h"
#include "addon/shell/Settings.h"
#include "addon/tiles/TileCommands.h"
#include "platform/ui/Constants.h"

#include <xgo.h>

#include <algorithm>

namespace {

ShellGlobals g_shell;
CCarroyageApp g_app;
CBrevoApp g_brevoApp;

// Commands whose state follows the map's atlases.
constexpr int kNeedActiveAtlas[] = {200,  1306, 1307, 1308, 1309, 1312, 1313, 1314, 1315, 1316, 1319, 1322, 1323,
                                    1325, 1326, 1331, 1332, 1333, 1334, 1341, 1350, 1351, 1352, 1353, 1354};
constexpr int kNeedAnyAtlas[] = {1320, 1370};
constexpr int kFlagOnly[] = {1300, 1310, 1311, 1317, 1321, 1324, 1330, 1340, 1342, 1375};

bool Contains(std::span<const int> ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

int32_t FlagState(bool available) {
    return available ? kMenuEnabled : kMenuGreyed;
}

// Start-up (event 4).
int OnLoad(void* moduleInstance) {
    CCarroyageApp& app = TheApp();
    app.instanceHandle = moduleInstance;
    if (!TheBrevoApp().InitInstance(moduleInstance)) return 0;
    // The OLE libraries need no initialisation on this platform.
    try {
        BuildMenuTree(app.instanceHandle);
    } catch (...) {
        // Start-up still succeeds, but the commands stay greyed.
        return 1;
    }
    Shell().SetAllCommandsAvailable(true);
    return 1;
}

// Initialisation (event 61).
int OnHostReady() {
    ShellGlobals& shell = Shell();
    SetAddOnTitle(LoadResString(IDS_ADDON_TITLE));
    shell.rectMouseMode = XgoRegisterMouseMode(&RectMouseModeProc, 9);
    XgoUpdateInterface();
    LoadFormats();
    LoadScales();
    shell.landscapeLabel = LoadResString(IDS_PAYSAGE);
    shell.portraitLabel = LoadResString(IDS_PORTRAIT);
    return 1;
}

// The user finished drawing a rectangle (event 0x8085).
int OnRectangleDrawn() {
    CCarroyageApp& app = TheApp();
    const std::array<int32_t, 4> rectangle = Shell().drawnRectangle;
    if (app.wizardWindow)
        WizardSetExtentFromRectangle(app.wizardWindow, rectangle);
    else
        CreateAtlasPages(rectangle);
    return 0;
}

}  // namespace

// ---- Globals ---------------------------------------------------------------

bool ShellGlobals::IsCommandAvailable(int id) const {
    auto it = std::find(kCommandIds.begin(), kCommandIds.end(), id);
    return it != kCommandIds.end() && commandAvailable[static_cast<size_t>(it - kCommandIds.begin())];
}

void ShellGlobals::SetAllCommandsAvailable(bool available) {
    commandAvailable.fill(available);
}

ShellGlobals& Shell() {
    return g_shell;
}
CCarroyageApp& TheApp() {
    return g_app;
}
CBrevoApp& TheBrevoApp() {
    return g_brevoApp;
}

void ResetAddOnState() {
    g_app.CloseWizard();
    g_app.instanceHandle = nullptr;
    g_shell = ShellGlobals{};
    SetAddOnTitle(L"Exception");
    ClearActiveAtlasRecord();
}

// ---- CBrevoApp ---------------------------------------------------------------

bool CBrevoApp::InitInstance(void* moduleInstance) {
    if (!moduleInstance) return false;
    // Settings live under HKEY_CURRENT_USER\Software\KV\<application>.
    m_registryKey = L"KV";
    return true;
}

// ---- CCarroyageApp ---------------------------------------------------------------

CCarroyageApp::~CCarroyageApp() {
    CloseWizard();
}

void CCarroyageApp::CloseWizard() {
    if (wizardWindow) {
        DestroyWizardWindow(wizardWindow);
        wizardWindow = nullptr;
    }
}

int32_t CCarroyageApp::GetMenuState(int id) const {
    const ShellGlobals& shell = Shell();
    XGOMAP map = XgoGetCurrentMap();
    const bool activeAtlas = IsAnyActivAtlasInMap(map);
    const bool anyAtlas = IsAnyAtlasInMap(map);
    const bool flag = shell.IsCommandAvailable(id);

    if (id == 1360 || id == 1380) return kMenuEnabled;
    if (Contains(kFlagOnly, id)) return FlagState(flag);
    if (Contains(kNeedActiveAtlas, id)) return FlagState(activeAtlas && flag);
    if (Contains(kNeedAnyAtlas, id)) return FlagState(anyAtlas && flag);
    if (id == 1305) {
        if (!flag) return kMenuGreyed;
        return wizardWindow ? kMenuChecked : kMenuEnabled;
    }
    return kMenuGreyed;
}

void CCarroyageApp::ToggleWizard() {
    if (wizardWindow) {
        CloseWizard();
        return;
    }
    XGOMAP map = XgoGetCurrentMap();
    std::wstring atlasName;
    GetCurrentAtlas(map, atlasName);
    wizardWindow = CreateWizardWindow();
    if (!wizardWindow) return;
    ShowAndCenterWizard(wizardWindow);
    short subtype = 0, kind = 0;
    if (!atlasName.empty() && IsAtlasSubTypeCorrect(atlasName, L"SousTypeP", subtype, kind)) {
        CATLAS atlas;
        atlas.NomAtlas = atlasName;
        atlas.Carte = map;
        atlas.GST_LireAtlas();
        WizardInitFromAtlas(wizardWindow, atlas);
    }
}

void CCarroyageApp::OnSelectMenu(int id) {
    using plat::ui::IDOK;
    using plat::ui::MB_OKCANCEL;
    switch (id) {
        case 200:
            try {
                RunStandaloneGridDialog();
            } catch (...) {
                KvAppMessageBox(L"[CCarroyageApp::OnSelectMenu] Exception !");
            }
            break;
        case 1305:
            ToggleWizard();
            break;
        case 1306:
            CreateLargeTileFromSelection();
            break;
        case 1307:
            try {
                if (int ratio = RunConcatBatchDialog()) ConcatenateAtlasTiles(ratio);
            } catch (...) {
                KvAppMessageBox(L"Erreur lors de la concaténation automatique des tuiles !");
            }
            break;
        case 1308:
            DestroySomeAtlasPages();
            break;
        case 1309:
            if (KvAppMessageBox(L"Etes vous sûr de vouloir supprimer les tuiles sélectionnées ?", MB_OKCANCEL) == IDOK)
                DestroyAtlasSelectedPages(L"");
            break;
        case 1311:
            SetAtlasParams();
            break;
        case 1312:
            Shell().savedMouseMode = XgoGetMouseMode();
            XgoSetMouseMode(Shell().rectMouseMode, 0);
            break;
        case 1315:
            RenumTuile();
            break;
        case 1316:
            ExportAtlasPages();
            break;
        case 1317:
            ImportAtlasPages();
            break;
        case 1319:
            if (KvAppMessageBox(L"Etes vous sûr de vouloir mettre à jour tous les renvois ?", MB_OKCANCEL) == IDOK)
                UpdateAtlasRenvois(L"");
            break;
        case 1321:
            RunHostCommandNotified(60);
            break;
        case 1322:
            NewDisplay();
            break;
        case 1323:
            SaveTADisplay();
            break;
        case 1324:
            RunHostCommandNotified(50);
            break;
        case 1325:
            ExportDisplay();
            break;
        case 1326:
            ImportDisplay();
            break;
        case 1331:
            RunLayoutTemplateDialog(GetLayoutSetting(L"ModeEmploi"));
            break;
        case 1332:
            RunLayoutTemplateDialog(GetLayoutSetting(L"Legende"));
            break;
        case 1333:
            RunLayoutTemplateDialog(GetLayoutSetting(L"Page"));
            break;
        case 1334:
            RunLayoutTemplateDialog(GetLayoutSetting(L"TableauAssemblage"));
            break;
        case 1341:
            RunIndexWizard();
            break;
        case 1342:
            OpenIndexFile();
            break;
        case 1351:
            RunPrintPageDialog();
            break;
        case 1352:
            PrintAuxiliarySheet(GetLayoutSetting(L"Legende"));
            break;
        case 1353:
            PrintAuxiliarySheet(GetLayoutSetting(L"ModeEmploi"));
            break;
        case 1354:
            PrintAssemblyTable();
            break;
        case 1360:
            StartAdministration();
            break;
        case 1370:
            SetActiveAtlas();
            break;
        case 1375:
            SupAtlas();
            break;
        case 1380:
            ShowAboutBox();
            break;
        default:
            break;
    }
}

// ---- Event dispatch -------------------------------------------------------

long HandleAddOnEvent(long event, long param, void* moduleInstance) {
    // Only the low 16 bits of the event code count, as an unsigned value.
    switch (static_cast<uint16_t>(static_cast<unsigned long>(event) & 0xFFFFu)) {
        case kEventLoad:
            return OnLoad(moduleInstance);
        case kEventNotify5:
        case kEventNotify17:
        case kEventNotify40:
        case kEventNotify52:
        case kEventMapClosed:
            return 1;
        case kEventCommand:
            TheApp().OnSelectMenu(static_cast<int>(param));
            return 1;
        case kEventMenuState:
            return TheApp().GetMenuState(static_cast<int>(param));
        case kEventHostReady:
            return OnHostReady();
        case kEventRectangleDrawn:
            return OnRectangleDrawn();
        default:
            return 0;
    }
}
