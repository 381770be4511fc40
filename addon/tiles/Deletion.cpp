/*
 * Deletes atlas tiles with their bands and cells, and repairs the references the tiles leave
 * behind. The command on the selection keeps only small and large tiles, reads their numbers once
 * and collects their bands and cells in advance through DoomedPieces. It then deletes each tile's
 * pieces, removes references to it through RenvoiRemover and deletes the tile, from the last tile
 * to the first. The other command keeps the small tiles touching a selected object and deletes the
 * bands and cells of the others, then those tiles. Finally it clears every side that names a tile
 * no longer present. Both work under host progress bars and show KvExcept errors.
 */
#include "addon/tiles/Deletion.h"

#include "addon/atlas/GenerationContext.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/host/QueryText.h"
#include "addon/host/ActiveAtlas.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/tiles/CrossReferences.h"
#include "addon/tiles/RenvoiTables.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/Constants.h"
#include <xgo_scopes.h>

#include <array>
#include <optional>
#include <utility>
#include <unordered_set>
#include <vector>

namespace {

// Host lists count from 1. The copy lets callers delete objects while they walk the vector.
std::vector<XGOOBJECT*> ListItems(XGOMAP map, long list) {
    std::vector<XGOOBJECT*> out;
    const long count = list ? XgoGetListCount(map, list) : 0;
    for (long i = 1; i <= count; ++i)
        out.push_back(XgoGetListItem(map, list, i));
    return out;
}

// The host takes ANSI text, so the status text is converted first.
void Status(XGOMAP map, const std::wstring& text) {
    XgoSetStatusText(map, plat::toAnsi(text).c_str());
}

// The stoppable flag is passed to the host as 1 or 0.
void BeginProgress(XGOMAP map, long total, const std::wstring& text, bool stoppable) {
    XgoProgressBegin(map, total, plat::toAnsi(text).c_str(), stoppable ? 1 : 0);
}

// The vector is taken before any deletion, so deleting does not disturb the walk.
void DeleteAll(XGOMAP map, long list) {
    for (XGOOBJECT* o : ListItems(map, list))
        XgoDeleteObject(map, o);
}

// The bands and cells of a small and of a large tile.
struct PieceKind {
    const wchar_t* subtype;
    const wchar_t* number;
};
// Entry 0 is the band subtype and entry 1 the cell subtype, each with the setting of its
// tile-number field.
constexpr std::array<PieceKind, 2> kSmallPieces = {
    {{L"SousTypeB", L"ChampBNumTuile"}, {L"SousTypeC", L"ChampCNumTuile"}}};
constexpr std::array<PieceKind, 2> kLargePieces = {
    {{L"SousTypeBGD", L"ChampBGDNumTuile"}, {L"SousTypeCGD", L"ChampCGDNumTuile"}}};

// The objects of one band or cell subtype of the atlas numbered after a
// tile, names resolved once for many look-ups.
class NumberedPieces {
public:
    NumberedPieces(const std::wstring& atlas, const PieceKind& kind)
        : m_type(AtlasTypeName()), m_subtype(AtlasSubTypeName(atlas, kind.subtype)) {
        GetTypesSettingPair(kind.number, &m_field, nullptr);
    }
    long Find(const std::wstring& number) const {
        // Runs an "=" query on the number field. The caller owns the host list it answers and
        // wraps it in a ListScope.
        return TrouverListObjet(m_type, m_subtype, m_field, number, L"=", kSpatialNone);
    }

private:
    std::wstring m_type, m_subtype, m_field;
};

// The bands or cells of one subtype numbered after the doomed tiles, found
// by reading the number field of the whole subtype once and matching it
// against the doomed numbers, instead of one "=" query per tile (whose first
// use hashes the whole field). A tile takes what the query would find then:
// the objects whose number equals the query's text of its number (the query
// is ANSI: what the code page cannot hold becomes "?" there too), in
// creation order, less those already deleted, that is those an earlier tile
// of the same number took. Other field types, or a field or subtype the
// query could not name, keep the query per tile and its messages.
class DoomedPieces {
public:
    DoomedPieces(XGOMAP map, const std::wstring& atlas, const PieceKind& kind, const std::vector<std::wstring>& numbers)
        : m_query(atlas, kind), m_keys(QueryTexts(numbers)) {
        const short type = GetAtlasTypeNumber();
        const short subtype = GetAtlasSubTypeNumber(atlas, kind.subtype);
        std::wstring name;
        GetTypesSettingPair(kind.number, &name, nullptr);
        const long field = type && subtype ? XgoGetFieldNo(map, type, subtype, plat::toAnsi(name).c_str()) : 0;
        // A field that cannot be resolved, or a missing type or subtype, gives field 0 and then
        // field type 0.
        const short fieldType = field > 0 ? XgoGetFieldType(map, type, subtype, field) : 0;
        // The fallback is kept: m_read stays false and each tile uses its own query.
        if (fieldType != XGO_FIELD_CHARACTER && fieldType != XGO_FIELD_MEMO) return;
        // One bucket per key: m_pieces[k] gathers the objects whose field text equals key k.
        m_pieces.resize(m_keys.Numbers().size());
        // m_read takes ReadSubtypeFields' answer. When it is false, DeleteFor queries per tile.
        m_read = ReadSubtypeFields(map, type, subtype, {field}, [this](XGOOBJECT* object, const wchar_t* const* texts) {
            const long key = m_keys.Find(texts[0]);
            if (key >= 0) m_pieces[static_cast<std::size_t>(key)].push_back(object);
        });
    }

