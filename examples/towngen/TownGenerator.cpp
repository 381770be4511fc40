/*
 * Builds a deterministic synthetic town in a host map. run() sizes a square street grid from the
 * requested street count, declares the schema and one layer per subtype, and lays out jittered
 * grid nodes. Inside the update and bulk-creation scopes it then creates districts, the river,
 * optional buildings and streets, and after the scopes close it applies styles and label layers.
 * Every random value comes from the one Random seeded from the options and is drawn in a fixed
 * order. makeSchema must run before create(), because it sets the type/subtype pairs, and
 * makeNodes must run before anything that calls node().
 */
#include "TownGenerator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "FrenchNames.h"
#include "platform/codepage/CodePage.h"
#include "xgo_scopes.h"

namespace towngen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBlock = 1000;           // 100 m between streets (decimetres)
constexpr int kOriginX = 6'400'000;    // 640 km east
constexpr int kOriginY = 68'500'000;   // 6850 km north
constexpr double kRiverWidth = 450.0;  // 45 m

// RGB(r, g, b) as the host's colour values.
constexpr int32_t rgb(int r, int g, int b) {
    // Red fills the low byte, green the next and blue the third, so rgb(1, 2, 3) gives 0x030201.
    return int32_t(r | (g << 8) | (b << 16));
}

// A point in map decimetres, kept as doubles until create() rounds it for the host.
struct P {
    double x, y;
};

// Used once per town; its state (grid, nodes, subtype numbers, district objects, summary) is
// shared by the make* steps in the order run() calls them.
class Builder {
public:
    // namer_ keeps a reference to random_, which works because random_ is declared, and so
    // initialised, before namer_.
    Builder(XGOMAP map, const TownOptions& o) : map_(map), o_(o), random_(o.seed), namer_(random_) {}

    TownSummary run() {
        const int streets = std::clamp(o_.streets, 10, 50000);
        // grid_ is the number of blocks per side, so there are grid_+1 grid lines each way; 2000
        // streets give round(sqrt(4000)) = 63, and the minimum of 10 gives 4.
        grid_ = std::max(4, int(std::lround(std::sqrt(2.0 * streets))));
        summary_.townName = "Villeneuve-sur-Vèze";
        makeSchema();
        makeNodes();
        {
            // Every object is created while both scopes are open; they close at the brace, before
            // styling starts.
            xgo::UpdateScope update(map_);
            xgo::BulkCreationScope bulk(map_);
            makeDistricts();
            makeRiver();
            if (o_.buildings) makeBuildings();
            makeStreets();
        }
        makeStyles();
        XgoGetMapExtent(map_, &summary_.extent);
        // The snapshot box is 2*half wide and 1.5*half tall around the unjittered grid centre; for
        // grid 63, half is capped at 7500 dm, giving 15000 by 11250 dm.
        const int half = std::min(grid_ * kBlock / 2, 7500);
        const int cx = kOriginX + grid_ * kBlock / 2, cy = kOriginY + grid_ * kBlock / 2;
        summary_.centre = {cx - half, cy - half * 3 / 4, cx + half, cy + half * 3 / 4};
        return summary_;
    }

private:
    // ---- Schema ---------------------------------------------------------------
    void makeSchema() {
        // One subtype to declare: its geometry kind and the names of its text fields.
        struct Item {
            const wchar_t *type, *subtype;
            short kind;
            std::vector<const wchar_t*> fields;
        };
        const Item items[] = {
            {L"Quartiers", L"Quartier", XGO_KIND_SURFACE, {L"Nom", L"Commune"}},
            {L"Hydrographie", L"Rivière", XGO_KIND_SURFACE, {L"Nom"}},
            {L"Bâti", L"Bâtiment", XGO_KIND_SURFACE, {L"Usage"}},
            {L"Voirie", L"Rue", XGO_KIND_LINE, {L"Nom", L"Commune"}},
        };
        // Each subtype record is followed by its field records, so the subtypes land at indices 0,
        // 3, 5 and 7; the indices read back below depend on these field counts.
        std::vector<SchemaRecord> recs;
        for (const Item& it : items) {
            SchemaRecord s{};
            s.typeName = it.type;
            s.subtypeName = it.subtype;
            s.code = it.kind;
            recs.push_back(s);
            for (const wchar_t* f : it.fields) {
                SchemaRecord r{};
                r.typeName = it.type;
                r.subtypeName = it.subtype;
                r.fieldName = f;
                // Every field is declared as character (text).
                r.code = XGO_FIELD_CHARACTER;
                recs.push_back(r);
            }
        }
        // typeNo and subtypeNo are read back from recs after this call, so the host is expected to
        // fill them in the records it accepts.
        if (!XgoCreateSchema(map_, long(recs.size()), recs.data())) throw std::runtime_error("schéma refusé");
        for (const Item& it : items) {
            if (!XgoCreateSubtypeLayer(map_, it.type, it.subtype, it.kind)) throw std::runtime_error("couche refusée");
        }
        quartier_ = {recs[0].typeNo, recs[0].subtypeNo};
        riviere_ = {recs[3].typeNo, recs[3].subtypeNo};
        batiment_ = {recs[5].typeNo, recs[5].subtypeNo};
        rue_ = {recs[7].typeNo, recs[7].subtypeNo};
    }

