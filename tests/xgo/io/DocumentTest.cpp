/*
 * Checks saving maps as GeoPackage documents and opening them again. Most tests build a map
 * through the host interface, save it with io::saveMapDocument, then either reopen it with
 * io::openMapDocument and compare dump output, or read and edit the file with GDAL or plain SQLite
 * as other software would before reopening. An edit the document may not hold must make
 * openMapDocument throw io::IoError and leave the session's map count unchanged. Other tests cover
 * bulk insertion from a RowSource, the SQLite work a save costs, the temporary file a save writes
 * before replacing its target, registered document sections and the removal of temporaries left by
 * killed saves.
 */
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <climits>
#include <cstdio>
#include <fstream>

#include "IoFixture.h"
#include "xgo/io/IoError.h"
#include "xgo/io/DocumentSections.h"
#include "xgo/io/GdalSupport.h"
#include "xgo/io/MapDocument.h"
#include "xgo/io/SqliteDb.h"

using namespace xgo;

namespace {

// Adds GDAL registration and buildRichMap to IoTest; typeVoirie and subRue keep the numbers
// buildRichMap gave Voirie and Rue.
class DocumentTest : public IoTest {
protected:
    // Documents are saved and opened without GDAL; the tests read and edit
    // them with GDAL as other software does.
    void SetUp() override {
        IoTest::SetUp();
        // GDALAllRegister must run before GDALDataset::Open or GDALOpenEx can find the GeoPackage
        // driver.
        GDALAllRegister();
    }

