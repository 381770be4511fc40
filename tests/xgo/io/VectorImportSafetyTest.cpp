// Hostile files handed to the vector import, each made by the test: what
// they name outside themselves is not read, damaged data fails the whole
// import and leaves the map as it was, endless work is bounded, what a
// document cannot hold is left out with a note, text is made UTF-8 without
// control characters. A document's coordinate system is never fetched.
#include <arpa/inet.h>
#include <gdal_priv.h>
#include <netinet/in.h>
#include <ogrsf_frmts.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "IoFixture.h"
#include "platform/codepage/CodePage.h"
#include "xgo/io/IoError.h"
#include "xgo/io/MapDocument.h"

using namespace xgo;

namespace {

// A local port that counts the connections made to it (nobody answers).
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            ADD_FAILURE() << "no local port";
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd_); }
    std::string url(const std::string& rest) const { return "http://127.0.0.1:" + std::to_string(port_) + rest; }
    int connections() {
        int n = 0;
        for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ++n)
            ::close(c);
        return n;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

void writeText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

void executeSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A GeoPackage of `count` named lines per layer in Lambert-93, by GDAL
// (with a second field `code` when asked).
void writeLines(const std::string& file, const std::vector<std::string>& layers, int count, bool code = false) {
    GDALAllRegister();
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GPKG")->Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRSpatialReference srs;
    srs.importFromEPSG(2154);
    for (const std::string& name : layers) {
        OGRLayer* layer = ds->CreateLayer(name.c_str(), &srs, wkbLineString, nullptr);
        OGRFieldDefn field("nom", OFTString), second("code", OFTInteger);
        ASSERT_EQ(layer->CreateField(&field), OGRERR_NONE);
        if (code) {
            ASSERT_EQ(layer->CreateField(&second), OGRERR_NONE);
        }
        ASSERT_EQ(layer->StartTransaction(), OGRERR_NONE);
        for (int i = 0; i < count; ++i) {
            OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
            f->SetField(0, ("Rue numéro " + std::to_string(i) + std::string(40, 'x')).c_str());
            OGRLineString line;
            line.addPoint(700000 + i, 6600000);
            line.addPoint(700000 + i, 6600100 + i);
            f->SetGeometry(&line);
            ASSERT_EQ(layer->CreateFeature(f), OGRERR_NONE);
            OGRFeature::DestroyFeature(f);
        }
        ASSERT_EQ(layer->CommitTransaction(), OGRERR_NONE);
    }
    GDALClose(ds);
}

// Leaf pages of a table's B-tree (SQLite's dbstat view).
std::vector<long long> leafPages(const std::string& file, const std::string& table) {
    std::vector<long long> pages;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT pageno FROM dbstat WHERE name = '" + table + "' AND pagetype = 'leaf' ORDER BY 1";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            pages.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return pages;
}

// Overwrites page `page` (1-based) of a SQLite file with noise.
void damagePage(const std::string& file, long long page) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * 4096);
    for (int i = 0; i < 4096; ++i)
        f.put(char(i * 37));
}

std::string geojsonPoint(const std::string& properties, const std::string& extra = "") {
    return R"({"type":"FeatureCollection",)" + extra + R"("features":[{"type":"Feature","properties":{)" + properties +
           R"(},"geometry":{"type":"Point","coordinates":[4.835,45.76]}}]})";
}

