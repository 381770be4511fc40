#pragma once
// The add-on's application objects and the shell state that outlives a
// command: what the host's events act on.
#include <array>
#include <cstdint>
#include <span>
#include <string>

extern "C" long GeoConceptAdd(long event, long param);

class CWIZARD_ATLAS;

// Menu-state answers of event 38.
inline constexpr int32_t kMenuEnabled = 0;
inline constexpr int32_t kMenuGreyed = 0x10000;
inline constexpr int32_t kMenuChecked = 0x20000;

// Host events the add-on answers (low 16 bits of the event code).
enum : uint16_t {
    kEventLoad = 4,
    kEventNotify5 = 5,
    kEventCommand = 7,
    kEventMapClosed = 9,
    kEventNotify17 = 17,
    kEventMenuState = 38,
    kEventNotify40 = 40,
    kEventNotify52 = 52,
    kEventHostReady = 61,
    kEventRectangleDrawn = 0x8085,
};

// Section name under which the host knows this add-on.
inline constexpr char kAddOnSection[] = "ORVALISV47";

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
    CWIZARD_ATLAS* wizardWindow = nullptr;  // owned

    void OnSelectMenu(int id);
    int32_t GetMenuState(int id) const;

    // Closes the wizard window, if any (the wizard also calls it when it
    // closes itself).
    void CloseWizard();

private:
    void ToggleWizard();
};

// Ids with a command flag, in the order of `commandAvailable`.
inline constexpr std::array<int, 38> kCommandIds = {
    200,  1300, 1305, 1306, 1307, 1308, 1309, 1310, 1311, 1312, 1313, 1314, 1315, 1316, 1317, 1319, 1320, 1321, 1322,
    1323, 1324, 1325, 1326, 1330, 1331, 1332, 1333, 1334, 1340, 1341, 1342, 1350, 1351, 1352, 1353, 1354, 1370, 1375,
};

// Shell values kept for as long as the add-on is loaded.
struct ShellGlobals {
    int32_t rectMouseMode = 0;
    int32_t savedMouseMode = 0;
    std::array<int32_t, 4> drawnRectangle{};  // x1, y1, x2, y2, map coordinates
    std::wstring landscapeLabel;
    std::wstring portraitLabel;
    std::array<bool, kCommandIds.size()> commandAvailable{};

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
