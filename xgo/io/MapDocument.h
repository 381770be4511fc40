// Map documents: a map saved as one GeoPackage and opened again.
//
// Content of the file (every name is stable, other GIS software reads the
// feature tables):
//   one feature table per subtype holding objects: the subtype's fields
//     (column names in xgo_fields), then xgo_kind, xgo_visible, xgo_outline;
//     the feature id is the object's identifier; geometry in metres
//     (stored coordinates x 10^-precision x metres per unit). Outlines a
//     simple-features geometry cannot carry exactly (a point keeping its
//     former outline, a one-point line) have a null geometry and their
//     stored points in xgo_outline.
//   xgo_map          key / value: format, version, name, unit, precision,
//                    extent, current view, view count, current tab
//   xgo_types, xgo_subtypes, xgo_fields   the schema with its numbers
//   xgo_styles, xgo_object_styles         styles per view and level (0 = base)
//   xgo_label_layers, xgo_tabs, xgo_tab_visibility
//   xgo_documents    sections registered by other subsystems (layouts)
//
// Saving writes a temporary file beside the target and renames it over the
// target only when everything is written: any failure leaves the previous
// file as it was. Opening builds a new map and makes it current; any
// failure closes that map again and leaves the session as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace xgo {
class Map;
}

namespace xgo::io {

inline constexpr int kDocumentVersion = 1;

// The most fields a subtype can have and still be saved: SQLite's 2 000
// columns less the feature table's fid, geom, xgo_kind, xgo_visible and
// xgo_outline, and the one more column of the bulk insert's row source.
inline constexpr std::size_t kMaxDocumentFields = 1994;

struct SaveOptions {
    // Called once the new content is complete, just before it replaces the
    // target; throwing from it abandons the save (used to test failures).
    std::function<void(const std::string& temporaryPath)> beforeReplace;
};

// Throws IoError with a message naming the file and the reason.
void saveMapDocument(Map& map, const std::string& path, const SaveOptions& options = {});

// Opens a document into a new map of the current session (which becomes the
// current map). Throws IoError; the session is then unchanged.
Map& openMapDocument(const std::string& path);

}  // namespace xgo::io