    // A map using every part a document keeps: all field types, accents,
    // line breaks, column names SQLite would confuse, deleted objects and
    // subtypes (numbers must not shift), hidden objects, a point keeping its
    // former outline, styles per level and per object, a label layer, tabs.
    void buildRichMap() {
        // Metre at precision 2 makes stored integers hundredths of a metre, the source of the 0.01
        // factor used when the tests read coordinates through GDAL.
        XgoHostSetMapUnit(map, XgoGetUnitCode("m"));
        XgoHostSetMapPrecision(map, 2);
        // Pairs of field name and field code; nom differs from Nom only by case, so its saved
        // column must be renamed (nom_8 in FeatureTablesAreOrdinaryGeoPackageLayers), and fid
        // shares its name with the column the SQL edits below select features by.
        auto [tv, rue] = makeSubtype(L"Voirie", L"Rue", XGO_KIND_LINE,
                                     {{L"Nom", 1},
                                      {L"Longueur", 3},
                                      {L"Voies", 2},
                                      {L"Éclairée", 4},
                                      {L"Créée", 5},
                                      {L"Heure", 6},
                                      {L"Notes", 11},
                                      {L"nom", 1},
                                      {L"fid", 2}});
        auto [tgone, gone] = makeSubtype(L"Provisoire", L"Brouillon", XGO_KIND_POINT);
        auto [tv2, place] = makeSubtype(L"Voirie", L"Place", XGO_KIND_SURFACE, {{L"Nom", 1}});
        auto [tr, arbre] = makeSubtype(L"Repères", L"Arbre", XGO_KIND_POINT, {{L"Essence", 1}});
        auto [tr2, etiquette] = makeSubtype(L"Repères", L"Étiquette", XGO_KIND_TEXT, {{L"Texte", 1}});
        typeVoirie = tv;
        subRue = rue;

        // Relative steps: 1000 along x, then 500 along y, a three-point line.
        const int32_t l1[] = {1000, 0, 0, 500};
        XGOOBJECT* a = XgoCreateObject(map, tv, rue, 650000, 6860000, 2, l1);
        setField(a, 1, L"Rue de l'Église");
        setField(a, 2, L"123.25");
        setField(a, 3, L"-2");
        setField(a, 4, L"1");
        setField(a, 5, L"07/03/2007");
        setField(a, 6, L"12:30:00");
        setField(a, 7, L"ligne 1\nligne 2\ttabulée \"citée\" \\ fin");
        setField(a, 8, L"minuscule");
        setField(a, 9, L"42");
        // doomed takes identifier 2 and is deleted below, leaving a gap a save must not close.
        XGOOBJECT* doomed = XgoCreateObject(map, tv, rue, 0, 0, 2, l1);
        const int32_t l2[] = {-300, 700};
        XGOOBJECT* b = XgoCreateObject(map, tv, rue, 651000, 6861000, 1, l2);
        setField(b, 1, L"Boulevard Gambetta");
        setField(b, 2, L"0.1");
        ASSERT_TRUE(XgoDeleteObject(map, doomed));  // identifier 2 stays unused
        const int32_t single[] = {0, 0};
        // One pair of zero steps: a single-point line, which must also round-trip.
        XgoCreateObject(map, tv, rue, 5, 5, 0, single);  // a one-point line
        XGOOBJECT* made = XgoCreateObject(map, tv, rue, 100, 100, 2, l1);
        // The line turned into a point is the object that keeps its former outline, flagged
        // Object::kKeepsOutline, which the GDAL comparison skips.
        ASSERT_TRUE(XgoMakePoint(map, made, 1));
        const int32_t sq[] = {400, 0, 0, 400, -400, 0, 0, -400};
        XGOOBJECT* p = XgoCreateObject(map, tv2, place, 652000, 6862000, 4, sq);
        setField(p, 1, L"Place du Marché — côté œuvre");
        ASSERT_TRUE(XgoSetObjectVisible(map, p, 0));
        XGOOBJECT* t1 = XgoCreatePointObject(map, tr, arbre, 653000, 6863000, nullptr);
        setField(t1, 1, L"Chêne");
        XGOOBJECT* e = XgoCreateObject(map, tr2, etiquette, 653500, 6863500, 0, nullptr);
        setField(e, 1, L"Été");
        // Deleting type Provisoire takes its subtype with it, so no Provisoire_Brouillon table is
        // written and later types keep their numbers.
        SchemaDeletionRecord del{tgone, 0, 0};
        ASSERT_EQ(XgoDeleteSchema(map, 1, &del), 1);

        XGOSTYLE st = XgoGetSubtypeStyle(map, 1, tv, rue);
        ASSERT_NE(st, nullptr);
        XgoSetStyleColor1(st, 0x0000FF);
        XgoSetStyleWidth1(st, 7);
        // The style goes to level 3 first, then is recoloured, given pattern 4 and applied to
        // object b alone, so level and per-object styles differ and both must be saved.
        XgoApplyStyleToLevel(map, st, tv, rue, 3);
        XgoSetStyleColor1(st, 0x00FF00);
        XgoSetStylePattern(st, 4);
        ASSERT_TRUE(XgoApplyStyleToObject(map, b, st));
        // Arbre is hidden as a subtype, the Place object as an object: both kinds of visibility
        // are saved.
        ASSERT_EQ(XgoSetSubtypeVisible(map, tr, arbre, 0), 1);

        XGOLAYER layer = XgoCreateVirtualLayer(map, tv, rue, tv, 16);
        ASSERT_NE(layer, nullptr);
        int32_t field = 1;
        ASSERT_TRUE(XgoSetLayerProperty(layer, 100, 4, &field));
        auto* display = Services::current().display(map);
        // The label layer is named through the display service, which takes it as LabelLayer*.
        ASSERT_TRUE(display->nameLayer(reinterpret_cast<LabelLayer*>(layer), "Noms des rues"));
        long tab = XgoCreateTab(map, "\xC9t\xE9", 1);  // "Été" in the ANSI code page
        ASSERT_GT(tab, 0);
        ASSERT_TRUE(XgoStoreTab(map, tab));
        // A second tab, created with 0 as last argument and not stored.
        XgoCreateTab(map, "Vide", 0);
        ASSERT_TRUE(display->setCurrentView(3));
    }
    short typeVoirie = 0, subRue = 0;
};

TEST_F(DocumentTest, OpenRestoresTheMapExactly) {
    buildRichMap();
    // The dump taken before saving is the reference for both reopenings.
    const std::string before = dump(map);
    const std::string file = path("ville.gpkg");
    io::saveMapDocument(engineMap(), file);

    Map& opened = io::openMapDocument(file);
    // Opening adds the map to the session and makes it current.
    EXPECT_EQ(Session::get()->currentMap(), &opened);
    // The name comes from the document, not from the file name ville.gpkg.
    EXPECT_EQ(opened.name(), "carte");
    EXPECT_EQ(dump(opened.handle()), before);

    // The reopened map works through the host interface as the original did.
    XGOMAP m = opened.handle();
    // Place was the second subtype created in Voirie, after Rue.
    EXPECT_EQ(XgoGetSubtypeNo(m, "Voirie", "Place"), 2);
    EXPECT_EQ(XgoFindTab(m, "\xC9t\xE9"), 1);  // "Été" in the ANSI code page
    EXPECT_NE(XgoFindVirtualLayer(m, "Noms des rues", 16), nullptr);
    EXPECT_EQ(XgoHostGetObjectId(m, XgoHostGetObjectAt(m, 2)), 3);  // identifier 2 was deleted

    // Saving the reopened map gives the same map again.
    io::saveMapDocument(opened, path("copie.gpkg"));
    EXPECT_EQ(dump(io::openMapDocument(path("copie.gpkg")).handle()), before);
}

TEST_F(DocumentTest, FeatureTablesAreOrdinaryGeoPackageLayers) {
    buildRichMap();
    const std::string file = path("ville.gpkg");
    io::saveMapDocument(engineMap(), file);

    GDALAllRegister();
    // Opened read-only through GDAL, as other GIS software would.
    GDALDataset* ds = GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
    ASSERT_NE(ds, nullptr);
    // Feature tables are named type_subtype.
    OGRLayer* rues = ds->GetLayerByName("Voirie_Rue");
    ASSERT_NE(rues, nullptr);
    // wkbFlatten drops Z and M flags so only the base geometry type is compared.
    EXPECT_EQ(wkbFlatten(rues->GetGeomType()), wkbLineString);
    OGRFeatureDefn* defn = rues->GetLayerDefn();
    EXPECT_EQ(defn->GetFieldDefn(defn->GetFieldIndex("Nom"))->GetType(), OFTString);
    EXPECT_EQ(defn->GetFieldDefn(defn->GetFieldIndex("Longueur"))->GetType(), OFTReal);
    EXPECT_EQ(defn->GetFieldDefn(defn->GetFieldIndex("Voies"))->GetType(), OFTInteger64);
    EXPECT_GE(defn->GetFieldIndex("nom_8"), 0);  // SQLite names ignore case: renamed
    // Four Rue objects remain: a, b, the one-point line and the line made into a point; doomed is
    // gone.
    EXPECT_EQ(rues->GetFeatureCount(), 4);

    // Feature identifiers are object identifiers: fid 1 is the first street.
    OGRFeature* f = rues->GetFeature(1);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetFieldAsString("Nom"), "Rue de l'Église");
    EXPECT_DOUBLE_EQ(f->GetFieldAsDouble("Longueur"), 123.25);
    const OGRLineString* line = f->GetGeometryRef()->toLineString();
    // Unit metre, precision 2: stored 650000 is 6500 m.
    EXPECT_DOUBLE_EQ(line->getX(0), 6500.0);
    // The third point, stored y 6860500, scaled by 0.01 gives 68605.
    EXPECT_DOUBLE_EQ(line->getY(2), 68605.0);
    OGRFeature::DestroyFeature(f);

