#pragma once
// Style rules by attribute value: how the objects of a subtype are drawn,
// labelled and named in the legend according to one of their fields (the
// road hierarchy of OpenStreetMap lives in one subtype, its `highway` field
// telling a motorway from a footpath). A map without rules is drawn with its
// subtype styles only; a subtype with rules is drawn with them alone.
//
// Rules are read from a style file (config/styles/*.style), a text a user
// can copy and edit; the map keeps them in its display state and its
// document keeps their text. Format, one item a line, `#` starts a comment:
//
//   scale 5000                 reference scale of the widths (below)
//   [lines]                    section: a subtype of the type the file is
//   [OSM\lines]                applied to, or a full Type\Subtype name;
//   [*line] [*surface] [*point]  every other subtype of that kind
//   highway=primary,secondary  line=#F9B29C/1.2 casing=#A06A50/1.6 legend="Route principale"
//   building=*                 fill=#D9D0C9 line=#B5A99E/0.1
//   power=line                 hidden
//   *                          line=#888888/0.25
//
// A rule is a condition then properties. Conditions: `field=v1,v2` (the
// field holds one of the values), `field=*` (the field is not empty), `*`
// (every object); in a section the first rule that holds decides. An object
// no rule takes is not drawn. Properties:
//   line=#RRGGBB/W     line (lines) or outline (surfaces), W mm on paper
//   casing=#RRGGBB/W   casing below the line, W its whole width
//   fill=#RRGGBB       surface fill       hatch=#RRGGBB/KIND  (horizontal,
//                      vertical, fdiagonal, bdiagonal, cross, diagcross)
//   dash=D,G[,D,G]     dash and gap lengths, mm     point=#RRGGBB/D  dot of D mm
//   hidden             not drawn          priority=N  drawn above lower N
//   min-scale=N max-scale=N  drawn only from 1/N (max-scale: down to 1/N)
//   legend="text"      the legend's name of the class (none: not in the legend)
//   label=FIELD        writes the field: along lines, at points, inside areas
//   label-size=S (mm)  label-colour=#RRGGBB  label-style=bold|italic|bolditalic
// Widths and dashes are drawn as given at the reference scale and scaled by
// the square root of the ratio of scales elsewhere (kept within 0.4-2
// times), so that 1/2000 and 1/25000 read as well as 1/5000; label sizes
// stay as given.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "xgo.h"

namespace xgo {

class Map;

struct Colour {
    std::uint32_t rgb = 0;  // 0xRRGGBB
    bool set = false;
};

struct StyleRule {
    std::string field;                // empty: every object
    std::vector<std::string> values;  // empty: any value that is not empty
    Colour line, casing, fill, hatchColour, point, labelColour;
    double lineWidth = 0.0, casingWidth = 0.0, pointSize = 0.0;  // mm
    int hatch = 0;                                               // host pattern 2-7; 0 none
    std::vector<double> dash;                                    // mm
    bool hidden = false;
    int priority = 0;
    double minScale = 0.0, maxScale = 0.0;  // denominators; 0: no bound
    std::string legend;                     // UTF-8
    std::string labelField;
    double labelSize = 2.5;  // mm
    bool labelBold = false, labelItalic = false;

    bool shownAt(double denominator) const {
        return !hidden && (minScale <= 0 || denominator >= minScale) && (maxScale <= 0 || denominator <= maxScale);
    }
};

struct SubtypeRules {
    std::string type, subtype;  // UTF-8 names
    std::vector<StyleRule> rules;
};

struct StyleRules {
    double referenceScale = 5000.0;
    std::vector<SubtypeRules> subtypes;

    const SubtypeRules* find(const std::string& type, const std::string& subtype) const;
    // Width factor at a scale (see the file format).
    double widthFactor(double denominator) const;
};

struct StyleFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a style file's text for the subtypes of `typeName` in `map` (relative
// sections and kind sections are resolved against them). Throws
// StyleFileError naming the line of the first fault.
StyleRules parseStyleRules(const std::string& text, const Map& map, const std::string& typeName);
// The rules as a style file with full section names (what documents keep).
std::string writeStyleRules(const StyleRules& rules);
// Rules of `added` take the place of the same subtypes' rules in `base`.
StyleRules mergeStyleRules(const StyleRules& base, const StyleRules& added);

// Map documents keep the rules (section "style-rules"); once per process.
void registerStyleRulesDocumentSection();

}  // namespace xgo