    // Deletes the pieces of the tile numbered `number`.
    void DeleteFor(XGOMAP map, const std::wstring& number) {
        // Without a pre-read, this tile's pieces come from the "=" query, deleted through
        // DeleteAll.
        if (!m_read) {
            xgo::ListScope pieces(map, m_query.Find(number));
            DeleteAll(map, pieces.get());
            return;
        }
        const long key = m_keys.Find(QueryText(number));
        if (key < 0) return;
        // std::exchange empties the bucket, so a second tile with the same number finds nothing
        // left to delete.
        for (XGOOBJECT* o : std::exchange(m_pieces[static_cast<std::size_t>(key)], {}))
            XgoDeleteObject(map, o);
    }

private:
    // Example: a character the code page cannot hold comes back as "?", as it would in the query
    // text.
    static std::wstring QueryText(const std::wstring& number) { return plat::fromAnsi(plat::toAnsi(number)); }
    static std::vector<std::wstring> QueryTexts(const std::vector<std::wstring>& numbers) {
        std::vector<std::wstring> out;
        out.reserve(numbers.size());
        for (const std::wstring& n : numbers)
            out.push_back(QueryText(n));
        return out;
    }

    NumberedPieces m_query;
    PageNumberSet m_keys;
    std::vector<std::vector<XGOOBJECT*>> m_pieces;  // by position of the key
    bool m_read = false;
};

// Every object of one subtype of the atlas.
long AllObjects(const std::wstring& atlas, const wchar_t* subtypeSetting) {
    return TrouverListObjet(AtlasTypeName(), AtlasSubTypeName(atlas, subtypeSetting), L"", L"", L"", kSpatialNone);
}

}  // namespace

