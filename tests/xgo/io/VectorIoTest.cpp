/*
 * Drives the C++ import and export functions on the engine map directly, without the host call,
 * and checks the report they return. For each layer the report gives the features read, the
 * objects created and the skipped features with their reasons, along with the coordinate system
 * chosen. GeoJSON in Lambert metres is scaled to decimetre map units, and degrees are projected
 * into the UTM zone of the data's centre or into a given target. Exported subtypes are read back
 * into a new map, and OpenStreetMap layers are imported when the Monaco extract is present. A
 * failure of the file itself throws IoError here instead of returning -1.
 */
#include <fstream>

#include "IoFixture.h"
#include "xgo/io/IoError.h"
#include "xgo/io/VectorExport.h"
#include "xgo/io/VectorImport.h"

using namespace xgo;

namespace {

class VectorIoTest : public IoTest {
protected:
    XGOLOCATION location(XGOMAP m, long i) {
        XGOLOCATION loc{};
        EXPECT_TRUE(XgoGetObjectLocation(m, XgoHostGetObjectAt(m, i), &loc));
        return loc;
    }
    // The type, subtype and field are looked up by name on every call; a failed read leaves an
    // empty string.
    std::wstring field(XGOMAP m, long i, const char* type, const char* subtype, const char* name) {
        short t = XgoGetTypeNo(m, type), s = XgoGetSubtypeNo(m, type, subtype);
        long f = XgoGetFieldNo(m, t, s, name);
        XGORECORD r = XgoOpenObjectRecord(m, XgoHostGetObjectAt(m, i));
        wchar_t buf[256] = {};
        XgoGetFieldText(m, r, f, buf, 256);
        XgoCloseObjectRecord(m, r);
        return buf;
    }
};

TEST_F(VectorIoTest, GeoJsonInMetresIsScaledToTheMapUnitWithAReport) {
    const std::string file = path("rues.geojson");
    std::ofstream(file) << R"({"type":"FeatureCollection",
    "crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::2154"}},
    "features":[
     {"type":"Feature","properties":{"nom":"Rue de la Paix","voies":2,"largeur":7.5},
      "geometry":{"type":"LineString","coordinates":[[650000.0,6860000.0],[650100.56,6860000.0]]}},
     {"type":"Feature","properties":{"nom":"Sans géométrie"},"geometry":null},
     {"type":"Feature","properties":{"nom":"Un point"},"geometry":{"type":"Point","coordinates":[650000,6860000]}},
     {"type":"Feature","properties":{"nom":"Double"},
      "geometry":{"type":"MultiLineString","coordinates":[[[650000,6860000],[650010,6860000]],[[650000,6860005],[650010,6860005]]]}}
    ]})";
    io::VectorImportOptions options;
    options.typeName = "Voirie";
    // Renames the source layer rues to the subtype Rue.
    options.subtypeNames["rues"] = "Rue";
    io::VectorImportReport report = io::importVector(engineMap(), file, options);

    ASSERT_EQ(report.layers.size(), 1u);
    const auto& layer = report.layers[0];
    EXPECT_EQ(layer.subtype, "Rue");
    EXPECT_EQ(layer.kind, XGO_KIND_LINE);
    // There are four features: a line, one with no geometry, a point of the wrong kind, and a
    // multi-line split into two objects. The two middle ones are skipped, in that order.
    EXPECT_EQ(layer.featuresRead, 4u);
    EXPECT_EQ(layer.objectsCreated, 3u);  // the multi-line makes two objects
    ASSERT_EQ(layer.skipped.size(), 2u);
    EXPECT_NE(layer.skipped[0].reason.find("absente"), std::string::npos);
    EXPECT_NE(layer.skipped[1].reason.find("autre nature"), std::string::npos);
    EXPECT_NE(report.text().find("2 entité(s) ignorée(s)"), std::string::npos) << report.text();

    // Metres to decimetres.
    XGOLOCATION loc = location(map, 1);
    EXPECT_EQ(int32_t(loc.x1), 6500000);
    EXPECT_EQ(int32_t(loc.y1), 68600000);
    // 650100.56 m is 6501005.6 dm, which rounds to 6501006.
    EXPECT_EQ(int32_t(loc.x2), 6501006);  // 650100.56 m rounds to the decimetre
    EXPECT_EQ(field(map, 1, "Voirie", "Rue", "nom"), L"Rue de la Paix");
    EXPECT_EQ(field(map, 1, "Voirie", "Rue", "voies"), L"2");
    EXPECT_EQ(field(map, 1, "Voirie", "Rue", "largeur"), L"7.5");
    short t = XgoGetTypeNo(map, "Voirie"), s = XgoGetSubtypeNo(map, "Voirie", "Rue");
    // Field types follow the JSON values: 2 makes an integer field and 7.5 a real one.
    EXPECT_EQ(XgoGetFieldType(map, t, s, XgoGetFieldNo(map, t, s, "voies")), XGO_FIELD_INTEGER);
    EXPECT_EQ(XgoGetFieldType(map, t, s, XgoGetFieldNo(map, t, s, "largeur")), XGO_FIELD_REAL);
    // Object 3 is the second part of the multi-line and carries the same fields.
    EXPECT_EQ(field(map, 3, "Voirie", "Rue", "nom"), L"Double");
}

