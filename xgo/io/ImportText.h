// Text of imported files as a map keeps it: UTF-8 without control
// characters. Files declare their encoding, and sometimes wrongly (Latin-1
// bytes under a .cpg saying UTF-8); their values may hold line breaks,
// which would add lines to the street index and to every text made from
// the map.
#pragma once

#include <string>
#include <string_view>

namespace xgo::io {

// Printable ASCII only: the common case, kept as it is.
bool printableAscii(std::string_view text);

bool validUtf8(std::string_view text);

enum TextRepair : unsigned { kRecoded = 1, kControls = 2 };

// Makes `text` what the map keeps: bytes that are not UTF-8 are read as
// Windows-1252, and each run of control characters (C0, DEL, C1, U+2028,
// U+2029) becomes one space, none at the ends. Answers what was repaired
// (TextRepair bits, 0 when the text is kept as it came).
unsigned repairText(std::string& text);

}  // namespace xgo::io
