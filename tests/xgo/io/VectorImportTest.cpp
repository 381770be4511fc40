// Vector files imported through the host call, as the batch host does it:
// the coordinate system chosen, kept by the map and its documents; names in
// the code page; what is not vector data refused with GDAL's reason.
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstdio>
#include <fstream>

#include "IoFixture.h"
#include "xgo/io/IoError.h"
#include "xgo/io/MapDocument.h"

using namespace xgo;

namespace {

// One feature to write: its geometry as WKT and its field values in the layer's field order, given
// as text that OGR converts to each field's type.
struct FixtureFeature {
    const char* wkt;
    std::vector<const char*> values;  // one per field, null = unset
};

// One layer to write. srs is anything SetFromUserInput accepts, or null for a layer written with
// no coordinate system, which the shapefile cases without a .prj need.
struct FixtureLayer {
    const char* name;
    const char* srs;
    OGRwkbGeometryType type;
    std::vector<std::pair<const char*, OGRFieldType>> fields;
    std::vector<FixtureFeature> features;
};

// A file written by GDAL itself, as another GIS would write it.
void writeWithGdal(const char* driverName, const std::string& file, const std::vector<FixtureLayer>& layers) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName);
    ASSERT_NE(driver, nullptr) << driverName;
    // A zero size with GDT_Unknown asks GDAL for a vector-only dataset; a failed Create stops the
    // test with GDAL's last message.
    GDALDataset* ds = driver->Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr) << CPLGetLastErrorMsg();
    for (const FixtureLayer& l : layers) {
        OGRSpatialReference srs;
        // Traditional order keeps x as longitude for geographic systems, so the WKT below is read
        // as lon lat, the order GeoJSON stores.
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (l.srs) {
            ASSERT_EQ(srs.SetFromUserInput(l.srs), OGRERR_NONE);
        }
        // A null srs gives a layer with no declared system.
        OGRLayer* layer = ds->CreateLayer(l.name, l.srs ? &srs : nullptr, l.type, nullptr);
        ASSERT_NE(layer, nullptr) << CPLGetLastErrorMsg();
        for (const auto& [name, type] : l.fields) {
            OGRFieldDefn defn(name, type);
            ASSERT_EQ(layer->CreateField(&defn), OGRERR_NONE);
        }
        for (const FixtureFeature& f : l.features) {
            OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
            OGRGeometry* g = nullptr;
            ASSERT_EQ(OGRGeometryFactory::createFromWkt(f.wkt, nullptr, &g), OGRERR_NONE) << f.wkt;
            // The feature takes ownership of the geometry, and DestroyFeature below frees both.
            feature->SetGeometryDirectly(g);
            for (std::size_t i = 0; i < f.values.size(); ++i)
                if (f.values[i]) feature->SetField(int(i), f.values[i]);
            ASSERT_EQ(layer->CreateFeature(feature), OGRERR_NONE);
            OGRFeature::DestroyFeature(feature);
        }
    }
    // Closing flushes the file to disk; the import reads it only after this.
    GDALClose(ds);
}

// Longitude/latitude in a projected system, by GDAL.
std::pair<double, double> project(double lon, double lat, const char* target) {
    // Same traditional axis order as the writer, so x is the easting in metres; tests multiply by
    // 10 to compare with map decimetres.
    OGRSpatialReference from, to;
    from.SetWellKnownGeogCS("WGS84");
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    to.SetFromUserInput(target);
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> t(OGRCreateCoordinateTransformation(&from, &to));
    double x = lon, y = lat;
    EXPECT_TRUE(t && t->Transform(1, &x, &y));
    return {x, y};
}

// Lyon: two streets and a square, in longitude/latitude; one field name and
// one value hold characters Windows-1252 has not.
const FixtureLayer kLyon{"rues",
                         "EPSG:4326",
                         wkbLineString,
                         {{"nom", OFTString}, {"Łódź", OFTString}, {"voies", OFTInteger}},
                         {{"LINESTRING (4.8350 45.7600, 4.8357 45.7625)", {"Rue de la République", "Ulica Łódź", "2"}},
                          {"LINESTRING (4.8310 45.7605, 4.8315 45.7640)", {"Quai Saint-Antoine", nullptr, "1"}}}};

