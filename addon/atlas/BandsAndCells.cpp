// Border bands (subtype B) and grid cells (subtype C) of the pages.
#include "addon/atlas/BandsAndCells.h"

#include "addon/atlas/AtlUnits.h"
#include "addon/atlas/CATLAS.h"
#include "addon/atlas/GenerationContext.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "platform/codepage/CodePage.h"

#include <cstdio>

namespace {

// Rectangle outline from its north-west corner: (w, 0), (0, -h), (-w, 0), (0, h).
struct Outline {
    int32_t moves[8];
    Outline(int32_t w, int32_t h) : moves{w, 0, 0, -h, -w, 0, 0, h} {}
};

}  // namespace

// Bijective base 26, with A=1 to Z=26. A zero digit becomes 26 and that value is taken off before
// moving to the next power. For example, 28 gives digit 2 "B", leaving 26, then digit 1 "A", so
// "AB". 26 gives "Z", and 0 or a negative value gives an empty string.
std::wstring LettresBase26(int64_t value) {
    std::wstring text;
    int64_t power = 1;  // 26^k
    while (value > 0) {
        int64_t d = (value / power) % 26;
        if (d == 0) d = 26;
        text.insert(text.begin(), static_cast<wchar_t>(L'A' + d - 1));
        value -= d * power;
        if (value > 0 && power > INT64_MAX / 26) break;  // cannot happen for 32-bit rows; keeps the loop finite
        power *= 26;
    }
    return text;
}

// The last character of the page number tells the two pages of a spread apart. The code tests it
// against 'A' and 'B'.
wchar_t PageSuffix(const std::wstring& pageNumber) {
    return pageNumber.empty() ? L'\0' : pageNumber.back();
}

// Offsets place each band's north-west corner relative to the page's first or last cell. In Normal
// mode with cellWidth 500, oh 100 and band 50: eastDx is 600 and westDx is -150. The west band's
// east edge therefore sits oh outside the page, and the north band's south edge sits ov above the
// top.
BandOffsets ComputeBandOffsets(NumberingDirection direction, wchar_t suffix, const PageGridShapes& s, int32_t oh,
                               int32_t ov) {
    BandOffsets o;
    const double t = s.band;
    if (direction == NumberingDirection::Normal) {
        o.eastDx = TruncToInt32(s.cellWidth + oh);
        o.southDy = TruncToInt32(-s.cellHeight - ov);
        o.westDx = TruncToInt32(-t - oh);
        o.northDy = TruncToInt32(t + ov);
    } else if (IsNordSudSpread(direction)) {
        // Landscape spread: the south side is the binding side and the
        // vertical overlap serves every side; the B page (below) carries its
        // north band on its south edge.
        o.southAllowed = false;
        o.eastDx = TruncToInt32(s.cellWidth + ov);
        o.westDx = TruncToInt32(-t - ov);
        // Page A keeps its north band above the page. Any other page gets it netHeight plus ov
        // below the top.
        o.northDy = suffix == L'A' ? TruncToInt32(t + ov) : TruncToInt32(-static_cast<double>(s.netHeight) - ov);
    } else {
        // Portrait spread ("Ouest"/"Est" and anything unknown): the east side
        // is the binding side and the horizontal overlap serves every side;
        // the B page (right) carries its west band on its east edge.
        o.eastAllowed = false;
        o.southDy = TruncToInt32(-s.cellHeight - oh);
        o.northDy = TruncToInt32(t + oh);
        // Page A keeps its west band on the west side. Any other page gets it netWidth plus oh
        // east of the start.
        o.westDx = suffix == L'A' ? TruncToInt32(-t - oh) : TruncToInt32(static_cast<double>(s.netWidth) + oh);
    }
    return o;
}

// ---- CATLAS members -------------------------------------------------------------

