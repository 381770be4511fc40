#include "xgo/io/VectorImport.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "platform/codepage/CodePage.h"
#include "xgo/engine/FieldValues.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Units.h"
#include "xgo/io/CoordinateSystem.h"
#include "xgo/io/GdalSupport.h"
#include "xgo/io/IoError.h"
#include "xgo/io/OsmImportConfig.h"

namespace xgo::io {

std::size_t VectorImportReport::objectsCreated() const {
    std::size_t n = 0;
    for (const auto& l : layers)
        n += l.objectsCreated;
    return n;
}

std::size_t VectorImportReport::featuresSkipped() const {
    std::size_t n = 0;
    for (const auto& l : layers)
        n += l.skipped.size();
    return n;
}

std::string VectorImportReport::text(std::size_t maxSkippedLines) const {
    std::string out;
    if (!coordinateSystem.empty()) out += "Système de coordonnées : " + coordinateSystem + "\n";
    for (const auto& n : notes)
        out += n + "\n";
    std::size_t lines = 0;
    for (const auto& l : layers) {
        out += "Couche " + l.layer;
        if (l.subtype.empty()) {
            out += " : non importée";
        } else {
            out += " -> " + l.subtype + " : " + std::to_string(l.objectsCreated) + " objet(s) créé(s), " +
                   std::to_string(l.skipped.size()) + " entité(s) ignorée(s)";
        }
        out += "\n";
        for (const auto& n : l.notes)
            out += "  " + n + "\n";
        for (const auto& s : l.skipped) {
            if (lines++ >= maxSkippedLines) break;
            out += "  entité " + std::to_string(s.fid) + " : " + s.reason + "\n";
        }
    }
    return out;
}

namespace {

struct TransformDeleter {
    void operator()(OGRCoordinateTransformation* t) const { OGRCoordinateTransformation::DestroyCT(t); }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

int kindOf(OGRwkbGeometryType type) {
    switch (wkbFlatten(type)) {
        case wkbPoint:
        case wkbMultiPoint:
            return XGO_KIND_POINT;
        case wkbLineString:
        case wkbMultiLineString:
        case wkbCircularString:
        case wkbCompoundCurve:
        case wkbMultiCurve:
            return XGO_KIND_LINE;
        case wkbPolygon:
        case wkbMultiPolygon:
        case wkbCurvePolygon:
        case wkbMultiSurface:
        case wkbTriangle:
        case wkbPolyhedralSurface:
        case wkbTIN:
            return XGO_KIND_SURFACE;
        default:
            return 0;
    }
}

int hostFieldType(const OGRFieldDefn& f) {
    switch (f.GetType()) {
        case OFTInteger:
            return f.GetSubType() == OFSTBoolean ? XGO_FIELD_BOOLEAN : XGO_FIELD_INTEGER;
        case OFTInteger64:
            return XGO_FIELD_INTEGER;
        case OFTReal:
            return XGO_FIELD_REAL;
        case OFTDate:
            return XGO_FIELD_DATE;
        case OFTTime:
            return XGO_FIELD_TIME;
        case OFTBinary:
            return 0;
        case OFTString:
            return f.GetWidth() > 255 ? XGO_FIELD_MEMO : XGO_FIELD_CHARACTER;
        default:
            return XGO_FIELD_CHARACTER;  // date-times and lists as their text
    }
}

// Simple parts of a geometry of the wanted kind, linearised.
void collectParts(const OGRGeometry* g, int kind, std::vector<std::unique_ptr<OGRGeometry>>& parts, int& otherKinds) {
    if (!g || g->IsEmpty()) return;
    OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
    if (OGR_GT_IsSubClassOf(t, wkbGeometryCollection)) {
        for (const OGRGeometry* part : *g->toGeometryCollection())
            collectParts(part, kind, parts, otherKinds);
        return;
    }
    if (t == wkbPolyhedralSurface || t == wkbTIN) {
        for (const OGRGeometry* part : *g->toPolyhedralSurface())
            collectParts(part, kind, parts, otherKinds);
        return;
    }
    if (kindOf(t) != kind) {
        ++otherKinds;
        return;
    }
    if (g->hasCurveGeometry()) {
        parts.emplace_back(g->getLinearGeometry());
    } else {
        parts.emplace_back(g->clone());
    }
}

// Step 1: the projected system asked for, or null when none was.
SrsPtr targetSystem(const VectorImportOptions& options) {
    if (options.targetSrs.empty()) return nullptr;
    SrsPtr target = parseSrs(options.targetSrs);
    if (!target) throw IoError("système de coordonnées inconnu : " + options.targetSrs);
    if (!target->IsProjected()) throw IoError("le système cible doit être projeté : " + options.targetSrs);
    return target;
}

bool layerWanted(const VectorImportOptions& options, const std::string& layer) {
    return options.layers.empty() ||
           std::find(options.layers.begin(), options.layers.end(), layer) != options.layers.end();
}

SrsPtr cloneSrs(const OGRSpatialReference& srs) {
    SrsPtr copy(srs.Clone());
    copy->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return copy;
}

// Whether the first coordinate of the layer's data is a latitude (a
// geographic system read in its authority's axis order).
bool latitudeFirst(const OGRSpatialReference& srs) {
    const std::vector<int> mapping = srs.GetDataAxisToSRSAxisMapping();
    if (mapping.empty()) return false;
    OGRAxisOrientation orientation = OAO_Other;
    srs.GetAxis(nullptr, std::abs(mapping[0]) - 1, &orientation);
    return orientation == OAO_North || orientation == OAO_South;
}

// Longitude/latitude box of the geographic layers: their declared extents,
// else their first geometries. False when none gives one.
bool geographicExtent(const std::vector<OGRLayer*>& layers, OGREnvelope& box) {
    bool any = false;
    for (OGRLayer* layer : layers) {
        const OGRSpatialReference* srs = layer->GetSpatialRef();
        if (!srs || !srs->IsGeographic()) continue;
        OGREnvelope e;
        bool found = layer->GetExtent(&e, TRUE) == OGRERR_NONE;
        if (!found) {
            layer->ResetReading();
            for (FeaturePtr f(layer->GetNextFeature()); f && !found; f.reset(layer->GetNextFeature())) {
                if (const OGRGeometry* g = f->GetGeometryRef(); g && !g->IsEmpty()) {
                    g->getEnvelope(&e);
                    found = true;
                }
            }
        }
        if (!found) continue;
        if (latitudeFirst(*srs)) {
            std::swap(e.MinX, e.MinY);
            std::swap(e.MaxX, e.MaxY);
        }
        box.Merge(e);
        any = true;
    }
    return any;
}

// The system the data is placed in (see the header); null: coordinates are
// taken as they are, in their own unit.
SrsPtr chooseTarget(Map& map, const std::vector<OGRLayer*>& layers, const VectorImportOptions& options,
                    VectorImportReport& report) {
    SrsPtr own;
    if (!map.coordinateSystem().empty()) {
        own = parseSrs(map.coordinateSystem());
        if (!own) throw IoError("système de coordonnées de la carte inconnu : " + map.coordinateSystem());
    }
    if (SrsPtr asked = targetSystem(options)) {
        if (own && !asked->IsSame(own.get()))
            throw IoError("la carte est dans le système " + srsLabel(*own) + " : les données y sont placées, " +
                          options.targetSrs + " ne convient pas");
        return asked;
    }
    if (own) return own;
    if (options.sourceUnitMetres > 0) return nullptr;  // the caller states the unit: no reprojection
    if (map.objectSlots() == 0) {
        for (OGRLayer* layer : layers) {
            const OGRSpatialReference* srs = layer->GetSpatialRef();
            if (srs && srs->IsProjected()) return cloneSrs(*srs);
        }
    }
    OGREnvelope box;
    if (!geographicExtent(layers, box)) return nullptr;
    const double lon = (box.MinX + box.MaxX) / 2, lat = (box.MinY + box.MaxY) / 2;
    SrsPtr utm = parseSrs(utmZoneSrs(lon, lat));
    if (!utm) return nullptr;
    char centre[96];
    std::snprintf(centre, sizeof centre, "longitude %.4f, latitude %.4f", lon, lat);
    report.notes.push_back("données en longitude/latitude : projetées en " + srsLabel(*utm) +
                           ", zone UTM de leur centre (" + centre + ")");
    return utm;
}

// A name as the host holds it: characters the ANSI code page cannot hold
// become "?", and the report says so.
std::string hostName(const std::string& utf8, const char* what, std::vector<std::string>& notes) {
    std::string held = plat::ansiToUtf8(plat::utf8ToAnsi(utf8));
    if (held != utf8)
        notes.push_back(std::string(what) + " « " + utf8 + " » : caractères hors de la page de code " +
                        std::to_string(plat::ansiCodePage()) + " remplacés par « ? » (« " + held + " »)");
    return held;
}

// How a layer's coordinates become stored coordinates.
struct CoordinatePlan {
    TransformPtr transform;  // null: no reprojection
    double toStored = 1.0;   // source unit -> stored units
};

// Step 2: reprojection and source unit of a layer. False (with a note in
// the report) when the layer cannot be placed in the map.
bool planCoordinates(OGRLayer& layer, const OGRSpatialReference* target, bool targetAsked,
                     const VectorImportOptions& options, double metresPerStored, CoordinatePlan& plan,
                     LayerImportReport& lr) {
    double unitMetres = options.sourceUnitMetres;
    const OGRSpatialReference* source = layer.GetSpatialRef();
    if (target) {
        if (!source && targetAsked) {
            lr.notes.push_back("système de coordonnées de la couche inconnu : reprojection impossible");
            return false;
        }
        if (!source) {
            lr.notes.push_back(
                "système de coordonnées de la couche inconnu : coordonnées prises dans celui de la carte");
        } else if (!source->IsSame(target)) {
            SrsPtr src = cloneSrs(*source);
            plan.transform.reset(OGRCreateCoordinateTransformation(src.get(), target));
            if (!plan.transform) {
                lr.notes.push_back("reprojection impossible : " + gdalMessage("transformation refusée"));
                return false;
            }
        }
        if (unitMetres <= 0) unitMetres = target->GetLinearUnits();
    } else if (unitMetres <= 0) {
        if (source && source->IsGeographic()) {
            lr.notes.push_back("coordonnées géographiques (longitude/latitude) : indiquer un système projeté cible");
            return false;
        }
        unitMetres = source && source->IsProjected() ? source->GetLinearUnits() : 1.0;
    }
    if (!(unitMetres > 0)) unitMetres = 1.0;
    plan.toStored = unitMetres / metresPerStored;
    return true;
}

// Step 3: kind of the subtype: the layer's declared geometry, else the
// first feature's (surfaces before lines before points). 0 when none.
int layerKind(OGRLayer& layer) {
    int kind = kindOf(layer.GetGeomType());
    if (kind != 0) return kind;
    layer.ResetReading();
    for (FeaturePtr f(layer.GetNextFeature()); f && kind == 0; f.reset(layer.GetNextFeature())) {
        const OGRGeometry* g = f->GetGeometryRef();
        if (!g) continue;
        std::vector<std::unique_ptr<OGRGeometry>> parts;
        for (int k : {XGO_KIND_SURFACE, XGO_KIND_LINE, XGO_KIND_POINT}) {
            int others = 0;
            parts.clear();
            collectParts(g, k, parts, others);
            if (!parts.empty()) {
                kind = k;
                break;
            }
        }
    }
    return kind;
}

// Step 4: the subtype receiving a layer (type and subtype created when
// missing). Null, with a note, when it cannot be used.
Subtype* receivingSubtype(Schema& schema, const std::string& typeName, const std::string& subtypeName, int kind,
                          LayerImportReport& lr) {
    Type* type = schema.ensureType(typeName);
    if (!type) throw IoError("type refusé : " + typeName);
    Subtype* subtype = schema.subtypeByName(type->number, subtypeName);
    if (subtype && subtype->kind != kind) {
        lr.notes.push_back("le sous-type " + subtypeName + " existe avec une autre nature");
        return nullptr;
    }
    if (!subtype) subtype = schema.ensureSubtype(*type, subtypeName, kind);
    if (!subtype) {
        lr.notes.push_back("sous-type refusé : " + subtypeName);
        return nullptr;
    }
    return subtype;
}

// A source field and the host field receiving it.
struct MappedField {
    int ogrIndex;
    int field;
    int type;
};

// Step 5: host fields for the layer's fields (created when missing).
std::vector<MappedField> mapFields(Schema& schema, Subtype& subtype, OGRFeatureDefn& defn, LayerImportReport& lr) {
    std::vector<MappedField> mapped;
    std::set<std::string> taken;
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
        const OGRFieldDefn* fd = defn.GetFieldDefn(i);
        int code = hostFieldType(*fd);
        std::string name = fd->GetNameRef();
        if (code == 0) {
            lr.notes.push_back("champ binaire " + name + " ignoré");
            continue;
        }
        if (name.empty()) name = "Champ" + std::to_string(i + 1);
        const std::string held = hostName(name, "nom de champ", lr.notes);
        name = held;
        for (int n = 2; taken.count(name); ++n)
            name = held + "_" + std::to_string(n);
        if (name != held) lr.notes.push_back("champ " + held + " en double : renommé " + name);
        taken.insert(name);
        if (name == "X" || name == "Y") {
            lr.notes.push_back("champ " + name + " renommé " + name + "_ (nom réservé)");
            name += "_";
        }
        const Field* f = subtype.fieldByName(name);
        if (f && f->type != code) {
            lr.notes.push_back("champ " + name + " de type différent dans le sous-type : ignoré");
            continue;
        }
        if (!f) f = schema.ensureField(subtype, name, code);
        if (!f) {
            lr.notes.push_back("champ " + name + " refusé");
            continue;
        }
        mapped.push_back({i, f->number, code});
    }
    return mapped;
}

// Step 6a: stored points of one simple part; false with the reason when
// the part cannot be stored.
bool storedPointsOf(const OGRGeometry& part, double toStored, std::vector<Point>& pts, std::size_t& holes,
                    const char*& reason) {
    pts.clear();
    bool ok = true;
    auto add = [&](double x, double y) {
        double sx = std::nearbyint(x * toStored), sy = std::nearbyint(y * toStored);
        if (!(std::fabs(sx) <= 2147483647.0 && std::fabs(sy) <= 2147483647.0)) {
            ok = false;
            return;
        }
        pts.push_back({std::int32_t(sx), std::int32_t(sy)});
    };
    auto curve = [&](const OGRSimpleCurve* c) {
        for (int i = 0; i < c->getNumPoints() && ok; ++i)
            add(c->getX(i), c->getY(i));
    };
    switch (wkbFlatten(part.getGeometryType())) {
        case wkbPoint:
            add(part.toPoint()->getX(), part.toPoint()->getY());
            break;
        case wkbLineString:
            curve(part.toLineString());
            break;
        case wkbPolygon: {
            const OGRPolygon* poly = part.toPolygon();
            if (poly->getExteriorRing()) curve(poly->getExteriorRing());
            if (poly->getNumInteriorRings() > 0) ++holes;
            break;
        }
        default:
            ok = false;
    }
    if (!ok || pts.empty()) {
        reason = ok ? "géométrie vide" : "coordonnées hors des limites de la carte";
        return false;
    }
    return true;
}

// Step 6b: one object of the subtype from its stored points; false when
// its moves do not fit the stored format.
bool createObject(Map& map, Subtype& subtype, int kind, const std::vector<Point>& pts, std::vector<std::int32_t>& moves,
                  std::uint32_t& index) {
    if (kind == XGO_KIND_POINT) {
        index = map.createPoint(subtype, pts.front());
        return true;
    }
    moves.clear();
    bool fits = true;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        std::int64_t dx = std::int64_t(pts[k].x) - pts[k - 1].x, dy = std::int64_t(pts[k].y) - pts[k - 1].y;
        if (dx > INT32_MAX || dx < INT32_MIN || dy > INT32_MAX || dy < INT32_MIN) fits = false;
        moves.push_back(std::int32_t(dx));
        moves.push_back(std::int32_t(dy));
    }
    if (!fits) return false;
    index = map.createObject(subtype, pts.front(), moves);
    return true;
}

// Step 6c: the feature's field values on a new object.
std::size_t copyFields(Map& map, std::uint32_t index, OGRFeature& f, const std::vector<MappedField>& mapped) {
    std::size_t beyondCodePage = 0;
    for (const MappedField& m : mapped) {
        if (!f.IsFieldSetAndNotNull(m.ogrIndex)) continue;
        std::string v;
        switch (m.type) {
            case XGO_FIELD_INTEGER:
            case XGO_FIELD_BOOLEAN:
                v = std::to_string(f.GetFieldAsInteger64(m.ogrIndex));
                break;
            case XGO_FIELD_REAL:
                v = shortestText(f.GetFieldAsDouble(m.ogrIndex));
                break;
            default:
                v = f.GetFieldAsString(m.ogrIndex);
                if (plat::ansiToUtf8(plat::utf8ToAnsi(v)) != v) ++beyondCodePage;
        }
        map.setText(index, m.field, v);
    }
    return beyondCodePage;
}

// Step 6: every feature of the layer as objects of the subtype.
void importFeatures(Map& map, OGRLayer& layer, Subtype& subtype, int kind, const CoordinatePlan& plan,
                    const std::vector<MappedField>& mapped, LayerImportReport& lr) {
    std::size_t holes = 0, multi = 0, beyondCodePage = 0;
    map.beginBulk();
    struct BulkEnd {
        Map& m;
        ~BulkEnd() { m.endBulk(); }
    } bulkEnd{map};
    layer.ResetReading();
    std::vector<std::int32_t> moves;
    std::vector<Point> pts;
    for (FeaturePtr f(layer.GetNextFeature()); f; f.reset(layer.GetNextFeature())) {
        ++lr.featuresRead;
        long long fid = f->GetFID();
        OGRGeometry* g = f->GetGeometryRef();
        if (!g || g->IsEmpty()) {
            lr.skipped.push_back({fid, "géométrie absente"});
            continue;
        }
        if (plan.transform && g->transform(plan.transform.get()) != OGRERR_NONE) {
            lr.skipped.push_back({fid, "reprojection impossible"});
            continue;
        }
        std::vector<std::unique_ptr<OGRGeometry>> parts;
        int others = 0;
        collectParts(g, kind, parts, others);
        if (parts.empty()) {
            lr.skipped.push_back({fid, others ? "géométrie d'une autre nature que le sous-type" : "géométrie vide"});
            continue;
        }
        if (parts.size() > 1) ++multi;
        for (auto& part : parts) {
            const char* reason = nullptr;
            if (!storedPointsOf(*part, plan.toStored, pts, holes, reason)) {
                lr.skipped.push_back({fid, reason});
                continue;
            }
            if ((kind == XGO_KIND_LINE && pts.size() < 2) || (kind == XGO_KIND_SURFACE && pts.size() < 4)) {
                lr.skipped.push_back({fid, "géométrie dégénérée"});
                continue;
            }
            std::uint32_t index = 0;
            if (!createObject(map, subtype, kind, pts, moves, index)) {
                lr.skipped.push_back({fid, "coordonnées hors des limites de la carte"});
                continue;
            }
            ++lr.objectsCreated;
            beyondCodePage += copyFields(map, index, *f, mapped);
        }
    }
    if (holes) lr.notes.push_back(std::to_string(holes) + " surface(s) à trous : seul le contour extérieur est gardé");
    if (multi) lr.notes.push_back(std::to_string(multi) + " entité(s) en plusieurs parties : un objet par partie");
    if (beyondCodePage)
        lr.notes.push_back(std::to_string(beyondCodePage) + " valeur(s) avec des caractères hors de la page de code " +
                           std::to_string(plat::ansiCodePage()) +
                           " : gardées dans la carte, lues avec « ? » par les compléments");
}

// Step 7: one layer, from its coordinates to its objects.
LayerImportReport importLayer(Map& map, OGRLayer& layer, const std::string& typeName, const OGRSpatialReference* target,
                              bool targetAsked, const VectorImportOptions& options, double metresPerStored) {
    LayerImportReport lr;
    lr.layer = layer.GetName();
    auto named = options.subtypeNames.find(lr.layer);
    const std::string subtypeName =
        hostName(named != options.subtypeNames.end() ? named->second : lr.layer, "nom de sous-type", lr.notes);

    CoordinatePlan plan;
    if (!planCoordinates(layer, target, targetAsked, options, metresPerStored, plan, lr)) return lr;
    const int kind = layerKind(layer);
    if (kind == 0) {
        lr.notes.push_back("couche sans géométrie utilisable");
        return lr;
    }
    Subtype* subtype = receivingSubtype(map.schema(), typeName, subtypeName, kind, lr);
    if (!subtype) return lr;
    subtype->hasLayer = true;
    lr.subtype = subtypeName;
    lr.kind = kind;
    const std::vector<MappedField> mapped = mapFields(map.schema(), *subtype, *layer.GetLayerDefn(), lr);
    importFeatures(map, layer, *subtype, kind, plan, mapped, lr);
    return lr;
}

// Step 8: layers asked for that the source does not have.
void reportMissingLayers(const VectorImportOptions& options, VectorImportReport& report) {
    for (const std::string& wanted : options.layers) {
        bool found =
            std::any_of(report.layers.begin(), report.layers.end(), [&](auto& l) { return l.layer == wanted; });
        if (!found) {
            LayerImportReport missing;
            missing.layer = wanted;
            missing.notes.push_back("couche absente de la source");
            report.layers.push_back(std::move(missing));
        }
    }
}

}  // namespace