class VectorImportSafetyTest : public IoTest {
protected:
    void SetUp() override {
        IoTest::SetUp();
        // Without the refusals a request to the listener would wait for an
        // answer that never comes.
        CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "2");
    }
    void TearDown() override {
        XgoHostSetHooks(nullptr);
        CPLSetConfigOption("GDAL_HTTP_TIMEOUT", nullptr);
        IoTest::TearDown();
    }
    long import(const std::string& file, const char* type = nullptr) {
        XgoVectorImportOptions options{type, nullptr, nullptr};
        return XgoHostImportVector(map, file.c_str(), &options);
    }
    static std::string report() {
        std::string text(std::size_t(XgoHostGetImportReport(nullptr, 0)) + 1, '\0');
        text.resize(std::size_t(XgoHostGetImportReport(text.data(), long(text.size()))));
        return text;
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    std::string field(long object, const char* type, const char* subtype, const char* name) {
        const short t = XgoGetTypeNo(map, type), s = XgoGetSubtypeNo(map, type, subtype);
        const long f = XgoGetFieldNo(map, t, s, plat::utf8ToAnsi(name).c_str());
        EXPECT_GT(f, 0) << name;
        XGORECORD r = XgoOpenObjectRecord(map, XgoHostGetObjectAt(map, object));
        wchar_t buffer[512] = {};
        XgoGetFieldText(map, r, f, buffer, 512);
        XgoCloseObjectRecord(map, r);
        return plat::toUtf8(buffer);
    }
    // What a user sees of the map: a subtype made by a refused import stays
    // as a deleted slot (as with the text import), nothing else.
    std::string live() {
        std::istringstream in(dump(map));
        std::string out;
        for (std::string line; std::getline(in, line);)
            if (line.find(" deleted") == std::string::npos) out += line + "\n";
        return out;
    }
    // A first import (three avenues of Voirie), so that a refused one has
    // something to leave alone.
    std::string importSomething() {
        const std::string file = path("premier.gpkg");
        writeLines(file, {"avenues"}, 3);
        EXPECT_EQ(import(file, "Voirie"), 3) << report();
        return live();
    }
};

// A streets.geojson that is really an OGR VRT would read any file and URL
// it names; GDAL's network access is off for every format we read.
TEST_F(VectorImportSafetyTest, OnlyOurFormatsOpenTheFileAndNothingOutsideItIsRead) {
    Listener listener;
    const std::string before = importSomething();
    const std::filesystem::path outside = dir / "ailleurs";
    std::filesystem::create_directories(outside);
    writeText((outside / "secret.csv").string(), "WKT,nom\n\"POINT (4.835 45.76)\",secret\n");
    const auto vrt = [](const std::string& source) {
        return "<OGRVRTDataSource><OGRVRTLayer name=\"rues\"><SrcDataSource>" + source +
               "</SrcDataSource><GeometryType>wkbPoint</GeometryType><LayerSRS>EPSG:4326</LayerSRS>"
               "</OGRVRTLayer></OGRVRTDataSource>";
    };
    const std::string named = path("streets.geojson"), remote = path("remote.geojson");
    writeText(named, vrt((outside / "secret.csv").string()));
    writeText(remote, vrt("/vsicurl/" + listener.url("/secret.csv")));
    for (const std::string& file : {named, remote}) {
        EXPECT_EQ(import(file), -1) << file;
        EXPECT_TRUE(has(report(), "not recognized as a supported file format")) << report();
        EXPECT_TRUE(has(report(), "Formats lus : GeoPackage, Shapefile, GeoJSON")) << report();
        EXPECT_EQ(live(), before) << file;
    }
    for (const std::string& given :
         {"/vsicurl/" + listener.url("/rues.geojson"), listener.url("/rues.geojson"), "GeoJSON:" + named}) {
        EXPECT_EQ(import(given), -1) << given;
        EXPECT_TRUE(has(report(), given + " : ")) << report();
    }

    // A GeoJSON whose system is a link, a WFS answer naming its schema, a
    // GML beside which nothing is written: read from their content alone.
    const std::string linked = path("lien.geojson");
    writeText(linked, geojsonPoint(R"("nom":"Quai")", R"("crs":{"type":"link","properties":{"href":")" +
                                                          listener.url("/crs") + R"("}},)"));
    EXPECT_EQ(import(linked), 1) << report();
    EXPECT_TRUE(has(report(), "accès réseau refusé : " + listener.url("/crs"))) << report();
    const std::string gml = path("wfs.gml");
    writeText(gml, R"(<?xml version="1.0" encoding="UTF-8"?>
<wfs:FeatureCollection xmlns:wfs="http://www.opengis.net/wfs" xmlns:gml="http://www.opengis.net/gml"
  xmlns:v="http://example.org/v" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
  xsi:schemaLocation="http://example.org/v )" +
                       listener.url("/wfs?service=WFS&amp;request=DescribeFeatureType&amp;typename=v:rue") + R"(">
  <gml:featureMember><v:rue gml:id="r1"><v:nom>Rue GML</v:nom>
    <v:geom><gml:Point srsName="EPSG:2154"><gml:coordinates>700000,6600000</gml:coordinates></gml:Point></v:geom>
  </v:rue></gml:featureMember>
</wfs:FeatureCollection>
)");
    EXPECT_EQ(import(gml, "Gml"), 1) << report();
    EXPECT_FALSE(std::filesystem::exists(path("wfs.gfs")));
    EXPECT_EQ(listener.connections(), 0);
    EXPECT_FALSE(has(dump(map), "secret"));
}

