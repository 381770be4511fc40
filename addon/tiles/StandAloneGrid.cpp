/*
 * Builds a grid of rectangular surface cells over an extent of a map, each cell holding a column
 * number and a row number as text. CreateCarroyage checks the geometry with
 * CarroyageGeometryProblem, makes sure the type, subtype and two fields exist through
 * EnsureCarroyageStructure, then walks columns and rows, placing each cell with
 * CarroyageCellCorner and labelling it with CarroyageNumber. A failure inside is kept as a
 * KvExcept until the progress display has closed, and shown after the map is redrawn. NewCarroyage
 * takes the geometry and numbering from a dialog on the current map.
 */
#include "addon/tiles/StandAloneGrid.h"

#include "addon/base/KvExcept.h"
#include "addon/tiles/StandAloneGridDialog.h"
#include "platform/codepage/CodePage.h"
#include <xgo_scopes.h>

#include <array>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Coordinates are 64-bit during the checks so that sums past the 32-bit range can be seen before
// the cast to int32_t when the cells are created.
constexpr int64_t kMinCoordinate = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxCoordinate = std::numeric_limits<int32_t>::max();

constexpr wchar_t kCellSizeProblem[] =
    L"La largeur et la hauteur des carreaux doivent être supérieures à 0 dans l'unité de la carte.";
constexpr wchar_t kRangeProblem[] = L"Le carroyage dépasse les coordonnées possibles de la carte.";

bool InCoordinateRange(int64_t v) {
    return v >= kMinCoordinate && v <= kMaxCoordinate;
}

// Formats the column then the row into a fixed 256-character buffer; used only to build the error
// texts of one cell.
std::wstring CellText(const wchar_t* format, int64_t c, int64_t r) {
    wchar_t buffer[256];
    std::swprintf(buffer, std::size(buffer), format, static_cast<long long>(c), static_cast<long long>(r));
    return buffer;
}

// The numbers of the grid's type, subtype and fields, creating what is
// missing in one schema call.
struct CarroyageSchema {
    short type = 0, subtype = 0;
    long columnField = 0, rowField = 0;
};

// Looks every name up first and gathers a schema record only for what is missing, so nothing is
// created when all exists; otherwise a single XgoCreateSchema call creates the missing parts.
CarroyageSchema EnsureCarroyageStructure(XGOMAP map, const std::wstring& typeName, const std::wstring& subtypeName,
                                         const std::wstring& columnFieldName, const std::wstring& rowFieldName) {
    const std::string type = plat::toAnsi(typeName);
    const std::string subtype = plat::toAnsi(subtypeName);
    CarroyageSchema s;
    s.type = XgoGetTypeNo(map, type.c_str());
    // The subtype is looked up only under a known type, and the fields only under a known subtype,
    // so a missing type leaves all four numbers 0 and asks for all three records.
    s.subtype = s.type ? XgoGetSubtypeNo(map, type.c_str(), subtype.c_str()) : 0;
    if (s.subtype) {
        s.columnField = XgoGetFieldNo(map, s.type, s.subtype, plat::toAnsi(columnFieldName).c_str());
        s.rowField = XgoGetFieldNo(map, s.type, s.subtype, plat::toAnsi(rowFieldName).c_str());
    }

    std::vector<SchemaRecord> records;
    auto add = [&](const wchar_t* field, short code) {
        SchemaRecord r{};
        r.typeName = typeName.c_str();
        r.subtypeName = subtypeName.c_str();
        r.fieldName = field;
        r.code = code;
        records.push_back(r);
    };
    // A record with no field name stands for the surface subtype itself; the error loop below
    // relies on this to tell type or subtype failures from field failures.
    if (!s.subtype) add(nullptr, XGO_KIND_SURFACE);
    if (!s.columnField) add(columnFieldName.c_str(), XGO_FIELD_CHARACTER);
    if (!s.rowField) add(rowFieldName.c_str(), XGO_FIELD_CHARACTER);
    if (records.empty()) return s;

    const int created = XgoCreateSchema(map, static_cast<long>(records.size()), records.data());
    for (const SchemaRecord& r : records) {
        // Any record that comes back with status 2 raises its own message before the overall
        // result is checked, naming the type when its number stayed 0, else the subtype.
        if (r.status != 2) continue;
        if (!r.fieldName)
            throw KvExceptWarn(r.typeNo == 0 ? L"Impossible de créer le type " + typeName
                                             : L"Impossible de créer le sous-type " + subtypeName);
        throw KvExceptWarn(L"Impossible de créer le champ " + std::wstring(r.fieldName));
    }
    if (!created) throw KvExceptWarn(L"Création de la structure du carroyage impossible !");
    // Type and subtype numbers are taken from the records, the last record winning; fields are
    // matched by pointer, since each record keeps the very c_str() pointer passed to add.
    for (const SchemaRecord& r : records) {
        s.type = r.typeNo;
        s.subtype = r.subtypeNo;
        if (r.fieldName == columnFieldName.c_str()) s.columnField = r.fieldNo;
        if (r.fieldName == rowFieldName.c_str()) s.rowField = r.fieldNo;
    }
    return s;
}

}  // namespace

