/*
 * Routes each host event to the add-on. Start-up builds the menu tree and raises the shared
 * command flag. Host readiness registers the rectangle mouse mode and loads formats, scales and
 * orientation labels. Menu-state and command events go through the command table to CCarroyageApp.
 * The shell, application and class-library objects are file-scope singletons reached through
 * Shell(), TheApp() and TheBrevoApp(), and ResetAddOnState clears them. Until the flag is raised,
 * every rule except Always answers greyed.
 */
#include "addon/shell/CarroyageApp.h"

#include "addon/atlas/AtlFormat.h"
#include "addon/atlas/AtlasCommands.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/atlas/RectMouseMode.h"
#include "addon/base/CommandTable.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/res/StringTable.h"
#include "addon/shell/MenuTree.h"
#include "platform/codepage/CodePage.h"

#include <xgo.h>

#include <algorithm>

namespace {

ShellGlobals g_shell;
CCarroyageApp g_app;
CBrevoApp g_brevoApp;

// What a command whose subsystem is not written yet answers when run.
constexpr wchar_t kNotBuiltText[] = L"Cette fonction n'est pas disponible dans cette version.";
// "Choix de l'atlas actif".
constexpr int kActivateCommand = 1370;
constexpr wchar_t kWizardNeedsMap[] =
    L"Aucune carte n'est ouverte.\nOuvrez ou créez une carte avant de créer un atlas.";

// Turns availability into the menu-state answer: 0 when available, 0x10000 when not.
int32_t FlagState(bool available) {
    return available ? kMenuEnabled : kMenuGreyed;
}

// Start-up (event 4).
int OnLoad(void* moduleInstance) {
    CCarroyageApp& app = TheApp();
    app.instanceHandle = moduleInstance;
    // A null module handle makes InitInstance fail, and the load then answers 0; the handle has
    // already been stored in the application object.
    if (!TheBrevoApp().InitInstance(moduleInstance)) return 0;
    // The OLE libraries need no initialisation on this platform.
    try {
        BuildMenuTree(app.instanceHandle);
    } catch (...) {
        // Start-up still succeeds, but the commands stay greyed.
        return 1;
    }
    // Reached only after every menu insertion succeeded, so the flag rises only with a complete
    // menu tree.
    Shell().SetAllCommandsAvailable(true);
    return 1;
}

// Initialisation (event 61).
int OnHostReady() {
    ShellGlobals& shell = Shell();
    SetAddOnTitle(LoadResString(IDS_ADDON_TITLE));
    // The mode id the host returns is kept; ToggleWizard compares the current mouse mode with it
    // to tell whether a rectangle is being drawn.
    RectangleMode().mode = XgoRegisterMouseMode(&RectMouseModeProc, 9);
    XgoUpdateInterface();
    LoadFormats();
    LoadScales();
    shell.landscapeLabel = LoadResString(IDS_PAYSAGE);
    shell.portraitLabel = LoadResString(IDS_PORTRAIT);
    return 1;
}

// The user finished drawing a rectangle (event 0x8085).
int OnRectangleDrawn() {
    // With the wizard open, the drawn rectangle only sets the wizard's extent; otherwise it
    // creates the atlas pages at once.
    const std::array<int32_t, 4> rectangle = RectangleMode().drawnRectangle;
    if (CWIZARD_ATLAS* wizard = WizardWindow())
        WizardSetExtentFromRectangle(wizard, rectangle);
    else
        CreateAtlasPages(rectangle);
    return 0;
}

}  // namespace

// ---- Globals ---------------------------------------------------------------

bool ShellGlobals::IsCommandAvailable(int id) const {
    const CommandEntry* command = FindCommand(id);
    // Needs all three: the flag raised at start-up, the id in the command table, and a rule that
    // uses the flag. Always and Never commands answer false, because their state comes from the
    // rule alone.
    return commandsAvailable && command && command->rule != CommandRule::Always && command->rule != CommandRule::Never;
}