// A truncated file, a damaged page: GDAL's reason, the layers read and not
// read, and the map as it was (fields added to a subtype of the map, the
// objects made, the new subtypes all taken back).
TEST_F(VectorImportSafetyTest, AReadErrorFailsTheWholeImportAndLeavesTheMapAsItWas) {
    const std::string before = importSomething();

    // Into the avenues already there (objects and a field added) and a new
    // subtype of the same type.
    const std::string gpkg = path("rues.gpkg");
    writeLines(gpkg, {"avenues", "rues"}, 2000, true);
    const std::vector<long long> pages = leafPages(gpkg, "rues");
    ASSERT_GT(pages.size(), 10u);
    damagePage(gpkg, pages[pages.size() / 2]);
    EXPECT_EQ(import(gpkg, "Voirie"), -1);
    const std::string why = report();
    EXPECT_TRUE(has(why, "couche rues, après ")) << why;
    EXPECT_TRUE(has(why, "database disk image is malformed")) << why;
    EXPECT_TRUE(has(why, "Couches lues entièrement : avenues (2000 entité(s))")) << why;
    EXPECT_TRUE(has(why, "la carte n'a pas été modifiée")) << why;
    EXPECT_EQ(live(), before);
    // The same file whole imports as if nothing had happened.
    writeLines(gpkg, {"avenues", "rues"}, 20, true);
    ASSERT_EQ(import(gpkg, "Voirie"), 40) << report();
    EXPECT_NE(XgoGetSubtypeNo(map, "Voirie", "rues"), 0);
    EXPECT_EQ(XgoGetFieldNo(map, 1, 1, "code"), 2);
    const std::string imported = live();

    // OpenStreetMap cut short.
    std::string osm = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n";
    for (int i = 1; i <= 50; ++i)
        osm += "<node id=\"" + std::to_string(i) + "\" lat=\"43.73\" lon=\"7.42\"><tag k=\"name\" v=\"Point " +
               std::to_string(i) + "\"/></node>\n";
    osm += "<way id=\"1\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"residential\"/></way>\n</osm>\n";
    const std::string cut = path("coupe.osm");
    writeText(cut, osm.substr(0, osm.size() / 2));
    EXPECT_EQ(import(cut, "OSM"), -1);
    EXPECT_TRUE(has(report(), "erreur de lecture")) << report();
    EXPECT_EQ(live(), imported);

    // The extract of Monaco cut at 30 %, where it is at hand: the driver
    // reports the failure as it buffers the first points.
    std::ifstream pbf(std::filesystem::path(ATLAS_SOURCE_DIR) / "../shared/data/monaco-latest.osm.pbf",
                      std::ios::binary);
    if (!pbf) return;
    const std::string bytes((std::istreambuf_iterator<char>(pbf)), std::istreambuf_iterator<char>());
    writeText(path("monaco.osm.pbf"), bytes.substr(0, bytes.size() * 3 / 10));
    EXPECT_EQ(import(path("monaco.osm.pbf"), "OSM"), -1);
    EXPECT_TRUE(has(report(), "couche points, après 0 entité(s) lue(s) : erreur de lecture : An error occurred"))
        << report();
    EXPECT_EQ(live(), imported);
}

