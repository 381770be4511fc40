#pragma once
// What the two ways of making large tiles share: the large tile's fields
// written in one record, and (as CATLAS members, LargeTile.cpp) the large
// tile's rectangle with its bands (BGD) and cells (CGD). Grid indexes and
// page-number lists are those of the cross-references (CrossReferences.h).
//
// A large tile of side N covers N x N small tiles; its ring is the frame of
// grid positions just outside that square, its key is "<NO>;<SE>" of the
// ring corners, and its bands and cells carry that key.
#include <xgo.h>

#include <string>

// A large tile's own fields (GD subtype). Rows and columns are those of the
// covered square: north-west small tile (row, column), side N.
struct LargeTileFields {
    std::wstring atlasName;
    std::wstring number;
    int row = 0;
    int column = 0;
    int side = 0;
    // Side lists; written only when `withSideLists` is set.
    bool withSideLists = false;
    std::wstring nord, sud, ouest, est;
};

// Writes the fields (name, number, side, the four ring corners, and the side
// lists when asked) in one record. False when the record could not be opened
// or written.
bool WriteLargeTileFields(XGOMAP map, XGOOBJECT* tile, const LargeTileFields& fields);

// Whether the ring of the square (north-west small tile at row, column; side
// N) can be written as grid indexes: three digits, rows and columns 0 to 999.
bool RingFitsGridIndexes(int row, int column, int side);
