/*
 * Keeps the two display tabs of the active atlas, named from the Onglets settings with the atlas
 * name, and moves subtype appearance to and from ".atla" files. Export walks the line and surface
 * subtypes in host order and writes one line each, with the current view's style and two
 * visibilities. Import applies the last line of each known subtype to the style of view 1, at
 * every level and on every object, then sets visibility from all lines.
 */
#include "addon/print/DisplayTabs.h"

#include "addon/base/DisplayRefresh.h"
#include "addon/base/KvExcept.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "addon/host/ActiveAtlas.h"
#include "addon/host/Finders.h"
#include "platform/codepage/CodePage.h"
#include "platform/files/AtomicFile.h"
#include "platform/paths/Paths.h"
#include "platform/ui/MessageBox.h"

#include <xgo_scopes.h>

#include <fstream>
#include <functional>

namespace {

constexpr wchar_t kCaption[] = L"ATLAS";
// Import rewrites the styles of this view whichever view is current; export reads the current view
// instead.
constexpr long kImportView = 1;
// Import copies the style to levels 1 through 12 of that view.
constexpr long kStyleLevels = 12;

// Empty means no map or no current atlas; every caller treats empty as no atlas.
std::wstring ActiveAtlasName(XGOMAP map) {
    std::wstring name;
    if (!map || !GetCurrentAtlas(map, name)) return {};
    return name;
}

// Two-call read: the length comes first, then a buffer one longer for the terminator; the copy
// stops at the first NUL. A length of 0 or less gives an empty name without the second call.
std::string HostName(long length, const std::function<long(char*, long)>& read) {
    if (length <= 0) return {};
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    read(buffer.data(), length + 1);
    return std::string(buffer.c_str());
}

std::string TypeName(XGOMAP map, short type) {
    return HostName(XgoGetTypeName(map, type, nullptr, 0),
                    [&](char* b, long n) { return XgoGetTypeName(map, type, b, n); });
}

std::string SubtypeName(XGOMAP map, short type, short subtype) {
    return HostName(XgoGetSubtypeName(map, type, subtype, nullptr, 0),
                    [&](char* b, long n) { return XgoGetSubtypeName(map, type, subtype, b, n); });
}

// Point and text subtypes are neither exported nor imported.
bool IsLineOrSurface(short kind) {
    return kind == XGO_KIND_LINE || kind == XGO_KIND_SURFACE;
}

// Subtype number of a record's names; 0 when the type or subtype is missing.
short RecordSubtype(XGOMAP map, const AppearanceRecord& r, short& type) {
    // type is 0 for an unknown type name, and the subtype lookup is then skipped.
    type = XgoGetTypeNo(map, r.typeName.c_str());
    return type == 0 ? short{0} : XgoGetSubtypeNo(map, r.typeName.c_str(), r.subtypeName.c_str());
}

}  // namespace

std::wstring PageTabName(const std::wstring& atlasName) {
    return FormatNamePattern(GetTabSetting(L"Page"), atlasName);
}

std::wstring AssemblyTableTabName(const std::wstring& atlasName) {
    return FormatNamePattern(GetTabSetting(L"TA"), atlasName);
}

void SelectNamedTab(XGOMAP map, const std::wstring& tabName) {
    XgoSelectTab(map, XgoFindTab(map, plat::toAnsi(tabName).c_str()));
}

// Tabs are refreshed first so the lookup sees the current list, and an existing tab is left alone.
// A missing tab is created, stored with the current visibility and refreshed before the next name
// is looked up. A failed creation returns false at once and keeps any tab already made.
bool CreateTabs() {
    XGOMAP map = XgoGetCurrentMap();
    const std::wstring atlas = ActiveAtlasName(map);
    if (atlas.empty()) return false;
    XgoRefreshTabs(map);
    for (const std::wstring& name : {PageTabName(atlas), AssemblyTableTabName(atlas)}) {
        const std::string ansi = plat::toAnsi(name);
        if (XgoFindTab(map, ansi.c_str()) != 0) continue;
        const long tab = XgoCreateTab(map, ansi.c_str(), 1);
        if (tab == 0) return false;
        XgoStoreTab(map, tab);
        XgoRefreshTabs(map);
        XgoRedrawView(map);
    }
    return true;
}