    OGRLayer* places = ds->GetLayerByName("Voirie_Place");
    ASSERT_NE(places, nullptr);
    EXPECT_EQ(wkbFlatten(places->GetGeomType()), wkbPolygon);
    OGRLayer* arbres = ds->GetLayerByName("Repères_Arbre");
    ASSERT_NE(arbres, nullptr);
    EXPECT_EQ(wkbFlatten(arbres->GetGeomType()), wkbPoint);
    EXPECT_EQ(ds->GetLayerByName("Provisoire_Brouillon"), nullptr);  // deleted with its type
    GDALClose(ds);
}

// The rows go into the GeoPackage in bulk, with their geometries encoded
// and their spatial indexes packed by the engine: other GIS software must
// read back what GDAL itself would have written.
TEST_F(DocumentTest, BulkWrittenTablesReadBackAsGdalWouldWriteThem) {
    buildRichMap();
    // Enough squares for an index three levels deep, and tall thin ones.
    auto [tc, carre] = makeSubtype(L"Grille", L"Carré", XGO_KIND_SURFACE, {{L"Num", 2}});
    const int32_t sq[] = {90, 0, 0, 90, -90, 0, 0, -90};
    // 60 per row at a 100-unit pitch: 50 rows of 90-unit squares with 10-unit gaps.
    for (int i = 0; i < 3000; ++i)
        XgoCreateObject(map, tc, carre, (i % 60) * 100, (i / 60) * 100, 4, sq);
    const int32_t thin[] = {1, 0, 0, 6000, -1, 0, 0, -6000};
    // 1 unit wide and 6000 tall, taller than the 50 rows of the grid, so its box overlaps many
    // index entries.
    XgoCreateObject(map, tc, carre, 3001, 0, 4, thin);
    const std::string file = path("grille.gpkg");
    io::saveMapDocument(engineMap(), file);

    GDALAllRegister();
    GDALDataset* ds = GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
    ASSERT_NE(ds, nullptr);
    const double factor = 0.01;  // unit metre, precision 2
    for (const char* table : {"Voirie_Rue", "Voirie_Place", "Repères_Arbre", "Repères_Étiquette", "Grille_Carré"}) {
        SCOPED_TRACE(table);
        OGRLayer* layer = ds->GetLayerByName(table);
        ASSERT_NE(layer, nullptr);
        // rtreecheck is SQLite's R*Tree integrity check and answers 'ok' for a sound index.
        const std::string check = std::string("SELECT rtreecheck('rtree_") + table + "_geom')";
        OGRLayer* result = ds->ExecuteSQL(check.c_str(), nullptr, nullptr);
        ASSERT_NE(result, nullptr);
        OGRFeature* verdict = result->GetNextFeature();
        ASSERT_NE(verdict, nullptr);
        EXPECT_STREQ(verdict->GetFieldAsString(0), "ok");
        OGRFeature::DestroyFeature(verdict);
        ds->ReleaseResultSet(result);

        // Each geometry is the one OGR makes of the engine's outline.
        Map& m = engineMap();
        OGREnvelope all;
        long long withGeometry = 0;
        layer->ResetReading();
        for (OGRFeature* f; (f = layer->GetNextFeature()) != nullptr; OGRFeature::DestroyFeature(f)) {
            // Each feature's FID must map back to an object identifier in the engine map.
            auto index = m.indexOfIdentifier(std::uint64_t(f->GetFID()));
            ASSERT_TRUE(index);
            const Object& o = m.object(*index);
            // makeOgrGeometry converts the stored outline with the same 0.01 scale, so equality
            // checks the engine's own encoding against OGR's.
            auto expected = io::makeOgrGeometry(m.subtypeOf(o).kind, m.storedPoints(o), factor);
            const OGRGeometry* g = f->GetGeometryRef();
            // A feature without geometry must be an object without a convertible outline; points
            // keeping their former outline are skipped either way.
            if (!g || (o.flags & Object::kKeepsOutline)) {
                EXPECT_TRUE(!g && (!expected || (o.flags & Object::kKeepsOutline)));
                continue;
            }
            ASSERT_TRUE(expected);
            EXPECT_TRUE(g->Equals(expected.get())) << f->GetFID();
            OGREnvelope e;
            g->getEnvelope(&e);
            all.Merge(e);
            ++withGeometry;
        }
        // A count the layer may take from stored metadata must equal the count found by reading,
        // so the stored row count is right.
        EXPECT_EQ(layer->GetFeatureCount(false), layer->GetFeatureCount(true));
        OGREnvelope stated;
        ASSERT_EQ(layer->GetExtent(&stated, false), OGRERR_NONE);
        // The stated extent must equal the union of the geometries' envelopes.
        EXPECT_TRUE(stated == all);

        // Through the index, a window finds what a scan of the geometries finds.
        for (const OGREnvelope& w : {all, OGREnvelope()}) {
            // An empty envelope is not initialised, so then the windows start from (10,10).
            const double x = w.IsInit() ? w.MinX : 10, y = w.IsInit() ? w.MinY : 10;
            for (double size : {0.5, 5.0, 30.0}) {
                long long scanned = 0, indexed = 0;
                OGREnvelope window;
                // Windows run from (x + size, y + size) to (x + 2·size, y + 2·size): with size 0.5
                // a half-unit square near the extent's lower corner, with 30 a 30-unit one.
                window.MinX = x + size, window.MinY = y + size, window.MaxX = x + 2 * size, window.MaxY = y + 2 * size;
                OGRLinearRing ring;
                ring.addPoint(window.MinX, window.MinY);
                ring.addPoint(window.MaxX, window.MinY);
                ring.addPoint(window.MaxX, window.MaxY);
                ring.addPoint(window.MinX, window.MaxY);
                ring.closeRings();
                OGRPolygon box;
                box.addRing(&ring);
                layer->SetSpatialFilter(nullptr);
                layer->ResetReading();
                for (OGRFeature* f; (f = layer->GetNextFeature()) != nullptr; OGRFeature::DestroyFeature(f))
                    scanned += f->GetGeometryRef() && f->GetGeometryRef()->Intersects(&box);
                // The rectangle filter goes through the R*Tree and must find as many features as
                // the exact scan.
                layer->SetSpatialFilterRect(window.MinX, window.MinY, window.MaxX, window.MaxY);
                layer->ResetReading();
                for (OGRFeature* f; (f = layer->GetNextFeature()) != nullptr; OGRFeature::DestroyFeature(f))
                    ++indexed;
                EXPECT_EQ(indexed, scanned) << size;
            }
        }
        layer->SetSpatialFilter(nullptr);
        EXPECT_GT(withGeometry, 0);
    }
    GDALClose(ds);
}

