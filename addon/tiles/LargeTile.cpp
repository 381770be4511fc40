// Large tiles: the rectangle, its bands (BGD) and cells (CGD), and the
// helpers both ways of making large tiles share (LargeTile.h).
#include "addon/tiles/LargeTile.h"

#include "addon/atlas/AtlUnits.h"
#include "addon/atlas/CATLAS.h"
#include "addon/atlas/GenerationContext.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/tiles/CrossReferences.h"

#include <xgo_scopes.h>

#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Limits of host coordinates; 64-bit values are checked against them before they are narrowed.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

bool fitsInt32(int64_t v) {
    return v >= kInt32Min && v <= kInt32Max;
}

// A warning of the band and cell creation: shown when the operation ends.
struct LargeTileGridWarning {
    // Holds the text that KvExceptWarn shows in GEN_CreerBandeauxEtCarreauxGD's handler.
    std::wstring text;
};

}  // namespace

// ---- shared helpers -------------------------------------------------------------

bool RingFitsGridIndexes(int row, int column, int side) {
    // The ring around the tile, rows and columns index - 1 to index + side, must stay within
    // 0..999. Row 1 gives ring row 0; row 997 with side 2 reaches 999, but side 3 is refused. The
    // 64-bit sums keep large inputs from overflowing.
    constexpr int64_t kLastIndex = 999;
    return side >= 1 && row >= 1 && column >= 1 && int64_t(row) + side <= kLastIndex &&
           int64_t(column) + side <= kLastIndex;
}

// Writes the atlas name, the number, the side and the four ring-corner indexes: row 5, column 3,
// side 2 gives NO (4,2), NE (4,5), SO (7,2) and SE (7,5).
bool WriteLargeTileFields(XGOMAP map, XGOOBJECT* tile, const LargeTileFields& f) {
    const short type = XgoGetObjectTypeNo(map, tile);
    const short subtype = XgoGetObjectSubtypeNo(map, tile);
    // Refuses before opening a record when the object has no type or subtype, or when the ring
    // leaves the index range.
    if (type == 0 || subtype == 0 || !RingFitsGridIndexes(f.row, f.column, f.side)) return false;
    xgo::RecordScope record(map, tile);
    if (!record) return false;
    const int r0 = f.row - 1, c0 = f.column - 1, r3 = f.row + f.side, c3 = f.column + f.side;
    struct Value {
        const wchar_t* setting;
        std::wstring text;
    };
    std::vector<Value> values = {
        {L"ChampGDNomAtlas", f.atlasName},
        {L"ChampGDNumPage", f.number},
        {L"ChampGDRapport", std::to_wstring(f.side)},
        {L"ChampGDIndentRenvoiNO", FormatGridIndex(r0, c0)},
        {L"ChampGDIndentRenvoiNE", FormatGridIndex(r0, c3)},
        {L"ChampGDIndentRenvoiSO", FormatGridIndex(r3, c0)},
        {L"ChampGDIndentRenvoiSE", FormatGridIndex(r3, c3)},
    };
    // The four side page lists are written only when the caller asks for them.
    if (f.withSideLists) {
        values.push_back({L"ChampGDPageNord", f.nord});
        values.push_back({L"ChampGDPageSud", f.sud});
        values.push_back({L"ChampGDPageOuest", f.ouest});
        values.push_back({L"ChampGDPageEst", f.est});
    }
    for (const Value& v : values) {
        const FieldSlot slot = ResolveField(map, type, subtype, v.setting);
        // Stops at the first setting that resolves to no field and returns false without
        // committing.
        if (slot.number == 0) return false;
        SetRecordField(map, record.get(), slot, v.text);
    }
    return record.commit();
}

// ---- CATLAS members ---------------------------------------------------------------

XGOOBJECT* CATLAS::GEN_CreerGrandeTuile(int64_t west, int64_t north, int64_t height, int64_t width, short type,
                                        short subtype) {
    // The whole rectangle must be a host rectangle: a ratio too large for the
    // map is refused here rather than wrapped around.
    if (width <= 0 || height <= 0 || !fitsInt32(west) || !fitsInt32(north) || !fitsInt32(width) || !fitsInt32(height) ||
        !fitsInt32(west + width) || !fitsInt32(north - height))
        return nullptr;
    // Narrowed only after every bound, corners included, has been checked above.
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    // Relative moves around the rectangle from its north-west corner: east by the width, down by
    // the height, then west and up. With w=100 and h=50 the ring runs (0,0), (100,0), (100,-50),
    // (0,-50) and back, which matches the north - height bound.
    const int32_t moves[8] = {w, 0, 0, -h, -w, 0, 0, h};
    // No progress display of its own: the host has one, and both commands
    // already show theirs (the batch's with its stop button), which a
    // display opened and closed here would end.
    xgo::BulkCreationScope bulk(Carte);
    // Returns nullptr for a refused rectangle, otherwise the host's result.
    return XgoCreateObject(Carte, type, subtype, static_cast<int32_t>(west), static_cast<int32_t>(north), 4, moves);
}

