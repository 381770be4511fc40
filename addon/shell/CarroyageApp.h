#pragma once
// The add-on's application objects and the shell state that outlives a
// command: what the host's events act on.
#include "addon/base/AddOnEvents.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" long GeoConceptAdd(long event, long param);

// Menu-state answers of event 38.
inline constexpr int32_t kMenuEnabled = 0;
inline constexpr int32_t kMenuGreyed = 0x10000;
inline constexpr int32_t kMenuChecked = 0x20000;

// The UI class library's application object.
class CBrevoApp {
public:
    // Fails without a module instance handle; otherwise the settings live
    // under the maker key "KV".
    bool InitInstance(void* moduleInstance);
    const std::wstring& RegistryKey() const { return m_registryKey; }

private:
    std::wstring m_registryKey;
};

// The add-on's command object.
class CCarroyageApp {
public:
    CCarroyageApp() = default;
    ~CCarroyageApp();
    CCarroyageApp(const CCarroyageApp&) = delete;
    CCarroyageApp& operator=(const CCarroyageApp&) = delete;

    void* instanceHandle = nullptr;

    // Event 7 and event 38, as the command table (addon/base/CommandTable.h)
    // says: a command whose subsystem is not written yet is greyed and, run
    // anyway, refused with a message.
    void OnSelectMenu(int id);
    int32_t GetMenuState(int id) const;

    // 1305: opens the wizard (WizardWindow(), addon/atlas/AtlasCommands.h),
    // or closes it when it is open.
    void ToggleWizard();
    // Closes the wizard window, if any.
    void CloseWizard();
};

// Shell values kept for as long as the add-on is loaded.
// (The rectangle mouse mode keeps its own: RectangleMode() in
// addon/atlas/RectMouseMode.h.)
struct ShellGlobals {
    std::wstring landscapeLabel;
    std::wstring portraitLabel;
    // The command flags: set together at the end of a successful start-up.
    bool commandsAvailable = false;

    // The flag of a command that has one (every rule but Always and Never).
    bool IsCommandAvailable(int id) const;
    void SetAllCommandsAvailable(bool available);
};

ShellGlobals& Shell();
CCarroyageApp& TheApp();
CBrevoApp& TheBrevoApp();

// Dispatch of one host event; the body of GeoConceptAdd. `moduleInstance`
// identifies the loaded module (kept at event 4).
long HandleAddOnEvent(long event, long param, void* moduleInstance);

// Puts the shell back into the state of a freshly loaded library (tests).
void ResetAddOnState();
