// The session's printer: what XgoPrintLayout sends a sheet to. libxgo keeps
// no drawing code (it does not link Qt); a host starts a print run with the
// printer of the print library (xgo/print, XgoHostBeginPrint) and every
// printed layout becomes a sheet of that run. Without a run, printing fails.
#pragma once

#include <string>

#include "xgo/layout/Layout.h"

namespace xgo {
class Map;
}

namespace xgo::layout {

class Printer {
public:
    virtual ~Printer() = default;
    // Draws one sheet of `layout` with the map as it is now (visibility,
    // styles) and answers its number in the run, from 1. Throws
    // std::exception with the reason on failure.
    virtual long printSheet(Map& map, const Layout& layout) = 0;
    // Outline entry for a sheet; a non-empty group nests it under the entry
    // of that title (made on this sheet when missing).
    virtual void addBookmark(long sheet, const std::string& title, const std::string& group) = 0;
    // Link area on a sheet (mm from its top-left corner) to the sheet
    // bookmarked `target`, resolved when the run ends.
    virtual void addLink(long sheet, const Frame& area, const std::string& target) = 0;
    // Number of the last sheet printed in the run, 0 before the first.
    virtual long lastSheet() const = 0;
};

// Process-wide (the printer outlives sessions; its owner removes it).
void setPrinter(Printer* printer);
Printer* currentPrinter();

}  // namespace xgo::layout