    // ---- Street grid -----------------------------------------------------------
    void makeNodes() {
        // Two phases shift the sine waves that bend the rows and columns, so each seed bends them
        // differently.
        const double phase1 = random_.unit() * 2 * kPi, phase2 = random_.unit() * 2 * kPi;
        // (grid_+1)^2 nodes, for example 4096 for grid 63.
        nodes_.assign(std::size_t((grid_ + 1) * (grid_ + 1)), {});
        for (int j = 0; j <= grid_; ++j)
            for (int i = 0; i <= grid_; ++i) {
                // The x offset depends on the row and the y offset on the column, each at most 140
                // + 90 = 230 dm, well under a 1000 dm block. The draws go row by row, so changing
                // the loop order changes every town for a given seed.
                double wx = 140.0 * std::sin(j * 0.31 + phase1) + random_.between(-90, 90);
                double wy = 140.0 * std::sin(i * 0.27 + phase2) + random_.between(-90, 90);
                node(i, j) = {kOriginX + i * double(kBlock) + wx, kOriginY + j * double(kBlock) + wy};
            }
        riverPhase_ = random_.unit() * 2 * kPi;
    }
    // Row-major index; i and j must both stay within [0, grid_].
    P& node(int i, int j) { return nodes_[std::size_t(j * (grid_ + 1) + i)]; }

    // Centre line of the river: 44% of the way up the grid, with a sine wave of amplitude 5% of
    // the width that runs 1.2 periods across it. For grid 63 that is 27720 dm above the origin,
    // plus or minus 3150.
    double riverY(double x) const {
        const double width = grid_ * double(kBlock);
        return kOriginY + width * 0.44 + width * 0.05 * std::sin((x - kOriginX) / width * 2.4 * kPi + riverPhase_);
    }