std::wstring CATLAS::GEN_LettresLigne(int32_t row, int32_t rowCount, const std::wstring& suffix) const {
    // Rows count from north (row+1) or from south (rowCount-row). With 5 rows, row 0 is "A" from
    // the north and "E" from the south. The B page of a north-south spread reverses the direction.
    bool fromNorth = BandeauV_NS;
    if (IsNordSudSpread(SensNumerotation) && PageSuffix(suffix) == L'B') fromNorth = !fromNorth;
    const int64_t value = fromNorth ? int64_t(row) + 1 : int64_t(rowCount) - row;
    return LettresBase26(value);
}

// Columns follow the same rule as the row letters. With 4 columns, column 0 is "1" from the west
// and "4" from the east, and the B page of a west-east spread reverses it.
std::wstring CATLAS::GEN_NumeroColonne(int32_t column, int32_t columnCount, const std::wstring& suffix) const {
    bool fromWest = BandeauH_OE;
    if (IsOuestEstSpread(SensNumerotation) && PageSuffix(suffix) == L'B') fromWest = !fromWest;
    const int64_t value = fromWest ? int64_t(column) + 1 : int64_t(columnCount) - column;
    return std::to_wstring(value);
}

// Page number and ident are read from the page's fields and copied onto every band and cell.
// Shapes are computed before the subtypes are resolved, and either failure stops creation before
// any object is made.
bool CATLAS::GEN_CreerBandeauxEtCarreaux(XGOOBJECT* page, const XGORECT& box, const std::wstring& pageStatusText) {
    GenerationContext context;
    context.map = Carte;
    context.type = GetAtlasTypeNumber();
    std::wstring number, ident;
    GetObjectField(Carte, page, L"ChampDNumPage", number);
    GetObjectField(Carte, page, L"ChampDIndentInterne", ident);
    if (!ComputePageGridShapes(*this, context)) return false;
    if (!ResolveBandCellSubtypes(*this, context)) return false;
    return CreateBandsAndCells(*this, context, number, ident, box, plat::toAnsi(pageStatusText));
}

// ---- shared with page generation ------------------------------------------------

FieldSlot ResolveField(XGOMAP map, short type, short subtype, const wchar_t* fieldSetting) {
    std::wstring name, letter;
    GetTypesSettingPair(fieldSetting, &name, &letter);
    FieldSlot slot;
    // The field number comes from the name in the setting, and numeric status from its type
    // letter. SetRecordField skips a slot numbered 0.
    slot.number = XgoGetFieldNo(map, type, subtype, plat::toAnsi(name).c_str());
    const short kind = FieldTypeFromLetter(letter);
    slot.numeric = kind == XGO_FIELD_INTEGER || kind == XGO_FIELD_REAL;
    return slot;
}

void SetRecordField(XGOMAP map, XGORECORD record, const FieldSlot& field, const std::wstring& text) {
    if (field.number == 0) return;
    // Numeric fields receive the text parsed by DecimalToLong.
    if (field.numeric)
        XgoSetFieldNumber(map, record, field.number, DecimalToLong(text));
    else
        XgoSetFieldText(map, record, field.number, text.c_str());
}

bool ResolveBandCellSubtypes(CATLAS& atlas, GenerationContext& context) {
    short c = 0, b = 0, kind = 0;
    // Both C and B must resolve. Otherwise the structure message is shown and the context is left
    // unfilled.
    if (!IsAtlasSubTypeCorrect(atlas.NomAtlas, L"SousTypeC", c, kind) ||
        !IsAtlasSubTypeCorrect(atlas.NomAtlas, L"SousTypeB", b, kind)) {
        KvAppMessageBox(L"CATLAS::GEN_CreerBandeauxEtCarreaux\n" + atlas.m_msgStructure);
        return false;
    }
    context.subtypeC = c;
    context.subtypeB = b;
    context.cNumCarro = ResolveField(context.map, context.type, c, L"ChampCNumCarro");
    context.cNumTuile = ResolveField(context.map, context.type, c, L"ChampCNumTuile");
    context.cIndent = ResolveField(context.map, context.type, c, L"ChampCIndentInterne");
    context.bNumBordure = ResolveField(context.map, context.type, b, L"ChampBNumBordure");
    context.bNumTuile = ResolveField(context.map, context.type, b, L"ChampBNumTuile");
    context.bIndent = ResolveField(context.map, context.type, b, L"ChampBIndentInterne");
    return true;
}

