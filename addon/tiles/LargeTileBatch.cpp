// Command 1307: automatic concatenation of the atlas into large tiles.
#include "addon/tiles/LargeTileBatch.h"

#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/res/LargeTileDialogTemplates.h"
#include "addon/tiles/CrossReferences.h"
#include "addon/tiles/RenvoiTables.h"
#include "addon/tiles/LargeTile.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/DataExchange.h"

#include <xgo_scopes.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace plat::ui;

namespace {

constexpr wchar_t kBatchError[] = L"Erreur lors de la concaténation automatique des tuiles !";

// One small tile of the atlas as the concatenation reads it.
struct SmallTile {
    XGOOBJECT* object = nullptr;
    std::wstring number;
    std::wstring ident;
    int row = 0, column = 0;  // 0 when the grid index does not read
    bool covered = false;     // inside a large tile that was made
};

// One block to make: started by the small tile `starter`.
struct Block {
    size_t starter = 0;
    int blockRow = 0, blockColumn = 0;
    std::wstring name;
};

bool sameParity(int64_t a, int64_t b) {
    return (a % 2 == 0) == (b % 2 == 0);
}

// A progress run over `total` steps; false once the user asked to stop.
class Phase {
public:
    Phase(XGOMAP map, long total, const wchar_t* text)
        : m_map(map), m_progress(map, total, plat::toAnsi(text).c_str(), 1) {}
    bool step() { return XgoProgressStep(m_map, 1) != 0; }

private:
    XGOMAP m_map;
    xgo::ProgressScope m_progress;
};

}  // namespace

// ---- names ------------------------------------------------------------------------

std::wstring PatternField(const std::wstring& pattern) {
    const size_t first = pattern.find(L'%');
    if (first == std::wstring::npos) return {};
    const size_t second = pattern.find(L'%', first + 1);
    if (second == std::wstring::npos) return {};
    return pattern.substr(first + 1, second - first - 1);
}

std::wstring LargeTileName(const std::wstring& pattern, const std::wstring& field, const std::wstring& fieldValue,
                           const std::wstring& smallNumber) {
    if (field.empty() || fieldValue.empty()) return L"GD_" + smallNumber;
    const std::wstring token = L"%" + field + L"%";
    std::wstring name;
    size_t from = 0;
    for (size_t at; (at = pattern.find(token, from)) != std::wstring::npos; from = at + token.size())
        name.append(pattern, from, at - from).append(fieldValue);
    name.append(pattern, from, std::wstring::npos);
    return name;
}

// ---- dialog 264 -------------------------------------------------------------------

CDlgConcatBatch::CDlgConcatBatch() : Dialog(*FindAddOnDialogTemplate(IDD_CONCAT_BATCH)) {}

void CDlgConcatBatch::doDataExchange(DataExchange&) {
    // The ratio is read by OK: an empty text keeps the previous value.
}

bool CDlgConcatBatch::onInitDialog() {
    Dialog::onInitDialog();
    m_rapport = 0;
    setText(IDC_CONCAT_RAPPORT, L"2");
    return true;
}

void CDlgConcatBatch::onOK() {
    const std::wstring text = getText(IDC_CONCAT_RAPPORT);
    if (!text.empty()) m_rapport = DecimalToLong(text);
    if (m_rapport < 2) {
        KvAppMessageBox(L"Le rapport entre les petites tuiles et les grandes tuiles doit être supérieur ou égal à 2");
        return;
    }
    endDialog(IDOK);
}

void ConcatenateTilesCommand() {
    try {
        if (!FindAddOnDialogTemplate(IDD_CONCAT_BATCH)) {
            KvAppMessageBox(kBatchError);
            return;
        }
        CDlgConcatBatch dlg;
        if (dlg.doModal() < 0) {
            KvAppMessageBox(kBatchError);
            return;
        }
        // However the dialog was closed: values below 2 do nothing.
        if (dlg.m_rapport != 0) ConcatenateAtlasTiles(dlg.m_rapport);
    } catch (...) {
        KvAppMessageBox(kBatchError);
    }
}

// ---- concatenation ------------------------------------------------------------------

