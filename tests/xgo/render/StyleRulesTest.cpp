// Style rules by attribute value: the file format, drawing by class,
// names along lines, the legend of the classes present, and the map
// document keeping the rules.
#include <gtest/gtest.h>

#include <QImage>
#include <optional>

#include "tests/support/ScopedSession.h"
#include "tests/support/TempFolder.h"
#include "xgo.h"
#include "xgo/engine/Session.h"
#include "xgo/render/Legend.h"
#include "xgo/render/LineLabels.h"
#include "xgo/render/MapRenderer.h"
#include "xgo/session/Services.h"
#include "xgo/session/StyleRules.h"
#include "xgo_host.h"

using namespace xgo;

namespace {

// A polygon from its points (two points alone would also read as a rectangle).
QPolygonF Points(std::initializer_list<QPointF> points) {
    return QPolygonF(QList<QPointF>(points));
}

const char* const kStyle = R"(# roads by class
scale 5000
[Rue]
highway=primary  line=#FF0000/2 casing=#000000/2.6 priority=10 legend="Route principale" label=Nom label-size=2.5
highway=footway  hidden legend="Sentier"
highway=*        line=#0000FF/1 legend="Rue" label=Nom
[*surface]
*                fill=#00FF00 legend="%s"
)";

class StyleRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = session.emplace("regles").map();
        ASSERT_NE(map, nullptr);
        auto [type, rue] = testsupport::createSubtype(
            map, L"Ville", L"Rue", XGO_KIND_LINE, {{L"Nom", XGO_FIELD_CHARACTER}, {L"highway", XGO_FIELD_CHARACTER}});
        t = type, street = rue;
        park = XgoCreateSubtype(map, L"Ville", L"Parc", XGO_KIND_SURFACE);
        file = folder.path() / "villes.style";
        testsupport::writeFile(file, kStyle);
    }
    void TearDown() override { session.reset(); }

    XGOOBJECT* line(int x1, int y1, int x2, int y2, const wchar_t* name, const wchar_t* highway) {
        const int32_t moves[] = {x2 - x1, y2 - y1};
        XGOOBJECT* o = XgoCreateObject(map, t, street, x1, y1, 1, moves);
        XGORECORD r = XgoOpenObjectRecord(map, o);
        if (name) XgoSetFieldText(map, r, 1, name);
        if (highway) XgoSetFieldText(map, r, 2, highway);
        XgoCommitObjectRecord(map, r);
        return o;
    }
    Map& engineMap() { return *Session::get()->map(map); }
    // 1/5000 at 254 dpi (10 px a mm) over (0,0)-(5000,5000) dm: 1000 px.
    render::RenderOptions options() {
        render::RenderOptions o;
        o.region = {0, 0, 5000, 5000};
        o.scaleDenominator = 5000;
        o.dpi = 254;
        return o;
    }
    QColor at(const QImage& img, int x, int y) { return img.pixelColor(x / 5, 999 - y / 5); }

    testsupport::TempFolder folder{"style_rules"};
    std::filesystem::path file;
    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
    short t = 0, street = 0, park = 0;
};

