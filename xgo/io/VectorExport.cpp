/*
 * Writes chosen subtypes of a map to a GeoPackage (one layer per subtype) or a GeoJSON file
 * (exactly one subtype) through GDAL. The format, the subtypes and the declared system are all
 * checked before anything is created. Stored coordinates are scaled by one factor into output
 * units. The dataset is written at the temporary path of an AtomicReplace, inside a transaction
 * for GeoPackage. replace.commit() is reached only after the dataset has closed without a GDAL
 * failure, so any throw before it skips the replacement.
 */
#include "xgo/io/VectorExport.h"

#include <ogr_spatialref.h>

#include <charconv>

#include "xgo/engine/FieldValues.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Units.h"
#include "xgo/io/AtomicFile.h"
#include "xgo/io/CoordinateSystem.h"
#include "xgo/io/GdalSupport.h"
#include "xgo/io/IoError.h"

namespace xgo::io {

namespace {

// Geometry written for an object; a point made from an outline is a point.
std::unique_ptr<OGRGeometry> exportGeometry(const Map& map, const Object& o, double factor) {
    // makeOgrGeometry answers null for an outline it cannot build. A single point then becomes an
    // OGRPoint, and any other outline is retried with kind 2; the result may still be null, and
    // the feature is then written without geometry.
    auto pts = map.points(o);
    if (auto g = makeOgrGeometry(o.kind, pts, factor)) return g;
    // Degenerate outlines (one-point lines, unclosed surfaces) as their points.
    if (pts.size() == 1) return std::make_unique<OGRPoint>(pts[0].x * factor, pts[0].y * factor);
    return makeOgrGeometry(2, pts, factor);
}

}  // namespace

std::size_t exportSubtypes(Map& map, const std::vector<std::pair<int, int>>& subtypes, const std::string& path,
                           const VectorExportOptions& options) {
    QuietGdalErrors quiet;
    const bool geojson = options.format == "GeoJSON";
    if (!geojson && options.format != "GPKG") throw IoError("format d'export inconnu : " + options.format);
    if (subtypes.empty()) throw IoError("aucun sous-type à exporter");
    if (geojson && subtypes.size() > 1) throw IoError("GeoJSON : un seul sous-type par fichier");
    std::vector<const Subtype*> chosen;
    for (auto [t, s] : subtypes) {
        const Subtype* st = map.schema().subtype(t, s);
        if (!st) throw IoError("sous-type inconnu : " + std::to_string(t) + "/" + std::to_string(s));
        chosen.push_back(st);
    }
    // Without a declared system, a map's own system goes with its data.
    const std::string declared = options.srs.empty() ? map.coordinateSystem() : options.srs;
    SrsPtr srs;
    if (!declared.empty() && !(srs = parseSrs(declared))) throw IoError("système de coordonnées inconnu : " + declared);
    const Unit* unit = unitByCode(map.unitCode());
    // Metres per stored unit is the unit factor divided by the map scale. For example, factor 0.1
    // and scale 1 make stored 12345 into 1234.5. When no system was asked for, the result is
    // further divided by the metres per unit of the map's own system, so the values land in that
    // system's unit.
    double factor = (unit ? unit->factor : 1.0) / map.scale();
    if (options.srs.empty()) factor /= metresPerSrsUnit(map);

    AtomicReplace replace(path);
    std::size_t written = 0;
    {
        DatasetPtr ds = createDataset(geojson ? "GeoJSON" : "GPKG", replace.temporaryPath());
        // GeoJSON never gets a transaction. GeoPackage gets one only when GDAL accepts it, and it
        // is committed only if it was started.
        bool transaction = !geojson && ds->StartTransaction() == OGRERR_NONE;
        for (const Subtype* s : chosen) {
            const Type* t = map.schema().type(s->typeNo);
            // The layer name is "type_subtype", or the subtype name alone when its type is not
            // found.
            std::string name = (t ? t->name + "_" : std::string()) + s->name;
            OGRLayer* layer = ds->CreateLayer(name.c_str(), srs.get(), ogrTypeOfKind(s->kind), nullptr);
            if (!layer) throw IoError(path + " : " + gdalMessage("couche refusée"));
            for (const Field& f : s->fields) {
                OGRFieldDefn defn(f.name.c_str(), ogrTypeOfField(f.type));
                if (layer->CreateField(&defn) != OGRERR_NONE)
                    throw IoError(path + " : " + gdalMessage("champ refusé : " + f.name));
            }
            for (std::uint32_t index : s->rowObject) {
                if (!map.isLive(index) || (options.visibleOnly && !map.objectVisible(index))) continue;
                const Object& o = map.object(index);
                FeaturePtr feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
                feature->SetFID(GIntBig(map.identifier(index)));
                for (const Field& f : s->fields) {
                    const std::string_view v = map.value(o, f.number);
                    if (v.empty()) continue;
                    // The OGR field index is taken as the field number minus one. This matches the
                    // creation order above only when s->fields lists fields numbered 1, 2, … in
                    // order. Empty values stay unset, and integers or reals that do not parse are
                    // also left unset rather than failing the export.
                    int i = f.number - 1;
                    if (f.type == XGO_FIELD_INTEGER || f.type == XGO_FIELD_BOOLEAN) {
                        long long n = 0;
                        if (std::from_chars(v.data(), v.data() + v.size(), n).ec == std::errc())
                            feature->SetField(i, GIntBig(n));
                    } else if (f.type == XGO_FIELD_REAL) {
                        if (auto d = parseNumber(v)) feature->SetField(i, *d);
                    } else {
                        feature->SetField(i, std::string(v).c_str());
                    }
                }
                if (auto g = exportGeometry(map, o, factor)) feature->SetGeometryDirectly(g.release());
                if (layer->CreateFeature(feature.get()) != OGRERR_NONE)
                    throw IoError(path + " : " + gdalMessage("écriture refusée"));
                ++written;
            }
        }
        if (transaction && ds->CommitTransaction() != OGRERR_NONE)
            throw IoError(path + " : " + gdalMessage("écriture impossible"));
        // The error state is reset just before closing, so the check after ds.reset() sees only
        // failures raised while the dataset was flushed and closed.
        CPLErrorReset();
        ds.reset();
        if (CPLGetLastErrorType() == CE_Failure) throw IoError(path + " : " + gdalMessage("écriture impossible"));
    }
    // Runs only after the dataset is closed and every check above has passed.
    replace.commit();
    return written;
}

}  // namespace xgo::io