void ConcatenateAtlasTiles(int32_t ratio) {
    if (ratio <= 1) return;
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return;
    try {
        std::wstring atlasName;
        if (!GetCurrentAtlas(map, atlasName) || atlasName.empty()) return;
        const short type = GetAtlasTypeNumber();
        short subtypeD = 0, subtypeGD = 0, kind = 0;
        if (type == 0 || !IsAtlasSubTypeCorrect(atlasName, L"SousTypeD", subtypeD, kind) ||
            !IsAtlasSubTypeCorrect(atlasName, L"SousTypeGD", subtypeGD, kind))
            return;
        CATLAS atlas;
        atlas.NomAtlas = atlasName;
        atlas.Carte = map;
        atlas.GST_LireAtlas();
        // The grid origin generation used (stored coordinates).
        const int64_t x0 = atlas.NOX, y0 = atlas.SEY;
        // A damaged atlas (no cells, no ground) is refused before anything
        // is made: its message is shown once, not once per block.
        if (!atlas.PAR_VerifierPage()) return;

        const std::wstring pattern = GetProfileText(L"", L"NomGrandeTuile");
        const std::wstring field = PatternField(pattern);
        const bool hasField = !field.empty() && XgoGetFieldNo(map, type, subtypeD, plat::toAnsi(field).c_str()) != 0;

        // Every page, band and cell of the atlas read once, field numbers
        // resolved once: the phases below work on these rows.
        RenvoiSchema schema;
        if (!ResolveRenvoiSchema(map, atlasName, schema)) return;
        RenvoiTables tables;
        LoadRenvoiTables(schema, atlasName, tables);
        xgo::ListScope newLarge(map, XgoCreateList(map));

        // Run twice, the concatenation would lay a second set of large tiles
        // over the first.
        if (!tables.large.empty())
            throw KvExceptWarn(L"L'atlas contient déjà des grandes tuiles.\nConcaténation impossible.");

        std::vector<SmallTile> tiles;
        std::unordered_set<std::wstring> pageNumbers;
        int rows = 0, columns = 0;
        for (const SmallTileRow& row : tables.small) {
            SmallTile t;
            t.object = row.object;
            t.number = row.num;
            t.ident = row.ident;
            const GridPosition p = ParseGridIndex(t.ident);
            if (p.row >= 1 && p.column >= 1) {
                t.row = p.row;
                t.column = p.column;
            }
            rows = std::max(rows, t.row);
            columns = std::max(columns, t.column);
            pageNumbers.insert(t.number);
            tiles.push_back(std::move(t));
        }
        // A ratio larger than the grid makes one large tile of the whole grid.
        const int k = std::min<int64_t>(ratio, std::max(rows, columns));
        if (k < 2) return;

        // Blocks and their names, checked before anything is made.
        const bool swapLetters = atlas.AtlasOriente && k % 2 == 0;
        std::map<size_t, Block> blocks;  // by index of the starting tile
        std::set<std::wstring> names;
        for (size_t i = 0; i < tiles.size(); ++i) {
            const SmallTile& t = tiles[i];
            if (t.row < 1 || t.column < 1 || t.row % k != 1 || t.column % k != 1) continue;
            Block b{i, t.row / k, t.column / k, {}};
            std::wstring value;
            if (hasField) GetObjectFieldText(map, t.object, field, value);
            b.name = LargeTileName(pattern, field, value, t.number);
            if (swapLetters && !b.name.empty() && (b.name.back() == L'A' || b.name.back() == L'B')) {
                const bool swap = (atlas.OrientAtlas == kOrientPortrait && sameParity(t.column, b.blockColumn)) ||
                                  (atlas.OrientAtlas == kOrientPaysage && sameParity(t.row, b.blockRow));
                if (swap) b.name.back() = b.name.back() == L'A' ? L'B' : L'A';
            }
            // Grid indexes have three digits: a block whose ring passes row or
            // column 999 could not be written.
            if (!RingFitsGridIndexes(t.row, t.column, k))
                throw KvExceptWarn(L"La grande tuile " + b.name +
                                   L" dépasserait la ligne ou la colonne 999 de la grille des tuiles.\n"
                                   L"Concaténation impossible.");
            if (pageNumbers.count(b.name) || !names.insert(b.name).second)
                throw KvExceptWarn(L"La grande tuile " + b.name +
                                   L" existe déjà dans l'atlas.\nConcaténation impossible.");
            blocks.emplace(i, std::move(b));
        }

        // Phase 1: the large tiles, with their bands and cells.
        bool stopped = false;
        std::set<std::pair<int, int>> made;  // (block row, block column)
        {
            Phase phase(map, static_cast<long>(tiles.size()), L"Concaténation des tuiles");
            int64_t w = 0, h = 0;
            bool first = true;
            for (size_t i = 0; i < tiles.size(); ++i) {
                auto it = blocks.find(i);
                if (it != blocks.end()) {
                    const Block& b = it->second;
                    const SmallTile& t = tiles[i];
                    if (first) {
                        XGORECT box{};
                        XgoGetObjectBox(map, t.object, &box.x1, &box.y1, &box.x2, &box.y2);
                        w = k * (int64_t(box.x2) - box.x1);
                        h = k * (int64_t(box.y2) - box.y1);
                        first = false;
                    }
                    XGOOBJECT* tile =
                        atlas.GEN_CreerGrandeTuile(x0 + w * b.blockColumn, y0 - h * b.blockRow, h, w, type, subtypeGD);
                    LargeTileFields fields;
                    fields.atlasName = atlasName;
                    fields.number = b.name;
                    fields.row = t.row;
                    fields.column = t.column;
                    fields.side = k;
                    if (tile && !WriteLargeTileFields(map, tile, fields)) {
                        XgoDeleteObject(map, tile);
                        tile = nullptr;
                    }
                    if (tile) {
                        XgoAddToList(map, newLarge.get(), tile);
                        LargeTileRow row;
                        row.object = tile;
                        row.num = b.name;
                        row.no = FormatGridIndex(t.row - 1, t.column - 1);
                        row.se = FormatGridIndex(t.row + k, t.column + k);
                        tables.large.push_back(std::move(row));
                        made.insert({b.blockRow, b.blockColumn});
                        XGORECT box{};
                        XgoGetObjectBox(map, tile, &box.x1, &box.y1, &box.x2, &box.y2);
                        atlas.GEN_CreerBandeauxEtCarreauxGD(tile, box, k);
                    }
                }
                if (!phase.step()) {
                    stopped = true;
                    break;
                }
            }
        }
        // Only the small tiles a large tile now covers are marked: a block
        // that got no large tile keeps its small tiles in view.
        std::unordered_set<std::wstring> coveredIdents, coveredNumbers;
        for (SmallTile& t : tiles) {
            if (t.row < 1 || t.column < 1 || !made.count({(t.row - 1) / k, (t.column - 1) / k})) continue;
            t.covered = true;
            coveredIdents.insert(t.ident);
            coveredNumbers.insert(t.number);
            SetObjectField(map, t.object, L"ChampDIsInvisible", KvText::Invisible);
        }

        // Phase 2: the bands and cells of the covered small tiles (by their
        // owner's index, or by its number where they carry no index).
        if (!stopped) {
            Phase phase(map, static_cast<long>(tables.b.size() + tables.c.size()),
                        L"Masques les dépendances des tuiles");
            for (const std::vector<BandRow>* rows : {&tables.b, &tables.c}) {
                for (const BandRow& row : *rows) {
                    if (row.ident.empty() ? coveredNumbers.count(row.num) > 0 : coveredIdents.count(row.ident) > 0)
                        XgoSetObjectVisible(map, row.object, 0);
                    if (!phase.step()) {
                        stopped = true;
                        break;
                    }
                }
                if (stopped) break;
            }
        }

        // Phase 3: cross-references between the new large tiles (the atlas
        // had no other), then each small tile's association and ring rule.
        if (!stopped) {
            std::vector<Ring> rings;
            std::vector<std::wstring> numbers;
            for (const LargeTileRow& row : tables.large) {
                rings.push_back(RingOf(row.no, row.se));
                numbers.push_back(row.num);
            }
            RenvoiUpdater updater(tables);
            Phase phase(map, static_cast<long>(tables.small.size() + tables.large.size()), L"Mise à jour des renvois");
            for (size_t g = 0; !stopped && g < tables.large.size(); ++g) {
                updater.LargeTileRule(g, false);
                WriteDirtyRows(schema, tables);
                if (!phase.step()) stopped = true;
            }
            for (size_t i = 0; !stopped && i < tables.small.size(); ++i) {
                SmallTileRow& row = tables.small[i];
                const GridPosition p = ParseGridIndex(row.ident);
                bool changed = !row.assoc.empty();
                row.assoc.clear();
                changed |=
                    ApplyRingRuleTo(p.row, p.column, row.nord, row.sud, row.est, row.ouest, row.assoc, rings, numbers);
                if (changed && !row.dirty) {
                    row.dirty = true;
                    tables.MarkChanged(RenvoiTables::Table::Small, i);
                }
                WriteDirtyRows(schema, tables);
                if (!phase.step()) stopped = true;
            }
        }

        // Phase 4: the covered small tiles leave the display.
        if (!stopped) {
            Phase phase(map, static_cast<long>(tiles.size()), L"Masquage des petites tuiles");
            for (const SmallTile& t : tiles) {
                if (t.covered) XgoSetObjectVisible(map, t.object, 0);
                if (!phase.step()) break;
            }
        }
        XgoRunHostCommand(7);
    } catch (const KvExceptWarn& e) {
        e.Show();
    } catch (...) {
        // Failures inside the concatenation end it quietly; the lists and the
        // progress display are released on the way out.
    }
}
