#pragma once
// Bitmaps of the add-on's dialogs, drawn on demand. Ids in
// AtlasDialogTemplates.h and TileDialogTemplates.h (the folder chooser's
// tree images).
#include <QImage>

#include <vector>

// The bitmap resource `id`; a null image when the add-on has none.
QImage AtlasBitmap(int id);

// Every bitmap id the add-on draws.
const std::vector<int>& AtlasBitmapIds();
