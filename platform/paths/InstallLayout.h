#pragma once
// Where a program finds the files installed with it.
//
// Installed (cmake --install, the Debian package), a program lives in
// PREFIX/bin and finds its files beside that folder: the settings, add-on
// list, layouts and styles in PREFIX/share/atlas/config, the add-on modules
// in PREFIX/lib/atlas/addons (cmake/Install.cmake). Run from the build tree
// it uses the build's add-on folder and the source tree's config; an
// installed program never does, even when that tree still exists.
#include <filesystem>

#include "platform/PlatformApi.h"

namespace plat {

// The folder of the running program; empty when it cannot be known.
PLAT_API std::filesystem::path programDirectory();
// True when the running program lies inside the build tree it was built in
// (and not in an install made inside it).
PLAT_API bool runningFromBuildTree();
// PREFIX/share/atlas of the running program (it may not exist; empty when
// the program's folder is unknown).
PLAT_API std::filesystem::path installedDataDirectory();
// PREFIX/lib/atlas/addons of the running program (the same).
PLAT_API std::filesystem::path installedAddOnDirectory();

}  // namespace plat
