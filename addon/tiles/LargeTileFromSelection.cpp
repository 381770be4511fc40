// Command 1306: a large tile from the selected small tiles.
#include "addon/tiles/LargeTileFromSelection.h"

#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/atlas/GenerationContext.h"
#include "addon/base/DisplayRefresh.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/res/LargeTileDialogTemplates.h"
#include "addon/tiles/CrossReferences.h"
#include "addon/tiles/LargeTile.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/DataExchange.h"

#include <xgo_scopes.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

using namespace plat::ui;

namespace {

constexpr int kRenumberCommand = 1315;  // the dialog takes its caption

// Shared by the selection callbacks; reset by the command before each walk.
struct SelectionState {
    // Any selected object that is not a small tile of the active atlas sets this to false. The row
    // and column bounds start reversed (999 and 0), so a walk that meets no readable grid index
    // leaves the minimum above the maximum.
    bool onlySmallTiles = true;
    int minRow = 999, maxRow = 0, minColumn = 999, maxColumn = 0;
};
// The enumeration callbacks receive no state of their own, so they narrow this value, and the
// command resets it before each walk.
SelectionState g_selection;

// Type and D subtype of the active atlas of the current map.
struct ActiveAtlasD {
    XGOMAP map = nullptr;
    short type = 0;
    short subtypeD = 0;
};
// Read again on each callback call. With no map or no active atlas the type and subtype stay 0,
// and a D subtype of 0 makes EnumSelectionIsOk reject every object.
ActiveAtlasD activeAtlasD() {
    ActiveAtlasD a;
    a.map = XgoGetCurrentMap();
    std::wstring name;
    if (!a.map || !GetCurrentAtlas(a.map, name)) return a;
    a.type = GetAtlasTypeNumber();
    a.subtypeD = GetAtlasSubTypeNumber(name, L"SousTypeD");
    return a;
}

void showStatus(XGOMAP map, const wchar_t* text) {
    XgoSetStatusText(map, plat::toAnsi(text).c_str());
}

// One small tile of the atlas as the command reads it.
struct SmallTile {
    XGOOBJECT* object = nullptr;
    std::wstring number;
};

}  // namespace

// ---- selection callbacks ------------------------------------------------------

extern "C" __attribute__((visibility("default"))) int EnumSelectionIsOk(XGOOBJECT* object, long /*data*/) {
    const ActiveAtlasD a = activeAtlasD();
    // The type counts as much as the subtype: another type may well have a
    // subtype of the same number.
    if (a.subtypeD != 0 && XgoGetObjectTypeNo(a.map, object) == a.type &&
        XgoGetObjectSubtypeNo(a.map, object) == a.subtypeD)
        return 1;
    // The flag is only ever cleared here, so one rejected object is enough for the command to
    // refuse the whole selection.
    g_selection.onlySmallTiles = false;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int EnumSelectionMinMax(XGOOBJECT* object, long /*data*/) {
    std::wstring ident;
    // The grid index is read from the internal ident field; a tile whose index does not parse
    // returns 1 without touching the bounds.
    GetObjectField(XgoGetCurrentMap(), object, L"ChampDIndentInterne", ident);
    const GridPosition p = ParseGridIndex(ident);
    if (p.row < 1 || p.column < 1) return 1;  // no grid index
    // Only these four bounds are kept, so the command sees the selection's bounding range, not its
    // exact set of tiles.
    g_selection.minRow = std::min(g_selection.minRow, p.row);
    g_selection.maxRow = std::max(g_selection.maxRow, p.row);
    g_selection.minColumn = std::min(g_selection.minColumn, p.column);
    g_selection.maxColumn = std::max(g_selection.maxColumn, p.column);
    return 1;
}

extern "C" __attribute__((visibility("default"))) int EnumSelectionSetVisibilite(XGOOBJECT* object, long data) {
    XGOMAP map = XgoGetCurrentMap();
    // A data of 0 hides and any other value shows; the command passes 0.
    const int visible = data == 0 ? 0 : 1;
    std::wstring number;
    GetObjectField(map, object, L"ChampDNumPage", number);
    // The bands found by the tile's page number take the same visibility as the tile; the scope
    // releases the list.
    xgo::ListScope pieces(map, TrouverBandeau(number));
    // List items are numbered from 1, and the walk ends at the first position that returns no
    // object.
    for (long i = 1; XGOOBJECT* piece = XgoGetListItem(map, pieces.get(), i); ++i)
        XgoSetObjectVisible(map, piece, visible);
    // The stored visibility text is written as well as the display state, so later ring and
    // cross-reference passes read the tile as invisible.
    SetObjectField(map, object, L"ChampDIsInvisible", visible ? KvText::Visible : KvText::Invisible);
    XgoSetObjectVisible(map, object, visible);
    return 1;
}

// ---- dialog 185 -----------------------------------------------------------------

AtlDlgNumGrdTuile::AtlDlgNumGrdTuile() : Dialog(*FindAddOnDialogTemplate(IDD_NUM_GRANDE_TUILE)) {}

void AtlDlgNumGrdTuile::doDataExchange(DataExchange& dx) {
    ddxText(dx, IDC_NUM_GRANDE_TUILE, m_numero);
}

bool AtlDlgNumGrdTuile::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(GetMenuCaptionForDialog(kRenumberCommand));
    setFocus(IDC_NUM_GRANDE_TUILE);
    m_confirmed = false;
    return false;  // the focus is set
}