// Example: origin 1, step 1, index 12, modulo 10 gives run 12, 12 % 10 = 2, so 3; a modulo below 1
// leaves the run whole, 13.
int64_t CarroyageNumber(int32_t origin, int32_t step, int64_t index, int32_t modulo) {
    const int64_t run = int64_t{step} * index;
    return origin + (modulo >= 1 ? run % modulo : run);
}

// Rounds up so a partial last cell counts: min 0, max 1000, size 300 gives (1000 + 299) / 300 = 4;
// zero for a non-positive size or an empty extent.
int64_t CarroyageCellCount(int64_t min, int64_t max, int64_t size) {
    if (size <= 0 || max <= min) return 0;
    return (max - min + size - 1) / size;
}

// Answers the minimum x and y of cell (c, r): from a west corner columns run east from xMin,
// otherwise west from xMax; e.g. xMax 1000, width 300, c 3 gives 1000 - 1200 = -200.
CarroyageCellOrigin CarroyageCellCorner(const CarroyageGeometry& g, CarroyageCorner corner, int64_t c, int64_t r) {
    const bool west = corner == CarroyageCorner::NorthWest || corner == CarroyageCorner::SouthWest;
    const bool south = corner == CarroyageCorner::SouthWest || corner == CarroyageCorner::SouthEast;
    return {west ? g.xMin + c * g.width : g.xMax - (c + 1) * g.width,
            south ? g.yMin + r * g.height : g.yMax - (r + 1) * g.height};
}

std::optional<std::wstring> CarroyageGeometryProblem(const CarroyageGeometry& g) {
    if (g.width <= 0 || g.height <= 0) return kCellSizeProblem;
    if (!InCoordinateRange(g.xMin) || !InCoordinateRange(g.yMin) || !InCoordinateRange(g.xMax) ||
        !InCoordinateRange(g.yMax) || g.width > kMaxCoordinate || g.height > kMaxCoordinate)
        return kRangeProblem;
    // The last column and row may stick out beyond the extent, on the side
    // away from the numbering corner, whichever corner it is: both ends must
    // stay inside the map's coordinates.
    const int64_t columns = CarroyageCellCount(g.xMin, g.xMax, g.width);
    const int64_t rows = CarroyageCellCount(g.yMin, g.yMax, g.height);
    // With xMin 0, xMax 1000 and width 300 the reach is 4 × 300 = 1200, so both 1200 and -200 must
    // be valid coordinates.
    const int64_t reachX = columns * g.width, reachY = rows * g.height;
    if (!InCoordinateRange(g.xMin + reachX) || !InCoordinateRange(g.xMax - reachX) ||
        !InCoordinateRange(g.yMin + reachY) || !InCoordinateRange(g.yMax - reachY))
        return kRangeProblem;
    return std::nullopt;
}