    // ---- Objects ---------------------------------------------------------------
    XGOOBJECT* create(std::pair<short, short> st, const std::vector<P>& pts) {
        std::vector<int32_t> moves;
        int32_t px = int32_t(std::lround(pts[0].x)), py = int32_t(std::lround(pts[0].y));
        const int32_t x0 = px, y0 = py;
        for (std::size_t k = 1; k < pts.size(); ++k) {
            int32_t x = int32_t(std::lround(pts[k].x)), y = int32_t(std::lround(pts[k].y));
            moves.push_back(x - px);
            moves.push_back(y - py);
            px = x;
            py = y;
        }
        XGOOBJECT* o = XgoCreateObject(map_, st.first, st.second, x0, y0, long(moves.size() / 2), moves.data());
        if (!o) throw std::runtime_error("objet refusé");
        return o;
    }
    // Field numbers follow the order of each subtype's field list in makeSchema (1 Nom, 2 Commune;
    // 1 Usage for buildings). The texts are UTF-8 and are converted for the host, and the record
    // is committed once after all fields are set.
    void setFields(XGOOBJECT* o, std::initializer_list<std::pair<long, std::string>> values) {
        xgo::RecordScope r(map_, o);
        for (const auto& [field, text] : values)
            XgoSetFieldText(map_, r.get(), field, plat::fromUtf8(text).c_str());
        r.commit();
    }

    // round(grid_/11) clamped to 2..8; grid 63 gives 6, so 36 districts.
    int districtsPerSide() const { return std::clamp(int(std::lround(grid_ / 11.0)), 2, 8); }
    std::string communeOf(int di, int dj) const {
        const int k = districtsPerSide();
        // With 2 districts per side all of them belong to the town. Otherwise only inner cells do,
        // and the border cells go to four neighbouring communes: the lowest-x column first
        // (corners included), then the highest-x column, then the lowest-y row and the highest-y
        // row.
        if (k < 3 || (di > 0 && dj > 0 && di < k - 1 && dj < k - 1)) return summary_.townName;
        if (di == 0) return "Montferrand-le-Bas";
        if (di == k - 1) return "Saint-Aubin-des-Prés";
        return dj == 0 ? "Vèze-la-Forêt" : "Les Granges-sur-Vèze";
    }
    std::string communeAt(const P& p) const {
        const int k = districtsPerSide();
        // A point's share of the grid extent picks its cell, clamped so jittered points past the
        // edge still fall in a border cell. For grid 63 and k 6, a point 31500 dm east of the
        // origin gives 0.5*6 = 3.
        int di = std::clamp(int((p.x - kOriginX) / (grid_ * double(kBlock)) * k), 0, k - 1);
        int dj = std::clamp(int((p.y - kOriginY) / (grid_ * double(kBlock)) * k), 0, k - 1);
        return communeOf(di, dj);
    }