void AtlDlgNumGrdTuile::onOK() {
    if (!updateData(true)) return;
    // The number is compared exactly against every small and large page number of the atlas. This
    // check runs before the empty check, so an empty entry gets this message when some page
    // already has an empty number.
    if (std::find(m_numeros.begin(), m_numeros.end(), m_numero) != m_numeros.end()) {
        KvExceptWarn(L"Le numéro de page existe déjà dans l'atlas.").Show();
        return;
    }
    if (m_numero.empty()) {
        KvExceptWarn(L"Veuillez saisir un numéro de page.").Show();
        return;
    }
    // Only the length counts, but a ";" would split the number in every list.
    if (m_numero.size() >= 4 && m_numero.find(L';') == std::wstring::npos) {
        m_confirmed = true;
        endDialog(IDOK);
        return;
    }
    KvExceptWarn(L"Veuillez saisir un numéro de page correct (au minimum 4 digits).").Show();
}

// ---- command 1306 ---------------------------------------------------------------

void CreateLargeTileFromSelection() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return;
    try {
        std::wstring atlasName;
        if (!GetCurrentAtlas(map, atlasName) || atlasName.empty()) throw KvExceptStop(L"Aucun atlas n'est actif.");
        CATLAS atlas;
        atlas.NomAtlas = atlasName;
        atlas.Carte = map;
        atlas.GST_LireAtlas();
        const short type = GetAtlasTypeNumber();
        short subtypeD = 0, subtypeGD = 0, kind = 0;
        // A missing type or subtype ends the command here with no message.
        if (type == 0 || !IsAtlasSubTypeCorrect(atlasName, L"SousTypeD", subtypeD, kind) ||
            !IsAtlasSubTypeCorrect(atlasName, L"SousTypeGD", subtypeGD, kind))
            return;

        // The count covers every selected object; whether they are small tiles is checked after
        // the dialog.
        if (XgoGetSelectionCount(map) < 2) throw KvExceptWarn(L"La sélection doit contenir au moins 2 tuiles.");

        showStatus(map, L"Listage des numéro des petites tuiles...");
        const std::wstring typeName = AtlasTypeName();
        xgo::ListScope smallList(
            map, TrouverListObjetConserve(typeName, AtlasSubTypeName(atlasName, L"SousTypeD"), L"", L"", L"="));
        xgo::ListScope largeList(
            map, TrouverListObjetConserve(typeName, AtlasSubTypeName(atlasName, L"SousTypeGD"), L"", L"", L"="));
        std::vector<std::wstring> numbers;
        std::unordered_map<std::wstring, SmallTile> byIndex;
        // Field numbers resolved once: an atlas may hold many thousand pages.
        const long dNumber = ResolveField(map, type, subtypeD, L"ChampDNumPage").number;
        const long dIdent = ResolveField(map, type, subtypeD, L"ChampDIndentInterne").number;
        const long gdNumber = ResolveField(map, type, subtypeGD, L"ChampGDNumPage").number;
        for (long i = 1; XGOOBJECT* o = XgoGetListItem(map, smallList.get(), i); ++i) {
            xgo::RecordScope record(map, o);
            // Tiles are keyed by their grid index text. With emplace, a second tile with the same
            // index keeps the first entry.
            SmallTile tile{o, ReadRecordFieldText(map, record.get(), dNumber)};
            // Small and large page numbers both go into this list, which the dialog uses to refuse
            // a duplicate.
            numbers.push_back(tile.number);
            byIndex.emplace(ReadRecordFieldText(map, record.get(), dIdent), tile);
        }
        for (long i = 1; XGOOBJECT* o = XgoGetListItem(map, largeList.get(), i); ++i) {
            xgo::RecordScope record(map, o);
            numbers.push_back(ReadRecordFieldText(map, record.get(), gdNumber));
        }

        showStatus(map, L"Saisie du numéro de la grande tuile.");
        const wchar_t* const noDialog = L"La boîte de dialgue de numérotation\nde grande tuile n'a pu être créée.";
        if (!FindAddOnDialogTemplate(IDD_NUM_GRANDE_TUILE)) throw KvExceptStop(noDialog);
        std::wstring n;
        {
            AtlDlgNumGrdTuile dlg;
            dlg.m_numeros = numbers;
            if (dlg.doModal() < 0) throw KvExceptStop(noDialog);
            // A dialog closed without a valid OK leaves m_confirmed false, so the command stops
            // before anything is written.
            if (!dlg.m_confirmed) throw KvExceptStop(L"Aucun numéro de page n'a été saisi.");
            n = dlg.m_numero;
        }

        xgo::ProgressScope progress(map, 0, "", 0);
        showStatus(map, L"Vérification des objets dans la sélection...");
        g_selection = SelectionState{};
        XgoEnumSelection(map, EnumSelectionIsOk, 0);
        if (!g_selection.onlySmallTiles) throw KvExceptWarn(L"La sélection ne contient pas que des petites tuiles.");

        showStatus(map, L"Récupération des tuiles extend pour création de la grande tuile...");
        // The first walk only cleared the flag; the bounds must start again from 999 and 0 for the
        // minimum and maximum to narrow.
        g_selection = SelectionState{};
        XgoEnumSelection(map, EnumSelectionMinMax, 0);
        const int r1 = g_selection.minRow, r2 = g_selection.maxRow;
        const int c1 = g_selection.minColumn, c2 = g_selection.maxColumn;
        // The bounds stay reversed when no selected tile had a grid index that parses.
        if (r1 > r2 || c1 > c2) throw KvExceptWarn(L"La sélection ne contient pas que des petites tuiles.");
        // The square takes the larger extent. For rows 3 to 5 and columns 4 to 5 the side is 3,
        // and the square covers rows 3 to 5 and columns 4 to 6.
        const int side = std::max(r2 - r1, c2 - c1) + 1;
        // Grid indexes have three digits: a ring past row or column 999
        // could not be written.
        if (!RingFitsGridIndexes(r1, c1, side))
            throw KvExceptStop(
                L"La grande tuile en cours de création dépasserait la ligne ou la colonne 999 de la grille des "
                L"tuiles.\nCréation impossible.");

        // The square, and the overlap refusal before anything is written.
        std::vector<SmallTile> square;
        // Every existing small tile inside the square is taken, including tiles outside the
        // selection, and grid positions with no tile are passed over. One tile already tied to a
        // large tile stops the command before any object is made.
        for (int r = r1; r < r1 + side; ++r)
            for (int c = c1; c < c1 + side; ++c) {
                auto it = byIndex.find(FormatGridIndex(r, c));
                if (it == byIndex.end()) continue;
                std::wstring associated;
                GetObjectField(map, it->second.object, L"ChampDGrandeTuileAssocie", associated);
                if (!associated.empty())
                    throw KvExceptStop(
                        L"La grande tuile en cours de création va se superposer à une autre grande tuile.\n"
                        L"Création impossible.");
                square.push_back(it->second);
            }
        // A damaged atlas whose pages cannot be cut into cells is refused
        // now, before anything is made (its message is shown).
        if (!atlas.PAR_VerifierPage()) return;

        // Geometry from the first existing small tile of the selection's range.
        XGORECT box{};
        bool found = false;
        int64_t west = 0, north = 0, w = 0, h = 0;
        // The first tile in row-major order over the selection's range whose box can be read sets
        // the size, and the square's corner is worked back from it. For a tile at column c1+2 with
        // x1 = 2000 and a width of 500, west = 2000 - 500 * 2 = 1000.
        for (int r = r1; r <= r2 && !found; ++r)
            for (int c = c1; c <= c2 && !found; ++c) {
                auto it = byIndex.find(FormatGridIndex(r, c));
                if (it == byIndex.end() || !XgoGetObjectBox(map, it->second.object, &box.x1, &box.y1, &box.x2, &box.y2))
                    continue;
                found = true;
                w = int64_t(box.x2) - box.x1;
                h = int64_t(box.y2) - box.y1;
                west = box.x1 - w * (c - c1);
                north = box.y2 - h * (r - r1);
            }

        // The large tile first: the small tiles are associated with it only
        // once it exists, so a failure leaves the atlas as it was.
        showStatus(map, L"Création de l'objet grande tuile...");
        const wchar_t* const notCreated = L"La grande tuile n'a pu être créée.";
        // When no tile in the range gave a box, there is no geometry, and the same "not created"
        // stop follows.
        XGOOBJECT* tile =
            found ? atlas.GEN_CreerGrandeTuile(west, north, side * h, side * w, type, subtypeGD) : nullptr;
        if (!tile) throw KvExceptStop(notCreated);
        LargeTileFields fields;
        fields.atlasName = atlasName;
        fields.number = n;
        fields.row = r1;
        fields.column = c1;
        fields.side = side;
        // If the fields cannot be written, the new object is deleted so that nothing of this
        // command stays in the atlas.
        if (!WriteLargeTileFields(map, tile, fields)) {
            XgoDeleteObject(map, tile);
            throw KvExceptStop(notCreated);
        }

        showStatus(map, L"Mise à jour du numéro de la grande tuile associée au petites tuiles...");
        xgo::ListScope absorbed(map, XgoCreateList(map));
        for (const SmallTile& t : square) {
            // Each tile of the square, selected or not, gets the new number as its associated
            // large tile and joins the absorbed list used by the cross-reference pass.
            SetObjectField(map, t.object, L"ChampDGrandeTuileAssocie", n);
            XgoAddToList(map, absorbed.get(), t.object);
        }

        showStatus(map, L"Calcul des renvois de la grande tuile...");
        fields.withSideLists = true;
        // For one ring position: the large tile that owns it is added once, checked with
        // RenvoiListHas, and the small tile's own number is added only when it is stored as
        // visible. A hidden tile of "GT02" adds only "GT02"; a visible tile with no association
        // adds its own number.
        auto ring = [&](int r, int c, std::wstring& list) {
            auto it = byIndex.find(FormatGridIndex(r, c));
            if (it == byIndex.end()) return;
            std::wstring associated, visibility;
            GetObjectField(map, it->second.object, L"ChampDGrandeTuileAssocie", associated);
            GetObjectField(map, it->second.object, L"ChampDIsInvisible", visibility);
            if (!associated.empty() && !RenvoiListHas(list, associated)) list = AppendRenvoi(list, associated);
            if (visibility == KvText::Visible) list = AppendRenvoi(list, it->second.number);
        };
        // East and west run down the square's rows and north and south across its columns, one
        // position outside the square, so the ring corners are not read.
        for (int j = r1; j < r1 + side; ++j) {
            ring(j, c1 + side, fields.est);
            ring(j, c1 - 1, fields.ouest);
        }
        for (int j = c1; j < c1 + side; ++j) {
            ring(r1 - 1, j, fields.nord);
            ring(r1 + side, j, fields.sud);
        }
        // The side lists are set field by field here; WriteLargeTileFields is not called again.
        SetObjectField(map, tile, L"ChampGDPageNord", fields.nord);
        SetObjectField(map, tile, L"ChampGDPageSud", fields.sud);
        SetObjectField(map, tile, L"ChampGDPageOuest", fields.ouest);
        SetObjectField(map, tile, L"ChampGDPageEst", fields.est);

        showStatus(map, L"Parcours de la sélection pour rendre ses petites tuiles invisibles...");
        XgoEnumSelection(map, EnumSelectionSetVisibilite, 0);
        XgoSetBulkCreation(map, 1);
        XgoEndBulkCreation(map);

        showStatus(map, L"Création du carroyage de la grande tuile...");
        XGORECT tileBox{};
        // The grid is cut from the box the host reports for the created tile, not from the
        // computed corner.
        XgoGetObjectBox(map, tile, &tileBox.x1, &tileBox.y1, &tileBox.x2, &tileBox.y2);
        atlas.GEN_CreerBandeauxEtCarreauxGD(tile, tileBox, side);

        showStatus(map, L"Mise à jour des renvois des tuiles de l'atlas...");
        // Each small tile, each earlier large tile and the new one go through the renumbering
        // callback, with the absorbed list passed as its data.
        xgo::ListScope all(map, XgoCreateList(map));
        XgoAppendList(map, all.get(), smallList.get());
        XgoAppendList(map, all.get(), largeList.get());
        XgoAddToList(map, all.get(), tile);
        {
            // The absorption run lasts only for this enumeration and ends with the block.
            const AbsorptionRun run(map, absorbed.get());
            XgoEnumList(map, all.get(), EnumTypeAtlasForRenumerotation, absorbed.get());
        }

        XgoClearSelection(map);
        RefreshDisplay();
        XgoSetBulkCreation(map, 1);
        XgoEndBulkCreation(map);
        XgoRedrawMap(map);
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {
        // silent abort
    }
}