// Answers true when there is nothing to do and after a stop, and false only when an exception is
// caught.
bool DestroyAtlasSelectedPages(const std::wstring& atlasName) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map) return true;
    // A one-step, non-stoppable bar covers the preparation until the deletion bar replaces it.
    xgo::ProgressScope progress(map, 1, plat::toAnsi(L"Initialisation de la suppresssion").c_str(), 0);
    try {
        std::wstring atlas = atlasName;
        if (atlas.empty() && (!GetCurrentAtlas(map, atlas) || atlas.empty())) return true;
        const short type = GetAtlasTypeNumber();
        const short d = GetAtlasSubTypeNumber(atlas, L"SousTypeD");
        const short gd = GetAtlasSubTypeNumber(atlas, L"SousTypeGD");
        // Without the atlas type, or without both tile subtypes, nothing is deleted.
        if (!type || (!d && !gd)) return true;

        // Only tiles: a selected band or cell is ignored.
        std::vector<XGOOBJECT*> tiles;
        const long selected = XgoGetSelectionCount(map);
        for (long i = 1; i <= selected; ++i) {
            XGOOBJECT* o = XgoGetSelectedObject(map, i);
            if (!o || XgoGetObjectTypeNo(map, o) != type) continue;
            const short subtype = XgoGetObjectSubtypeNo(map, o);
            // The zero tests keep a missing subtype (0) from matching an object whose subtype is
            // 0.
            if ((d && subtype == d) || (gd && subtype == gd)) tiles.push_back(o);
        }

        // The numbers of the doomed tiles, read once (field numbers resolved
        // once): the references to them are all found in one reading.
        const long dNumber = ResolveField(map, type, d, L"ChampDNumPage").number;
        const long gdNumber = gd ? ResolveField(map, type, gd, L"ChampGDNumPage").number : 0;
        std::vector<bool> isLarge(tiles.size());
        std::vector<std::wstring> numbers(tiles.size());
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            // An object counts as large only when the atlas has a large-tile subtype and the
            // object's subtype is it.
            isLarge[i] = gd && XgoGetObjectSubtypeNo(map, tiles[i]) == gd;
            numbers[i] = ReadObjectField(map, tiles[i], isLarge[i] ? gdNumber : dNumber);
        }
        // The bands and cells of each size, read only when a tile of that
        // size goes.
        std::vector<std::wstring> smallNumbers, largeNumbers;
        for (std::size_t i = 0; i < tiles.size(); ++i)
            (isLarge[i] ? largeNumbers : smallNumbers).push_back(numbers[i]);
        std::vector<DoomedPieces> smallKinds, largeKinds;
        // k runs over the band and cell kinds. A size with no doomed tile builds no DoomedPieces
        // and reads nothing.
        for (std::size_t k = 0; k < 2; ++k) {
            if (!smallNumbers.empty()) smallKinds.emplace_back(map, atlas, kSmallPieces[k], smallNumbers);
            if (!largeNumbers.empty()) largeKinds.emplace_back(map, atlas, kLargePieces[k], largeNumbers);
        }

        XgoProgressEnd(map);
        BeginProgress(map, static_cast<long>(tiles.size()), L"Suppression des tuiles", true);
        // The bands and cells of the small tiles a large tile shows again,
        // made only when a large tile goes.
        std::optional<xgo::ListScope> smallPieces;
        // Given every doomed number at once, so the references to all of them are found in one
        // reading.
        RenvoiRemover renvois(map, atlas, numbers);
        // The tiles are walked from the last selected to the first.
        for (std::size_t i = tiles.size(); i-- > 0;) {
            XGOOBJECT* tile = tiles[i];
            const bool large = isLarge[i];
            const std::wstring& number = numbers[i];
            // Its bands and cells, found by number.
            for (DoomedPieces& kind : large ? largeKinds : smallKinds)
                kind.DeleteFor(map, number);
            if (large) {
                if (!smallPieces) {
                    smallPieces.emplace(map, XgoCreateList(map));
                    for (const wchar_t* subtype : {L"SousTypeB", L"SousTypeC"}) {
                        xgo::ListScope all(map, AllObjects(atlas, subtype));
                        XgoAppendList(map, smallPieces->get(), all.get());
                    }
                }
                renvois.Remove(number, smallPieces->get());
            } else {
                renvois.Remove(number, 0);
            }
            // The remover forgets the tile before it is deleted, so it does not use the object
            // once it is gone.
            renvois.Forget(tile);
            XgoDeleteObject(map, tile);
            // A stop leaves the remaining tiles and their pieces in place. The host command below
            // still runs.
            if (!XgoProgressStep(map, 1)) break;
        }
        XgoRunHostCommand(7);
        return true;
    } catch (const KvExcept& e) {
        e.Show();
        return false;
    } catch (...) {
        return false;
    }
}