bool ComputePageGridShapes(CATLAS& atlas, GenerationContext& context) {
    PageGridShapes& s = context.shapes;
    // The net page size depends on whether the atlas is oriented. Overlaps are given in metres and
    // converted to map lengths.
    atlas.PAR_CalculerTailleUtile(atlas.AtlasOriente ? KvText::Oui : KvText::Non, s.netHeight, s.netWidth);
    s.cellsAcross = atlas.CarroX;
    s.cellsDown = atlas.CarroY;
    const double scale = atlas.Echelle.m_denominator;

    int32_t oh = 0, ov = 0;
    MetresToMapLength(atlas.Carte, atlas.Debord, oh);
    MetresToMapLength(atlas.Carte, atlas.DebordV, ov);

    // A grid without cells, a page without ground or a scale of 0 cannot be
    // cut into cells; say so instead of dividing by zero.
    const bool usable = s.cellsAcross > 0 && s.cellsDown > 0 && s.netWidth > 0 && s.netHeight > 0 && scale > 0 &&
                        s.netWidth / s.cellsAcross >= 1 && s.netHeight / s.cellsDown >= 1;
    if (!usable) {
        KvAppMessageBox(atlas.m_msgCoherence);
        return false;
    }

    int32_t paperW = 0, paperH = 0, band = 0;
    // Cell size takes a round trip through paper units. The net map length goes to paper, is
    // divided by the cell count in integer paper units, and comes back, so cells are whole paper
    // units. Band pieces instead use integer division of the map length: a net width of 4000
    // across 3 cells gives pieces of 1333.
    MapToPaperLength(atlas.Carte, scale, s.netWidth, paperW);
    MapToPaperLength(atlas.Carte, scale, s.netHeight, paperH);
    s.cellWidth = PaperToMapLength(atlas.Carte, scale, paperW / s.cellsAcross);
    s.cellHeight = PaperToMapLength(atlas.Carte, scale, paperH / s.cellsDown);
    GetFormatBandThickness(atlas.Format.m_name, band);
    s.band = PaperToMapLength(atlas.Carte, scale, band);
    s.pieceWidth = s.netWidth / s.cellsAcross;
    s.pieceHeight = s.netHeight / s.cellsDown;
    if (TruncToInt32(s.cellWidth) < 1 || TruncToInt32(s.cellHeight) < 1) {
        KvAppMessageBox(atlas.m_msgCoherence);
        return false;
    }

    // A band inside the overlap takes the outer part of the overlap strip.
    if (!atlas.BandeauExterieurDebord) {
        // The overlap shrinks by the band thickness. With oh 100 and band 30, oh becomes 70, and
        // the Normal west offset -band-oh becomes -100, so the band spans the outermost 30 units
        // of the 100-unit strip.
        oh = TruncToInt32(oh - s.band);
        ov = TruncToInt32(ov - s.band);
    }
    context.oh = oh;
    context.ov = ov;
    return true;
}

