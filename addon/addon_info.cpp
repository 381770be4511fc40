// Anchor of the add-on library; the subsystems live in the subfolders.
const char* OrvalisAddonName() {
    return "OrvalisV47";
}
