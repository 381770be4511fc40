// Host operations whose subsystem is not built yet: each answers its failure
// value. Print layouts and printing (xgo/layout/, to come) replace these by
// moving the definitions into their files.
#include "xgo.h"

extern "C" {

// ---- Print layouts and printing --------------------------------------------

long XgoGetFirstLayout(XGOMAP) {
    return 0;
}
long XgoGetNextLayout(XGOMAP, long) {
    return 0;
}
long XgoGetLayoutName(XGOMAP, long, char* buffer, long size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
}
long XgoFindLayout(XGOMAP, const char*) {
    return 0;
}
int XgoDeleteLayout(XGOMAP, long) {
    return 0;
}
XGOLAYOUT XgoOpenLayout(XGOMAP, const char*) {
    return nullptr;
}
long XgoLayoutBlockCount(XGOLAYOUT) {
    return -1;
}
XGOBLOCK XgoLayoutBlockAt(XGOLAYOUT, long) {
    return nullptr;
}
XGOBLOCK XgoFindLayoutBlock(XGOLAYOUT, const char*) {
    return nullptr;
}
long XgoLayoutBlockKind(XGOLAYOUT, XGOBLOCK) {
    return 0;
}
long XgoLayoutBlockName(XGOLAYOUT, XGOBLOCK, char* buffer, long size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return -1;
}
long XgoBlockPropertySize(XGOLAYOUT, XGOBLOCK, long) {
    return 0;
}
int XgoGetBlockProperty(XGOLAYOUT, XGOBLOCK, long, long, void*) {
    return 0;
}
int XgoSetBlockProperty(XGOLAYOUT, XGOBLOCK, long, long, const void*) {
    return 0;
}
int XgoRefreshLayout(XGOLAYOUT, long, long) {
    return 0;
}
int XgoSaveLayoutAs(XGOLAYOUT, const char*) {
    return 0;
}
int XgoPrintLayout(XGOLAYOUT) {
    return 0;
}

}  // extern "C"