// Gathers the pieces of every tile into one list and deletes them only after all the look-ups, so
// no look-up meets a partly deleted set.
void DeleteObjectsOfTiles(long tiles, const wchar_t* numberSetting, const wchar_t* subtypeSetting,
                          const std::wstring& progressText) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map) return;
    const long count = XgoGetListCount(map, tiles);
    xgo::ProgressScope progress(map, count, plat::toAnsi(progressText).c_str(), 0);
    try {
        std::wstring atlas;
        // Without an active atlas nothing is deleted; the ProgressScope still ends the bar.
        if (!GetCurrentAtlas(map, atlas) || atlas.empty()) return;
        xgo::ListScope collection(map, XgoCreateList(map));
        const NumberedPieces pieces(atlas, PieceKind{subtypeSetting, numberSetting});
        const short d = GetAtlasSubTypeNumber(atlas, L"SousTypeD");
        // Each tile's number is read through the small-tile number field, resolved once before the
        // loop.
        const long dNumber = ResolveField(map, GetAtlasTypeNumber(), d, L"ChampDNumPage").number;
        for (XGOOBJECT* tile : ListItems(map, tiles)) {
            xgo::ListScope found(map, pieces.Find(ReadObjectField(map, tile, dNumber)));
            XgoAppendList(map, collection.get(), found.get());
            XgoProgressStep(map, count);
        }
        DeleteAll(map, collection.get());
    } catch (...) {
        KvAppMessageBox(L"bad");
    }
}

