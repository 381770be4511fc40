// The layout description file: one <layout> element with the sheet size
// and its blocks, read with the platform's XML service (no network, no
// external entity, no DTD). The format is documented in config/README.md.
//
//   <layout name="Modele_Page_A4_Portrait" width="210" height="297">
//     <text name="NumPage" x="170" y="10" width="30" height="12" size="18"
//           bold="yes" align="centre" border="yes">0000</text>
//     <map name="CartePage" x="10" y="25" width="190" height="262" scale="25000"/>
//     <picture name="Logo" x="10" y="5" width="20" height="15" file="logo.png"/>
//     <rectangle x="5" y="5" width="200" height="287" line-width="0.5"/>
//     <line x="10" y="24" width="190" height="0"/>
//     <scalebar x="10" y="280" width="60" height="8" map="CartePage"/>
//     <northarrow x="185" y="265" width="12" height="18"/>
//   </layout>
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "xgo/layout/Layout.h"

namespace xgo::layout {

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ParsedLayout {
    Layout layout;
    long number = 0;  // the number a map document kept; 0 in a description file
};

// Reads a description (UTF-8 or the encoding it declares). A picture's
// `file` is read from `pictureFolder` (one file name directly inside it,
// which may link to a file of the folder or below, never outside); without
// a folder, pictures must carry their bytes (base64 content). With a folder
// (a description file) every picture must be an image of bounded size
// (PictureCheck.h).
// Throws LayoutError with the reason (and line) on any fault.
ParsedLayout readLayoutXml(const std::string& bytes, const std::optional<std::filesystem::path>& pictureFolder = {});
ParsedLayout readLayoutFile(const std::filesystem::path& path);

// Writes a description that readLayoutXml reads back equal (pictures
// inline); `number` > 0 is kept as an attribute (map documents).
std::string writeLayoutXml(const Layout& layout, long number = 0);

}  // namespace xgo::layout