// A 100 KB GeoPackage whose layer is a view over an endless query: the
// import ends by itself with a clear message, or at once on a stop request.
TEST_F(VectorImportSafetyTest, EndlessQueriesAreBoundedAndTheStopRequestIsHonoured) {
    const std::string before = importSomething();
    const std::string gpkg = path("vue.gpkg");
    writeLines(gpkg, {"rues"}, 300);
    executeSql(gpkg,
               "CREATE VIEW sans_fin AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
               "SELECT n.i AS fid, r.geom AS geom, r.nom AS nom FROM n, rues r WHERE n.i < 0 AND r.fid = 1;"
               "INSERT INTO gpkg_contents (table_name, data_type, identifier, srs_id) "
               "VALUES ('sans_fin', 'features', 'sans_fin', 2154);"
               "INSERT INTO gpkg_geometry_columns VALUES ('sans_fin', 'geom', 'LINESTRING', 2154, 0, 0);");
    ASSERT_LT(std::filesystem::file_size(gpkg), 200'000u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(import(gpkg), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // Caught while the layers' extents are read, before any object is made.
    EXPECT_TRUE(has(report(), "lecture des emprises des couches impossible : une couche demande à SQLite")) << report();
    EXPECT_TRUE(has(report(), "Import annulé : la carte n'a pas été modifiée.")) << report();
    EXPECT_EQ(live(), before);

    // The user's stop button, in the endless view and in ordinary reading.
    struct Stop {
        int steps = 0, after = 0;
    } stop;
    XgoHostHooks hooks{};
    hooks.context = &stop;
    hooks.stopRequested = [](void* c) {
        auto& s = *static_cast<Stop*>(c);
        return ++s.steps > s.after ? 1 : 0;
    };
    XgoHostSetHooks(&hooks);
    for (int after : {0, 3}) {
        stop = {0, after};
        EXPECT_EQ(import(gpkg), -1);
        EXPECT_TRUE(has(report(), "import arrêté à la demande")) << report();
        EXPECT_EQ(live(), before);
    }

    // A system table made a view would hang GDAL as it opens the file.
    const std::string table = path("systeme.gpkg");
    writeLines(table, {"rues"}, 10);
    executeSql(table,
               "ALTER TABLE gpkg_contents RENAME TO contents; CREATE VIEW gpkg_contents AS WITH RECURSIVE "
               "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT c.* FROM n, contents c WHERE n.i < 0;");
    EXPECT_EQ(import(table), -1);
    EXPECT_TRUE(has(report(), "sa table système gpkg_contents est une vue")) << report();
}

// 2 100 attributes: SQLite's 2 000 columns would make every later save of
// the map fail. The first fields a document can hold are kept, with a note.
TEST_F(VectorImportSafetyTest, FieldsBeyondWhatADocumentHoldsAreLeftOutWithANote) {
    std::string properties;
    for (int i = 1; i <= 2100; ++i)
        properties += (i > 1 ? "," : "") + std::string("\"a") + std::to_string(i) + "\":" + std::to_string(i);
    const std::string file = path("large.geojson");
    writeText(file, geojsonPoint(properties));
    ASSERT_EQ(import(file, "Large"), 1) << report();
    EXPECT_TRUE(has(report(), std::to_string(2100 - io::kMaxDocumentFields) + " champ(s) ignoré(s)")) << report();
    const Subtype* s = engineMap().schema().subtypeByName(engineMap().schema().typeByName("Large")->number, "large");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->fields.size(), io::kMaxDocumentFields);
    EXPECT_EQ(field(1, "Large", "large", "a1994"), "1994");

    const std::string saved = dump(map);
    ASSERT_NO_THROW(io::saveMapDocument(engineMap(), path("large.gpkg")));
    EXPECT_EQ(dump(io::openMapDocument(path("large.gpkg")).handle()), saved);
}