// The helpers all go through the host C API, the way the batch host calls it.
class VectorImportTest : public IoTest {
protected:
    // Returns the number of objects created, or -1 when the import is refused. In these tests srs
    // names the system the map should take and crs names the data's own system; null leaves each
    // to the importer.
    long import(XGOMAP m, const std::string& file, const char* type = nullptr, const char* layers = nullptr,
                const char* srs = nullptr, const char* crs = nullptr) {
        XgoVectorImportOptions options{type, layers, srs, crs};
        return XgoHostImportVector(m, file.c_str(), &options);
    }
    // The first call, with no buffer, gives the length; the buffer is made one byte longer for the
    // terminator, and the second call's result trims the string to the text written.
    static std::string report() {
        std::string text(std::size_t(XgoHostGetImportReport(nullptr, 0)) + 1, '\0');
        text.resize(std::size_t(XgoHostGetImportReport(text.data(), long(text.size()))));
        return text;
    }
    static std::string system(XGOMAP m) {
        // The buffer is zero-filled, so a map with no system reads back as an empty string, which
        // the local and refused cases expect.
        char buffer[4096] = {};
        EXPECT_GE(XgoHostGetMapCoordinateSystem(m, buffer, sizeof buffer), 0);
        return buffer;
    }
    // Objects are numbered from 1 in creation order across imports, so in the shapefile test
    // object 3 is the first object of the second import.
    XGOLOCATION location(XGOMAP m, long i) {
        XGOLOCATION loc{};
        EXPECT_TRUE(XgoGetObjectLocation(m, XgoHostGetObjectAt(m, i), &loc));
        return loc;
    }
    std::wstring field(XGOMAP m, long i, long f) {
        XGORECORD r = XgoOpenObjectRecord(m, XgoHostGetObjectAt(m, i));
        // The buffer is zero-filled, so a field that is unset or fails to read gives an empty
        // string; countWithField relies on this.
        wchar_t buf[256] = {};
        XgoGetFieldText(m, r, f, buf, 256);
        XgoCloseObjectRecord(m, r);
        return buf;
    }
    // Objects of one subtype whose field is set.
    long countWithField(XGOMAP m, const char* type, const char* subtype, const char* name) {
        // The numbers are looked up once; each object must then match both of them and have
        // non-empty field text.
        short t = XgoGetTypeNo(m, type), s = XgoGetSubtypeNo(m, type, subtype);
        long f = XgoGetFieldNo(m, t, s, name);
        EXPECT_GT(f, 0) << name;
        long n = 0;
        for (long i = 1; i <= XgoHostGetObjectCount(m); ++i) {
            XGOOBJECT* o = XgoHostGetObjectAt(m, i);
            if (XgoGetObjectTypeNo(m, o) == t && XgoGetObjectSubtypeNo(m, o) == s && !field(m, i, f).empty()) ++n;
        }
        return n;
    }
};

TEST_F(VectorImportTest, LongitudeLatitudeGoesToTheUtmZoneOfItsCentreWithNamesInTheCodePage) {
    const std::string file = path("lyon.geojson");
    writeWithGdal("GeoJSON", file, {kLyon});
    // The type is Voirie and the layer name rues becomes the subtype; two streets give two
    // objects.
    ASSERT_EQ(import(map, file, "Voirie"), 2) << report();

    const std::string text = report();
    // The zone comes from the centre of the data's box. Longitudes 4.8310 to 4.8357 and latitudes
    // 45.7600 to 45.7640 give 4.8334, 45.7620, which lies in zone 31 (0°E to 6°E), hence
    // EPSG:32631.
    EXPECT_NE(text.find("Système de coordonnées : EPSG:32631 (WGS 84 / UTM zone 31N)"), std::string::npos) << text;
    EXPECT_NE(text.find("zone UTM de leur centre (longitude 4.8334, latitude 45.7620)"), std::string::npos) << text;
    EXPECT_EQ(system(map), "EPSG:32631");
    EXPECT_EQ(XgoGetMapUnit(map), 2) << "the map unit stays the decimetre";

    // This is the first vertex of the first street. The map holds decimetres, so the projected
    // metres are multiplied by 10 and must match within half a decimetre.
    auto [x, y] = project(4.8350, 45.7600, "EPSG:32631");
    XGOLOCATION loc = location(map, 1);
    EXPECT_NEAR(loc.x1, x * 10, 0.5);
    EXPECT_NEAR(loc.y1, y * 10, 0.5);

    // The field name as the host holds it, said in the report; the value kept whole.
    short t = XgoGetTypeNo(map, "Voirie"), s = XgoGetSubtypeNo(map, "Voirie", "rues");
    // The field name is looked up in the code page, with its unmappable characters replaced by
    // '?', the same form the report line below spells out.
    long odd = XgoGetFieldNo(map, t, s,
                             "?\xF3"
                             "d?");
    ASSERT_GT(odd, 0);
    EXPECT_NE(
        text.find("nom de champ « Łódź » : caractères hors de la page de code 1252 remplacés par « ? » (« ?ód? »)"),
        std::string::npos)
        << text;
    // Only the first street sets that field, hence one value.
    EXPECT_NE(text.find("1 valeur(s) avec des caractères hors de la page de code"), std::string::npos) << text;
    // The value reads back whole as wide text, even though its field name lost characters.
    EXPECT_EQ(field(map, 1, odd), L"Ulica Łódź");
    EXPECT_EQ(field(map, 1, XgoGetFieldNo(map, t, s, "nom")), L"Rue de la République");
    EXPECT_EQ(XgoGetFieldType(map, t, s, XgoGetFieldNo(map, t, s, "voies")), XGO_FIELD_INTEGER);
}

