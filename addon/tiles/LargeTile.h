#pragma once
// What the two ways of making large tiles share: the grid index texts of a
// ring, page-number lists compared element by element, the large tile's
// fields written in one record, and (as CATLAS members, LargeTile.cpp) the
// large tile's rectangle with its bands (BGD) and cells (CGD).
//
// A large tile of side N covers N x N small tiles; its ring is the frame of
// grid positions just outside that square, its key is "<NO>;<SE>" of the
// ring corners, and its bands and cells carry that key.
#include <xgo.h>

#include <cstdint>
#include <string>

// "%03d%03d" of a grid position (row, column).
std::wstring GridIndexText(int64_t row, int64_t column);
// Row and column of a six-character grid index; false for anything else.
bool ParseGridIndex(const std::wstring& text, int& row, int& column);

// Page-number lists ("a;b;c"): whole elements are compared, so "112" does not
// hold "12" and "10100" does not hold "1010".
bool ListHasNumber(const std::wstring& list, const std::wstring& number);
// Appends with the list separator: an empty list becomes the number.
void AppendToList(std::wstring& list, const std::wstring& number);

// A large tile's own fields (GD subtype). Rows and columns are those of the
// covered square: north-west small tile (row, column), side N.
struct LargeTileFields {
    std::wstring atlasName;
    std::wstring number;
    int64_t row = 0;
    int64_t column = 0;
    int64_t side = 0;
    // Side lists; written only when `withSideLists` is set.
    bool withSideLists = false;
    std::wstring nord, sud, ouest, est;
};

// Writes the fields (name, number, side, the four ring corners, and the side
// lists when asked) in one record. False when the record could not be opened
// or written.
bool WriteLargeTileFields(XGOMAP map, XGOOBJECT* tile, const LargeTileFields& fields);

// The largest positions a grid index can hold: rings of squares reaching
// past them cannot be written.
inline constexpr int kMaxGridIndex = 999;