int64_t CreateCarroyage(XGOMAP map, const CarroyageGeometry& g, const std::wstring& typeName,
                        const std::wstring& subtypeName, const std::wstring& columnFieldName,
                        const std::wstring& rowFieldName, const CarroyageNumbering& numbering) {
    int64_t created = 0;
    // Shown once the progress display is closed.
    std::optional<KvExcept> failure;
    // Any other exception only sets this flag, so the progress and update scopes still unwind
    // before a message is shown.
    bool unexpected = false;
    {
        xgo::ProgressScope progress(map, 1, "", 1);
        try {
            CarroyageNumbering n = numbering;
            // A modulo below 1 becomes 0, which CarroyageNumber treats as no wrap, so the % never
            // divides by zero.
            if (n.horizontalModulo < 1) n.horizontalModulo = 0;
            if (n.verticalModulo < 1) n.verticalModulo = 0;
            // Checked before EnsureCarroyageStructure, so a bad geometry creates no type, subtype
            // or field.
            if (auto problem = CarroyageGeometryProblem(g)) throw KvExceptWarn(*problem);

            const CarroyageSchema s =
                EnsureCarroyageStructure(map, typeName, subtypeName, columnFieldName, rowFieldName);
            // The geometry check has bounded width and height by the int32_t maximum, so these
            // casts keep the values.
            const int32_t w = static_cast<int32_t>(g.width), h = static_cast<int32_t>(g.height);
            // Outline of one cell as three moves from its corner: east by w, north by h, west by
            // w.
            const std::array<int32_t, 6> moves{w, 0, 0, h, -w, 0};

            xgo::UpdateScope update(map);
            // These loop tests stop after the same number of columns and rows that
            // CarroyageCellCount gives, which is what the range check assumed.
            for (int64_t c = 0; g.xMin + c * g.width < g.xMax; ++c) {
                for (int64_t r = 0; g.yMin + r * g.height < g.yMax; ++r) {
                    const CarroyageCellOrigin at = CarroyageCellCorner(g, n.corner, c, r);
                    XGOOBJECT* cell = XgoCreateObject(map, s.type, s.subtype, static_cast<int32_t>(at.x),
                                                      static_cast<int32_t>(at.y), 3, moves.data());
                    if (!cell) throw KvExceptWarn(CellText(L"Impossible de créer le carreau (%lld, %lld)", c, r));
                    // Counted as soon as the object exists, so the returned count includes a cell
                    // whose fields then failed.
                    ++created;
                    xgo::RecordScope record(map, cell);
                    if (!record)
                        throw KvExceptWarn(CellText(L"Impossible d'accèder au champs du carreau (%lld, %lld)", c, r));
                    const auto column =
                        std::to_wstring(CarroyageNumber(n.columnOrigin, n.horizontalStep, c, n.horizontalModulo));
                    const auto row = std::to_wstring(CarroyageNumber(n.rowOrigin, n.verticalStep, r, n.verticalModulo));
                    if (!XgoSetFieldText(map, record.get(), s.columnField, column.c_str()))
                        throw KvExceptWarn(
                            CellText(L"Impossible de modifier le champs colonne du carreau (%lld, %lld)", c, r));
                    if (!XgoSetFieldText(map, record.get(), s.rowField, row.c_str()))
                        throw KvExceptWarn(
                            CellText(L"Impossible de modifier le champs ligne du carreau (%lld, %lld)", c, r));
                    if (!record.commit())
                        throw KvExceptWarn(CellText(
                            L"Impossible d'enregistrer les modifications des champs du carreau (%lld, %lld)", c, r));
                    // A false answer from the progress step ends the run as a failure naming the
                    // current cell; cells already made stay in the map.
                    if (!XgoProgressStep(map, 0))
                        throw KvExceptWarn(CellText(
                            L"La génération du carroyage a été annulée manuellement au carreau (%lld, %lld)", c, r));
                }
            }
        } catch (const KvExcept& e) {
            failure = e;
        } catch (...) {
            unexpected = true;
        }
    }
    // The map is redrawn after every run, including a failed or cancelled one, because cells may
    // already exist.
    XgoRedrawMap(map);
    XgoUpdateMapView(map);
    if (failure) failure->Show();
    if (unexpected) KvAppMessageBox(L"[CreateCarroyage] Exception !");
    return created;
}

// Does nothing without a current map or when the dialog is not confirmed; any exception ends in a
// message box.
void NewCarroyage() {
    try {
        XGOMAP map = XgoGetCurrentMap();
        if (!map) return;
        CDialogNewCarroyage dialog(map);
        if (dialog.doModal() != plat::ui::IDOK) return;
        CreateCarroyage(map, dialog.geometry, kCarroyageType, kCarroyageSubtype, kCarroyageColumnField,
                        kCarroyageRowField, dialog.numbering);
    } catch (...) {
        KvAppMessageBox(L"[CCarroyageApp::OnSelectMenu] Exception !");
    }
}