VectorImportReport importVector(Map& map, const std::string& path, const VectorImportOptions& options) {
    if (options.typeName.empty()) throw IoError("nom de type vide");
    QuietGdalErrors quiet;
    const ScopedOsmConfig osmTags(path);
    DatasetPtr ds = openVector(path);
    std::vector<OGRLayer*> layers;
    for (OGRLayer* layer : ds->GetLayers())
        if (layerWanted(options, layer->GetName())) layers.push_back(layer);

    VectorImportReport report;
    const bool wasEmpty = map.objectSlots() == 0;
    SrsPtr target = chooseTarget(map, layers, options, report);
    const std::string typeName = hostName(options.typeName, "nom de type", report.notes);
    const Unit* mapUnit = unitByCode(map.unitCode());
    const double metresPerStored = (mapUnit ? mapUnit->factor : 1.0) / map.scale();

    for (OGRLayer* layer : layers)
        report.layers.push_back(
            importLayer(map, *layer, typeName, target.get(), !options.targetSrs.empty(), options, metresPerStored));
    reportMissingLayers(options, report);

    if (target) {
        report.coordinateSystem = srsLabel(*target);
        if (map.coordinateSystem().empty() && wasEmpty && report.objectsCreated() > 0)
            map.setCoordinateSystem(srsText(*target));
        else if (map.coordinateSystem().empty() && !wasEmpty)
            report.notes.push_back("la carte garde son système local : ses documents ne situent pas les données");
    }
    return report;
}

}  // namespace xgo::io
