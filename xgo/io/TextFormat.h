// The host's own text format for objects (XgoExportSelectionText /
// XgoImportText). One record a line, fields separated by a tab, in the
// platform's ANSI code page:
//
//   XGOTEXT <tab> 1                                  header and version
//   UNIT <tab> dm <tab> 0                            unit symbol, precision
//   SUBTYPE <tab> n <tab> type <tab> subtype <tab> kind <tab> field count
//   FIELD <tab> n <tab> name <tab> field type code   (field count lines)
//   OBJECT <tab> n <tab> kind <tab> value 1 ... value k <tab> x,y;x,y;...
//   END <tab> object count
//
// Subtypes are numbered from 1 in the file; an object names its subtype's
// number, carries every field of it (k values) and its outline in stored
// coordinates. Its kind is the subtype's, or 1 for a point made from an
// outline. Inside names and values "\\" is a backslash, "\t" a tab, "\n" a
// line feed and "\r" a carriage return; any other backslash sequence is an
// error. Lines end with LF (CRLF accepted).
//
// Reading is strict: a bad header, an unknown version, a bad escape, a wrong
// number of values, a bad outline or a missing END line (a truncated file)
// rejects the whole file and the map is left as it was: objects, types,
// subtypes and the fields an import added to subtypes already there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xgo/spatial/Geometry.h"

namespace xgo {
class Map;
}

namespace xgo::io {

inline constexpr int kTextVersion = 1;

// Import option: create the types, subtypes and fields the map lacks.
inline constexpr long kTextCreateSchema = 4;

struct TextSubtype {
    std::string type, subtype;  // UTF-8
    int kind = 0;
    std::vector<std::pair<std::string, int>> fields;  // name (UTF-8), type code
};

struct TextObject {
    std::size_t subtype = 0;  // index in TextContent::subtypes
    int kind = 0;
    std::vector<std::string> values;  // UTF-8, one per field
    std::vector<spatial::Point> points;
};

struct TextContent {
    std::string unit;  // symbol
    int precision = 0;
    std::vector<TextSubtype> subtypes;
    std::vector<TextObject> objects;
};

// Text of the objects (live ones, in the order given), ANSI bytes. Throws
// IoError when a type, subtype or field name has characters the code page
// cannot hold (written as "?", it would name another subtype on import).
std::string writeObjectsText(const Map& map, std::span<const std::uint32_t> objects);

// Parses a whole file (ANSI bytes). Throws IoError "ligne N : reason".
TextContent parseObjectsText(std::string_view bytes);

// Creates the objects in the map, all or nothing. Coordinates are converted
// when the file's unit or precision differ from the map's. Without
// kTextCreateSchema in `options` every subtype and field must exist.
// Throws IoError; the map is then unchanged. Answers the objects created.
std::vector<std::uint32_t> importObjectsText(Map& map, const TextContent& content, long options);

// Files: the selection of the map / a file into the map. Throw IoError.
void exportSelectionTextFile(Map& map, const std::string& path);
std::vector<std::uint32_t> importTextFile(Map& map, const std::string& path, long options);

// Message of the last failed XgoExportSelectionText / XgoImportText of this
// thread (UTF-8), empty after a success.
const std::string& lastTextError();
void setLastTextError(std::string message);

}  // namespace xgo::io