// Rows come from a source as given (each kind of value, NULLs, an empty
// source inserts nothing), and what a source throws comes out of
// insertRows as it was, the connection still usable.
TEST_F(DocumentTest, RowSourcesInsertTheirRowsOrPassOnTheirFailure) {
    io::Db db(path("rows.sqlite"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER, x REAL, s TEXT, b BLOB)");
    // Rows are numbered by at, which next() advances first: at == failAt throws, and a row exists
    // while at <= count.
    struct Source : io::RowSource {
        int count = 0, failAt = 0, at = 0;
        std::string text = "\xC3\xA9t\xC3\xA9 \"cit\xC3\xA9\"";
        bool next() override {
            if (++at == failAt) throw std::runtime_error("source en panne");
            return at <= count;
        }
        // Values derive from at: id at·10, n -at on odd rows and NULL on even, x at/4; the text
        // stays alive for the call, while the blob is copied by SQLITE_TRANSIENT because at
        // changes.
        void column(sqlite3_context* c, int i) override {
            switch (i) {
                case 0:
                    return sqlite3_result_int64(c, at * 10);
                case 1:
                    return at % 2 ? sqlite3_result_int64(c, -at) : sqlite3_result_null(c);
                case 2:
                    return sqlite3_result_double(c, at / 4.0);
                case 3:
                    return sqlite3_result_text(c, text.data(), int(text.size()), SQLITE_STATIC);
                default:
                    return sqlite3_result_blob(c, &at, sizeof at, SQLITE_TRANSIENT);
            }
        }
    };
    const std::vector<std::string> columns{"id", "n", "x", "s", "b"};
    auto table = [&] {
        std::string out;
        // quote(n) writes NULL as the word NULL and hex(b) the blob's bytes, so each row prints as
        // one comparable line.
        io::Statement q = db.prepare("SELECT id, quote(n), x, s, hex(b) FROM t ORDER BY id");
        while (db.step(q.get()))
            for (int i = 0; i < 5; ++i)
                out += std::string(io::textAt(q.get(), i)) + (i < 4 ? "|" : "\n");
        return out;
    };
    Source none;
    // next() returns false at once, so nothing is inserted and the table prints empty.
    io::insertRows(db, "t", columns, none);
    EXPECT_EQ(table(), "");
    Source three;
    three.count = 3;
    io::insertRows(db, "t", columns, three);
    const std::string text = three.text;
    const std::string expected =
        "10|-1|0.25|" + text + "|01000000\n20|NULL|0.5|" + text + "|02000000\n30|-3|0.75|" + text + "|03000000\n";
    EXPECT_EQ(table(), expected);

    Source failing;
    failing.count = 9;
    // Starting at 3, rows 4 and 5 are produced before next() throws at 6.
    failing.at = 3;  // rows 40 and 50, then the failure
    failing.failAt = 6;
    EXPECT_THROW(
        try { io::insertRows(db, "t", columns, failing); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "source en panne");
            throw;
        },
        std::runtime_error);
    // Rows 40 and 50, already handed over, must not appear: a failing call inserts none of its
    // rows.
    EXPECT_EQ(table(), expected) << "the failed statement inserts nothing";
    Source again;
    again.count = 5;
    // Same start, no failure: at runs 4, 5, then 6 > 5 ends the source; x = 4/4.0 prints as 1.0.
    again.at = 3;
    io::insertRows(db, "t", columns, again);
    EXPECT_EQ(table(), expected + "40|NULL|1.0|" + text + "|04000000\n50|-5|1.25|" + text + "|05000000\n");
}

// Every statement step SQLite runs on any connection of the process, its
// own reading of new schema entries included: the work of a save, counted
// the same on any machine.
std::atomic<long long> g_sqliteSteps{0};

// Returning 0 lets the statement go on; the handler only counts.
int countStep(void*) {
    ++g_sqliteSteps;
    return 0;
}

// sqlite3_auto_extension calls this for each connection opened afterwards, so connections the save
// opens itself are counted.
int countStepsOf(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_progress_handler(db, 1, countStep, nullptr);
    return SQLITE_OK;
}