TEST_F(VectorImportTest, ShapefileSetsTheMapSystemAndLaterImportsAreReprojectedIntoIt) {
    const std::string shp = path("bati.shp");
    writeWithGdal(
        "ESRI Shapefile", shp,
        {{"bati",
          "EPSG:2154",
          wkbPolygon,
          {{"Nom", OFTString}, {"Hauteur", OFTReal}},
          {{"POLYGON ((842000 6519000, 842020 6519000, 842020 6519010, 842000 6519000))", {"Halle", "7.5"}},
           {"POLYGON ((842100 6519100, 842110 6519100, 842110 6519130, 842100 6519100))", {"Mairie d'Été", "12"}}}}});
    // The type is given in UTF-8 here and looked up below by its code-page bytes.
    ASSERT_EQ(import(map, shp, "Bâti"), 2) << report();
    EXPECT_EQ(system(map), "EPSG:2154") << "the .prj carries no code: the system is recognised";
    XGOLOCATION loc = location(map, 1);
    // Lambert metres become decimetres: 842000 m gives 8420000, and the top edge at 6519010 m
    // gives 65190100.
    EXPECT_EQ(int{loc.box.x1}, 8420000);
    EXPECT_EQ(int{loc.box.y2}, 65190100);
    short t = XgoGetTypeNo(map, "B\xE2ti"), s = XgoGetSubtypeNo(map, "B\xE2ti", "bati");
    EXPECT_EQ(field(map, 2, XgoGetFieldNo(map, t, s, "Nom")), L"Mairie d'Été");
    EXPECT_EQ(field(map, 1, XgoGetFieldNo(map, t, s, "Hauteur")), L"7.5");

    const std::string json = path("lyon.geojson");
    writeWithGdal("GeoJSON", json, {kLyon});
    ASSERT_EQ(import(map, json, "Voirie"), 2) << report();
    // The map already has a system, so no UTM zone is chosen and the report does not mention one.
    EXPECT_EQ(report().find("zone UTM"), std::string::npos) << report();
    auto [x, y] = project(4.8350, 45.7600, "EPSG:2154");
    // Objects 1 and 2 are the buildings, so object 3 is the first Lyon street, reprojected from
    // degrees into EPSG:2154.
    EXPECT_NEAR(location(map, 3).x1, x * 10, 0.5);
    EXPECT_NEAR(location(map, 3).y1, y * 10, 0.5);

    // Another system than the map's is refused before anything changes.
    const std::string before = dump(map);
    // Naming EPSG:32631 as the map system conflicts with the map's EPSG:2154, so the import
    // returns -1.
    EXPECT_EQ(import(map, json, "Voirie", nullptr, "EPSG:32631"), -1);
    EXPECT_NE(report().find("la carte est dans le système EPSG:2154"), std::string::npos) << report();
    EXPECT_EQ(dump(map), before);
}

