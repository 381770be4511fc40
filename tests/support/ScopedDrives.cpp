/*
 * Isolates the drive settings of a test. The constructor creates drives/C under a temporary
 * folder, clears every ATLAS_DRIVE_ letter variable and then points the drives root and
 * mount-table variables at that folder. The destructor unsets all of them again.
 */
#include "tests/support/ScopedDrives.h"

#include <stdlib.h>

#include <string>

namespace testsupport {

namespace {

void clearDriveVariables() {
    // Covers the 26 letters A to Z, from ATLAS_DRIVE_A to ATLAS_DRIVE_Z.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        ::unsetenv((std::string("ATLAS_DRIVE_") + letter).c_str());
}

}  // namespace

ScopedDrives::ScopedDrives(const std::string& prefix) : m_folder(prefix), m_root(m_folder / "drives") {
    std::filesystem::create_directories(m_root / "C");
    clearDriveVariables();
    ::setenv("ATLAS_DRIVES_ROOT", m_root.c_str(), 1);
    // No network share but those a test writes into this table.
    ::setenv("ATLAS_MOUNTS_TABLE", mountsTable().c_str(), 1);
}

ScopedDrives::~ScopedDrives() {
    ::unsetenv("ATLAS_DRIVES_ROOT");
    ::unsetenv("ATLAS_MOUNTS_TABLE");
    clearDriveVariables();
}

}  // namespace testsupport
