#pragma once
// The parameters of one atlas and the page geometry that follows from them.
// One CATLAS lives for one command: it is loaded from the atlas's parameter
// object (subtype P), used and discarded.
//
// Units: extent members, net page sizes and page positions are stored
// coordinates and lengths (map units x 10^p, as the host takes them, see
// AtlUnits.h); Debord/DebordV are metres; format lengths are paper
// millimetres.
#include "addon/atlas/AtlFormat.h"
#include "addon/base/AtlasValues.h"

#include <xgo.h>

#include <cstdint>
#include <functional>
#include <string>

// The two orientations by their historical names (texts: OrientationText).
inline constexpr Orientation kOrientPortrait = Orientation::Portrait;
inline constexpr Orientation kOrientPaysage = Orientation::Paysage;

// The add-on's current band position (band outside the overlap): true at
// load, set by the wizard's band position choice. It is only the default
// band position of a new atlas; an existing atlas keeps its own
// (BandeauExterieurDebord, stored in P) for all its pages.
bool GetCurrentBandPosition();
void SetCurrentBandPosition(bool outsideOverlap);

// Largest whole number of metres below `typed` whose map length (`toMap`)
// divides `net`, the quotient printed with three decimals being whole; 0 when
// there is none. Used by the grid calculation for a size that does not fit.
int32_t LargestFittingCellSize(int32_t net, int32_t typed, const std::function<int32_t(int32_t)>& toMap);

// Size of the format `name` of the format list for an orientation:
// (width, height) for portrait, (height, width) otherwise. False when no
// format has that name.
bool GetFormatSize(const std::wstring& name, Orientation orientation, int32_t& first, int32_t& second);
// Band thickness of the format `name`; false when not found.
bool GetFormatBandThickness(const std::wstring& name, int32_t& thickness);

class CATLAS {
public:
    CATLAS();
    virtual ~CATLAS() = default;
    CATLAS(const CATLAS&) = default;
    CATLAS& operator=(const CATLAS&) = default;

    // Messages.
    std::wstring m_msgStructure;  // structure generation failed
    std::wstring m_msgNoMap;      // no map
    std::wstring m_msgNoName;     // no atlas name
    std::wstring m_msgCoherence;  // format, overlap and scale do not fit a page
    std::wstring m_msgNoTestLayout;
    std::wstring m_msgNoTemplate;

    std::wstring NomAtlas;
    Orientation OrientAtlas = Orientation::Unknown;  // stored as "Portrait" or "Paysage"
    AtlFormat Format;
    AtlScale Echelle;
    int32_t Debord = 0;           // horizontal overlap, metres
    int32_t DebordV = 0;          // vertical overlap, metres
    bool AtlasOriente = true;     // no overlap on the binding side
    int32_t NOX = 0;              // extent: smaller X (stored)
    int32_t SEX = 0;              // larger X
    int32_t NOY = 0;              // smaller Y
    int32_t SEY = 0;              // larger Y
    int32_t CarroX = 0;           // grid cells across a page
    int32_t CarroY = 0;           // grid cells down a page
    int32_t PremiereColonne = 0;  // number of the first page column
    int32_t PremiereLigne = 0;    // number of the first page row
    NumberingDirection SensNumerotation = NumberingDirection::Unknown;
    std::wstring MEPPag, MEPTA, MEPME, MEPLeg;
    bool BandeauV_NS = true;  // rows lettered from the north edge
    bool BandeauH_OE = true;  // columns numbered from the west edge
    bool BandeauOnNord = true;
    bool BandeauOnSud = false;
    bool BandeauOnEst = false;
    bool BandeauOnOuest = true;
    bool BandeauExterieurDebord = true;
    XGOMAP Carte = nullptr;

    // ---- management ----
    // Loads every stored member from the atlas's P object (found by
    // ChampPNomAtlas = NomAtlas). Nothing changes when there is none.
    void GST_LireAtlas();
    // True when the map holds a complete structure for this atlas. Shows the
    // name or map message (with the trace name) when either is missing.
    bool GST_IsAtlasValid();
    // Shows this atlas's pages, cells and label layers, hides those of the
    // other atlases of the map and every band and large-tile cell subtype.
    void GST_Activer();

    // ---- parameters and geometry ----
    // Net ground size of one page (stored length). orientedText is "Oui" or
    // "Non". The band position does not change it.
    void PAR_CalculerTailleUtile(const std::wstring& orientedText, int32_t& netHeight, int32_t& netWidth);
    // Completes the grid cells from what was typed (counts or sizes in metres)
    // and rewrites all four texts. False when the calculation failed; throws
    // the silent abort (after its message) without a map.
    bool PAR_CalculerNbCarro(std::wstring& countAcross, std::wstring& countDown, std::wstring& sizeAcross,
                             std::wstring& sizeDown);
    // Rectangle (x1, y1, x2, y2, map units) -> ordered stored coordinates.
    bool PAR_CalculerEmprise(const int32_t rect[4], int32_t& xMin, int32_t& yMin, int32_t& xMax, int32_t& yMax);