TEST_F(VectorImportTest, GeoPackageOfAnotherGisIsImportedNotOpened) {
    const std::string gpkg = path("reseau.gpkg");
    writeWithGdal("GPKG", gpkg,
                  {{"routes",
                    "EPSG:3857",
                    wkbLineString,
                    {{"nom", OFTString}},
                    {{"LINESTRING (538000 5741000, 538500 5741200)", {"Route de Vienne"}}}},
                   {"arbres",
                    "EPSG:3857",
                    wkbPoint,
                    {{"espece", OFTString}},
                    {{"POINT (538100 5741050)", {"Platane"}}, {"POINT (538120 5741060)", {"Tilleul"}}}}});

    try {
        // Opening the file as a map document must fail, with a message that points to the import
        // command instead.
        io::openMapDocument(gpkg);
        FAIL() << "a GeoPackage without map tables opened";
    } catch (const io::IoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  gpkg + " : ce fichier n'est pas un document de carte ; pour en importer les données : map import");
    }
    // The failed open leaves a single map, and the current one is unchanged.
    EXPECT_EQ(XgoHostGetMapCount(), 1);
    EXPECT_EQ(XgoGetCurrentMap(), map);

    // The layer list is split at commas with the spaces trimmed. routes exists and has one
    // feature, fleuves is absent and is reported, and arbres is not listed, so it is left out.
    ASSERT_EQ(import(map, gpkg, nullptr, " routes , fleuves "), 1) << report();
    EXPECT_GT(XgoGetSubtypeNo(map, "reseau", "routes"), 0) << "the type is named after the file";
    EXPECT_LE(XgoGetSubtypeNo(map, "reseau", "arbres"), 0);
    EXPECT_NE(report().find("Couche fleuves : non importée\n  couche absente de la source"), std::string::npos)
        << report();
    EXPECT_EQ(system(map), "EPSG:3857");
    // 538000 m in EPSG:3857 becomes 5380000 dm; the map takes the data's system as it is.
    EXPECT_EQ(int{location(map, 1).x1}, 5380000);
}

TEST_F(VectorImportTest, WhatIsNotVectorDataIsRefusedWithGdalsReasonAndTheMapUnchanged) {
    const std::string json = path("lyon.geojson");
    writeWithGdal("GeoJSON", json, {kLyon});
    // A first good import gives the map objects and a system, so any later change would show in
    // the dump.
    ASSERT_EQ(import(map, json), 2);
    const std::string before = dump(map) + system(map);

    // Plain text, an empty file, truncated JSON and a file that is never written: each must be
    // refused.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"courses.txt", "Du pain, du beurre et du fromage.\n"},
        {"vide.geojson", ""},
        {"tronque.geojson", R"({"type":"FeatureCollection","features":[{"type":"Feature","geom)"},
        {"absent.shp", ""},
    };
    for (const auto& [name, content] : files) {
        if (name != "absent.shp") std::ofstream(path(name)) << content;
        EXPECT_EQ(import(map, path(name), "Voirie"), -1) << name;
        const std::string why = report();
        // rfind from position 0 checks that the report starts with the path followed by " : ".
        EXPECT_EQ(why.rfind(path(name) + " : ", 0), 0u) << why;
        // The generic wording must not appear: the reason given has to be GDAL's own.
        EXPECT_EQ(why.find("fichier illisible"), std::string::npos) << "GDAL gave a reason: " << why;
        EXPECT_EQ(dump(map) + system(map), before) << name;
    }
    // The last file in the loop is absent.shp, so the report still holds its reason.
    EXPECT_NE(report().find("No such file or directory"), std::string::npos) << report();
}