bool DestroySomeAtlasPages() {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map) return true;
    // Asks for confirmation first. Any answer other than Yes leaves the atlas untouched.
    if (KvQuestionBox(L"Voulez-vous vraiment supprimer les pages non concernées ?", L"ATLAS", kMbYesNo) !=
        plat::ui::IDYES)
        return true;
    xgo::ProgressScope progress(map, 0, "", 0);
    try {
        std::wstring atlas;
        if (!GetCurrentAtlas(map, atlas) || atlas.empty() || !GetAtlasTypeNumber()) return true;
        const short d = GetAtlasSubTypeNumber(atlas, L"SousTypeD");
        const short gd = GetAtlasSubTypeNumber(atlas, L"SousTypeGD");
        const short b = GetAtlasSubTypeNumber(atlas, L"SousTypeB");
        const short c = GetAtlasSubTypeNumber(atlas, L"SousTypeC");

        if (gd) {
            Status(map, L"Vérification qu'il n'existe aucune Grande tuile dans l'Atlas actif...");
            xgo::ListScope large(map, AllObjects(atlas, L"SousTypeGD"));
            // One large tile is enough to refuse the command, with a warning.
            if (XgoGetListCount(map, large.get()) > 0) {
                KvExceptWarn(
                    L"Il existe des grandes tuiles.\nCette fonctionnalité n'est opérationnelle qu'avec un "
                    L"atlas composé de petites tuiles.")
                    .Show();
                return true;
            }
        }
        if (!d) return true;

        Status(map, L"Identification des tuiles de l'atlas...");
        xgo::ListScope all(map, AllObjects(atlas, L"SousTypeD"));
        xgo::ListScope doomed(map, XgoCreateList(map));
        // `doomed` starts as every small tile. Tiles touching the selection are taken out during
        // detection.
        XgoAppendList(map, doomed.get(), all.get());
        const std::vector<XGOOBJECT*> tiles = ListItems(map, all.get());

        // Detection: a tile touching any selected object stays. A stop here
        // ends the command before anything is deleted.
        XgoProgressEnd(map);
        BeginProgress(map, static_cast<long>(tiles.size()),
                      L"Détection des tuiles à supprimer: %ld tuiles traitées (%ld trouvées)", true);
        xgo::ListScope selection(map, XgoGetSelectionList(map));
        const std::vector<XGOOBJECT*> selected = ListItems(map, selection.get());
        std::vector<int16_t> offsets(2 * XGO_MAX_OUTLINE_OFFSETS);
        long found = 0;
        for (XGOOBJECT* tile : tiles) {
            XGOLOCATION location{};
            // A tile whose location or points cannot be read gets n = -1. It then touches nothing
            // and stays doomed.
            const long n =
                XgoGetObjectLocation(map, tile, &location) ? XgoGetObjectPoints(map, tile, offsets.data()) : -1;
            bool touches = false;
            if (n > 0) {
                // The outline offsets are read relative to the tile's first location corner.
                const XGOPOINT start{location.x1, location.y1};
                for (XGOOBJECT* o : selected)
                    if (XgoOutlineTouchesObject(map, o, &start, n, offsets.data())) {
                        touches = true;
                        break;
                    }
            }
            if (touches)
                XgoRemoveFromList(map, doomed.get(), tile);
            else
                ++found;
            // The bar receives the count of tiles found so far. A stop here returns before any
            // deletion.
            if (!XgoProgressStep(map, found)) return true;
        }
        XgoProgressEnd(map);

        // Each kind of piece is deleted only when the atlas has that subtype.
        if (b) {
            Status(map, L"Suppression des bandeaux des tuiles hors de la sélection...");
            DeleteObjectsOfTiles(doomed.get(), L"ChampBNumTuile", L"SousTypeB",
                                 L"Suppression des bandeaux en cours : %ld tuiles traitées sur %ld");
        }
        if (c) {
            Status(map, L"Suppression du carroyage des tuiles hors de la sélection...");
            DeleteObjectsOfTiles(doomed.get(), L"ChampCNumTuile", L"SousTypeC",
                                 L"Suppression du carroyage en cours : %ld tuiles traitées sur %ld");
        }

        Status(map, L"Suppression des tuiles hors de la sélection...");
        // Counted after detection, so the bar covers only the tiles that go.
        const long toDelete = XgoGetListCount(map, doomed.get());
        BeginProgress(map, toDelete, L"Suppression des tuiles en cours : %ld tuiles supprimées sur %ld", false);
        for (XGOOBJECT* tile : ListItems(map, doomed.get())) {
            XgoDeleteObject(map, tile);
            XgoProgressStep(map, toDelete);
        }
        XgoProgressEnd(map);

        Status(map, L"Mise à jour des renvois des tuiles de l'atlas...");
        // Queried again after the deletion, so only surviving tiles are checked.
        xgo::ListScope remaining(map, AllObjects(atlas, L"SousTypeD"));
        const std::vector<XGOOBJECT*> kept = ListItems(map, remaining.get());
        BeginProgress(map, static_cast<long>(kept.size()),
                      L"Mise à jour des renvois des tuiles de l'atlas (%ld tuiles traitées sur %ld)", false);
        // ClearDanglingRenvois on every kept tile, with the numbers of the
        // small tiles read once instead of one query per side.
        const short type = GetAtlasTypeNumber();
        const long dNumber = ResolveField(map, type, d, L"ChampDNumPage").number;
        // The numbers of all surviving small tiles. A side is dangling when its text is not one of
        // them.
        std::unordered_set<std::wstring> existing;
        for (XGOOBJECT* tile : kept)
            existing.insert(ReadObjectField(map, tile, dNumber));
        const long sides[] = {
            ResolveField(map, type, d, L"ChampDPageEst").number, ResolveField(map, type, d, L"ChampDPageOuest").number,
            ResolveField(map, type, d, L"ChampDPageNord").number, ResolveField(map, type, d, L"ChampDPageSud").number};
        for (XGOOBJECT* tile : kept) {
            // The record is opened only for a tile that has a dangling side, and committed once
            // after all its sides are cleared.
            std::optional<xgo::RecordScope> record;
            for (const long side : sides) {
                // A side field that the schema does not resolve has number 0 and is skipped.
                if (!side) continue;
                const std::wstring value = ReadObjectField(map, tile, side);
                if (value.empty() || existing.contains(value)) continue;
                if (!record) record.emplace(map, tile);
                if (*record) XgoSetFieldText(map, record->get(), side, L"");
            }
            if (record && *record) record->commit();
            XgoProgressStep(map, static_cast<long>(kept.size()));
        }
        Status(map, L"Fin du traitement...");
        return true;
    } catch (const KvExcept& e) {
        e.Show();
        return false;
    } catch (...) {
        return false;
    }
}

void DestroyAtlasSelectedPagesCommand() {
    if (KvAppMessageBox(L"Etes vous sûr de vouloir supprimer les tuiles sélectionnées ?", kMbOkCancel) !=
        plat::ui::IDOK)
        return;
    // The empty name selects the active atlas. The answer is not used.
    DestroyAtlasSelectedPages(L"");
}

void DestroySomeAtlasPagesCommand() {
    // No confirmation here: DestroySomeAtlasPages asks its own question.
    DestroySomeAtlasPages();
}