    // Whether a page of these parameters can be cut into its grid (ground
    // left after the overlaps and bands, cells at least one stored unit):
    // the check generation makes, with the same coherence message.
    bool PAR_VerifierPage();
    // Page grid of the extent for a net page size (stored): columns and
    // rows. False (0, 0) without a map or with a size that is not positive.
    bool PAR_CalculerGrille(int32_t netWidth, int32_t netHeight, int32_t& columns, int32_t& rows) const;
    // North-west corner (stored) of the page in column c, row r (0-based
    // from the west and the north).
    XGOPOINT PAR_OriginePage(int32_t column, int32_t row, int32_t netWidth, int32_t netHeight) const;
    // Extent really covered by the grid: SEX and NOY (stored) after generation.
    void PAR_EmpriseCouverte(int32_t columns, int32_t rows, int32_t netWidth, int32_t netHeight, int32_t& sex,
                             int32_t& noy) const;

    // ---- creation and generation (Generation.cpp, BandsAndCells.cpp) ----
    // The wizard's whole sequence: removes an atlas of the same name, creates
    // the structure when missing, the P object and the pages, activates the
    // atlas and offers a test page. False (after "Abandon de la création de
    // l'Atlas") when a step failed.
    bool CRE_CreerAtlas();
    // Type, seven subtypes, their fields, default appearance and the four
    // label layers of NomAtlas in Carte.
    bool CRE_GenererStructure();
    // One label layer: layer `layerKey` showing field `fieldKey` of subtype `subtypeKey`.
    bool GEN_CreateVirtualCouche(const std::wstring& subtypeKey, const std::wstring& layerKey,
                                 const std::wstring& fieldKey);
    // The P object carrying these parameters (fields filled by
    // CRE_RenseignerAttributsAtlas). False after its message on failure.
    bool CreateAtlasPObject();
    // Every page of the extent with its number, neighbours, bands and cells;
    // writes the covered extent into the P object. False on failure (the
    // objects made so far stay).
    bool GEN_CreerTuiles();
    // The checks GEN_CreerTuiles makes before it changes anything (page
    // shapes, grid size, subtypes), with the same messages: true when the
    // pages of the extent can be made. Nothing in the map changes.
    bool GEN_VerifierTuiles();
    // Number of the page in column c, row r (0-based) for SensNumerotation.
    std::wstring GEN_NumeroPage(int32_t firstColumn, int32_t firstRow, int32_t column, int32_t row) const;
    // Prints the first page with the page layout template.
    void GEN_ImprimerPageTest();
    // Bands and cells of one page (box: stored coordinates from
    // XgoGetObjectBox). False when a subtype is missing or a cell could not
    // be created.
    bool GEN_CreerBandeauxEtCarreaux(XGOOBJECT* page, const XGORECT& box, const std::wstring& pageStatusText);
    // Labels of grid row r of `rowCount` and column c of `columnCount`. The
    // last character of `suffix` (a suffix or a whole page number) tells an
    // A page from a B page of a spread.
    std::wstring GEN_LettresLigne(int32_t row, int32_t rowCount, const std::wstring& suffix) const;
    std::wstring GEN_NumeroColonne(int32_t column, int32_t columnCount, const std::wstring& suffix) const;

    // ---- large tiles (addon/tiles/LargeTile.cpp) ----
    // Rectangle of the atlas type and subtype from its north-west corner
    // (stored). Null when the host refuses it or it does not fit 32-bit
    // coordinates.
    XGOOBJECT* GEN_CreerGrandeTuile(int64_t west, int64_t north, int64_t height, int64_t width, short type,
                                    short subtype);
    // Bands (BGD) and cells (CGD) of a large tile of side `side` small tiles
    // whose fields are written (number, ring corners); box from
    // XgoGetObjectBox. Every length of a small page's grid taken `side`
    // times. False after its warning when something is missing or refused.
    bool GEN_CreerBandeauxEtCarreauxGD(XGOOBJECT* tile, const XGORECT& box, int32_t side);

    // Ground size (stored length, not yet truncated) of one grid cell of a tile
    // made of `tileSide` x `tileSide` small pages: the net size is taken to
    // whole paper millimetres, divided by the cell count, and brought back:
    // cellW = PaperToMapLength(S, N x (MapToPaperLength(W) div CarroX)).
    // False without a map, with a cell count that is not positive or with a
    // unit the host does not know.
    bool PAR_CalculerTailleCarreau(int32_t netWidth, int32_t netHeight, int32_t tileSide, double& cellWidth,
                                   double& cellHeight) const;

private:
    double precisionScale() const;
};