TEST_F(VectorImportTest, CoordinateSystemGoesWithTheDocumentAndComesBack) {
    // Metres and US survey feet: document coordinates are in the system's unit.
    struct Case {
        const char* srs;
        double lon, lat;
    };
    // One point in a UTM system in metres and one in a system counted in US survey feet. In each
    // case the saved coordinates are compared in that system's own unit.
    for (const Case& c : {Case{"EPSG:32632", 7.4246, 43.7384}, Case{"EPSG:2249", -71.0589, 42.3601}}) {
        XGOMAP m = XgoHostNewMap("lieu");
        const std::string json = path("lieu.geojson");
        char wkt[96];
        std::snprintf(wkt, sizeof wkt, "POINT (%.4f %.4f)", c.lon, c.lat);
        writeWithGdal("GeoJSON", json, {{"lieu", "EPSG:4326", wkbPoint, {{"nom", OFTString}}, {{wkt, {"ici"}}}}});
        // srs sets the map's system, so the point is projected into it rather than into a UTM zone
        // chosen from its centre.
        ASSERT_EQ(import(m, json, "Repères", nullptr, c.srs), 1) << report();
        EXPECT_EQ(system(m), c.srs);

        const std::string doc = path("lieu.gpkg");
        io::saveMapDocument(engineMap(m), doc);
        {
            GDALDataset* ds = GDALDataset::Open(doc.c_str(), GDAL_OF_VECTOR);
            ASSERT_NE(ds, nullptr);
            // The document layer is named type_subtype, and the type name is stored there in
            // UTF-8.
            OGRLayer* layer = ds->GetLayerByName("Rep\xC3\xA8res_lieu");
            ASSERT_NE(layer, nullptr);
            const OGRSpatialReference* srs = layer->GetSpatialRef();
            ASSERT_NE(srs, nullptr);
            // The authority code read back must be exactly the code the map was given.
            EXPECT_EQ(std::string("EPSG:") + srs->GetAuthorityCode(nullptr), c.srs);
            OGRFeature* f = layer->GetNextFeature();
            ASSERT_NE(f, nullptr);
            auto [x, y] = project(c.lon, c.lat, c.srs);
            const OGRPoint* p = f->GetGeometryRef()->toPoint();
            EXPECT_NEAR(p->getX(), x, 0.3) << c.srs;  // stored to the decimetre
            EXPECT_NEAR(p->getY(), y, 0.3) << c.srs;
            OGRFeature::DestroyFeature(f);
            GDALClose(ds);
        }
        const std::string saved = dump(m);
        // Reopening must restore both the system and every object as it was saved.
        XGOMAP reopened = io::openMapDocument(doc).handle();
        EXPECT_EQ(system(reopened), c.srs);
        EXPECT_EQ(dump(reopened), saved);
        XgoHostCloseMap(reopened);
        XgoHostCloseMap(m);
    }

    // A map of its own (the generated town) stays local in its documents.
    auto [t, s] = makeSubtype(L"Voirie", L"Rue", XGO_KIND_LINE);
    const int32_t moves[] = {100, 0};
    // A single move of 100 units along x from the origin gives the smallest possible line.
    XgoCreateObject(map, t, s, 0, 0, 1, moves);
    const std::string doc = path("ville.gpkg");
    io::saveMapDocument(engineMap(), doc);
    GDALDataset* ds = GDALDataset::Open(doc.c_str(), GDAL_OF_VECTOR);
    ASSERT_NE(ds, nullptr);
    const OGRSpatialReference* srs = ds->GetLayerByName("Voirie_Rue")->GetSpatialRef();
    ASSERT_NE(srs, nullptr);
    // A map with no system is still written with a spatial reference, a local one.
    EXPECT_TRUE(srs->IsLocal());
    GDALClose(ds);
    // That local reference reads back as no system at all.
    EXPECT_EQ(system(io::openMapDocument(doc).handle()), "");
}

TEST_F(VectorImportTest, MonacoStreetsWithNamesAndBuildings) {
    const std::filesystem::path pbf = std::filesystem::path(ATLAS_SOURCE_DIR) / "../shared/data/monaco-latest.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no OSM extract at " << pbf;
    XGOMAP m = XgoHostNewMap("Monaco");
    // Two of the OSM driver's layers, lines and multipolygons, each become a subtype of the type
    // OSM.
    const long created = import(m, pbf.string(), "OSM", "lines,multipolygons");
    ASSERT_GT(created, 2500) << report();
    // Monaco lies in zone 32, which covers 6°E to 12°E.
    EXPECT_EQ(system(m), "EPSG:32632") << report();
    EXPECT_NE(report().find("Couche lines -> lines"), std::string::npos) << report();
    EXPECT_GT(countWithField(m, "OSM", "lines", "name"), 500);
    EXPECT_GT(countWithField(m, "OSM", "multipolygons", "building"), 1000);
    // Objects lie in the principality, in UTM 32N decimetres (a few
    // relations reach far out to sea).
    long inTown = 0;
    for (long i = 1; i <= XgoHostGetObjectCount(m); ++i) {
        XGOLOCATION loc = location(m, i);
        // Counts objects within 3 km of a point in Monaco, in metres; each comparison adds 0 or 1.
        inTown += std::abs(loc.x1 / 10.0 - 373500) < 3000 && std::abs(loc.y1 / 10.0 - 4843900) < 3000;
    }
    // Integer ninety per cent of created leaves room for the relations that reach far out.
    EXPECT_GT(inTown, created * 9 / 10);
}

