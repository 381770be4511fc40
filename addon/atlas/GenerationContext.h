#pragma once
// What a generation run resolves once instead of once per object: host
// numbers of the atlas subtypes and fields, and the page grid's shapes.
// Shared by page generation and band/cell creation only.
#include "addon/atlas/BandsAndCells.h"
#include "addon/atlas/CATLAS.h"
#include <xgo.h>
#include <xgo_scopes.h>

#include <string>

// A field of a subtype, resolved from its setting.
struct FieldSlot {
    long number = 0;
    bool numeric = false;  // integer or real field: written as a whole number
};

struct GenerationContext {
    XGOMAP map = nullptr;
    short type = 0;
    short subtypeD = 0, subtypeB = 0, subtypeC = 0;
    FieldSlot dNomAtlas, dIndent, dNumPage, dEst, dOuest, dNord, dSud, dVisibility;
    FieldSlot bNumBordure, bNumTuile, bIndent;
    FieldSlot cNumCarro, cNumTuile, cIndent;
    PageGridShapes shapes;
    int32_t oh = 0;  // overlaps for the band offsets (stored)
    int32_t ov = 0;
};

// Subtype number and fields of B and C; false (nothing changed) when either
// subtype is missing or has the wrong kind.
bool ResolveBandCellSubtypes(CATLAS& atlas, GenerationContext& context);
// Page grid shapes and overlaps of the set-up: false (after the coherence
// message) when the grid cannot be drawn (no cells, no ground left after the
// overlaps, or cells or pieces thinner than one stored unit).
bool ComputePageGridShapes(CATLAS& atlas, GenerationContext& context);
// Field number and kind of `fieldSetting` in a subtype of the atlas type.
FieldSlot ResolveField(XGOMAP map, short type, short subtype, const wchar_t* fieldSetting);
// Writes a text into an open record the way SetObjectField does.
void SetRecordField(XGOMAP map, XGORECORD record, const FieldSlot& field, const std::wstring& text);
// Bands and cells of one page with everything resolved. `pageStatus` is the
// page's status text in the host's code page.
bool CreateBandsAndCells(CATLAS& atlas, const GenerationContext& context, const std::wstring& pageNumber,
                         const std::wstring& pageIdent, const XGORECT& box, const std::string& pageStatus);