bool CreateBandsAndCells(CATLAS& atlas, const GenerationContext& context, const std::wstring& pageNumber,
                         const std::wstring& pageIdent, const XGORECT& box, const std::string& pageStatus) {
    XGOMAP map = context.map;
    const PageGridShapes& s = context.shapes;
    const int32_t nx = s.cellsAcross, ny = s.cellsDown;
    // The box and every length are stored units: no scaling on the way.
    const double x0 = box.x1;
    const double yTop = box.y2;

    const BandOffsets o = ComputeBandOffsets(atlas.SensNumerotation, PageSuffix(pageNumber), s, context.oh, context.ov);
    const int32_t t = TruncToInt32(s.band);
    const Outline cell(TruncToInt32(s.cellWidth), TruncToInt32(s.cellHeight));
    const Outline northSouth(s.pieceWidth, t);
    const Outline westEast(t, s.pieceHeight);

    // One record per subtype is reused for every object. Page number and ident are set once, and
    // only the border number or cell label changes per object.
    xgo::BulkCreationScope bulk(map);
    xgo::RecordScope cellRecord(map, context.type, context.subtypeC);
    xgo::RecordScope bandRecord(map, context.type, context.subtypeB);
    SetRecordField(map, cellRecord.get(), context.cNumTuile, pageNumber);
    SetRecordField(map, cellRecord.get(), context.cIndent, pageIdent);
    SetRecordField(map, bandRecord.get(), context.bNumTuile, pageNumber);
    SetRecordField(map, bandRecord.get(), context.bIndent, pageIdent);

    auto piece = [&](double x, double y, const Outline& shape, const std::wstring& label) {
        SetRecordField(map, bandRecord.get(), context.bNumBordure, label);
        XgoCreateObjectExt(map, context.type, context.subtypeB, TruncToInt32(x), TruncToInt32(y), 4, shape.moves,
                           bandRecord.get());
    };

    const std::string cellStatus = plat::toAnsi(L" [génération des carreaux (colonne: ");
    const std::string of = plat::toAnsi(L" sur ");
    const std::string rowText = plat::toAnsi(L") (ligne: ");
    std::string status;
    status.reserve(pageStatus.size() + 96);
    // South and east bands also need the spread's permission, since the binding side carries none.
    const bool north = atlas.BandeauOnNord, south = atlas.BandeauOnSud && o.southAllowed;
    const bool west = atlas.BandeauOnOuest, east = atlas.BandeauOnEst && o.eastAllowed;

    // Columns are the outer loop and rows the inner, and the status line is rebuilt for every
    // cell. Band pieces are cut per cell along the edges: north on row 0, south on the last row,
    // west on column 0, east on the last column.
    for (int32_t c = 0; c < nx; ++c) {
        const std::wstring number = atlas.GEN_NumeroColonne(c, nx, pageNumber);
        for (int32_t r = 0; r < ny; ++r) {
            const std::wstring letters = atlas.GEN_LettresLigne(r, ny, pageNumber);

            status.assign(pageStatus);
            status += cellStatus;
            status += std::to_string(c + 1) + of + std::to_string(nx) + rowText + std::to_string(r + 1) + of +
                      std::to_string(ny) + ")]";
            XgoSetStatusText(map, status.c_str());

            if (r == 0 && north) piece(x0 + double(c) * s.pieceWidth, yTop + o.northDy, northSouth, number);
            if (r == ny - 1 && south)
                piece(x0 + double(c) * s.pieceWidth, yTop + o.southDy - double(r) * s.pieceHeight, northSouth, number);
            if (c == 0 && west) piece(x0 + o.westDx, yTop - double(r) * s.pieceHeight, westEast, letters);
            if (c == nx - 1 && east)
                piece(x0 + o.eastDx + double(c) * s.pieceWidth, yTop - double(r) * s.pieceHeight, westEast, letters);

            // The cell label is the row letters followed by the column number, for example "B3".
            SetRecordField(map, cellRecord.get(), context.cNumCarro, letters + number);
            // Cells are placed by cellWidth and cellHeight, while bands are placed by the piece
            // sizes. The first cell that cannot be created is reported and stops the loop.
            if (!XgoCreateObjectExt(map, context.type, context.subtypeC, TruncToInt32(x0 + c * s.cellWidth),
                                    TruncToInt32(yTop - r * s.cellHeight), 4, cell.moves, cellRecord.get())) {
                KvAppMessageBox(L"CATLAS::GEN_CreerBandeauxEtCarreaux\nLe carreau " + letters + number +
                                L" de la tuile " + pageNumber + L" n'a pu être créé.");
                return false;
            }
        }
    }
    return true;
}
