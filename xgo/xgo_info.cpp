// Anchor of libxgo; the engine lives in the subfolders.
extern "C" const char* XgoLibraryName() {
    return "libxgo";
}
