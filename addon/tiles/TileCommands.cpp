// Tile management commands not written yet: each answers as having done nothing.
#include "addon/tiles/TileCommands.h"

void RunStandaloneGridDialog() {}
void CreateLargeTileFromSelection() {}
int RunConcatBatchDialog() {
    return 0;
}
void ConcatenateAtlasTiles(int) {}
bool DestroySomeAtlasPages() {
    return true;
}
bool DestroyAtlasSelectedPages(const std::wstring&) {
    return true;
}
void RenumTuile() {}
bool ExportAtlasPages() {
    return true;
}
bool ImportAtlasPages() {
    return true;
}
bool UpdateAtlasRenvois(const std::wstring&) {
    return true;
}