// Data without a declared system, with one GDAL cannot read, or with
// degrees out of range: taken as longitude/latitude with a note when the
// coordinates fit, else refused with the layer and the system named (the map
// unchanged) unless the caller names the data's system.
TEST_F(VectorImportTest, CoordinateSystemsMissingUnknownOrUnusable) {
    // The start of the Lyon street in Lambert 93 metres, far outside the ranges allowed for
    // degrees.
    auto [lx, ly] = project(4.8350, 45.7600, "EPSG:2154");
    char lambert[160];
    std::snprintf(lambert, sizeof lambert, "LINESTRING (%.1f %.1f, %.1f %.1f)", lx, ly, lx + 150, ly + 250);
    const std::string degrees = "LINESTRING (4.8350 45.7600, 4.8357 45.7625)";
    // The layer is written with no system; prj, when given, is then written as the .prj file's
    // entire text.
    auto shapefile = [&](const std::string& name, const std::string& wkt, const char* prj) {
        const std::string file = path(name + ".shp");
        writeWithGdal("ESRI Shapefile", file,
                      {{name.c_str(), nullptr, wkbLineString, {{"nom", OFTString}}, {{wkt.c_str(), {"Rue"}}}}});
        if (prj) std::ofstream(path(name + ".prj")) << prj;
        return file;
    };
    // Written by hand so that the crs member, with its trailing comma, can be any text or left
    // out.
    auto geojson = [&](const std::string& name, const std::string& crs, const std::string& coordinates) {
        const std::string file = path(name + ".geojson");
        std::ofstream(file) << "{\"type\":\"FeatureCollection\"," << crs
                            << "\"features\":[{\"type\":\"Feature\",\"properties\":{\"nom\":\"Rue\"},"
                               "\"geometry\":{\"type\":\"LineString\",\"coordinates\":"
                            << coordinates << "}}]}";
        return file;
    };
    // The same two Lambert points, as GeoJSON coordinates printed with std::to_string.
    const std::string metres = "[[" + std::to_string(lx) + "," + std::to_string(ly) + "],[" + std::to_string(lx + 150) +
                               "," + std::to_string(ly + 250) + "]]";
    struct Case {
        const char* what;
        std::string file;
        const char* crs;
        const char* system;  // the map's system after the import; null: refused
        const char* said;    // in the report (or the reason of the refusal)
    };
    // The files are written in order while the array is built, so the entries that reuse l93.shp
    // and metres.geojson find them; every import runs afterwards.
    const Case cases[] = {
        {"degrees without .prj", shapefile("ll", degrees, nullptr), nullptr, "EPSG:32631",
         "couche ll : aucun système de coordonnées déclaré, coordonnées comprises entre -180 et 180, -90 et 90 : "
         "prises "
         "en longitude/latitude (EPSG:4326)"},
        {"metres without .prj", shapefile("l93", lambert, nullptr), nullptr, nullptr,
         "couche l93 : données projetées sans système de coordonnées déclaré ; indiquer le système des données "
         "(EPSG:n), ou « local »"},
        {"metres without .prj, system named", path("l93.shp"), "EPSG:2154", "EPSG:2154",
         "Système des données : EPSG:2154"},
        {"metres without .prj, local", path("l93.shp"), "local", "", "gardée en mètres dans un système local"},
        {"metres without .prj, unknown system named", path("l93.shp"), "EPSG:999999", nullptr,
         "système de coordonnées inconnu : EPSG:999999"},
        {".prj GDAL cannot read", shapefile("bad", lambert, "garbage"), nullptr, nullptr,
         "couche bad : système de coordonnées déclaré inconnu ou inutilisable : bad.prj : « garbage »"},
        {"GeoJSON declaring an unknown code",
         geojson("unknown", R"("crs":{"type":"name","properties":{"name":"EPSG:999999"}},)", metres), nullptr, nullptr,
         "système de coordonnées déclaré inconnu ou inutilisable : EPSG:999999"},
        {"GeoJSON in metres declaring nothing", geojson("metres", "", metres), nullptr, nullptr,
         "coordonnées hors des limites de la longitude et de la latitude, le système EPSG:4326 (WGS 84) ne leur "
         "convient pas"},
        {"GeoJSON in metres, system named", path("metres.geojson"), "EPSG:2154", "EPSG:2154",
         "système déclaré inutilisable (coordonnées hors des limites du système EPSG:4326 (WGS 84)), pris en "
         "EPSG:2154"},
    };
    // Each case runs on a fresh map, so a refusal can be checked against an empty map with no
    // system.
    for (const Case& c : cases) {
        XGOMAP m = XgoHostNewMap("carte");
        // crs, the last argument, names the data's system, and the map's own system is left to the
        // importer.
        const long created = import(m, c.file, "Voirie", nullptr, nullptr, c.crs);
        EXPECT_NE(report().find(c.said), std::string::npos) << c.what << "\n" << report();
        // A refusal must return -1, leave no objects and still no system, so nothing was half
        // applied.
        if (!c.system) {
            EXPECT_EQ(created, -1) << c.what;
            EXPECT_EQ(XgoHostGetObjectCount(m), 0) << c.what;
            EXPECT_EQ(system(m), "") << c.what;
        } else {
            EXPECT_EQ(created, 1) << c.what << "\n" << report();
            EXPECT_EQ(system(m), c.system) << c.what;
        }
        XgoHostCloseMap(m);
    }
}

