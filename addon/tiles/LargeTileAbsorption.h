#pragma once
// The cross-reference updates the large tile commands run once their large
// tiles exist, through the cross-reference rules (CrossReferences.h).
#include <xgo.h>

// After a large tile absorbed the small tiles of `absorbed`: the absorption
// update of every object of `objects` (all small tiles, then all large tiles).
void UpdateRenvoisAfterAbsorption(XGOMAP map, long objects, long absorbed);

// Batch concatenation: the side lists of `largeTile` from the large tiles of
// `newLargeTiles` only (no small tile is listed).
void UpdateBatchLargeTileRenvois(XGOMAP map, XGOOBJECT* largeTile, long newLargeTiles);

// Batch concatenation: a small tile's association cleared, then the ring rule
// against the large tiles of `newLargeTiles`.
void UpdateBatchSmallTileRenvois(XGOMAP map, XGOOBJECT* smallTile, long newLargeTiles);