// Returns the host's store result; the message is shown whatever that value is.
int SaveDisplay(const std::wstring& tabName) {
    XGOMAP map = XgoGetCurrentMap();
    const long tab = map ? XgoFindTab(map, plat::toAnsi(tabName).c_str()) : 0;
    if (tab == 0) return 0;
    const int stored = XgoStoreTab(map, tab);
    XgoRefreshTabs(map);
    KvQuestionBox(FormatNamePattern(L"La visibilité courante a été enregistrée dans l'onglet %s.", tabName), kCaption,
                  kMbOk | kMbIconInformation);
    XgoRedrawView(map);
    return stored;
}

int SaveTADisplay() {
    XGOMAP map = XgoGetCurrentMap();
    const std::wstring atlas = ActiveAtlasName(map);
    if (atlas.empty()) return 0;
    // Its result is not checked: a tab that is still missing makes SaveDisplay return 0.
    CreateTabs();
    return SaveDisplay(AssemblyTableTabName(atlas));
}

bool NewDisplay() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map || !CreateTabs()) return false;
    const std::wstring atlas = ActiveAtlasName(map);
    if (atlas.empty()) return false;
    // The page tab is selected first and the assembly-table tab last, so the latter ends current.
    SelectNamedTab(map, PageTabName(atlas));
    SelectNamedTab(map, AssemblyTableTabName(atlas));
    RefreshDisplay();
    return true;
}

std::vector<AppearanceRecord> ReadAppearance(XGOMAP map) {
    std::vector<AppearanceRecord> records;
    const long view = XgoGetCurrentView(map);
    for (short type = XgoGetFirstType(map); type > 0; type = XgoGetNextType(map, type))
        for (short sub = XgoGetFirstSubtype(map, type); sub > 0; sub = XgoGetNextSubtype(map, type, sub)) {
            if (!IsLineOrSurface(XgoGetSubtypeKind(map, type, sub))) continue;
            AppearanceRecord r;
            r.typeName = TypeName(map, type);
            r.subtypeName = SubtypeName(map, type, sub);
            // Position in the walk, so indices follow host order.
            r.index = static_cast<int32_t>(records.size());
            r.visible = XgoGetSubtypeVisible(map, type, sub);
            // Without a style the record keeps its default colours, pattern and widths.
            if (XGOSTYLE style = XgoGetSubtypeStyle(map, view, type, sub)) {
                r.colour1 = XgoGetStyleColor1(style);
                r.colour2 = XgoGetStyleColor2(style);
                r.colour3 = XgoGetStyleColor3(style);
                r.pattern = XgoGetStylePattern(style);
                r.width1 = XgoGetStyleWidth1(style);
                r.width2 = XgoGetStyleWidth2(style);
            }
            records.push_back(std::move(r));
        }
    // The second visibility is read in a walk of its own, in the same order.
    size_t i = 0;
    for (short type = XgoGetFirstType(map); type > 0; type = XgoGetNextType(map, type))
        for (short sub = XgoGetFirstSubtype(map, type); sub > 0; sub = XgoGetNextSubtype(map, type, sub))
            if (IsLineOrSurface(XgoGetSubtypeKind(map, type, sub)) && i < records.size())
                records[i++].visibleAgain = XgoGetSubtypeVisible(map, type, sub);
    return records;
}

bool ExportDisplay() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return false;
    // Checked before any file is touched: without an active atlas an
    // existing file is left as it was.
    if (ActiveAtlasName(map).empty()) return false;
    plat::ui::FileDialogRequest request;
    request.save = true;
    request.defaultExtension = L"atla";
    request.filter = L"Fichier atlas (*.atla)|*.atla||";
    request.flags = plat::ui::OFN_HIDEREADONLY | plat::ui::OFN_OVERWRITEPROMPT | plat::ui::OFN_PATHMUSTEXIST;
    request.initialDir = GetDirectorySetting(L"ExportDec");
    const auto chosen = plat::ui::fileDialog(request);
    if (!chosen) return false;
    const auto path = plat::resolvePath(*chosen);
    if (!path) return false;

    std::string bytes;
    for (const AppearanceRecord& r : ReadAppearance(map))
        bytes += FormatAppearanceLine(r);
    std::string why;
    if (!plat::writeFileAtomically(*path, bytes, &why)) {
        KvExceptWarn(L"Le fichier " + *chosen + L" n'a pu être écrit.").Show();
        return false;
    }
    // The file is already written whatever the answer; Yes only refreshes the display.
    if (KvQuestionBox(L"Voulez-vous enregistrer l'apparence ?", kCaption, kMbYesNo) != plat::ui::IDYES) return true;
    RefreshDisplay();
    return true;
}

