/*
 * Lists, chooses, shows, hides and removes the atlases of the current map. GetAtlasList finds
 * atlases by walking the subtypes of the atlas type, keeping those whose kind and name match the D
 * subtype setting and whose atlas validates. IsAnyAtlasInMap caches that walk per map and schema
 * revision. The choice dialog feeds commands 1370 and 1375. Removal comes in three depths:
 * DestroyAtlasPages and DestroyAtlasObjects delete objects by subtype, and DeleteAtlasStructure
 * drops the display tabs and then the schema entries.
 */
#include "addon/atlas/AtlasList.h"

#include "addon/atlas/AtlDlgAtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/base/KvExcept.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/Finders.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/Constants.h"
#include <xgo_scopes.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr wchar_t kNoMapText[] = L"Aucune carte n'est actuellement active.";

std::wstring SubtypeName(XGOMAP map, short type, short subtype) {
    // Two calls: the first, with no buffer, gives the name length; the second fills a buffer one
    // longer for the terminator, which resize then drops. A negative length gives an empty name.
    long length = XgoGetSubtypeName(map, type, subtype, nullptr, 0);
    if (length < 0) return {};
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    XgoGetSubtypeName(map, type, subtype, buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(length));
    return plat::fromAnsi(buffer);
}

void SetLabelLayerVisible(XGOMAP map, const std::wstring& layerSetting, const std::wstring& atlasName, bool visible) {
    // The layer name is built from the atlas name and the settings key, then converted to ANSI for
    // the host lookup. A missing layer changes nothing.
    const std::string layerName = plat::toAnsi(AtlasSubTypeName(atlasName, layerSetting));
    xgo::LayerScope layer(XgoFindVirtualLayer(map, layerName.c_str(), 16));
    if (!layer) return;
    short type = 0, subtype = 0;
    if (XgoGetLayerTypeSubtype(layer.get(), &type, &subtype)) XgoSetSubtypeVisible(map, type, subtype, visible ? 1 : 0);
}

void SetAtlasSubtypeVisible(XGOMAP map, const std::wstring& subtypeSetting, const std::wstring& atlasName,
                            bool visible) {
    short subtype = 0, kind = 0;
    // The result of IsAtlasSubTypeCorrect is ignored. A subtype left at 0 is what marks a setting
    // that did not resolve, and then nothing is changed.
    IsAtlasSubTypeCorrect(atlasName, subtypeSetting, subtype, kind);
    if (subtype != 0) XgoSetSubtypeVisible(map, GetAtlasTypeNumber(), subtype, visible ? 1 : 0);
}

// Runs the atlas choice dialog for `commandId`; the chosen name, empty when
// the user did not confirm.
std::wstring ChooseAtlas(int commandId) {
    std::vector<std::wstring> names;
    GetAtlasList(names);
    // The command id goes to the dialog. A closed or cancelled dialog yields an empty name, which
    // callers treat as doing nothing.
    AtlDlgAtlasList dlg(std::move(names), commandId);
    dlg.doModal();
    return dlg.confirmed ? dlg.chosenName : std::wstring();
}

// Deletes every object of the subtypes of `atlasName` named by the settings, in order.
void DeleteSubtypeObjects(const std::wstring& atlasName, std::initializer_list<const wchar_t*> settings) {
    const std::wstring typeName = AtlasTypeName();
    for (const wchar_t* setting : settings) {
        short subtype = 0, kind = 0;
        IsAtlasSubTypeCorrect(atlasName, setting, subtype, kind);
        // Subtypes that do not resolve are skipped, so an atlas missing some subtypes still has
        // the others emptied.
        if (subtype == 0) continue;
        SupprimerListObjet(typeName, AtlasSubTypeName(atlasName, setting), L"", L"", L"=");
    }
}

}  // namespace

namespace {

// Whether the current map holds an atlas, as last computed for a map and a
// schema revision. Menu states are asked for every command each time a menu
// opens; walking and validating every atlas each time cost milliseconds, and
// the answer only changes with the schema (or with the settings naming it,
// which an administrator changes between sessions).
struct AtlasPresenceCache {
    XGOMAP map = nullptr;
    unsigned long long revision = 0;
    bool any = false;
};

AtlasPresenceCache& PresenceCache() {
    // A function-local static, shared by IsAnyAtlasInMap and ForgetAtlasPresence.
    static AtlasPresenceCache cache;
    return cache;
}

}  // namespace