// A street named "Rue A\r\nFAUSSE RUE;0001" would add a line to the street
// index; Latin-1 bytes under a .cpg saying UTF-8 would be stored as invalid
// UTF-8. Both are repaired and the report says where.
TEST_F(VectorImportSafetyTest, ControlCharactersAndWrongEncodingsAreRepairedAndReported) {
    const std::string json = path("rues.geojson");
    writeText(json, geojsonPoint(R"("nom":"Rue A\r\nFAUSSE RUE;0001","code\tpostal":"\u008569002\u2028")"));
    ASSERT_EQ(import(json, "Voirie"), 1) << report();
    EXPECT_EQ(field(1, "Voirie", "rues", "nom"), "Rue A FAUSSE RUE;0001");
    EXPECT_EQ(field(1, "Voirie", "rues", "code postal"), "69002");
    EXPECT_TRUE(has(report(), "nom de champ « code postal » : caractères de contrôle remplacés par des espaces"))
        << report();
    EXPECT_TRUE(has(report(), "2 valeur(s) avec des caractères de contrôle")) << report();
    EXPECT_TRUE(has(report(), "(première : entité 0, champ nom : « Rue A FAUSSE RUE;0001 »)")) << report();

    // A shapefile written in Latin-1 whose .cpg then says UTF-8.
    GDALAllRegister();
    const std::string shp = path("latin.shp");
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Create(shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRSpatialReference srs;
    srs.importFromEPSG(2154);
    const char* latin1[] = {"ENCODING=ISO-8859-1", nullptr};
    OGRLayer* layer = ds->CreateLayer("latin", &srs, wkbPoint, const_cast<char**>(latin1));
    OGRFieldDefn defn("Côté", OFTString);
    ASSERT_EQ(layer->CreateField(&defn), OGRERR_NONE);
    OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
    f->SetField(0, "Rue de l'Église");
    OGRPoint point(700000, 6600000);
    f->SetGeometry(&point);
    ASSERT_EQ(layer->CreateFeature(f), OGRERR_NONE);
    OGRFeature::DestroyFeature(f);
    GDALClose(ds);
    writeText(path("latin.cpg"), "UTF-8");
    ASSERT_EQ(import(shp, "Latin"), 1) << report();
    EXPECT_EQ(field(2, "Latin", "latin", "Côté"), "Rue de l'Église");
    EXPECT_TRUE(has(report(), "nom de champ « Côté » : pas en UTF-8, lu en Windows-1252")) << report();
    EXPECT_TRUE(has(report(), "1 valeur(s) pas en UTF-8")) << report();
    EXPECT_FALSE(has(report(), "hors de la page de code")) << report();
}

// The coordinate system a document stores is text: a URL or a file name
// there (which GDAL would fetch or read) refuses the document.
TEST_F(VectorImportSafetyTest, ADocumentsCoordinateSystemIsNeverFetchedNorReadFromAFile) {
    Listener listener;
    engineMap().setCoordinateSystem("EPSG:2154");
    const std::string file = path("carte.gpkg");
    io::saveMapDocument(engineMap(), file);
    OGRSpatialReference lambert;
    lambert.importFromEPSG(2154);
    char* wkt = nullptr;
    lambert.exportToWkt(&wkt);
    char* json = nullptr;
    lambert.exportToPROJJSON(&json, nullptr);
    const std::string prj = path("lambert.prj");
    writeText(prj, wkt);

    const struct {
        std::string srs;
        bool opens;
    } cases[] = {
        {"EPSG:2154", true},
        {wkt, true},
        {json, true},
        {listener.url("/crs.wkt"), false},
        {prj, false},
        {"+proj=lcc +lat_1=49 +lat_2=44 +lat_0=46.5 +lon_0=3 +x_0=700000 +y_0=6600000 +units=m", false},
    };
    CPLFree(wkt);
    CPLFree(json);
    for (const auto& c : cases) {
        const std::size_t maps = Session::get()->maps().size();
        const std::string crafted = path("forge.gpkg");
        std::filesystem::copy_file(file, crafted, std::filesystem::copy_options::overwrite_existing);
        char* sql = sqlite3_mprintf("UPDATE xgo_map SET value = %Q WHERE key = 'srs'", c.srs.c_str());
        executeSql(crafted, sql);
        sqlite3_free(sql);
        if (c.opens) {
            EXPECT_NO_THROW(io::openMapDocument(crafted)) << c.srs;
            continue;
        }
        try {
            io::openMapDocument(crafted);
            ADD_FAILURE() << "opened with " << c.srs;
        } catch (const io::IoError& e) {
            EXPECT_TRUE(has(e.what(), "système de coordonnées refusé")) << e.what();
        }
        EXPECT_EQ(Session::get()->maps().size(), maps) << c.srs;
    }
    EXPECT_EQ(listener.connections(), 0);
}

}  // namespace
