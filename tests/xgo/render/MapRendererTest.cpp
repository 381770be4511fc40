/*
 * Renders small maps built through the C API, then checks pixels, label statistics, output sizes
 * and snapshot files from the render functions. The fixture opens a session holding one map with a
 * red-filled surface subtype and a blue line subtype, styled on every level. Objects are then
 * created as squares or straight lines in map coordinates. Tests reach the engine map behind the
 * API handle through the session, and read pixels through at().
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <optional>

#include "tests/support/ScopedSession.h"
#include "tests/support/TempFolder.h"
#include "xgo.h"
#include "xgo/engine/Session.h"
#include "xgo/render/MapRenderer.h"
#include "xgo/session/Services.h"
#include "xgo_host.h"

using namespace xgo;

namespace {

// Compared against Qt::red, Qt::blue and Qt::green in the rendered images.
constexpr int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The optional holds the session so TearDown can end it explicitly.
        map = session.emplace("rendu").map();
        ASSERT_NE(map, nullptr);
        // Surfaces "Quartier" filled red, lines "Rue" blue and 1 mm wide.
        quartier = XgoCreateSubtype(map, L"Ville", L"Quartier", XGO_KIND_SURFACE);
        rue = XgoCreateSubtype(map, L"Ville", L"Rue", XGO_KIND_LINE);
        t = XgoGetTypeNo(map, "Ville");
        // Asking the helper for the existing Rue must give back the same subtype number. The label
        // test later writes field 1 of these streets.
        ASSERT_EQ(
            testsupport::createSubtype(map, L"Ville", L"Rue", XGO_KIND_LINE, {{L"Nom", XGO_FIELD_CHARACTER}}).second,
            rue);
        style(quartier, kRed, 1);
        style(rue, kBlue, 0);
    }
    void TearDown() override { session.reset(); }

    // The same style is applied to levels 1 through 12, so whichever level a render uses shows it.
    void style(short subtype, int32_t colour, int32_t pattern) {
        XGOSTYLE st = XgoGetSubtypeStyle(map, 1, t, subtype);
        XgoSetStyleColor1(st, colour);
        XgoSetStyleColor2(st, colour);
        XgoSetStylePattern(st, pattern);
        XgoSetStyleWidth1(st, 10);
        for (long level = 1; level <= 12; ++level)
            XgoApplyStyleToLevel(map, st, t, subtype, level);
    }
    // Moves are relative steps (right, up, left, down) closing a square whose lower-left corner is
    // (x, y).
    XGOOBJECT* square(short subtype, int x, int y, int side) {
        const int32_t moves[] = {side, 0, 0, side, -side, 0, 0, -side};
        return XgoCreateObject(map, t, subtype, x, y, 4, moves);
    }
    // A 1000-unit region on 100 px gives 10 map units per pixel. at() flips y, so map point (250,
    // 250) is pixel (25, 74).
    render::RenderOptions region100() {
        render::RenderOptions o;
        o.region = {0, 0, 1000, 1000};
        o.width = 100;
        o.height = 100;
        return o;
    }
    // The engine map behind the API handle, as the renderer takes it.
    Map& engineMap() { return *Session::get()->map(map); }
    // Pixel of map position (x, y) in a 100 px image of (0,0)-(1000,1000).
    QColor at(const QImage& img, int x, int y) { return img.pixelColor(x / 10, 99 - y / 10); }

    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
    short t = 0, quartier = 0, rue = 0;
};

// The hidden square covers 600..900, so its middle at 750 must stay white; the 1 mm street at y =
// 700 must cover 705.
TEST_F(RendererTest, DrawsStylesAndHonoursVisibility) {
    square(quartier, 100, 100, 300);  // drawn
    XGOOBJECT* hidden = square(quartier, 600, 100, 300);
    XgoSetObjectVisible(map, hidden, 0);
    const int32_t east[] = {800, 0};
    XgoCreateObject(map, t, rue, 100, 700, 1, east);  // a horizontal street at y = 700

    QImage img = render::renderImage(engineMap(), region100());
    EXPECT_EQ(at(img, 250, 250), QColor(Qt::red));
    EXPECT_EQ(at(img, 750, 250), QColor(Qt::white)) << "hidden object drawn";
    EXPECT_EQ(at(img, 500, 705), QColor(Qt::blue));
    EXPECT_EQ(at(img, 500, 900), QColor(Qt::white));

    // A hidden subtype disappears; an object's own style wins over its subtype's.
    XgoSetSubtypeVisible(map, t, rue, 0);
    XGOSTYLE own = XgoGetSubtypeStyle(map, 1, t, quartier);  // levels keep their red
    XgoSetStyleColor2(own, kGreen);
    XgoSetStylePattern(own, 1);
    XgoApplyStyleToObject(map, XgoHostGetObjectAt(map, 1), own);
    img = render::renderImage(engineMap(), region100());
    EXPECT_EQ(at(img, 500, 705), QColor(Qt::white));
    EXPECT_EQ(at(img, 250, 250), QColor(Qt::green));
}

// The street runs from x 100 to 900 at y 400, crossing the square (100..700) and leaving it before
// 850.
TEST_F(RendererTest, DrawLayersStackWholeLayersPaleTheBaseMapAndTravelWithTheDocument) {
    square(quartier, 100, 100, 600);
    const int32_t east[] = {800, 0};
    XgoCreateObject(map, t, rue, 100, 400, 1, east);  // across the square, then beyond it

    // One layer: lines over surfaces.
    QImage img = render::renderImage(engineMap(), region100());
    EXPECT_EQ(at(img, 400, 405), QColor(Qt::blue));
    // The surfaces on a higher layer: above the street, whatever their kind.
    ASSERT_EQ(XgoGetSubtypeDrawLayer(map, t, quartier), 0);
    // Layer 0 is the default; raising the surfaces to layer 1 puts them over the street inside the
    // square.
    ASSERT_TRUE(XgoSetSubtypeDrawLayer(map, t, quartier, 1));
    img = render::renderImage(engineMap(), region100());
    EXPECT_EQ(at(img, 400, 405), QColor(Qt::red));
    EXPECT_EQ(at(img, 850, 405), QColor(Qt::blue)) << "the street outside the square";
    // Paling the base map leaves the layers above it as they are.
    render::RenderOptions pale = region100();
    // Fading the base layer lightens the street outside the square while its blue channel stays
    // 255; the red square on layer 1 keeps its colour.
    pale.baseFade = 0.6;
    img = render::renderImage(engineMap(), pale);
    EXPECT_EQ(at(img, 400, 405), QColor(Qt::red));
    EXPECT_GT(at(img, 850, 405).lightness(), QColor(Qt::blue).lightness() + 60);
    EXPECT_EQ(at(img, 850, 405).blue(), 255);

    // Layers above XGO_MAX_DRAW_LAYER and an unknown subtype are refused; the getter reports an
    // unknown subtype as -1.
    EXPECT_FALSE(XgoSetSubtypeDrawLayer(map, t, quartier, XGO_MAX_DRAW_LAYER + 1));
    EXPECT_FALSE(XgoSetSubtypeDrawLayer(map, t, 99, 1));
    EXPECT_EQ(XgoGetSubtypeDrawLayer(map, t, 99), -1);
    testsupport::TempFolder folder;
    const std::string path = (folder.path() / "couches.gpkg").string();
    // Saving and reopening checks that the draw layers are stored with the document.
    ASSERT_TRUE(XgoHostSaveDocument(map, path.c_str()));
    XGOMAP reopened = XgoHostOpenDocument(path.c_str());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(XgoGetSubtypeDrawLayer(reopened, t, quartier), 1);
    EXPECT_EQ(XgoGetSubtypeDrawLayer(reopened, t, rue), 0);
}

// Three streets 5 units apart carry the same name, so their labels would overlap; only one may be
// drawn.
TEST_F(RendererTest, LabelLayersWriteTheFieldAndAvoidOverlaps) {
    for (int i = 0; i < 3; ++i) {
        const int32_t east[] = {600, 0};
        XGOOBJECT* o = XgoCreateObject(map, t, rue, 200, 500 + i * 5, 1, east);  // three streets on top of each other
        XGORECORD r = XgoOpenObjectRecord(map, o);
        XgoSetFieldText(map, r, 1, L"Rue de la Paix");
        XgoCommitObjectRecord(map, r);
    }
    render::RenderOptions o = region100();
    // 400 px for 1000 units is 0.4 px per unit. The streets near y 500 fall on row 200 and span
    // columns 80 to 320, the band the dark-pixel loop samples.
    o.width = o.height = 400;
    render::RenderStats stats;
    render::renderImage(engineMap(), o, &stats);
    EXPECT_EQ(stats.labelsDrawn, 0u) << "no label layer yet";

    // The label layer is created for the street subtype and is given field 1, the field the street
    // names were written to.
    XGOLAYER layer = XgoCreateVirtualLayer(map, t, rue, t, 16);
    int32_t field = 1;
    ASSERT_TRUE(XgoSetLayerProperty(layer, 100, 4, &field));
    QImage img = render::renderImage(engineMap(), o, &stats);
    EXPECT_EQ(stats.labelsDrawn, 1u);
    EXPECT_EQ(stats.labelsHidden, 2u);
    // Label ink (black by default) somewhere along the street's middle.
    int dark = 0;
    for (int y = 180; y < 220; ++y)
        for (int x = 120; x < 280; ++x)
            dark += img.pixelColor(x, y).lightness() < 60;
    EXPECT_GT(dark, 20);
}

// Worked size: 10000 by 5000 decimetres at 1:10000 is 100 by 50 mm of paper, and 254 dpi is 10 px
// per mm, giving 1000 by 500 px.
TEST_F(RendererTest, SizeFromScaleAndSnapshotFile) {
    square(quartier, 0, 0, 10000);
    render::RenderOptions o;
    o.region = {0, 0, 10000, 5000};  // 1000 m x 500 m in decimetres
    o.scaleDenominator = 10000;      // 10 cm x 5 cm of paper
    o.dpi = 254;                     // 10 px per mm
    EXPECT_EQ(render::outputSize(engineMap(), o), QSize(1000, 500));
    EXPECT_EQ(render::levelForScale(10000), 4);

    // At 1:1 the same region would need far too many pixels, so outputSize throws instead of
    // returning a size.
    o.scaleDenominator = 1;  // far too large an image
    EXPECT_THROW(render::outputSize(engineMap(), o), std::invalid_argument);
    // A region with no width is refused even when a pixel width is given.
    o.region = {5, 5, 5, 9};
    o.width = 10;
    EXPECT_THROW(render::outputSize(engineMap(), o), std::invalid_argument);

    testsupport::TempFolder folder("xgo_render");
    const std::string dir = folder.path().string();
    const std::string png = dir + "/vue.png";
    render::RenderOptions small = region100();
    // The region lies inside the red square, so the saved file's centre pixel must be red.
    render::writeSnapshot(engineMap(), small, png);
    QImage back(QString::fromStdString(png));
    EXPECT_EQ(back.size(), QSize(100, 100));
    EXPECT_EQ(back.pixelColor(50, 50), QColor(Qt::red));
    // The missing directory is not created; the write fails with runtime_error.
    EXPECT_THROW(render::writeSnapshot(engineMap(), small, dir + "/absent/vue.png"), std::runtime_error);
}

}  // namespace