// Extents in the user's terms: degrees, the data's own system, a file.
TEST_F(VectorImportTest, RegionsInDegreesInTheDataSystemAndOfAFile) {
    const std::string json = path("lyon.geojson");
    writeWithGdal("GeoJSON", json, {kLyon});
    XGOMAP m = XgoHostNewMap("Lyon");
    ASSERT_EQ(import(m, json, "Voirie"), 2) << report();
    ASSERT_EQ(system(m), "EPSG:32631");
    // Longitude and latitude of two corners, in the order west, south, east, north.
    const double box[4] = {4.83, 45.76, 4.84, 45.765};
    XGORECT r{};
    // Fills r with the map rectangle around that box, in UTM 31N decimetres.
    ASSERT_TRUE(XgoHostRegionFromSystem(m, "EPSG:4326", box, &r)) << report();
    // The corners in UTM 31N, in decimetres; the box of the curved edges holds them.
    for (auto [lon, lat] : {std::pair{4.83, 45.76}, {4.84, 45.765}, {4.83, 45.765}, {4.84, 45.76}}) {
        auto [x, y] = project(lon, lat, "EPSG:32631");
        EXPECT_LE(r.x1, x * 10);
        EXPECT_GE(r.x2, x * 10);
        EXPECT_LE(r.y1, y * 10);
        EXPECT_GE(r.y2, y * 10);
        // Each corner lies within 20 m (200 dm) of one of the vertical sides, so the box is not
        // padded.
        EXPECT_LT(std::min({std::abs(r.x1 - x * 10), std::abs(r.x2 - x * 10)}), 200.0);  // the box is tight
    }
    XGORECT file{};
    ASSERT_TRUE(XgoHostRegionOfFile(m, json.c_str(), &file)) << report();
    // The western street's west end and the data's southern latitude give the lower-left corner of
    // the file's extent.
    auto [fx, fy] = project(4.8310, 45.7600, "EPSG:32631");
    EXPECT_LE(file.x1, fx * 10);
    EXPECT_LE(file.y1, fy * 10);
    EXPECT_NEAR(file.x1, fx * 10, 200);
    EXPECT_NEAR(file.y1, fy * 10, 200);
    EXPECT_FALSE(XgoHostRegionFromSystem(m, "EPSG:999999", box, &r));
    EXPECT_NE(report().find("EPSG:999999"), std::string::npos) << report();
    // A local map has no degrees, only its own metres.
    XGOMAP local = XgoHostNewMap("locale");
    EXPECT_FALSE(XgoHostRegionFromSystem(local, "EPSG:4326", box, &r));
    const double metres[4] = {10, 20, 30.5, 40};
    // Local metres are multiplied by 10: 10 gives 100, 30.5 gives 305 and 40 gives 400.
    ASSERT_TRUE(XgoHostRegionFromSystem(local, "local", metres, &r));
    EXPECT_EQ(r.x1, 100);
    EXPECT_EQ(r.x2, 305);
    EXPECT_EQ(r.y2, 400);
}

}  // namespace