// Saving is linear in the number of subtypes: 4 times the subtypes, about 4
// times the work (SQLite's schema scans at each CREATE made it 16 times),
// and the many-table file is whole: every entry, sound pages, spatial
// indexes, GDAL's layers, and triggers that still count rows.
TEST_F(DocumentTest, SavingManySubtypesCostsInProportionToTheirNumber) {
    int made = 0;
    // made persists across calls, so the second call adds subtypes 40 to 159 to the same map.
    auto saveSteps = [&](int subtypes, const std::string& file) {
        for (int i = made; i < subtypes; ++i, ++made) {
            const std::wstring name = L"Couche" + std::to_wstring(i);
            auto [t, s] = makeSubtype(L"Couches", name.c_str(), XGO_KIND_LINE, {{L"Nom", 1}});
            const int32_t move[] = {100, 50};
            XGOOBJECT* o = XgoCreateObject(map, t, s, i * 10, i * 20, 1, move);
            setField(o, 1, name.c_str());
        }
        g_sqliteSteps = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(countStepsOf));
        io::saveMapDocument(engineMap(), path(file));
        // Cancelled right after the save, so reopening and the checks below are not counted.
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(countStepsOf));
        return g_sqliteSteps.load();
    };
    const long long small = saveSteps(40, "petite.gpkg");
    const long long large = saveSteps(160, "grande.gpkg");
    // 160 subtypes are 4 times 40; a ratio under 5 leaves room for fixed costs but fails on
    // quadratic growth.
    EXPECT_LT(double(large) / double(small), 5.0) << small << " steps for 40 subtypes, " << large << " for 160";
    const std::string before = dump(map);
    EXPECT_EQ(dump(io::openMapDocument(path("grande.gpkg")).handle()), before);

    io::Db db(path("grande.gpkg"), SQLITE_OPEN_READWRITE);
    // Returns the first column of the first row, or an empty string when there is no row.
    auto text = [&](const std::string& sql) {
        io::Statement q = db.prepare(sql);
        return db.step(q.get()) ? std::string(io::textAt(q.get(), 0)) : std::string();
    };
    // The index triggers call the functions GeoPackage readers provide.
    for (const char* function : {"ST_IsEmpty", "ST_MinX", "ST_MaxX", "ST_MinY", "ST_MaxY"})
        sqlite3_create_function(
            db.handle(), function, 1, SQLITE_UTF8, nullptr,
            [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 0); }, nullptr, nullptr);
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    // Each feature table: the table, its R*Tree and the R*Tree's three
    // tables, two count triggers and six index triggers.
    EXPECT_EQ(text("SELECT count(*) FROM sqlite_master WHERE tbl_name LIKE 'Couches\\_%' ESCAPE '\\' OR "
                   "tbl_name LIKE 'rtree\\_Couches%' ESCAPE '\\'"),
              std::to_string(160 * 13));
    EXPECT_EQ(text("SELECT count(*) FROM gpkg_geometry_columns"), "160");
    for (const char* table : {"Couches_Couche0", "Couches_Couche77", "Couches_Couche159"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(text(std::string("SELECT rtreecheck('rtree_") + table + "_geom')"), "ok");
        // Each table holds one object, so one R*Tree entry.
        EXPECT_EQ(text(std::string("SELECT count(*) FROM rtree_") + table + "_geom"), "1");
        // A row inserted without GDAL must still raise the stored feature count from 1 to 2
        // through the count triggers.
        db.exec(std::string("INSERT INTO \"") + table + "\" (xgo_kind) VALUES (2)");
        EXPECT_EQ(text(std::string("SELECT feature_count FROM gpkg_ogr_contents WHERE table_name = '") + table + "'"),
                  "2");
    }
    GDALDataset* ds = GDALDataset::Open(path("grande.gpkg").c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
    ASSERT_NE(ds, nullptr);
    int featureLayers = 0;
    for (int i = 0; i < ds->GetLayerCount(); ++i)
        featureLayers += ds->GetLayer(i)->GetGeomType() != wkbNone;
    EXPECT_EQ(featureLayers, 160);
    OGRLayer* last = ds->GetLayerByName("Couches_Couche159");
    ASSERT_NE(last, nullptr);
    // 2 includes the row inserted through SQL above.
    EXPECT_EQ(last->GetFeatureCount(), 2);
    GDALClose(ds);
}

TEST_F(DocumentTest, FailedSaveLeavesThePreviousFileIntact) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_POINT, {{L"Nom", 1}});
    XgoCreatePointObject(map, t, s, 1, 2, nullptr);
    const std::string file = path("carte.gpkg");
    io::saveMapDocument(engineMap(), file);
    // The saved dump holds a single point.
    const std::string saved = dump(map);

    // The second point exists only in memory; the failing save must not write it.
    XgoCreatePointObject(map, t, s, 3, 4, nullptr);
    io::SaveOptions failing;
    // beforeReplace runs once the temporary file exists and before it replaces the target;
    // throwing there aborts the save.
    failing.beforeReplace = [](const std::string& tmp) {
        ASSERT_TRUE(std::filesystem::exists(tmp));
        throw std::runtime_error("disque plein");
    };
    EXPECT_THROW(io::saveMapDocument(engineMap(), file, failing), std::runtime_error);
    // A save into a missing directory fails before touching anything.
    EXPECT_THROW(io::saveMapDocument(engineMap(), path("absent/carte.gpkg")), io::IoError);

    // The file still holds the first save.
    EXPECT_EQ(dump(io::openMapDocument(file).handle()), saved);
    int files = 0;
    // Only carte.gpkg may remain: the aborted temporary is gone and the missing directory was not
    // created.
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file may stay behind";
}