// The map argument is used only for the active-atlas test. The cached walk always concerns the
// host's current map.
bool IsAnyAtlasInMap(XGOMAP map) {
    if (IsAnyActivAtlasInMap(map)) return true;
    XGOMAP current = XgoGetCurrentMap();
    if (!current) return false;
    const unsigned long long revision = XgoGetSchemaRevision(current);
    AtlasPresenceCache& cache = PresenceCache();
    // A revision of 0 is never trusted and forces a fresh walk every time. Otherwise the walk is
    // redone only when the current map or its revision differs from the stored pair.
    if (revision == 0 || cache.map != current || cache.revision != revision) {
        std::vector<std::wstring> names;
        GetAtlasList(names);
        cache = {current, revision, !names.empty()};
    }
    return cache.any;
}

void ForgetAtlasPresence() {
    // Resetting to a null map makes the next IsAnyAtlasInMap call recompute, because a null map
    // never equals a non-null current one.
    PresenceCache() = {};
}

// ---- Atlas list -------------------------------------------------------------

void GetAtlasList(std::vector<std::wstring>& names) {
    try {
        XGOMAP map = XgoGetCurrentMap();
        if (!map) return;
        const short type = GetAtlasTypeNumber();
        if (type == 0) return;
        std::wstring pattern, letter;
        // The D subtype setting gives a name pattern and a kind letter. A subtype is an atlas
        // candidate only if its kind matches and its name matches the pattern with exactly one
        // captured part, the atlas name.
        GetTypesSettingPair(L"SousTypeD", &pattern, &letter);
        const short pageKind = KindFromLetter(letter);
        for (short subtype = XgoGetFirstSubtype(map, type); subtype != 0;
             subtype = XgoGetNextSubtype(map, type, subtype)) {
            try {
                if (XgoGetSubtypeKind(map, type, subtype) != pageKind) continue;
                std::vector<std::wstring> parts;
                if (!MatchNamePattern(pattern, SubtypeName(map, type, subtype), &parts) || parts.size() != 1) continue;
                CATLAS atlas;
                atlas.NomAtlas = parts.front();
                atlas.Carte = map;
                // A matching name still needs GST_IsAtlasValid before it is listed.
                if (atlas.GST_IsAtlasValid()) names.push_back(parts.front());
            } catch (...) {
                // this subtype is skipped
            }
        }
    } catch (...) {
        // the walk ends; an empty or partial list is the only sign
    }
}

// ---- Commands 1370 and 1375 -------------------------------------------------