TEST_F(VectorIoTest, LongitudeLatitudeIsProjectedInTheUtmZoneOfItsCentreOrTheTarget) {
    const std::string file = path("wgs84.geojson");
    std::ofstream(file) << R"({"type":"FeatureCollection","features":[
     {"type":"Feature","properties":{"n":1},"geometry":{"type":"Point","coordinates":[7.42,43.73]}}]})";
    io::VectorImportOptions options;
    options.typeName = "Repères";
    // With no target, the centre at 7.42, 43.73 falls in zone 32, which spans 6°E to 12°E.
    auto chosen = io::importVector(engineMap(), file, options);
    EXPECT_EQ(chosen.coordinateSystem, "EPSG:32632 (WGS 84 / UTM zone 32N)");
    EXPECT_EQ(XgoHostGetObjectCount(map), 1);

    options.targetSrs = "EPSG:32632";  // UTM 32N, metres
    // This import adds object 2 to the same map, so the loop checks both objects.
    auto done = io::importVector(engineMap(), file, options);
    EXPECT_EQ(done.objectsCreated(), 1u);
    for (long i : {1, 2}) {
        XGOLOCATION loc = location(map, i);
        EXPECT_NEAR(loc.x1 / 10.0, 372750, 1000);  // Monaco in UTM 32N, in metres
        EXPECT_NEAR(loc.y1 / 10.0, 4843300, 1000);
    }
    // A missing file throws here, whereas the host call returns -1 for it.
    EXPECT_THROW(io::importVector(engineMap(), path("absent.shp"), options), io::IoError);
    // routes is absent from the file but still gets a report entry, after wgs84, in the order
    // listed.
    options.layers = {"wgs84", "routes"};
    auto partial = io::importVector(engineMap(), file, options);
    ASSERT_EQ(partial.layers.size(), 2u);
    EXPECT_EQ(partial.layers[1].layer, "routes");
    EXPECT_EQ(partial.layers[1].notes.at(0), "couche absente de la source");
}

