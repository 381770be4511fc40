/*
 * Parses style-file text into StyleRules, writes them back as text and merges two rule sets.
 * parseStyleRules reads line by line: a header opens a Section, `scale` sets the reference scale,
 * and every other line goes through words() and then parseRule(). The value helpers number, colour
 * and colourWidth throw StyleFileError with the line number through fail(). Sections are then
 * resolved against the map's schema, named sections before kind sections, into one SubtypeRules
 * per Type\Subtype pair. writeStyleRules emits only full section names, so its output parses back
 * without a type name.
 */
#include "xgo/session/StyleRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "xgo/engine/Map.h"

namespace xgo {

namespace {

// Hatch names in order; a rule's hatch value is the index here plus 2, so "horizontal" is 2 and
// "diagcross" 7, and writeStyleRules reads the name back with hatch - 2.
const char* const kHatches[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};

[[noreturn]] void fail(int line, const std::string& why) {
    throw StyleFileError("ligne " + std::to_string(line) + " : " + why);
}

std::string trim(const std::string& s) {
    // Returns empty when the text holds only spaces, tabs or carriage returns.
    const auto a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Words of a rule line; a quoted text is one word, `\"` and `\\` escaped.
std::vector<std::string> words(const std::string& line, int no) {
    std::vector<std::string> out;
    std::string word;
    // inWord marks that a word has started, even an empty quoted one, so `""` yields an empty
    // word, and a quote in mid-word as in legend="Route principale" joins the rest into that word
    // with the quote marks dropped.
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A backslash takes the next character as it is; a backslash that ends the line is
            // kept as a plain character.
            if (c == '\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) out.push_back(word), word.clear(), inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // A quote still open at the end of the line is an error, not a word running to the end.
    if (quoted) fail(no, "guillemet non fermé");
    if (inWord) out.push_back(word);
    return out;
}

double number(const std::string& text, int no, double lo, double hi) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod must consume the whole text; the negated range test also rejects NaN, and both bounds
    // are inclusive.
    if (text.empty() || *end != '\0' || !(v >= lo && v <= hi)) fail(no, "nombre attendu : \"" + text + "\"");
    return v;
}

Colour colour(const std::string& text, int no) {
    // Needs exactly '#' and six hex digits, so "#FFF" or a name such as "red" fails.
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        fail(no, "couleur #RRGGBB attendue : \"" + text + "\"");
    // set marks the colour as given, so an explicit #000000 is told apart from no colour.
    return {std::uint32_t(std::stoul(text.substr(1), nullptr, 16)), true};
}

// "#RRGGBB/W": a colour and a width (mm).
void colourWidth(const std::string& text, int no, Colour& c, double& width) {
    // Everything after the first slash is the width, 0 to 100 mm: "#F9B29C/1.2" gives colour
    // 0xF9B29C and width 1.2.
    const auto slash = text.find('/');
    if (slash == std::string::npos) fail(no, "couleur/largeur attendue : \"" + text + "\"");
    c = colour(text.substr(0, slash), no);
    width = number(text.substr(slash + 1), no, 0.0, 100.0);
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    // getline drops a trailing empty item: "a,b," gives two items, while ",a" gives an empty first
    // item.
    while (std::getline(in, item, sep))
        out.push_back(item);
    return out;
}

// w is never empty here, since parseStyleRules skips empty word lists. The first word is the
// condition and the rest are properties in any order; a repeated property overwrites the earlier
// one, except dash, whose lengths accumulate.
StyleRule parseRule(const std::vector<std::string>& w, int no) {
    StyleRule r;
    if (w[0] != "*") {
        const auto eq = w[0].find('=');
        // The field name cannot be empty, so "=x" fails as well as a word without '='.
        if (eq == std::string::npos || eq == 0) fail(no, "condition champ=valeurs ou * attendue : \"" + w[0] + "\"");
        r.field = w[0].substr(0, eq);
        const std::string values = w[0].substr(eq + 1);
        if (values.empty()) fail(no, "valeurs manquantes après " + r.field + "=");
        // field=* leaves values empty, which StyleRule reads as any non-empty value.
        if (values != "*") r.values = split(values, ',');
    }
    for (std::size_t i = 1; i < w.size(); ++i) {
        const auto eq = w[i].find('=');
        // Without '=' the key is the whole word and the value empty.
        const std::string key = w[i].substr(0, eq), value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        // hidden is the only property taking no value; "hidden=1" falls through to the
        // unknown-property error.
        if (key == "hidden" && eq == std::string::npos) {
            r.hidden = true;
            continue;
        }
        if (eq == std::string::npos) fail(no, "propriété=valeur attendue : \"" + w[i] + "\"");
        if (key == "line") {
            colourWidth(value, no, r.line, r.lineWidth);
        } else if (key == "casing") {
            colourWidth(value, no, r.casing, r.casingWidth);
        } else if (key == "fill") {
            r.fill = colour(value, no);
        } else if (key == "hatch") {
            const auto slash = value.find('/');
            r.hatchColour = colour(value.substr(0, slash), no);
            // Without a slash the whole value is read as the colour and kind stays empty, which
            // matches no name and fails below.
            const std::string kind = slash == std::string::npos ? "" : value.substr(slash + 1);
            for (int k = 0; k < 6; ++k)
                if (kind == kHatches[k]) r.hatch = k + 2;
            if (!r.hatch) fail(no, "hachure inconnue : \"" + kind + "\"");
        } else if (key == "point") {
            colourWidth(value, no, r.point, r.pointSize);
        } else if (key == "dash") {
            for (const std::string& d : split(value, ','))
                r.dash.push_back(number(d, no, 0.01, 100.0));
            // Each length is 0.01 to 100 mm and the count must be even: "dash=2,1" passes,
            // "dash=2,1,0.5" fails.
            if (r.dash.size() % 2) fail(no, "dash : longueurs par paires (trait, espace)");
        } else if (key == "priority") {
            // Truncated toward zero, so priority=2.7 gives 2.
            r.priority = int(number(value, no, -1000, 1000));
        } else if (key == "min-scale") {
            // Scale bounds are denominators of at least 1; the 0 meaning no bound can only be had
            // by leaving the property out.
            r.minScale = number(value, no, 1, 1e9);
        } else if (key == "max-scale") {
            r.maxScale = number(value, no, 1, 1e9);
        } else if (key == "legend") {
            r.legend = value;
        } else if (key == "label") {
            if (value.empty()) fail(no, "label : nom de champ attendu");
            r.labelField = value;
        } else if (key == "label-size") {
            r.labelSize = number(value, no, 0.5, 50.0);
        } else if (key == "label-colour" || key == "label-color") {
            r.labelColour = colour(value, no);
        } else if (key == "label-style") {
            if (value != "bold" && value != "italic" && value != "bolditalic" && value != "normal")
                fail(no, "label-style : bold, italic, bolditalic ou normal");
            // Only substrings are tested, so bolditalic sets both flags and normal sets neither.
            r.labelBold = value.find("bold") != std::string::npos;
            r.labelItalic = value.find("italic") != std::string::npos;
        } else {
            fail(no, "propriété inconnue : \"" + key + "\"");
        }
    }
    return r;
}

std::string hex(const Colour& c) {
    char b[8];
    // The mask keeps six hex digits, so the 8-byte buffer holds "#RRGGBB" and its terminator.
    std::snprintf(b, sizeof b, "#%06X", c.rgb & 0xFFFFFFu);
    return b;
}

std::string num(double v) {
    char b[32];
    // %g keeps six significant digits, so 1.2345678 is written as 1.23457.
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// The inverse of the escaping words() undoes inside quotes.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// 0 marks a named section; only these three exact names are kind sections.
int kindOfSection(const std::string& name) {
    if (name == "*line") return XGO_KIND_LINE;
    if (name == "*surface") return XGO_KIND_SURFACE;
    if (name == "*point") return XGO_KIND_POINT;
    return 0;
}

}  // namespace

// Linear search for the first pair matching both names; parseStyleRules adds each pair once.
const SubtypeRules* StyleRules::find(const std::string& type, const std::string& subtype) const {
    for (const SubtypeRules& s : subtypes)
        if (s.type == type && s.subtype == subtype) return &s;
    return nullptr;
}

double StyleRules::widthFactor(double denominator) const {
    // Non-positive or NaN scales give 1. With reference 5000, 1/20000 gives sqrt(0.25) = 0.5, and
    // 1/1000 gives sqrt(5) ≈ 2.24, clamped to 2.
    if (!(denominator > 0) || !(referenceScale > 0)) return 1.0;
    return std::clamp(std::sqrt(referenceScale / denominator), 0.4, 2.0);
}

StyleRules parseStyleRules(const std::string& text, const Map& map, const std::string& typeName) {
    struct Section {
        std::string name;
        std::vector<StyleRule> rules;
    };
    StyleRules out;
    std::vector<Section> sections;
    std::istringstream in(text);
    std::string raw;
    int no = 0;
    while (std::getline(in, raw)) {
        // Counts every physical line from 1, blank and comment lines included, so errors name the
        // line the user sees.
        ++no;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // "[]" fails the size test; the name is trimmed, so "[ lines ]" names "lines".
            if (line.back() != ']' || line.size() < 3) fail(no, "section [nom] attendue");
            sections.push_back({trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        const std::vector<std::string> w = words(line, no);
        if (w.empty()) continue;
        if (w[0] == "scale") {
            if (w.size() != 2) fail(no, "scale N attendu");
            // A scale line may stand before or inside sections; the last one read wins.
            out.referenceScale = number(w[1], no, 1, 1e9);
            continue;
        }
        // Rules before the first header have no section and fail.
        if (sections.empty()) fail(no, "règle hors de toute section [sous-type]");
        sections.back().rules.push_back(parseRule(w, no));
    }
    const Schema& schema = map.schema();
    const Type* type = schema.typeByName(typeName);
    // Repeated sections for one pair, or a relative and a full name resolving to the same pair,
    // append their rules in file order instead of replacing them.
    auto add = [&](const std::string& t, const std::string& s, const std::vector<StyleRule>& rules) {
        for (SubtypeRules& existing : out.subtypes)
            if (existing.type == t && existing.subtype == s) {
                existing.rules.insert(existing.rules.end(), rules.begin(), rules.end());
                return;
            }
        out.subtypes.push_back({t, s, rules});
    };
    // Named sections first: kind sections take only the subtypes left.
    for (const Section& s : sections) {
        if (kindOfSection(s.name)) continue;
        const auto sep = s.name.find('\\');
        // A backslash splits a full Type\Subtype name; a relative name is dropped when no type
        // name is given.
        if (sep != std::string::npos)
            add(s.name.substr(0, sep), s.name.substr(sep + 1), s.rules);
        else if (!typeName.empty())
            add(typeName, s.name, s.rules);
    }
    for (const Section& s : sections) {
        const int kind = kindOfSection(s.name);
        // Kind sections add nothing when typeName matches no type in the schema.
        if (!kind || !type) continue;
        for (std::size_t i = 0; i < type->subtypeSlots.size(); ++i) {
            // Subtype numbers are slot indices counted from 1; empty slots, virtual subtypes and
            // subtypes of another kind are skipped.
            const Subtype* st = schema.subtype(type->number, int(i + 1));
            // The find also keeps a later section of the same kind off a subtype an earlier one
            // took, so the first [*line] wins.
            if (!st || st->isVirtual || st->kind != kind || out.find(type->name, st->name)) continue;
            add(type->name, st->name, s.rules);
        }
    }
    return out;
}

std::string writeStyleRules(const StyleRules& rules) {
    // The reference scale is always written, so even the default 5000 survives a round trip.
    std::string out = "scale " + num(rules.referenceScale) + "\n";
    for (const SubtypeRules& s : rules.subtypes) {
        // Always the full name, even for subtypes first given by relative name or by kind section.
        out += "[" + s.type + "\\" + s.subtype + "]\n";
        for (const StyleRule& r : s.rules) {
            std::string line;
            if (r.field.empty()) {
                line = "*";
            } else {
                line = r.field + "=";
                // A field with no values is written back as field=*.
                if (r.values.empty()) line += "*";
                for (std::size_t i = 0; i < r.values.size(); ++i)
                    line += (i ? "," : "") + r.values[i];
            }
            if (r.hidden) line += " hidden";
            if (r.line.set) line += " line=" + hex(r.line) + "/" + num(r.lineWidth);
            if (r.casing.set) line += " casing=" + hex(r.casing) + "/" + num(r.casingWidth);
            if (r.fill.set) line += " fill=" + hex(r.fill);
            // hatch is 2 to 7 whenever parseRule set it, matching kHatches.
            if (r.hatch) line += " hatch=" + hex(r.hatchColour) + "/" + kHatches[r.hatch - 2];
            if (r.point.set) line += " point=" + hex(r.point) + "/" + num(r.pointSize);
            if (!r.dash.empty()) {
                line += " dash=";
                for (std::size_t i = 0; i < r.dash.size(); ++i)
                    line += (i ? "," : "") + num(r.dash[i]);
            }
            if (r.priority) line += " priority=" + std::to_string(r.priority);
            if (r.minScale > 0) line += " min-scale=" + num(r.minScale);
            if (r.maxScale > 0) line += " max-scale=" + num(r.maxScale);
            // The quotes wrap the whole word so the legend's spaces and quotes stay in one word
            // when read back.
            if (!r.legend.empty()) line += " " + quoted("legend=" + r.legend);
            if (!r.labelField.empty()) {
                // label-size is written whenever a label is, even at its default 2.5.
                line += " " + quoted("label=" + r.labelField) + " label-size=" + num(r.labelSize);
                if (r.labelColour.set) line += " label-colour=" + hex(r.labelColour);
                if (r.labelBold || r.labelItalic)
                    line +=
                        std::string(" label-style=") + (r.labelBold ? "bold" : "") + (r.labelItalic ? "italic" : "");
            }
            out += line + "\n";
        }
    }
    return out;
}

StyleRules mergeStyleRules(const StyleRules& base, const StyleRules& added) {
    StyleRules out = added;
    // The copy keeps added's reference scale; only the subtype list is rebuilt.
    out.subtypes.clear();
    // Base pairs that added does not define come first in base order, then all of added's; a pair
    // in both keeps only added's rules.
    for (const SubtypeRules& s : base.subtypes)
        if (!added.find(s.type, s.subtype)) out.subtypes.push_back(s);
    out.subtypes.insert(out.subtypes.end(), added.subtypes.begin(), added.subtypes.end());
    return out;
}

}  // namespace xgo