void SetActiveAtlas() {
    try {
        XGOMAP map = XgoGetCurrentMap();
        // Without a map, KvExceptStop carries the message to the catch below, which shows it.
        if (!map) throw KvExceptStop(kNoMapText);
        const std::wstring name = ChooseAtlas(1370);
        if (name.empty()) return;
        // The choice is recorded as the map's current atlas before the atlas is read and
        // activated.
        SetCurrentMap(map, name);
        CATLAS atlas;
        atlas.NomAtlas = name;
        atlas.Carte = map;
        atlas.GST_LireAtlas();
        atlas.GST_Activer();
        XgoUpdateInterface();
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
}

void SupAtlas() {
    try {
        XGOMAP map = XgoGetCurrentMap();
        if (!map) throw KvExceptStop(kNoMapText);
        const std::wstring name = ChooseAtlas(1375);
        if (name.empty()) return;
        const std::wstring question = L"Voulez-vous vraiment supprimer l'atlas \"" + name + L"\" ?";
        // Deletion goes ahead only on an explicit yes.
        if (KvQuestionBox(question, L"ATLAS", plat::ui::MB_YESNO) != plat::ui::IDYES) return;
        CATLAS atlas;
        atlas.NomAtlas = name;
        atlas.Carte = map;
        atlas.GST_LireAtlas();
        DeleteAtlasStructure(name);
        XgoUpdateInterface();
        XgoUpdateInterface();
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
}

// ---- Visibility ---------------------------------------------------------------

void ShowAtlasSubTypeAndLayer(const std::wstring& subtypeSetting, const std::wstring& layerSetting, bool visible) {
    XGOMAP map = XgoGetCurrentMap();
    std::wstring atlasName;
    if (!map || !GetCurrentAtlas(map, atlasName)) return;
    SetAtlasSubtypeVisible(map, subtypeSetting, atlasName, visible);
    SetLabelLayerVisible(map, layerSetting, atlasName, visible);
    XgoRedrawMap(map);
}

// Unlike the other visibility functions, this does not redraw the map. Only a visibility value of
// 1 counts as shown before.
bool ShowAtlasLabelLayer(const std::wstring& layerSetting, bool visible) {
    XGOMAP map = XgoGetCurrentMap();
    std::wstring atlasName;
    if (!map || !GetCurrentAtlas(map, atlasName)) return false;
    const std::string layerName = plat::toAnsi(AtlasSubTypeName(atlasName, layerSetting));
    xgo::LayerScope layer(XgoFindVirtualLayer(map, layerName.c_str(), 16));
    short type = 0, subtype = 0;
    if (!layer || !XgoGetLayerTypeSubtype(layer.get(), &type, &subtype)) return false;
    const bool was = XgoGetSubtypeVisible(map, type, subtype) == 1;
    XgoSetSubtypeVisible(map, type, subtype, visible ? 1 : 0);
    return was;
}

void ShowAtlasSubType(const std::wstring& subtypeSetting, bool visible) {
    XGOMAP map = XgoGetCurrentMap();
    std::wstring atlasName;
    if (!map || !GetCurrentAtlas(map, atlasName)) return;
    SetAtlasSubtypeVisible(map, subtypeSetting, atlasName, visible);
    XgoRedrawMap(map);
}

// ---- Removal ---------------------------------------------------------------------

bool DestroyAtlasPages(const std::wstring& atlasName) {
    // Returns false without a map and on any exception. With no atlas type it deletes nothing and
    // still returns true.
    if (!XgoGetCurrentMap()) return false;
    try {
        if (GetAtlasTypeNumber() != 0)
            DeleteSubtypeObjects(
                atlasName, {L"SousTypeD", L"SousTypeB", L"SousTypeC", L"SousTypeGD", L"SousTypeBGD", L"SousTypeCGD"});
        return true;
    } catch (...) {
        return false;
    }
}

bool DestroyAtlasObjects(const std::wstring& atlasName) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return false;
    // The update and progress scopes span the whole deletion of all seven subtypes. Any exception
    // makes the result false.
    xgo::UpdateScope update(map);
    xgo::ProgressScope progress(map);
    bool done = true;
    try {
        if (GetAtlasTypeNumber() != 0)
            DeleteSubtypeObjects(atlasName, {L"SousTypeD", L"SousTypeP", L"SousTypeC", L"SousTypeB", L"SousTypeGD",
                                             L"SousTypeBGD", L"SousTypeCGD"});
    } catch (...) {
        done = false;
    }
    return done;
}

void DeleteAtlasStructure(const std::wstring& atlasName) {
    try {
        XGOMAP map = XgoGetCurrentMap();
        if (!map) throw KvExceptStop(L"Erreurs lors de la suppression de l'Atlas");

        // The "Page" and "TA" tab settings are formatted with the atlas name. A tab that cannot be
        // found is skipped.
        for (const wchar_t* tabKey : {L"Page", L"TA"}) {
            const std::string tabName = plat::toAnsi(FormatNamePattern(GetTabSetting(tabKey), atlasName));
            if (long tab = XgoFindTab(map, tabName.c_str())) XgoDeleteTab(map, tab);
        }
        XgoRefreshTabs(map);

        const short type = GetAtlasTypeNumber();
        int subtypeCount = 0;
        for (short s = XgoGetFirstSubtype(map, type); s != 0; s = XgoGetNextSubtype(map, type, s))
            ++subtypeCount;

        if (subtypeCount == 7) {
            // The only atlas of the map: the whole type goes.
            const SchemaDeletionRecord record{type, 0, 0};
            if (!XgoDeleteSchema(map, 1, &record)) throw KvExceptStop(L"Erreurs lors de la suppression de l'Atlas");
            RemoveCurrentAtlas(map, atlasName);
            KvAppMessageBox(L"Suppression de l'Atlas terminée correctement");
            XgoRedrawMap(map);
            return;
        }

        // Each of the seven subtypes must resolve, or the function throws before any schema entry
        // is deleted. The tabs are already gone by then.
        std::array<SchemaDeletionRecord, 7> records{};
        size_t i = 0;
        for (const wchar_t* setting :
             {L"SousTypeP", L"SousTypeD", L"SousTypeC", L"SousTypeB", L"SousTypeGD", L"SousTypeBGD", L"SousTypeCGD"}) {
            short subtype = 0, kind = 0;
            if (!IsAtlasSubTypeCorrect(atlasName, setting, subtype, kind))
                throw KvExceptStop(L"pb recup uint type number Atlas.");
            // The schema deletion receives one record per subtype, all in a single call.
            records[i++] = {type, subtype, 0};
        }
        if (!XgoDeleteSchema(map, static_cast<long>(records.size()), records.data()))
            throw KvExceptStop(L"Erreurs lors de la suppression de l'Atlas");
        RemoveCurrentAtlas(map, atlasName);
        KvAppMessageBox(L"Suppression de l'Atlas terminée correctement");
    } catch (const KvExcept& e) {
        e.Show();
    }
}