void ShellGlobals::SetAllCommandsAvailable(bool available) {
    commandsAvailable = available;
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

// The wizard is closed before the shell state is cleared. The rectangle mode, the active-atlas
// record and the memory of atlas presence are reset as well.
void ResetAddOnState() {
    g_app.CloseWizard();
    g_app.instanceHandle = nullptr;
    g_shell = ShellGlobals{};
    RectangleMode() = RectangleModeState{};
    SetAddOnTitle(L"Exception");
    ClearActiveAtlasRecord();
    ForgetAtlasPresence();
}

// ---- CBrevoApp ---------------------------------------------------------------

bool CBrevoApp::InitInstance(void* moduleInstance) {
    // A null handle is the only failure; the key is set only on success.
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
    // Taken by reference so the shared pointer itself becomes null after destruction; a second
    // call finds null and does nothing.
    CWIZARD_ATLAS*& wizard = WizardWindow();
    if (wizard) {
        DestroyWizardWindow(wizard);
        wizard = nullptr;
    }
}

int32_t CCarroyageApp::GetMenuState(int id) const {
    XGOMAP map = XgoGetCurrentMap();
    // Both answers are asked on every query, before the id is looked at.
    const bool activeAtlas = IsAnyActivAtlasInMap(map);
    const bool anyAtlas = IsAnyAtlasInMap(map);
    const CommandEntry* command = FindCommand(id);
    // Unknown ids and unbuilt commands answer greyed before any rule is looked at.
    if (!command || !command->built) return kMenuGreyed;
    const bool flag = Shell().IsCommandAvailable(id);
    // Atlases in the map and none active (a map just opened): the atlas
    // commands are greyed, the status line says which command activates one.
    if (id == kActivateCommand && map && anyAtlas && !activeAtlas && flag)
        XgoSetStatusText(map, plat::toAnsi(L"Aucun atlas actif : « " + StripMnemonic(GetMenuCaption(1300)) + L" > " +
                                           StripMnemonic(GetMenuCaption(kActivateCommand)) + L" » en active un.")
                                  .c_str());
    // Example: in a map with atlases but none active, with the flag up, 1370 (AnyAtlas) answers 0,
    // 1315 (ActiveAtlas) answers 0x10000, and 1305 (Wizard) answers 0x20000 while the wizard
    // window exists.
    switch (command->rule) {
        case CommandRule::Always:
            return kMenuEnabled;
        case CommandRule::StartedUp:
            return FlagState(flag);
        case CommandRule::ActiveAtlas:
            return FlagState(activeAtlas && flag);
        case CommandRule::AnyAtlas:
            return FlagState(anyAtlas && flag);
        case CommandRule::Wizard:
            if (!flag) return kMenuGreyed;
            return WizardWindow() ? kMenuChecked : kMenuEnabled;
        case CommandRule::Never:
            break;
    }
    // Never, and any rule value not listed in the switch, end here as greyed.
    return kMenuGreyed;
}

void CCarroyageApp::ToggleWizard() {
    CWIZARD_ATLAS*& wizardWindow = WizardWindow();
    // The cases are checked in order: a hidden wizard is shown again, an open wizard is closed,
    // and with no wizard one is created for the current map.
    if (WizardIsHidden(wizardWindow)) {
        // Hidden while its extent is drawn: shown again, the drawing given up.
        if (XgoGetMouseMode() == RectangleMode().mode) {
            ResetRectangleMouseMode();
            XgoSetMouseMode(RectangleMode().savedMode, 0);
        }
        WizardShowAgain(wizardWindow);
        return;
    }
    if (wizardWindow) {
        CloseWizard();
        return;
    }
    XGOMAP map = XgoGetCurrentMap();
    if (!map) {
        KvAppMessageBox(kWizardNeedsMap);
        return;
    }
    std::wstring atlasName;
    // The return value is ignored; an empty name, meaning no active atlas, is tested below.
    GetCurrentAtlas(map, atlasName);
    wizardWindow = CreateWizardWindow();
    // When creation fails, the shared pointer stays null and nothing is shown.
    if (!wizardWindow) return;
    ShowAndCenterWizard(wizardWindow);
    short subtype = 0, kind = 0;
    // The wizard is filled from the stored atlas only when there is an active name and its P
    // subtype checks out; otherwise it opens without atlas data.
    if (!atlasName.empty() && IsAtlasSubTypeCorrect(atlasName, L"SousTypeP", subtype, kind)) {
        CATLAS atlas;
        atlas.NomAtlas = atlasName;
        atlas.Carte = map;
        atlas.GST_LireAtlas();
        WizardInitFromAtlas(wizardWindow, atlas);
    }
}

void CCarroyageApp::OnSelectMenu(int id) {
    const CommandEntry* command = FindCommand(id);
    // Unknown ids are ignored silently. A row with a null handler, such as a submenu heading, does
    // nothing when run.
    if (!command) return;
    if (!command->built) {
        KvAppMessageBox(kNotBuiltText);
        return;
    }
    if (command->run) command->run();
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
            // These notifications and map closing are acknowledged with 1 and nothing else.
            return 1;
        case kEventCommand:
            TheApp().OnSelectMenu(static_cast<int>(param));
            return 1;
        case kEventMenuState:
            // The menu-state flags are returned directly as the event result.
            return TheApp().GetMenuState(static_cast<int>(param));
        case kEventHostReady:
            return OnHostReady();
        case kEventRectangleDrawn:
            return OnRectangleDrawn();
        default:
            // Every other code answers 0.
            return 0;
    }
}