TEST_F(DocumentTest, OpeningSomethingElseFailsAndChangesNothing) {
    const std::string garbage = path("faux.gpkg");
    // Plain text under a .gpkg name.
    std::ofstream(garbage) << "pas une base";
    Session* session = Session::get();
    EXPECT_THROW(io::openMapDocument(garbage), io::IoError);
    EXPECT_THROW(io::openMapDocument(path("absent.gpkg")), io::IoError);

    // A GeoPackage without the document tables.
    GDALAllRegister();
    // GDAL makes a genuine GeoPackage with one layer but none of the document's tables.
    GDALDataset* ds = GetGDALDriverManager()->GetDriverByName("GPKG")->Create(path("autre.gpkg").c_str(), 0, 0, 0,
                                                                              GDT_Unknown, nullptr);
    ds->CreateLayer("routes", nullptr, wkbLineString, nullptr);
    GDALClose(ds);
    try {
        io::openMapDocument(path("autre.gpkg"));
        FAIL() << "opened a foreign GeoPackage";
    } catch (const io::IoError& e) {
        // The error must name the file it could not open.
        EXPECT_NE(std::string(e.what()).find("autre.gpkg"), std::string::npos) << e.what();
    }
    // Only the fixture's map remains and stays current: no failed open replaced it.
    EXPECT_EQ(session->maps().size(), 1u);
    EXPECT_EQ(session->currentMap(), &engineMap());
}

TEST_F(DocumentTest, RegisteredSectionsTravelWithTheMap) {
    // What a subsystem such as the print layouts keeps in the document.
    static io::NamedDocuments loaded;
    // Static, so the capture-free lambdas can record what the load callback received.
    static int loads = 0;
    io::registerDocumentSection(
        {"test-mises-en-page",
         [](Map& m) {
             // The saver returns two documents named from the map, one with a line break and
             // accents, one empty, so both kinds must survive.
             return io::NamedDocuments{{"Page " + m.name(), "<page format=\"A4\"/>\nété"}, {"Légende", ""}};
         },
         [](Map&, const io::NamedDocuments& docs) {
             loaded = docs;
             ++loads;
         }});
    io::saveMapDocument(engineMap(), path("vide.gpkg"));
    Map& opened = io::openMapDocument(path("vide.gpkg"));
    EXPECT_EQ(dump(opened.handle()), dump(map));  // an empty map round trips too
    // The loader runs once per open.
    EXPECT_EQ(loads, 1);
    // The map name carte gives "Page carte".
    EXPECT_EQ(loaded, (io::NamedDocuments{{"Page carte", "<page format=\"A4\"/>\nété"}, {"Légende", ""}}));

    // A section that refuses its content makes the whole open fail.
    io::registerDocumentSection({"test-mises-en-page", nullptr, [](Map&, const io::NamedDocuments&) {
                                     throw std::runtime_error("mise en page illisible");
                                 }});
    const std::size_t maps = Session::get()->maps().size();
    // The loader's exception comes out as io::IoError and the map is not added.
    EXPECT_THROW(io::openMapDocument(path("vide.gpkg")), io::IoError);
    EXPECT_EQ(Session::get()->maps().size(), maps);
    // Leaves the section without callbacks so later tests in the process are unaffected.
    io::registerDocumentSection({"test-mises-en-page", nullptr, nullptr});
}

