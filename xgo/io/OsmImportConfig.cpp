/*
 * Makes GDAL's OSM driver read the atlas's osmconf.ini for as long as a ScopedOsmConfig lives. It
 * does so only for sources named .osm or .pbf, and only when that file exists. The constructor
 * saves the earlier value of the thread-local option, and the destructor restores it.
 */
#include "xgo/io/OsmImportConfig.h"

#include <cpl_conv.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/registry/Registry.h"
#include "xgo/io/GdalSupport.h"

namespace xgo::io {

namespace {
constexpr const char* kOption = "OSM_CONFIG_FILE";
}

bool isOsmFile(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Lower-cases the extension, so "MAP.PBF" counts too; the cast to unsigned char keeps tolower
    // defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".pbf" || ext == ".osm";
}

ScopedOsmConfig::ScopedOsmConfig(const std::string& sourcePath) {
    if (!isOsmFile(sourcePath)) return;
    std::error_code ec;
    const std::filesystem::path ini = plat::configDirectory() / "osmconf.ini";
    if (!std::filesystem::is_regular_file(ini, ec)) return;
    ensureGdal();
    // previous_ stays empty when the option was unset, so the destructor clears it again instead
    // of restoring a value.
    if (const char* old = CPLGetThreadLocalConfigOption(kOption, nullptr)) previous_ = old;
    CPLSetThreadLocalConfigOption(kOption, ini.string().c_str());
    set_ = true;
}

ScopedOsmConfig::~ScopedOsmConfig() {
    if (set_) CPLSetThreadLocalConfigOption(kOption, previous_ ? previous_->c_str() : nullptr);
}

}  // namespace xgo::io