    void makeDistricts() {
        const int k = districtsPerSide();
        std::vector<std::string> names = districtNames(random_, std::size_t(k * k));
        // The centre district gets the first name ("Centre-Ville").
        std::vector<std::pair<int, int>> order;
        for (int dj = 0; dj < k; ++dj)
            for (int di = 0; di < k; ++di)
                order.emplace_back(di, dj);
        // Distance from the centre in doubled cell units (2c+1-k), which avoids halves. For k 6
        // the four central cells have distance 2 and come first. Being stable, the sort keeps
        // row-major order among ties, so (2,2) gets the first name and the result is the same
        // every run.
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) {
            auto d = [&](auto c) { return std::abs(2 * c.first + 1 - k) + std::abs(2 * c.second + 1 - k); };
            return d(a) < d(b);
        });
        for (std::size_t n = 0; n < order.size(); ++n) {
            auto [di, dj] = order[n];
            // Integer division makes the cells tile the grid with no gaps: grid 63 and k 6 give
            // columns 0..10, 10..21, and so on.
            int i0 = di * grid_ / k, i1 = (di + 1) * grid_ / k, j0 = dj * grid_ / k, j1 = (dj + 1) * grid_ / k;
            // The ring walks the cell's edge through grid nodes (bottom, right, top backwards,
            // left downwards) and ends on node(i0, j0) again, so it is closed, and neighbouring
            // districts share exactly the same boundary points.
            std::vector<P> ring;
            for (int i = i0; i <= i1; ++i)
                ring.push_back(node(i, j0));
            for (int j = j0 + 1; j <= j1; ++j)
                ring.push_back(node(i1, j));
            for (int i = i1 - 1; i >= i0; --i)
                ring.push_back(node(i, j1));
            for (int j = j1 - 1; j >= j0; --j)
                ring.push_back(node(i0, j));
            XGOOBJECT* o = create(quartier_, ring);
            setFields(o, {{1, names[n]}, {2, communeOf(di, dj)}});
            // Kept so makeStyles can tint each district separately.
            districts_.push_back(o);
            ++summary_.districts;
        }
    }

    void makeRiver() {
        const double width = grid_ * double(kBlock);
        std::vector<P> upper, lower;
        // Samples every half block from 8% before to 8% past the grid, so the river runs beyond
        // the town; it uses no random draws.
        for (double x = kOriginX - 0.08 * width; x <= kOriginX + 1.08 * width; x += kBlock / 2.0) {
            upper.push_back({x, riverY(x) + kRiverWidth / 2});
            lower.push_back({x, riverY(x) - kRiverWidth / 2});
        }
        // The outline is the lower bank left to right, then the upper bank right to left, closed
        // by repeating the first point.
        std::vector<P> ring(lower.begin(), lower.end());
        ring.insert(ring.end(), upper.rbegin(), upper.rend());
        ring.push_back(ring.front());
        setFields(create(riviere_, ring), {{1, "La Vèze"}});
    }

    void makeBuildings() {
        // Six of the ten entries are Habitation, so a uniform pick weights the uses 6:2:1:1.
        static const char* const kUses[] = {"Habitation", "Habitation", "Habitation", "Habitation", "Habitation",
                                            "Habitation", "Commerce",   "Commerce",   "Bureaux",    "Atelier"};
        for (int j = 0; j < grid_; ++j)
            for (int i = 0; i < grid_; ++i) {
                // The block as the box inside its four corners, less the streets.
                const P a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
                // Each side is set back 70 dm from the innermost of its two corners; blocks under
                // 300 dm either way are skipped.
                const double x1 = std::max(a.x, d.x) + 70, x2 = std::min(b.x, c.x) - 70;
                const double y1 = std::max(a.y, b.y) + 70, y2 = std::min(c.y, d.y) - 70;
                if (x2 - x1 < 300 || y2 - y1 < 300) continue;
                const double mid = (x1 + x2) / 2;
                // Skips a block when the river's centre line, taken only at the block's middle x,
                // is closer to the block's centre than half its height plus the river width.
                if (std::abs((y1 + y2) / 2 - riverY(mid)) < (y2 - y1) / 2 + kRiverWidth) continue;  // the river's banks
                // One block in ten stays empty; this draw happens before any house is placed.
                if (random_.between(0, 9) == 0) continue;  // a square or a park
                // Rows of houses along the south and north sides, a few on the others.
                for (int side = 0; side < 4; ++side) {
                    // Sides 0 and 1 are the low-y and high-y rows, sides 2 and 3 the low-x and
                    // high-x columns. The side runs are inset 160 dm at each end, more than the
                    // 140 dm maximum depth, so they never overlap the corner houses of the rows.
                    const bool horizontal = side < 2;
                    const double from = horizontal ? x1 : y1 + 160, to = horizontal ? x2 : y2 - 160;
                    int count = random_.between(horizontal ? 2 : 0, horizontal ? 5 : 2);
                    double pos = from + random_.between(0, 60);
                    // A run stops when fewer than 80 dm remain before its end.
                    for (int n = 0; n < count && pos < to - 80; ++n) {
                        // The 80..170 dm width is cut to the remaining run, so no house passes
                        // `to`.
                        const double w = std::min<double>(random_.between(80, 170), to - pos);
                        const double depth = random_.between(90, 140);
                        double bx1, by1, bx2, by2;
                        if (horizontal) {
                            bx1 = pos, bx2 = pos + w;
                            by1 = side == 0 ? y1 : y2 - depth, by2 = by1 + depth;
                        } else {
                            by1 = pos, by2 = pos + w;
                            bx1 = side == 2 ? x1 : x2 - depth, bx2 = bx1 + depth;
                        }
                        // A closed rectangle of five points.
                        XGOOBJECT* o = create(batiment_, {{bx1, by1}, {bx2, by1}, {bx2, by2}, {bx1, by2}, {bx1, by1}});
                        setFields(o, {{1, kUses[random_.between(0, 9)]}});
                        ++summary_.buildings;
                        // A 10..60 dm gap before the next house.
                        pos += w + random_.between(10, 60);
                    }
                }
            }
    }

    // Streets follow grid lines in runs of a few blocks; every eighth line is
    // an avenue; a ring of boulevards goes round the centre.
    void makeStreets() {
        for (int horizontal = 0; horizontal < 2; ++horizontal)
            for (int line = 0; line <= grid_; ++line) {
                const bool main = line % 8 == 4;
                int start = 0;
                while (start < grid_) {
                    // Avenues run a quarter to a half of the grid plus one block; other streets
                    // run 1..6 blocks.
                    int len = main ? random_.between(grid_ / 4 + 1, grid_ / 2 + 1) : random_.between(1, 6);
                    int end = std::min(grid_, start + len);
                    // An ordinary run that would leave a tail of a single block is stretched to
                    // the edge instead; avenues may still leave one.
                    if (grid_ - end < 2 && !main) end = grid_;
                    std::vector<P> pts;
                    for (int k = start; k <= end; ++k)
                        pts.push_back(horizontal ? node(k, line) : node(line, k));
                    const bool outskirts = line == 0 || line == grid_;
                    // When several roles fit, Main wins over Outskirts, and Outskirts over Short;
                    // a border line can be an avenue when grid_ mod 8 is 4.
                    StreetRole role = main               ? StreetRole::Main
                                      : outskirts        ? StreetRole::Outskirts
                                      : end - start == 1 ? StreetRole::Short
                                                         : StreetRole::Ordinary;
                    addStreet(pts, role);
                    // The next run starts at this run's last node, so the runs along a line join
                    // up without gaps.
                    start = end;
                }
            }
        // The ring.
        const P centre = node(grid_ / 2, grid_ / 2);
        // The ring has 30% of the grid width as its radius (18900 dm for grid 63). It is made of 6
        // arcs of 9 points each, with neighbouring arcs sharing their end points, and its centre
        // is the jittered middle node.
        const double radius = grid_ * kBlock * 0.3;
        const int arcs = 6, steps = 8;
        for (int a = 0; a < arcs; ++a) {
            std::vector<P> pts;
            for (int s = 0; s <= steps; ++s) {
                double t = (a * steps + s) * 2 * kPi / (arcs * steps);
                // A three-lobed wobble of 4% of the radius, reusing the river's phase, so it needs
                // no extra draw.
                double r = radius * (1.0 + 0.04 * std::sin(3 * t + riverPhase_));
                pts.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
            }
            addStreet(pts, StreetRole::Ring);
        }
    }

    void addStreet(const std::vector<P>& pts, StreetRole role) {
        XGOOBJECT* o = create(rue_, pts);
        // The middle point picks the commune; for a two-point street pts.size()/2 is 1, the end
        // point.
        const P mid = pts[pts.size() / 2];
        setFields(o, {{1, namer_.next(role)}, {2, communeAt(mid)}});
        ++summary_.streets;
    }

    // ---- Appearance ------------------------------------------------------------
    void style(std::pair<short, short> st, int32_t c1, int32_t c2, int32_t c3, int32_t pattern, uint16_t w1,
               uint16_t w2) {
        // Sets the subtype's style in the current view and applies it to levels 1 through 12;
        // throws if the host gives no style.
        long view = XgoGetCurrentView(map_);
        XGOSTYLE s = XgoGetSubtypeStyle(map_, view, st.first, st.second);
        if (!s) throw std::runtime_error("style refusé");
        XgoSetStyleColor1(s, c1);
        XgoSetStyleColor2(s, c2);
        XgoSetStyleColor3(s, c3);
        XgoSetStylePattern(s, pattern);
        XgoSetStyleWidth1(s, w1);
        XgoSetStyleWidth2(s, w2);
        for (long level = 1; level <= 12; ++level)
            XgoApplyStyleToLevel(map_, s, st.first, st.second, level);
    }

    void label(std::pair<short, short> st, const char* name, int32_t colour) {
        // The layer is held by LayerScope and checked before use.
        xgo::LayerScope layer(XgoCreateVirtualLayer(map_, st.first, st.second, st.first, 16));
        if (!layer) throw std::runtime_error("couche d'étiquettes refusée");
        int32_t field = 1;  // Nom
        XgoSetLayerProperty(layer.get(), 100, 4, &field);
        short t = 0, s = 0;
        // The label layer has its own type and subtype, which are read back so it can be styled in
        // the single label colour.
        XgoGetLayerTypeSubtype(layer.get(), &t, &s);
        style({t, s}, colour, colour, colour, 1, 1, 0);
        // Named through its own (virtual) subtype, as the host names layers.
        char ownType[256] = {}, ownSubtype[256] = {};
        XgoGetTypeName(map_, t, ownType, sizeof ownType);
        XgoGetSubtypeName(map_, t, s, ownSubtype, sizeof ownSubtype);
        XgoNameVirtualLayer(map_, ownType, ownSubtype, name);
    }

    void makeStyles() {
        style(quartier_, rgb(170, 120, 110), rgb(244, 239, 226), rgb(200, 190, 170), 1, 8, 0);
        style(riviere_, rgb(80, 130, 190), rgb(165, 200, 235), rgb(80, 130, 190), 1, 3, 0);
        style(batiment_, rgb(150, 115, 95), rgb(214, 190, 168), rgb(150, 115, 95), 1, 1, 0);
        style(rue_, rgb(255, 255, 255), rgb(130, 130, 130), rgb(0, 0, 0), 0, 12, 16);
        // Each district its own pastel tint, so that their limits show.
        static const int32_t kTints[] = {rgb(244, 239, 226), rgb(236, 242, 224), rgb(246, 233, 228),
                                         rgb(233, 237, 245), rgb(245, 242, 214), rgb(238, 230, 242)};
        // A single style object is reused: its second colour is changed and applied to each
        // district in turn.
        XGOSTYLE own = XgoGetSubtypeStyle(map_, XgoGetCurrentView(map_), quartier_.first, quartier_.second);
        for (std::size_t n = 0; n < districts_.size(); ++n) {
            // The six tints cycle, so district n gets tint n % 6.
            XgoSetStyleColor2(own, kTints[n % std::size(kTints)]);
            XgoApplyStyleToObject(map_, districts_[n], own);
        }
        // Puts back the subtype's base second colour, which equals kTints[0], the value set at the
        // top of makeStyles.
        XgoSetStyleColor2(own, kTints[0]);
        label(quartier_, "Noms des quartiers", rgb(120, 40, 40));
        label(rue_, "Noms des rues", rgb(30, 30, 30));
    }

    XGOMAP map_;
    TownOptions o_;
    Random random_;
    StreetNamer namer_;
    int grid_ = 0;
    std::vector<P> nodes_;
    double riverPhase_ = 0;
    // (typeNo, subtypeNo) pairs that makeSchema reads back from the host.
    std::pair<short, short> quartier_, riviere_, batiment_, rue_;
    std::vector<XGOOBJECT*> districts_;
    TownSummary summary_;
};

}  // namespace

// Each call builds a fresh Builder, so no state carries from one town to the next, and the same
// options give the same draws.
TownSummary generateTown(XGOMAP map, const TownOptions& options) {
    return Builder(map, options).run();
}

}  // namespace towngen