TEST_F(VectorIoTest, ExportedSubtypesReadBackIntoAnotherMap) {
    auto [t, s] = makeSubtype(L"Bâti", L"Bâtiment", XGO_KIND_SURFACE, {{L"Nom", 1}, {L"Hauteur", 3}, {L"Niveaux", 2}});
    auto [t2, s2] = makeSubtype(L"Bâti", L"Puits", XGO_KIND_POINT);
    // Four moves given as x,y pairs from (1000, 2000) trace a 100 by 50 rectangle, whose box runs
    // from x 1000 to 1100 and y 2000 to 2050.
    const int32_t sq[] = {100, 0, 0, 50, -100, 0, 0, -50};
    XGOOBJECT* a = XgoCreateObject(map, t, s, 1000, 2000, 4, sq);
    setField(a, 1, L"Mairie d'Été");
    setField(a, 2, L"12.5");
    setField(a, 3, L"3");
    XgoCreatePointObject(map, t2, s2, 5, 5, nullptr);

    const std::string json = path("bati.geojson");
    EXPECT_EQ(io::exportSubtypes(engineMap(), {{t, s}}, json, {"GeoJSON", "EPSG:2154", false}), 1u);
    // Two subtypes exported into one GeoJSON file are refused with IoError.
    EXPECT_THROW(io::exportSubtypes(engineMap(), {{t, s}, {t2, s2}}, path("deux.geojson"), {"GeoJSON", "", false}),
                 io::IoError);
    const std::string gpkg = path("bati.gpkg");
    EXPECT_EQ(io::exportSubtypes(engineMap(), {{t, s}, {t2, s2}}, gpkg), 2u);

    for (const std::string& file : {json, gpkg}) {
        XGOMAP other = XgoHostNewMap("autre");
        io::VectorImportOptions options;
        options.typeName = "Bâti";
        // The GeoPackage is read with a source unit of 1 metre, while the GeoJSON leaves the unit
        // at 0; either way the corner must come back as 1000 and 2050.
        options.sourceUnitMetres = file == gpkg ? 1.0 : 0.0;
        auto report = io::importVector(engineMap(other), file, options);
        EXPECT_EQ(report.featuresSkipped(), 0u) << report.text();
        XGOLOCATION loc = location(other, 1);
        EXPECT_EQ(int32_t(loc.box.x1), 1000) << file;
        EXPECT_EQ(int32_t(loc.box.y2), 2050) << file;
        const char* layer = "B\xE2ti_B\xE2timent";  // ANSI: each subtype is named after its layer
        EXPECT_EQ(field(other, 1, "B\xE2ti", layer, "Nom"), L"Mairie d'Été") << file;
        EXPECT_EQ(field(other, 1, "B\xE2ti", layer, "Hauteur"), L"12.5") << file;
    }
}

TEST_F(VectorIoTest, MonacoStreetsFromOpenStreetMap) {
    const std::filesystem::path pbf = std::filesystem::path(ATLAS_SOURCE_DIR) / "../shared/data/monaco-latest.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no OSM extract at " << pbf;
    io::VectorImportOptions options;
    options.typeName = "OSM";
    options.layers = {"lines"};
    options.targetSrs = "EPSG:32632";
    auto report = io::importVector(engineMap(), pbf.string(), options);
    ASSERT_EQ(report.layers.size(), 1u);
    EXPECT_GT(report.objectsCreated(), 500u) << report.text();
    short t = XgoGetTypeNo(map, "OSM"), s = XgoGetSubtypeNo(map, "OSM", "lines");
    EXPECT_EQ(XgoGetSubtypeKind(map, t, s), XGO_KIND_LINE);
    EXPECT_GT(XgoGetFieldNo(map, t, s, "name"), 0);
    // Streets lie in Monaco: UTM 32N around (372 km, 4843 km), in decimetres.
    long inTown = 0;
    for (long i = 1; i <= XgoHostGetObjectCount(map); ++i) {
        XGOLOCATION loc = location(map, i);
        // Counts streets within 5 km of Monaco, in metres; each comparison adds 0 or 1.
        inTown += std::abs(loc.x1 / 10.0 - 372700) < 5000 && std::abs(loc.y1 / 10.0 - 4843500) < 5000;
    }
    EXPECT_GT(inTown, XgoHostGetObjectCount(map) * 9 / 10);
}

}  // namespace

TEST_F(VectorIoTest, EveryMonacoLayerReportsWhatItSkipped) {
    const std::filesystem::path pbf = std::filesystem::path(ATLAS_SOURCE_DIR) / "../shared/data/monaco-latest.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no OSM extract at " << pbf;
    io::VectorImportOptions options;
    options.typeName = "OSM";
    options.targetSrs = "EPSG:32632";
    auto report = io::importVector(engineMap(), pbf.string(), options);
    // At least one layer must report that only the outer ring was kept.
    EXPECT_NE(report.text().find("seul le contour extérieur est gardé"), std::string::npos) << report.text(5);
    EXPECT_GE(report.layers.size(), 4u);
    for (const auto& l : report.layers) {
        // other_relations is exempt from the hundred-object floor.
        if (l.layer == "other_relations") continue;
        EXPECT_GT(l.objectsCreated, 100u) << l.layer;
    }
}