TEST_F(StyleRulesTest, FaultyLinesAreRefusedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"[Rue]\nhighway=primary line=#FF00/1\n", "ligne 2"},
        {"[Rue]\n\n* colour=#FF0000\n", "ligne 3 : propriété inconnue"},
        {"* line=#FF0000/1\n", "ligne 1 : règle hors de toute section"},
        {"[Rue]\n* legend=\"Rue\n", "guillemet non fermé"},
        {"[Rue]\n* dash=1,2,3\n", "par paires"},
        {"[Rue]\nhighway= line=#FF0000/1\n", "valeurs manquantes"},
        {"[Rue]\n* hatch=#FF0000/zigzag\n", "hachure inconnue"},
    };
    for (const Case& c : cases) {
        try {
            parseStyleRules(c.text, engineMap(), "Ville");
            ADD_FAILURE() << c.text;
        } catch (const StyleFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    // A faulty file leaves the map's rules as they were.
    testsupport::writeFile(folder.path() / "faux.style", "[Rue]\n* line=rouge\n");
    EXPECT_EQ(XgoHostApplyStyleFile(map, (folder.path() / "faux.style").c_str(), "Ville"), -1);
    char why[256] = {};
    XgoHostGetStyleError(why, sizeof why);
    EXPECT_NE(std::string(why).find("faux.style, ligne 2"), std::string::npos) << why;
    EXPECT_EQ(Services::current().display(map)->styleRules(), nullptr);
}

TEST_F(StyleRulesTest, ClassesAreDrawnByValueAndTheDocumentKeepsThem) {
    line(500, 1000, 4500, 1000, L"Grande Rue", L"primary");
    line(500, 2500, 4500, 2500, L"Sentier des Pins", L"footway");
    line(500, 4000, 4500, 4000, L"Rue Haute", L"residential");
    line(500, 3200, 4500, 3200, L"Sans classe", nullptr);             // no rule takes it
    ASSERT_EQ(XgoHostApplyStyleFile(map, file.c_str(), "Ville"), 2);  // Rue, and Parc by kind

    QImage img = render::renderImage(engineMap(), options());
    // Away from the names written at the middle of the streets.
    EXPECT_EQ(at(img, 800, 1000), QColor(Qt::red));
    EXPECT_EQ(at(img, 800, 1000 + 57), QColor(Qt::black)) << "casing below the primary road";
    EXPECT_EQ(at(img, 800, 2500), QColor(Qt::white)) << "hidden class drawn";
    EXPECT_EQ(at(img, 800, 3200), QColor(Qt::white)) << "object without a class drawn";
    EXPECT_EQ(at(img, 800, 4000), QColor(Qt::blue));

    // Saved and opened again: the same picture.
    const std::string doc = (folder.path() / "regles.gpkg").string();
    ASSERT_TRUE(XgoHostSaveDocument(map, doc.c_str()));
    XGOMAP again = XgoHostOpenDocument(doc.c_str());
    ASSERT_NE(again, nullptr);
    QImage reopened = render::renderImage(*Session::get()->map(again), options());
    // The same picture; the names' antialiased edges may land a shade apart.
    ASSERT_EQ(reopened.size(), img.size());
    int differing = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            differing += reopened.pixel(x, y) != img.pixel(x, y);
    EXPECT_LT(differing, img.width() * img.height() / 1000) << differing << " pixels differ";
}

TEST_F(StyleRulesTest, NamesFollowTheStreetRepeatAndNeverOverlap) {
    // One street of 4 km in four pieces (drawn at 1/5000: 80 cm of paper),
    // and its second carriageway 5 m away.
    for (int x = 0; x < 40000; x += 10000)
        line(x, 1000, x + 10000, 1000, L"Avenue du Port", L"primary");
    line(0, 1050, 40000, 1050, L"Avenue du Port", L"primary");
    // A slanted street crossing it.
    line(20000, 0, 21000, 2000, L"Rue de la Gare", L"residential");
    ASSERT_GT(XgoHostApplyStyleFile(map, file.c_str(), "Ville"), 0);
    render::RenderOptions o = options();
    o.region = {0, 0, 40000, 2000};
    o.dpi = 100;
    render::RenderStats stats;
    render::renderImage(engineMap(), o, &stats);
    // 80 cm: a name every 7 cm or so on one carriageway, none on the other.
    EXPECT_GE(stats.labelsDrawn, 8u);
    EXPECT_LE(stats.labelsDrawn, 13u);

    // Pieces joined: a street cut into short pieces still carries its name.
    const std::vector<QPolygonF> pieces = {Points({{0, 0}, {10, 0}}), Points({{20, 0}, {10, 0}}),
                                           Points({{20, 0}, {30, 5}}), Points({{50, 50}, {60, 60}})};
    const auto chains = render::joinLines(pieces);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0], Points({{0, 0}, {10, 0}, {20, 0}, {30, 5}}));
    // A straight stretch is read left to right; a bend refuses a long name.
    const render::MeasuredLine bend(Points({{100, 0}, {0, 0}, {0, 100}}));
    auto chord = bend.straightStretch(10, 60, 2);
    ASSERT_TRUE(chord);
    EXPECT_LT(chord->p1().x(), chord->p2().x());
    EXPECT_FALSE(bend.straightStretch(70, 60, 2));
}

TEST_F(StyleRulesTest, LegendListsTheClassesInTheArea) {
    line(500, 1000, 4500, 1000, L"Grande Rue", L"primary");
    line(500, 2500, 4500, 2500, L"Sentier", L"footway");
    line(60000, 4000, 64500, 4000, L"Loin", L"residential");  // outside the area
    const int32_t moves[] = {100, 0, 0, 100, -100, 0, 0, -100};
    XgoCreateObject(map, t, park, 1000, 3000, 4, moves);
    ASSERT_GT(XgoHostApplyStyleFile(map, file.c_str(), "Ville"), 0);
    render::LegendOptions o;
    o.area = spatial::Box{0, 0, 5000, 5000};
    std::vector<std::string> names;
    for (const auto& e : render::legendEntries(engineMap(), o))
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Route principale", "Parc"}));

    // Without rules: the visible subtypes with objects there, by name.
    XgoHostApplyStyleFile(map, nullptr, nullptr);
    names.clear();
    for (const auto& e : render::legendEntries(engineMap(), o))
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Rue", "Parc"}));
    o.leaveOutType = "Ville";
    EXPECT_TRUE(render::legendEntries(engineMap(), o).empty());
}

}  // namespace