bool CATLAS::GEN_CreerBandeauxEtCarreauxGD(XGOOBJECT* tile, const XGORECT& box, int32_t side) {
    // Every failure ends in false; the handlers below show warnings, KvExcept and other
    // exceptions, but not a silent abort.
    try {
        XGOMAP map = Carte;
        std::wstring number, no, se;
        // The tile's number and its NW and SE indexes identify its bands and cells: the key NW,
        // separator, SE is written into each of them.
        GetObjectField(map, tile, L"ChampGDNumPage", number);
        GetObjectField(map, tile, L"ChampGDIndentRenvoiNO", no);
        GetObjectField(map, tile, L"ChampGDIndentRenvoiSE", se);
        const short type = GetAtlasTypeNumber();
        if (type == 0) throw LargeTileGridWarning{L"GetAtlasTypeNumber"};
        const std::wstring key = no + KvText::ListSeparator + se;

        // The small page's grid, with its coherence check: an atlas whose
        // parameters leave no cell (0 cells, no ground) is refused here
        // instead of dividing by zero.
        GenerationContext small;
        small.map = map;
        small.type = type;
        if (!ComputePageGridShapes(*this, small)) return false;
        const PageGridShapes& s = small.shapes;
        const int64_t n = side;
        const double scale = Echelle.m_denominator;

        double cellW = 0, cellH = 0;
        // Cell size of the large grid for this side; false ends the creation.
        if (!PAR_CalculerTailleCarreau(s.netWidth, s.netHeight, side, cellW, cellH)) return false;
        int32_t bandPaper = 0;
        GetFormatBandThickness(Format.m_name, bandPaper);
        // Band depth in map units: the side times the format's paper thickness, converted at the
        // atlas scale; side 3 with thickness 10 gives a paper length of 30.
        const double t = PaperToMapLength(map, scale, static_cast<double>(n) * bandPaper);
        // 64-bit: N x W passes 32 bits long before the piece does.
        const int64_t pw = n * s.netWidth / s.cellsAcross;
        const int64_t ph = n * s.netHeight / s.cellsDown;
        // A piece spans one column or row of N small pages: N 3, net width 2000 and 4 cells across
        // give pw 1500. A piece beyond 32 bits, or a cell smaller than one unit, is reported as
        // incoherent.
        if (!fitsInt32(pw) || !fitsInt32(ph) || TruncToInt32(cellW) < 1 || TruncToInt32(cellH) < 1) {
            KvAppMessageBox(m_msgCoherence);
            return false;
        }

        short subC = 0, subB = 0, kind = 0;
        // Subtypes of the cells (CGD) and bands (BGD); if either is missing, the creation ends
        // with a warning.
        if (!IsAtlasSubTypeCorrect(NomAtlas, L"SousTypeCGD", subC, kind))
            throw LargeTileGridWarning{L"IsAtlasSubTypeCorrect C"};
        if (!IsAtlasSubTypeCorrect(NomAtlas, L"SousTypeBGD", subB, kind))
            throw LargeTileGridWarning{L"IsAtlasSubTypeCorrect B"};

        // North-west corner of the box, whatever order its corners are stored in.
        const double x0 = std::min(box.x1, box.x2);
        const double yTop = std::max(box.y1, box.y2);
        // small.oh / small.ov are already reduced by the small band when the
        // band lies inside the overlap.
        const double oh = small.oh, ov = small.ov;
        // Band origins relative to that corner: the east band starts one cell width plus N
        // overlaps past the last column's start, the south band lies below the last row, the west
        // band lies t plus N overlaps to the west, and the north band lies above the top.
        const double eastDx = TruncToInt32(cellW + static_cast<double>(n) * oh);
        const double southDy = TruncToInt32(-cellH - static_cast<double>(n) * ov);
        const double westDx = TruncToInt32(-t - static_cast<double>(n) * oh);
        const double northDy = TruncToInt32(t + static_cast<double>(n) * ov);

        // Sides that get bands; below, the B tile of an oriented atlas moves the outer one.
        bool north = BandeauOnNord, south = BandeauOnSud, west = BandeauOnOuest, east = BandeauOnEst;
        if (AtlasOriente && PageSuffix(number) == L'B') {
            // The B tile of a spread carries its outer band on the other side.
            if (OrientAtlas == kOrientPortrait) {
                west = false;
                east = BandeauOnOuest;
            } else if (OrientAtlas == kOrientPaysage) {
                north = false;
                south = BandeauOnNord;
            }
        }

        const int32_t ti = TruncToInt32(t), cw = TruncToInt32(cellW), chh = TruncToInt32(cellH);
        const int32_t cellMoves[8] = {cw, 0, 0, -chh, -cw, 0, 0, chh};
        const int32_t pwi = static_cast<int32_t>(pw), phi = static_cast<int32_t>(ph);
        // North and south pieces are one column wide and t deep; west and east pieces are t wide
        // and one row tall.
        const int32_t nsMoves[8] = {pwi, 0, 0, -ti, -pwi, 0, 0, ti};
        const int32_t weMoves[8] = {ti, 0, 0, -phi, -ti, 0, 0, phi};

        const FieldSlot cNumCarro = ResolveField(map, type, subC, L"ChampCGDNumCarro");
        const FieldSlot cNumTuile = ResolveField(map, type, subC, L"ChampCGDNumTuile");
        const FieldSlot cIndent = ResolveField(map, type, subC, L"ChampCGDIndentInterne");
        const FieldSlot bNumBordure = ResolveField(map, type, subB, L"ChampBGDNumBordure");
        const FieldSlot bNumTuile = ResolveField(map, type, subB, L"ChampBGDNumTuile");
        const FieldSlot bIndent = ResolveField(map, type, subB, L"ChampBGDIndentInterne");

        // A single bulk-creation scope covers every band and cell created below.
        xgo::BulkCreationScope bulk(map);
        // One record per kind is reused: the tile number and key are set once, and only the label
        // or cell number changes from object to object.
        xgo::RecordScope cellRecord(map, type, subC);
        xgo::RecordScope bandRecord(map, type, subB);
        SetRecordField(map, cellRecord.get(), cNumTuile, number);
        SetRecordField(map, cellRecord.get(), cIndent, key);
        SetRecordField(map, bandRecord.get(), bNumTuile, number);
        SetRecordField(map, bandRecord.get(), bIndent, key);
        // A band is labelled with its column number or its row letters.
        auto piece = [&](double x, double y, const int32_t* moves, const std::wstring& label) {
            SetRecordField(map, bandRecord.get(), bNumBordure, label);
            XgoCreateObjectExt(map, type, subB, TruncToInt32(x), TruncToInt32(y), 4, moves, bandRecord.get());
        };

        // Bands are placed only along the edges: north for row 0, south for the last row, west for
        // column 0, east for the last column. A 4 x 3 grid with all four bands gives 4 + 4 + 3 + 3
        // = 14 bands and 12 cells.
        const int32_t nx = s.cellsAcross, ny = s.cellsDown;
        for (int32_t c = 0; c < nx; ++c) {
            const std::wstring column = GEN_NumeroColonne(c, nx, number);
            for (int32_t r = 0; r < ny; ++r) {
                const std::wstring letters = GEN_LettresLigne(r, ny, number);
                if (r == 0 && north) piece(x0 + double(c) * pwi, yTop + northDy, nsMoves, column);
                if (r == ny - 1 && south)
                    piece(x0 + double(c) * pwi, yTop + southDy - double(r) * phi, nsMoves, column);
                if (c == 0 && west) piece(x0 + westDx, yTop - double(r) * phi, weMoves, letters);
                if (c == nx - 1 && east) piece(x0 + double(c) * pwi + eastDx, yTop - double(r) * phi, weMoves, letters);

                // Cell number: the row letters followed by the column, both also derived from the
                // tile number.
                SetRecordField(map, cellRecord.get(), cNumCarro, letters + column);
                // A cell that cannot be created ends both loops through the warning handler.
                if (!XgoCreateObjectExt(map, type, subC, TruncToInt32(x0 + c * cellW), TruncToInt32(yTop - r * cellH),
                                        4, cellMoves, cellRecord.get()))
                    throw LargeTileGridWarning{L"XgoCreateObjectExt"};
            }
        }
        return true;
    } catch (const LargeTileGridWarning& w) {
        KvExceptWarn(w.text).Show();
        return false;
    } catch (const KvExcept& e) {
        e.Show();
        return false;
    } catch (const KvSilentAbort&) {
        // Ends without any message.
        return false;
    } catch (...) {
        // Any other exception gets a generic message and then false.
        KvAppMessageBox(L"exception dans la creation du carroyage Grande tuile");
        return false;
    }
}
