// Where a program finds the files installed with it.
#include "platform/paths/InstallLayout.h"

#include <algorithm>

namespace plat {

namespace fs = std::filesystem;

fs::path programDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

namespace {

// A folder of the install, relative to the programs' folder.
fs::path besidePrograms(const char* relative) {
    const fs::path dir = programDirectory();
    return dir.empty() ? dir : (dir / relative).lexically_normal();
}

bool isInside(const fs::path& path, const fs::path& folder) {
    const fs::path f = folder.has_filename() ? folder : folder.parent_path();  // "build/" is "build"
    return std::mismatch(f.begin(), f.end(), path.begin(), path.end()).first == f.end();
}

}  // namespace

fs::path installedDataDirectory() {
    return besidePrograms(ATLAS_INSTALL_DATA_DIR);
}

fs::path installedAddOnDirectory() {
    return besidePrograms(ATLAS_INSTALL_ADDON_DIR);
}

bool runningFromBuildTree() {
#ifdef ATLAS_BUILD_DIR
    // An installed program never touches the build folder, even inside it.
    std::error_code ec;
    const fs::path program = programDirectory();
    if (program.empty() || fs::is_directory(installedDataDirectory(), ec)) return false;
    const fs::path build = fs::weakly_canonical(ATLAS_BUILD_DIR, ec);
    return !ec && !build.empty() && isInside(program, build);
#else
    return false;
#endif
}

}  // namespace plat
