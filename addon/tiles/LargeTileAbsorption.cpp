/*
 * Holds the cross-reference update entry points of the large tile commands; the batch small-tile
 * update writes an empty associated-large-tile field.
 */
#include "addon/tiles/LargeTileAbsorption.h"

#include "addon/host/FieldAccess.h"

void UpdateRenvoisAfterAbsorption(XGOMAP, long, long) {}
void UpdateBatchLargeTileRenvois(XGOMAP, XGOOBJECT*, long) {}
void UpdateBatchSmallTileRenvois(XGOMAP map, XGOOBJECT* smallTile, long) {
    SetObjectField(map, smallTile, L"ChampDGrandeTuileAssocie", L"");
}
