// The OpenStreetMap tags the import keeps: GDAL's OSM driver reads the
// atlas's own config/osmconf.ini instead of its default one, so the tags the
// styles test (highway, railway, waterway, landuse, building, place...)
// become fields instead of being packed into `other_tags`.
#pragma once

#include <optional>
#include <string>

namespace xgo::io {

// While alive, opens of .osm / .pbf files on this thread use the atlas's
// osmconf.ini (when the config folder has one); other files are untouched.
class ScopedOsmConfig {
public:
    explicit ScopedOsmConfig(const std::string& sourcePath);
    ~ScopedOsmConfig();
    ScopedOsmConfig(const ScopedOsmConfig&) = delete;
    ScopedOsmConfig& operator=(const ScopedOsmConfig&) = delete;

private:
    bool set_ = false;
    std::optional<std::string> previous_;
};

// Whether the file is OpenStreetMap data by its name (.osm, .pbf).
bool isOsmFile(const std::string& path);

}  // namespace xgo::io
