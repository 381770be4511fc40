#pragma once
// A private drives root (ATLAS_DRIVES_ROOT) in a fresh temporary folder, with
// an empty drive C:; the drive variables of the environment are cleared so
// the user's own settings do not leak in, and cleared again afterwards. The
// mount table (ATLAS_MOUNTS_TABLE) is a file of the folder, absent at first:
// no network share is mounted.
#include <filesystem>

#include "tests/support/TempFolder.h"

namespace testsupport {

class ScopedDrives {
public:
    explicit ScopedDrives(const std::string& prefix = "atlas-drives");
    ~ScopedDrives();
    ScopedDrives(const ScopedDrives&) = delete;
    ScopedDrives& operator=(const ScopedDrives&) = delete;

    // The temporary folder, and the drives root inside it ("drives/C" is C:).
    const std::filesystem::path& folder() const { return m_folder.path(); }
    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path mountsTable() const { return m_folder.path() / "mounts"; }

private:
    TempFolder m_folder;
    std::filesystem::path m_root;
};

}  // namespace testsupport