// Gives a feature of a saved document another identifier, as other software
// editing the GeoPackage may.
void renumberFeature(const std::string& file, const char* table, GIntBig from, GIntBig to) {
    GDALAllRegister();
    auto* ds =
        static_cast<GDALDataset*>(GDALOpenEx(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    ASSERT_NE(ds, nullptr);
    OGRLayer* layer = ds->GetLayerByName(table);
    ASSERT_NE(layer, nullptr);
    // The feature is read, deleted, then created again under the new FID set by SetFID.
    OGRFeature* f = layer->GetFeature(from);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(layer->DeleteFeature(from), OGRERR_NONE);
    f->SetFID(to);
    ASSERT_EQ(layer->CreateFeature(f), OGRERR_NONE);
    OGRFeature::DestroyFeature(f);
    GDALClose(ds);
}

// GDAL's own triggers may complain about a crafted geometry: `checked`
// false lets them.
void executeSql(const std::string& file, const std::string& sql, bool checked = true) {
    auto* ds =
        static_cast<GDALDataset*>(GDALOpenEx(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    ASSERT_NE(ds, nullptr);
    // Reset first, so only an error from this statement is seen.
    CPLErrorReset();
    ds->ExecuteSQL(sql.c_str(), nullptr, nullptr);
    if (checked) {
        EXPECT_NE(CPLGetLastErrorType(), CE_Failure) << sql << ": " << CPLGetLastErrorMsg();
    }
    GDALClose(ds);
}

// Identifiers far apart cost nothing: a document whose only object has
// identifier 2 000 000 opens with one object slot, not two million, and
// every identifier comes back exactly (queries, styles, later objects).
TEST_F(DocumentTest, SparseIdentifiersAreRestoredWithoutFillingTheGaps) {
    auto [t, s] = makeSubtype(L"Arbres", L"Chene", XGO_KIND_POINT, {{L"Nom", 1}});
    XGOOBJECT* a = XgoCreatePointObject(map, t, s, 10, 20, nullptr);
    setField(a, 1, L"premier");
    XGOOBJECT* b = XgoCreatePointObject(map, t, s, 30, 40, nullptr);
    setField(b, 1, L"lointain");
    XGOSTYLE st = XgoGetSubtypeStyle(map, 1, t, s);
    XgoSetStyleColor1(st, 0x123456);
    ASSERT_TRUE(XgoApplyStyleToObject(map, b, st));
    const std::string file = path("clairsemee.gpkg");
    io::saveMapDocument(engineMap(), file);
    // Feature 2 becomes 2 000 000; the style table refers to objects by identifier, so its row
    // moves with the feature.
    renumberFeature(file, "Arbres_Chene", 2, 2'000'000);
    executeSql(file, "UPDATE xgo_object_styles SET object_id = 2000000 WHERE object_id = 2");
    // Feature 1 becomes 7, so neither stored identifier is 1 or 2.
    renumberFeature(file, "Arbres_Chene", 1, 7);

    Map& opened = io::openMapDocument(file);
    // Two objects, two slots, whatever their identifiers.
    EXPECT_EQ(opened.objectSlots(), 2u);
    // Slots follow identifier order: 7 before 2 000 000.
    EXPECT_EQ(opened.identifier(0), 7u);
    EXPECT_EQ(opened.identifier(1), 2'000'000u);
    EXPECT_EQ(XgoHostGetObjectId(opened.handle(), opened.handleOf(1)), 2'000'000);
    EXPECT_EQ(opened.indexOfIdentifier(2'000'000), 1u);
    EXPECT_EQ(opened.indexOfIdentifier(7), 0u);
    // Identifiers next to the used ones must map to no slot.
    for (std::uint64_t unused : {1, 6, 8, 1'999'999, 2'000'001})
        EXPECT_FALSE(opened.indexOfIdentifier(unused)) << unused;
    auto style = Services::current().display(opened.handle())->objectStyle(opened.handleOf(1));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->colour1, 0x123456);
    // Field values follow the object to its new identifier.
    EXPECT_EQ(opened.value(opened.object(1), 1), "lointain");

    // New objects continue after the highest identifier; the numbering survives a save.
    XGOOBJECT* c = XgoCreatePointObject(opened.handle(), t, s, 50, 60, nullptr);
    // One more than the highest identifier.
    EXPECT_EQ(XgoHostGetObjectId(opened.handle(), c), 2'000'001);
    const std::string text = dump(opened.handle());
    io::saveMapDocument(opened, path("encore.gpkg"));
    Map& again = io::openMapDocument(path("encore.gpkg"));
    EXPECT_EQ(dump(again.handle()), text);
    // Three slots after the new object: the gap still costs no slots.
    EXPECT_EQ(again.objectSlots(), 3u);
}

// Numbers a crafted document may hold beyond what the map can take are
// refused with the document, never wrapped or overflowed.
TEST_F(DocumentTest, NumbersOutOfRangeRefuseTheDocument) {
    buildRichMap();
    const std::string file = path("riche.gpkg");
    io::saveMapDocument(engineMap(), file);
    // Each case pushes one value past a limit, such as subtype 32768 (one past the 16-bit signed
    // maximum), colour1 4294967296 (2^32) or pattern -2147483649 (one below the 32-bit signed
    // minimum); reason is a substring the refusal's message must contain.
    const struct {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"UPDATE xgo_tabs SET tab_no = 9223372036854775807 WHERE tab_no = 1", "onglet"},
        {"UPDATE xgo_tab_visibility SET tab_no = -1", "onglet"},
        {"UPDATE xgo_map SET value = '9223372036854775807' WHERE key = 'current_tab'", "onglet courant"},
        {"UPDATE xgo_map SET value = '99' WHERE key = 'view_count'", "vues"},
        {"UPDATE xgo_styles SET view = 2147483647", "vue"},
        {"UPDATE xgo_styles SET level = 13", "niveau"},
        {"UPDATE xgo_styles SET type_no = 65537", "type"},
        {"UPDATE xgo_styles SET width1 = 65536", "width1"},
        {"UPDATE xgo_styles SET colour1 = 4294967296", "colour1"},
        {"UPDATE xgo_object_styles SET pattern = -2147483649", "pattern"},
        {"UPDATE xgo_label_layers SET own_subtype_no = 32768", "sous-type"},
        {"UPDATE xgo_label_layers SET field_no = -5", "champ de calque"},
        {"UPDATE xgo_subtypes SET kind = 7", "nature"},
        {"UPDATE xgo_fields SET field_type = 40000", "type de champ"},
    };
    const std::size_t maps = Session::get()->maps().size();
    for (const auto& c : cases) {
        const std::string crafted = path("forge.gpkg");
        // A fresh copy per case, so each document differs from a valid one by a single value.
        std::filesystem::copy_file(file, crafted, std::filesystem::copy_options::overwrite_existing);
        executeSql(crafted, c.sql);
        try {
            io::openMapDocument(crafted);
            ADD_FAILURE() << "opened despite " << c.sql;
        } catch (const io::IoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.sql << ": " << e.what();
        }
        // A refused open must leave no map in the session.
        EXPECT_EQ(Session::get()->maps().size(), maps) << c.sql;
    }
    // The unedited file still opens, so the refusals come from the edits alone.
    EXPECT_NO_THROW(io::openMapDocument(file));
}

// Other GIS software rewriting a feature may store its geometry in another
// form of WKB (big-endian, with heights): opening takes the same outline
// back. A geometry cut short or of a kind no object has refuses the document.
TEST_F(DocumentTest, GeometriesRewrittenByOtherSoftwareOpen) {
    buildRichMap();
    const std::string before = dump(map);
    const std::string file = path("riche.gpkg");
    io::saveMapDocument(engineMap(), file);

    // The first street: stored (650000, 6860000) (651000, 6860000)
    // (651000, 6860500), metres at precision 2.
    auto bigEndian = [](std::initializer_list<double> xy) {
        // Writes the low `bytes` bytes of v, most significant first, as two uppercase hex digits
        // each: hex(2, 4) gives 00000002.
        auto hex = [](std::uint64_t v, int bytes) {
            std::string out;
            for (int i = bytes - 1; i >= 0; --i) {
                char b[3];
                std::snprintf(b, sizeof b, "%02X", unsigned((v >> (8 * i)) & 0xFF));
                out += b;
            }
            return out;
        };
        std::string blob = "47500000" + hex(0, 4) + "00" + hex(2, 4) + hex(xy.size() / 2, 4);
        // Each coordinate's double bits, again most significant byte first.
        for (double d : xy)
            blob += hex(std::bit_cast<std::uint64_t>(d), 8);
        return "X'" + blob + "'";
    };
    // Stored coordinates times 0.01: 650000 becomes 6500, 6860500 becomes 68605.
    const std::string line = bigEndian({6500, 68600, 6510, 68600, 6510, 68605});
    const std::string opened[] = {
        "UPDATE Voirie_Rue SET geom = " + line + " WHERE fid = 1",
        "",  // heights, written by OGR
    };
    // An empty entry means the rewrite goes through OGR instead of SQL.
    for (const std::string& sql : opened) {
        SCOPED_TRACE(sql);
        const std::string edited = path("modifiee.gpkg");
        std::filesystem::copy_file(file, edited, std::filesystem::copy_options::overwrite_existing);
        if (!sql.empty()) {
            executeSql(edited, sql);
        } else {
            auto* ds = static_cast<GDALDataset*>(
                GDALOpenEx(edited.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
            ASSERT_NE(ds, nullptr);
            OGRLayer* rues = ds->GetLayerByName("Voirie_Rue");
            OGRFeature* f = rues->GetFeature(1);
            ASSERT_NE(f, nullptr);
            OGRLineString l;
            // Heights 12 to 14 on the same plane points: opening must drop them and keep x and y.
            l.addPoint(6500, 68600, 12);
            l.addPoint(6510, 68600, 13);
            l.addPoint(6510, 68605, 14);
            f->SetGeometry(&l);
            ASSERT_EQ(rues->SetFeature(f), OGRERR_NONE);
            OGRFeature::DestroyFeature(f);
            GDALClose(ds);
        }
        // Each rewrite must open to the original dump.
        EXPECT_EQ(dump(io::openMapDocument(edited).handle()), before);
    }

    // Each case cuts or empties a geometry; the third drops the last 16 hex digits, the street's
    // final y, plus the closing quote, which is added back.
    const std::string refused[] = {
        "UPDATE Voirie_Rue SET geom = substr(geom, 1, 60) WHERE fid = 1",
        "UPDATE Voirie_Rue SET geom = X'4750' WHERE fid = 1",
        "UPDATE Voirie_Rue SET geom = " + line.substr(0, line.size() - 17) + "' WHERE fid = 1",
        "UPDATE Voirie_Rue SET geom = X'47500001000000000107000000' WHERE fid = 1",              // empty collection
        "UPDATE Voirie_Place SET geom = X'475000010000000001030000000000000000' WHERE fid = 6",  // no ring
    };
    const std::size_t maps = Session::get()->maps().size();
    for (const std::string& sql : refused) {
        const std::string crafted = path("forge.gpkg");
        std::filesystem::copy_file(file, crafted, std::filesystem::copy_options::overwrite_existing);
        // GDAL's triggers may complain about these blobs; only the open matters here.
        executeSql(crafted, sql, false);
        try {
            io::openMapDocument(crafted);
            ADD_FAILURE() << "opened despite " << sql;
        } catch (const io::IoError& e) {
            // Each of these must be refused with the same message.
            EXPECT_NE(std::string(e.what()).find("géométrie invalide"), std::string::npos) << sql << ": " << e.what();
        }
        EXPECT_EQ(Session::get()->maps().size(), maps) << sql;
    }
}

// A save killed half-way leaves its temporary file and journal: the next
// save of that document removes those of processes that no longer run, and
// nothing of a save still running or of another document.
TEST_F(DocumentTest, TheNextSaveRemovesTemporariesOfKilledSaves) {
    // A child that exits at once and is reaped leaves a process number that no longer runs.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // The test's parent runs for the whole test, so its number stands for a save still in
    // progress.
    const std::string dead = std::to_string(child), running = std::to_string(::getppid());
    // Temporaries of carte.gpkg from the dead process: the file and its journal.
    const std::vector<std::string> stale = {".carte.gpkg.tmp." + dead + ".0.gpkg",
                                            ".carte.gpkg.tmp." + dead + ".0.gpkg-journal"};
    // Must survive: one of a running process, one of another document, and a name without the
    // leading dot and the .gpkg ending.
    const std::vector<std::string> kept = {".carte.gpkg.tmp." + running + ".3.gpkg",
                                           ".autre.gpkg.tmp." + dead + ".0.gpkg", "carte.gpkg.tmp." + dead + ".txt"};
    for (const auto& name : stale)
        std::ofstream(dir / name) << std::string(4096, 'x');
    for (const auto& name : kept)
        std::ofstream(dir / name) << "x";

    io::saveMapDocument(engineMap(), path("carte.gpkg"));
    for (const auto& name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    // The save itself still produces the document.
    EXPECT_TRUE(std::filesystem::exists(dir / "carte.gpkg"));
}

}  // namespace