// data is the address of a style handle; 0 or a null handle leaves the object unchanged.
extern "C" int EnumAppliqueApparence(XGOOBJECT* object, long data) {
    XGOSTYLE style = data ? *reinterpret_cast<XGOSTYLE*>(data) : nullptr;
    if (style) XgoApplyStyleToObject(XgoGetCurrentMap(), object, style);
    return 1;
}

// False for unknown names, a point or text subtype, or no style in view 1; otherwise the record's
// colours, pattern and widths replace the style's.
bool ApplyAppearanceRecord(const AppearanceRecord& r) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return false;
    short type = 0;
    const short sub = RecordSubtype(map, r, type);
    if (type == 0 || sub == 0) return false;
    const short kind = XgoGetSubtypeKind(map, type, sub);
    if (kind == XGO_KIND_POINT || kind == XGO_KIND_TEXT) return false;
    XGOSTYLE style = XgoGetSubtypeStyle(map, kImportView, type, sub);
    if (!style) return false;
    XgoSetStyleColor1(style, r.colour1);
    XgoSetStyleColor2(style, r.colour2);
    XgoSetStyleColor3(style, r.colour3);
    XgoSetStylePattern(style, r.pattern);
    XgoSetStyleWidth1(style, r.width1);
    XgoSetStyleWidth2(style, r.width2);
    // The host hands out a copy of the subtype's style: it becomes the
    // subtype's own at every level of the view, then each object's.
    for (long level = 1; level <= kStyleLevels; ++level)
        XgoApplyStyleToLevel(map, style, type, sub, level);
    // The kept list of the subtype's objects is freed once each has received the style; without a
    // list the objects keep their own styles.
    const long list =
        TrouverListObjetConserve(plat::fromAnsi(r.typeName), plat::fromAnsi(r.subtypeName), L"", L"", L"=");
    if (list) {
        XgoEnumList(map, list, EnumAppliqueApparence, reinterpret_cast<long>(&style));
        XgoFreeList(map, list);
    }
    return true;
}

bool ImportDisplay() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return false;
    // Unlike export, a missing atlas is thrown as an error for the user rather than returned as a
    // silent false.
    if (ActiveAtlasName(map).empty()) throw KvExceptStop(L"Problème sur l'atlas courant.");
    plat::ui::FileDialogRequest request;
    request.filter = L"Fichier atla|*.atla||";
    request.flags = plat::ui::OFN_HIDEREADONLY | plat::ui::OFN_OVERWRITEPROMPT;
    const auto chosen = plat::ui::fileDialog(request);
    if (!chosen) return false;
    const auto path = plat::resolvePath(*chosen);
    std::vector<AppearanceRecord> records;
    // A path that cannot be resolved leaves no records: nothing is applied and true is still
    // returned.
    if (path) {
        std::ifstream in(*path, std::ios::binary);
        std::string line;
        while (in && std::getline(in, line)) {
            // A trailing carriage return is dropped so CRLF files parse the same way; blank lines
            // are skipped.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) records.push_back(ParseAppearanceLine(line));
        }
    }
    // A record's subtype key has the type in the high 16 bits and the subtype in the low 16, so
    // type 3 and subtype 5 give 196613; the key is 0 when either is unknown.
    const auto subtypeOf = [&](const AppearanceRecord& r) {
        short type = 0;
        const short sub = RecordSubtype(map, r, type);
        return type == 0 || sub == 0 ? 0L : long(type) << 16 | long(sub);
    };
    // Only the indices LastRecordOfEachSubtype returns are applied, and ApplyAppearanceRecord's
    // false is ignored.
    for (size_t i : LastRecordOfEachSubtype(records, subtypeOf)) {
        try {
            ApplyAppearanceRecord(records[i]);
        } catch (...) {
            // A failure inside a line ends that line only.
        }
    }
    // Every line's first visibility is set before any second one, so for a subtype the second
    // visibility of its last line is what remains.
    for (bool again : {false, true})
        for (const AppearanceRecord& r : records) {
            short type = 0;
            const short sub = RecordSubtype(map, r, type);
            XgoSetSubtypeVisible(map, type, sub, again ? r.visibleAgain : r.visible);
        }
    return true;
}

void SaveTADisplayCommand() {
    RunShowingErrors([] { SaveTADisplay(); });
}
void NewDisplayCommand() {
    RunShowingErrors([] { NewDisplay(); });
}
void ExportDisplayCommand() {
    RunShowingErrors([] { ExportDisplay(); });
}
void ImportDisplayCommand() {
    RunShowingErrors([] { ImportDisplay(); });
}
