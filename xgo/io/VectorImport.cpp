/*
 * Imports the layers of a GDAL vector source into a map as objects of one named type, one subtype
 * per layer, and also describes sources and their extents without importing them. importVector
 * opens the source and resolves each layer's system in openSource, then picks the target system in
 * chooseTarget. importLayer then plans each layer's coordinates, finds its kind, subtype and
 * fields, and creates one object per simple geometry part. Every feature read goes through
 * SourceReader, which turns GDAL failures, the bound on SQLite's work and stop requests into
 * LayerReadError. ImportUndo records what was added to parts of the schema that already existed,
 * so any exception during the layers removes the import again. Notes and skipped features are
 * gathered in VectorImportReport.
 */
#include "xgo/io/VectorImport.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "platform/codepage/CodePage.h"
#include "xgo/engine/FieldValues.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Units.h"
#include "xgo/io/CoordinateSystem.h"
#include "xgo/io/GdalSupport.h"
#include "xgo/io/ImportText.h"
#include "xgo/io/IoError.h"
#include "xgo/io/OsmImportConfig.h"
#include "xgo/io/MapDocument.h"

namespace xgo::io {

std::size_t VectorImportReport::objectsCreated() const {
    std::size_t n = 0;
    for (const auto& l : layers)
        n += l.objectsCreated;
    return n;
}

// Counts skipped entries rather than features. Each part of a multi-part feature that cannot be
// stored adds its own entry, so one feature can count more than once.
std::size_t VectorImportReport::featuresSkipped() const {
    std::size_t n = 0;
    for (const auto& l : layers)
        n += l.skipped.size();
    return n;
}

// maxSkippedLines caps the skipped lines across all layers together, not per layer. With a cap of
// 2, layer A with 3 skipped features shows 2 of them, and a later layer B shows its header and
// notes but none of its skipped features.
std::string VectorImportReport::text(std::size_t maxSkippedLines) const {
    std::string out;
    if (!coordinateSystem.empty()) out += "Système de coordonnées : " + coordinateSystem + "\n";
    if (!sourceSystem.empty()) out += "Système des données : " + sourceSystem + "\n";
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
    // Transformations made by OGRCreateCoordinateTransformation are released through DestroyCT.
    void operator()(OGRCoordinateTransformation* t) const { OGRCoordinateTransformation::DestroyCT(t); }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

// wkbFlatten drops Z and M, so for example a 3D polygon is a surface. Multi types take the kind of
// their members. Generic collections and unlisted types give 0, which layerKind then resolves from
// the features.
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

// 0 means the field has no host counterpart; mapFields skips it with a note. Strings wider than
// 255 become memo fields, and a string of width 0 (no declared width) stays a character field.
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
    // Null and empty geometries add nothing. Collections, polyhedral surfaces and TINs are opened
    // recursively. otherKinds counts simple parts of another kind, so a caller can tell "wrong
    // kind" from "empty". For example, a collection of a polygon and a point, asked for surfaces,
    // yields one polygon with otherKinds 1.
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
    // Curved parts are turned into straight segments. Each part is a new copy, because the source
    // geometry stays owned by its feature.
    if (g->hasCurveGeometry()) {
        parts.emplace_back(g->getLinearGeometry());
    } else {
        parts.emplace_back(g->clone());
    }
}

// Step 1: the projected system asked for, or null when none was.
SrsPtr targetSystem(const VectorImportOptions& options) {
    // An empty targetSrs means no target was asked for. A target that is not projected is refused,
    // because planCoordinates takes the target's linear unit as the size of the imported unit.
    if (options.targetSrs.empty()) return nullptr;
    SrsPtr target = parseSrs(options.targetSrs);
    if (!target) throw IoError("système de coordonnées inconnu : " + options.targetSrs);
    if (!target->IsProjected()) throw IoError("le système cible doit être projeté : " + options.targetSrs);
    return target;
}

// An empty list of layers means every layer of the source.
bool layerWanted(const VectorImportOptions& options, const std::string& layer) {
    return options.layers.empty() ||
           std::find(options.layers.begin(), options.layers.end(), layer) != options.layers.end();
}

// The copy uses the traditional GIS axis order (longitude or easting first). This matches how
// transformed coordinates are later read, with getX as x.
SrsPtr cloneSrs(const OGRSpatialReference& srs) {
    SrsPtr copy(srs.Clone());
    copy->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return copy;
}

// Whether the first coordinate of the layer's data is a latitude (a
// geographic system read in its authority's axis order).
bool latitudeFirst(const OGRSpatialReference& srs) {
    // Mapping entries are 1-based axis numbers, negative for a reversed axis, so abs(entry) - 1 is
    // the system's axis holding the data's first coordinate. An empty mapping is taken as not
    // latitude-first.
    const std::vector<int> mapping = srs.GetDataAxisToSRSAxisMapping();
    if (mapping.empty()) return false;
    OGRAxisOrientation orientation = OAO_Other;
    srs.GetAxis(nullptr, std::abs(mapping[0]) - 1, &orientation);
    return orientation == OAO_North || orientation == OAO_South;
}

// A layer and the system its coordinates are taken in.
struct LayerSystem {
    OGRLayer* layer = nullptr;
    SrsPtr srs;  // null: plain metres, no system (local)
    bool hasExtent = false;
    OGREnvelope extent;       // in the layer's own axis order
    std::string readFailure;  // GDAL's failure while the extent was read
};

// GDAL's messages while a source is opened and its systems read: a declared
// system GDAL cannot read shows only there (GeoJSON falls back to WGS 84).
class GdalMessages {
public:
    // While the object lives, GDAL's messages go to collect instead of the previous handler. The
    // destructor pops the handler, so instances must end in reverse order of creation. Copying is
    // disabled because a copy would pop the handler a second time.
    GdalMessages() { CPLPushErrorHandlerEx(collect, this); }
    ~GdalMessages() { CPLPopErrorHandler(); }
    GdalMessages(const GdalMessages&) = delete;
    GdalMessages& operator=(const GdalMessages&) = delete;
    // The first message about a coordinate system, or "".
    std::string systemProblem() const {
        for (const std::string& m : messages_)
            if (aboutSystem(m)) return m;
        return {};
    }
    // The first failure that is not about a coordinate system (a read
    // error while the extents were asked for), or "".
    std::string readFailure() const {
        for (const std::string& m : failures_)
            if (!aboutSystem(m)) return m;
        return {};
    }

private:
    // Case-insensitive substring match. For example, "Failed to process SRS definition" matches
    // through "srs". This is a heuristic, so an unrelated message containing one of the words also
    // counts as being about a system.
    static bool aboutSystem(const std::string& m) {
        std::string lower = m;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* word : {"proj", "crs", "srs", "spatial reference", "coordinate system"})
            if (lower.find(word) != std::string::npos) return true;
        return false;
    }
    // The user data registered in the constructor leads back to the object. Warnings and failures
    // are kept, with failures kept in both lists. The caps of 100 and 10 stop a source that
    // reports once per feature from growing these lists without bound. Debug and informational
    // messages are dropped.
    static void CPL_STDCALL collect(CPLErr level, CPLErrorNum, const char* message) {
        auto* self = static_cast<GdalMessages*>(CPLGetErrorHandlerUserData());
        if (!self || !message) return;
        if (level >= CE_Warning && self->messages_.size() < 100) self->messages_.push_back(message);
        if (level >= CE_Failure && self->failures_.size() < 10) self->failures_.push_back(message);
    }
    std::vector<std::string> messages_;
    std::vector<std::string> failures_;
};

// The name of the system a GeoJSON file declares ("crs" member near its
// start), "" when none is found.
std::string declaredGeoJsonCrs(const std::string& path) {
    // Only the first 64 KiB are read, so a "crs" member further on is not seen; a file that cannot
    // be opened reads as empty and gives "".
    std::ifstream in(path, std::ios::binary);
    std::string head(64 * 1024, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    const std::size_t crs = head.find("\"crs\"");
    if (crs == std::string::npos) return {};
    // The member "name" (followed by a colon), not the value of "type".
    std::size_t name = head.find("\"name\"", crs);
    while (name != std::string::npos && head.find_first_not_of(" \t\r\n", name + 6) != std::string::npos &&
           head[head.find_first_not_of(" \t\r\n", name + 6)] != ':')
        name = head.find("\"name\"", name + 6);
    const std::size_t open = name == std::string::npos ? name : head.find('"', head.find(':', name + 6));
    const std::size_t close = open == std::string::npos ? open : head.find('"', open + 1);
    // A missing quote or a value longer than 200 characters gives "". The text between the quotes
    // is returned without unescaping.
    if (close == std::string::npos || close - open > 200) return {};
    return head.substr(open + 1, close - open - 1);
}

// A .prj beside a Shapefile layer that GDAL could not read: its first line.
std::string unreadablePrj(GDALDataset& ds, OGRLayer& layer, const std::string& path) {
    // Applies only to the Shapefile driver. The path may be the folder itself or a file inside it.
    // The .prj is looked for under the layer's name, first in lower case and then in upper case. A
    // first line longer than 80 characters is cut to 77 characters plus "...".
    if (!ds.GetDriver() || std::string(ds.GetDriver()->GetDescription()) != "ESRI Shapefile") return {};
    namespace fs = std::filesystem;
    const fs::path source(path);
    const fs::path folder = fs::is_directory(source) ? source : source.parent_path();
    for (const char* ext : {".prj", ".PRJ"}) {
        const fs::path prj = folder / (std::string(layer.GetName()) + ext);
        std::error_code ec;
        if (!fs::is_regular_file(prj, ec)) continue;
        std::ifstream in(prj, std::ios::binary);
        std::string line;
        std::getline(in, line);
        if (line.size() > 80) line = line.substr(0, 77) + "...";
        return prj.filename().string() + " : « " + line + " »";
    }
    return {};
}

// The layer's extent, from its header when it has one; computed from the
// features for sources where that is cheap (not OpenStreetMap, whose layers
// are a pass over the whole file).
bool layerExtent(GDALDataset& ds, OGRLayer& layer, OGREnvelope& e) {
    // The first call asks only for an extent the source already holds. The forced scan over the
    // features is skipped for OpenStreetMap, which then reports no extent.
    if (layer.GetExtent(&e, FALSE) == OGRERR_NONE) return true;
    const bool osm = ds.GetDriver() && std::string(ds.GetDriver()->GetDescription()) == "OSM";
    return !osm && layer.GetExtent(&e, TRUE) == OGRERR_NONE;
}

// A box in longitude/latitude order, whatever the axis order of its system.
OGREnvelope lonLatOrder(const OGRSpatialReference* srs, OGREnvelope e) {
    // Example: a box read latitude-first as MinX 43, MinY 1, MaxX 44, MaxY 2 comes out as
    // longitudes 1 to 2 and latitudes 43 to 44. A null system is taken as already longitude-first.
    if (srs && latitudeFirst(*srs)) {
        std::swap(e.MinX, e.MinY);
        std::swap(e.MaxX, e.MaxY);
    }
    return e;
}

// Why the system a layer declares cannot be used, from what lies beside it
// or what GDAL said while reading it; "" when nothing shows a problem. The
// name a GeoJSON declares comes with GDAL's reason when `withReason`.
std::string declaredSystemProblem(GDALDataset& ds, OGRLayer& layer, const std::string& path,
                                  const std::string& openProblem, const GdalMessages& messages, bool withReason) {
    // Sources are tried in order. An unreadable .prj is used only when GDAL gave the layer no
    // system at all. Then comes a system message GDAL raised while this layer was read, then the
    // problem seen while the source was opened. That last one is shown through the GeoJSON "crs"
    // name when the file has one.
    std::string problem = layer.GetSpatialRef() ? std::string() : unreadablePrj(ds, layer, path);
    if (problem.empty()) problem = messages.systemProblem();
    if (problem.empty() && !openProblem.empty()) {
        const std::string crs = declaredGeoJsonCrs(path);
        problem = crs.empty() ? openProblem : withReason ? crs + " (" + openProblem + ")" : crs;
    }
    return problem;
}

// Whether a declared geographic system leaves its layer's box outside the
// range of longitudes and latitudes.
bool beyondDegrees(const OGRSpatialReference& declared, bool hasExtent, const OGREnvelope& extent) {
    // Only a geographic system with a known extent can fail this test. For example, an extent
    // reaching x = 650000 under a system in degrees is beyond.
    if (!declared.IsGeographic() || !hasExtent) return false;
    const OGREnvelope e = lonLatOrder(&declared, extent);
    return !withinLongitudeLatitude(e.MinX, e.MinY, e.MaxX, e.MaxY);
}

// The system the caller names for data that declare none; null for "local".
SrsPtr namedSourceSystem(const std::string& text) {
    // The literal "local", or any text naming a local system, gives null: the coordinates are then
    // plain metres without a system. Text that cannot be parsed throws.
    if (text == "local") return nullptr;
    SrsPtr srs = parseSrs(text);
    if (!srs) throw IoError("système de coordonnées inconnu : " + text);
    if (srs->IsLocal()) return nullptr;
    return srs;
}

// Step 1: each layer's system (see the header). Throws IoError, naming the
// layer and the system, when a layer cannot be placed.
std::vector<LayerSystem> resolveSystems(GDALDataset& ds, const std::vector<OGRLayer*>& layers, const std::string& path,
                                        const std::string& sourceSrs, const std::string& openProblem,
                                        VectorImportReport& report) {
    std::vector<LayerSystem> systems;
    // Decision per layer, in order. A declared system that is unusable (or beyond degrees) throws
    // unless sourceSrs is given, which then replaces it with a note. A usable declared system is
    // kept, or null if it is local. Without a declared system, sourceSrs is used. Failing that, an
    // unknown extent or one within longitude and latitude means EPSG:4326. Otherwise the layer
    // throws, asking for a system.
    const std::string askSystem =
        " ; indiquer le système des données (EPSG:n), ou « local » pour les garder en mètres sans système";
    for (OGRLayer* layer : layers) {
        LayerSystem ls;
        ls.layer = layer;
        const std::string name = layer->GetName();
        // Created before the layer's system and extent are read, so it collects only this layer's
        // messages.
        GdalMessages messages;
        const OGRSpatialReference* declared = layer->GetSpatialRef();
        ls.hasExtent = layerExtent(ds, *layer, ls.extent);
        // Failures while the extent was read are kept here; openSource rejects the whole import
        // when any layer has one.
        ls.readFailure = messages.readFailure();
        std::string problem = declaredSystemProblem(ds, *layer, path, openProblem, messages, true);
        if (declared && problem.empty() && beyondDegrees(*declared, ls.hasExtent, ls.extent)) {
            if (sourceSrs.empty())
                throw IoError("couche " + name +
                              " : coordonnées hors des limites de la longitude et de la latitude,"
                              " le système " +
                              srsLabel(*declared) + " ne leur convient pas" + askSystem);
            // With sourceSrs given, being beyond degrees is handled below like any unusable
            // declared system.
            problem = "coordonnées hors des limites du système " + srsLabel(*declared);
        }
        if (!problem.empty()) {
            if (sourceSrs.empty())
                throw IoError("couche " + name +
                              " : système de coordonnées déclaré inconnu ou inutilisable : " + problem);
            ls.srs = namedSourceSystem(sourceSrs);
            report.notes.push_back("couche " + name + " : système déclaré inutilisable (" + problem + "), pris en " +
                                   (ls.srs ? srsLabel(*ls.srs) : std::string("système local")));
        } else if (declared) {
            // A declared local system leaves srs null, so the layer is taken as plain metres.
            if (!declared->IsLocal()) ls.srs = cloneSrs(*declared);
        } else if (!sourceSrs.empty()) {
            ls.srs = namedSourceSystem(sourceSrs);
            if (!ls.srs)
                report.notes.push_back("couche " + name +
                                       " : sans système de coordonnées, gardée en mètres dans un système local "
                                       "(les autres SIG ne la situent pas)");
        } else if (!ls.hasExtent ||
                   withinLongitudeLatitude(ls.extent.MinX, ls.extent.MinY, ls.extent.MaxX, ls.extent.MaxY)) {
            // A layer without an extent gets EPSG:4326 silently; only a layer whose extent was
            // checked gets a note.
            ls.srs = parseSrs("EPSG:4326");
            if (ls.hasExtent)
                report.notes.push_back("couche " + name +
                                       " : aucun système de coordonnées déclaré, coordonnées comprises entre -180 et "
                                       "180, -90 et 90 : prises en longitude/latitude (EPSG:4326)");
        } else {
            throw IoError("couche " + name + " : données projetées sans système de coordonnées déclaré" + askSystem);
        }
        systems.push_back(std::move(ls));
    }
    return systems;
}

// Longitude/latitude box of the geographic layers: their extents, else
// their first geometries. False when none gives one.
bool geographicExtent(const std::vector<LayerSystem>& systems, OGREnvelope& box) {
    // For each geographic layer, uses its extent, or else scans features until the first non-empty
    // geometry. That scan reads features outside SourceReader, so importVector checks GDAL
    // failures around chooseTarget. The box is put in longitude/latitude order using the layer's
    // own system, because extents and envelopes are in the layer's data order. ls.srs may be a
    // traditional-order clone, or EPSG:4326 for a layer with no system.
    bool any = false;
    for (const LayerSystem& ls : systems) {
        const OGRSpatialReference* srs = ls.srs.get();
        if (!srs || !srs->IsGeographic()) continue;
        OGREnvelope e = ls.extent;
        bool found = ls.hasExtent;
        OGRLayer* layer = ls.layer;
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
        box.Merge(lonLatOrder(layer->GetSpatialRef(), e));
        any = true;
    }
    return any;
}

// The system the data is placed in (see the header); null: coordinates are
// taken as they are, in their own unit.
SrsPtr chooseTarget(Map& map, const std::vector<LayerSystem>& systems, const VectorImportOptions& options,
                    VectorImportReport& report) {
    // Order of choice: the map's own system, which any asked target must equal. Then the asked
    // target. Then none, when the caller states the source unit. Then the first projected layer
    // system, but only for a map without object slots. Then the UTM zone at the centre of the
    // geographic layers. Else none.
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
    // Only a map without any object slot adopts a layer's projected system, and it takes the first
    // such layer in source order.
    if (map.objectSlots() == 0) {
        for (const LayerSystem& ls : systems)
            if (ls.srs && ls.srs->IsProjected()) return cloneSrs(*ls.srs);
    }
    OGREnvelope box;
    if (!geographicExtent(systems, box)) return nullptr;
    // The centre is the middle of the merged box. For example, longitudes 2 to 4 and latitudes 48
    // to 50 give longitude 3, latitude 49, which are passed to utmZoneSrs.
    const double lon = (box.MinX + box.MaxX) / 2, lat = (box.MinY + box.MaxY) / 2;
    SrsPtr utm = parseSrs(utmZoneSrs(lon, lat));
    if (!utm) return nullptr;
    char centre[96];
    std::snprintf(centre, sizeof centre, "longitude %.4f, latitude %.4f", lon, lat);
    report.notes.push_back("données en longitude/latitude : projetées en " + srsLabel(*utm) +
                           ", zone UTM de leur centre (" + centre + ")");
    return utm;
}

// A name as the host holds it: UTF-8 without control characters (see
// repairText), and characters the ANSI code page cannot hold become "?";
// the report says what changed.
std::string hostName(const std::string& name, const char* what, std::vector<std::string>& notes) {
    // repairText first makes the name valid UTF-8 without control characters. It then goes through
    // the ANSI code page and back, so characters that page lacks come back as "?". Each change
    // adds a note, and the returned name is the round-tripped one.
    std::string utf8 = name;
    const unsigned repaired = repairText(utf8);
    if (repaired & kRecoded)
        notes.push_back(std::string(what) + " « " + utf8 + " » : pas en UTF-8, lu en Windows-1252");
    if (repaired & kControls)
        notes.push_back(std::string(what) + " « " + utf8 + " » : caractères de contrôle remplacés par des espaces");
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
bool planCoordinates(const OGRSpatialReference* source, const OGRSpatialReference* target, bool targetAsked,
                     const VectorImportOptions& options, double metresPerStored, CoordinatePlan& plan,
                     LayerImportReport& lr) {
    // When the caller states sourceUnitMetres, it sets the unit size in every case. Otherwise a
    // target gives its linear unit. Without a target, a projected source gives its unit and a
    // geographic source is refused. Anything else counts as metres.
    double unitMetres = options.sourceUnitMetres;
    if (target) {
        // A layer without a system cannot be reprojected to an asked target, so it is skipped.
        // With a target that was only chosen, its coordinates are taken as already in that target.
        if (!source && targetAsked) {
            lr.notes.push_back("système de coordonnées de la couche inconnu : reprojection impossible");
            return false;
        }
        if (!source) {
            lr.notes.push_back(
                "système de coordonnées de la couche inconnu : coordonnées prises dans celui de la carte");
        } else if (!source->IsSame(target)) {
            plan.transform.reset(OGRCreateCoordinateTransformation(source, target));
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
    // A zero, negative or NaN unit becomes 1.
    if (!(unitMetres > 0)) unitMetres = 1.0;
    // Example: unitMetres 1 and metresPerStored 0.01 give toStored 100, so 12.346 m becomes 1234.6
    // and is rounded to 1235 in storedPointsOf.
    plan.toStored = unitMetres / metresPerStored;
    return true;
}

// A layer that could not be read to its end (a read error, too much work
// asked of SQLite, a stop request): the import fails with it.
struct LayerReadError : IoError {
    // layer keeps GDAL's raw name so failedImport can compare it with GetName(). The message
    // carries the repaired name through about().
    LayerReadError(std::string layerName, const std::string& why) : IoError(why), layer(std::move(layerName)) {}
    std::string layer;
};

// Every feature read of the import goes through here: GDAL's failures are
// read errors, SQLite's work on a GeoPackage is bounded, and the progress
// is told (its stop request honoured).
struct SourceReader {
    GdalFailures failures;
    SqliteWorkBound* bound = nullptr;  // the source's
    const VectorImportOptions* options = nullptr;
    // read counts features over the whole import, including the scans made by layerKind. told is
    // the value of read at the last progress call.
    std::size_t read = 0, told = 0;

    // Without a progress callback, no stop is ever asked. A callback answering false asks for the
    // stop.
    bool stopAsked() { return options->progress && !options->progress(read); }

    // The next feature of the layer, null at its end; throws LayerReadError.
    FeaturePtr next(OGRLayer& layer, std::size_t readInLayer) {
        // The failure count is taken before the read. A failure during GetNextFeature throws, even
        // if a feature was returned.
        failures.forget();
        const std::uint64_t before = failures.count();
        FeaturePtr f(layer.GetNextFeature());
        if (failed(before)) fail(layer, readInLayer);
        // Progress is called every 256 features of the whole import: when read reaches 256, told
        // becomes 256 and progress(256) runs; the next call comes at 512.
        if (f && ++read - told >= 256) {
            told = read;
            if (stopAsked()) throw LayerReadError(layer.GetName(), about(layer, readInLayer) + kStopped);
        }
        return f;
    }

    // Whether GDAL reported a failure since `before` (or SQLite's work was
    // cut short).
    bool failed(std::uint64_t before) const {
        return failures.count() != before || (bound && (bound->stopped() || bound->exceeded()));
    }

    // Why reading failed.
    std::string why() const {
        // A stop request is reported first, then the work bound being exceeded, then GDAL's own
        // message.
        if (bound && bound->stopped()) return kStopped;
        if (bound && bound->exceeded())
            return "la couche demande à SQLite bien plus de travail que n'en demande la lecture d'un fichier de "
                   "cette taille (vue sur une requête sans fin ?) : lecture arrêtée";
        return "erreur de lecture : " + failures.message();
    }

    [[noreturn]] void fail(OGRLayer& layer, std::size_t readInLayer) const {
        throw LayerReadError(layer.GetName(), about(layer, readInLayer) + why());
    }

    // readInLayer is the number of features of this layer read before the failure. The layer name
    // is repaired for display only.
    static std::string about(OGRLayer& layer, std::size_t readInLayer) {
        std::string name = layer.GetName();
        repairText(name);
        return "couche " + name + ", après " + std::to_string(readInLayer) + " entité(s) lue(s) : ";
    }

    static constexpr const char* kStopped = "import arrêté à la demande";
};

// Step 3: kind of the subtype: the layer's declared geometry, else the
// first feature's (surfaces before lines before points). 0 when none.
int layerKind(OGRLayer& layer, SourceReader& reader) {
    // The layer's declared type wins. Otherwise features are scanned until one has a usable part,
    // trying surfaces first: a collection of a line and a point gives lines. The scan goes through
    // the reader, so read errors and stop requests throw here too. Features without geometry are
    // passed over.
    int kind = kindOf(layer.GetGeomType());
    if (kind != 0) return kind;
    layer.ResetReading();
    std::size_t n = 0;
    for (FeaturePtr f(reader.next(layer, n)); f && kind == 0; f = reader.next(layer, ++n)) {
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
    // A type the schema refuses throws, so the whole import fails and is undone. An existing
    // subtype of another kind, or a refused subtype, makes the layer skipped with a note.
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
    // For each source field: binary fields are skipped. An empty name becomes "Champ" plus its
    // 1-based index, so index 2 gives "Champ3". The name is made host-safe and made unique within
    // the layer: a second "Nom" becomes "Nom_2". X and Y get a trailing "_". The field then reuses
    // a subtype field of the same type or is created; a same-named field of another type is
    // ignored.
    std::vector<MappedField> mapped;
    std::set<std::string> taken;
    std::size_t beyond = 0;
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
        // X and Y are renamed after the check for duplicates, so the name "X_" is not entered in
        // the set of taken names.
        if (name == "X" || name == "Y") {
            lr.notes.push_back("champ " + name + " renommé " + name + "_ (nom réservé)");
            name += "_";
        }
        const Field* f = subtype.fieldByName(name);
        if (f && f->type != code) {
            lr.notes.push_back("champ " + name + " de type différent dans le sous-type : ignoré");
            continue;
        }
        // The limit applies only to fields that would be created; fields the subtype already has
        // are always reused.
        if (!f && subtype.fields.size() >= kMaxDocumentFields) {
            ++beyond;  // the map could no longer be saved
            continue;
        }
        if (!f) f = schema.ensureField(subtype, name, code);
        if (!f) {
            lr.notes.push_back("champ " + name + " refusé");
            continue;
        }
        // Keeps the OGR field index, the host field number and the type code, which copyFields
        // uses to choose how the value is turned into text.
        mapped.push_back({i, f->number, code});
    }
    if (beyond)
        lr.notes.push_back(std::to_string(beyond) + " champ(s) ignoré(s) : un sous-type en garde au plus " +
                           std::to_string(kMaxDocumentFields) + " dans un document de carte");
    return mapped;
}

// Step 6a: stored points of one simple part; false with the reason when
// the part cannot be stored.
bool storedPointsOf(const OGRGeometry& part, double toStored, std::vector<Point>& pts, std::size_t& holes,
                    const char*& reason) {
    // Each coordinate is scaled and rounded with nearbyint. NaN or a magnitude beyond 2147483647
    // fails the part. Points, line strings and polygons are read; a polygon keeps only its
    // exterior ring and adds one to holes when it has any interior ring. On failure, reason tells
    // an empty part apart from coordinates out of range.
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
    // A point keeps only its first stored point. Other kinds are stored as a start point followed
    // by moves.
    if (kind == XGO_KIND_POINT) {
        index = map.createPoint(subtype, pts.front());
        return true;
    }
    moves.clear();
    bool fits = true;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        // Moves are differences from the previous point. For example, (0,0), (10,5), (7,5) give
        // moves 10, 5, -3, 0. They are computed in 64 bits because two int32 values can differ by
        // more than int32 holds: -2000000000 to 2000000000 is 4000000000.
        std::int64_t dx = std::int64_t(pts[k].x) - pts[k - 1].x, dy = std::int64_t(pts[k].y) - pts[k - 1].y;
        if (dx > INT32_MAX || dx < INT32_MIN || dy > INT32_MAX || dy < INT32_MIN) fits = false;
        moves.push_back(std::int32_t(dx));
        moves.push_back(std::int32_t(dy));
    }
    if (!fits) return false;
    index = map.createObject(subtype, pts.front(), moves);
    return true;
}

// What the values of a layer needed (see repairText), for the report.
struct ValueRepairs {
    // Counts of values that went beyond the code page, were recoded or had control characters. The
    // first recoded value and the first value with control characters are also kept, so the report
    // can show where they are.
    std::size_t beyondCodePage = 0, recoded = 0, controls = 0;
    std::string firstRecoded, firstControls;  // where, for the user to find them
};

// Step 6c: the feature's field values on a new object.
void copyFields(Map& map, std::uint32_t index, OGRFeature& f, const std::vector<MappedField>& mapped,
                ValueRepairs& repairs) {
    // Unset and null source values leave the field untouched. Integers and booleans are written as
    // 64-bit integer text, and reals with shortestText. Other values go through repairText unless
    // they are printable ASCII. The location kept for the report is built after the repair, so it
    // shows the repaired value. Values the code page cannot hold are only counted and kept in
    // UTF-8.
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
                if (printableAscii(v)) break;
                if (const unsigned repaired = repairText(v)) {
                    const std::string where =
                        "entité " + std::to_string(f.GetFID()) + ", champ " +
                        map.schema().subtypeAtSlot(map.object(index).subtypeSlot)->field(m.field)->name + " : « " + v +
                        " »";
                    if ((repaired & kRecoded) && repairs.recoded++ == 0) repairs.firstRecoded = where;
                    if ((repaired & kControls) && repairs.controls++ == 0) repairs.firstControls = where;
                }
                if (plat::ansiToUtf8(plat::utf8ToAnsi(v)) != v) ++repairs.beyondCodePage;
        }
        map.setText(index, m.field, v);
    }
}

// Step 6: every feature of the layer as objects of the subtype (their
// indexes added to `created` when given).
void importFeatures(Map& map, OGRLayer& layer, Subtype& subtype, int kind, const CoordinatePlan& plan,
                    const std::vector<MappedField>& mapped, LayerImportReport& lr, SourceReader& reader,
                    std::vector<std::uint32_t>* created) {
    // The map stays in bulk mode for the whole layer. BulkEnd calls endBulk even when a
    // LayerReadError leaves the loop.
    std::size_t holes = 0, multi = 0;
    ValueRepairs repairs;
    map.beginBulk();
    struct BulkEnd {
        Map& m;
        ~BulkEnd() { m.endBulk(); }
    } bulkEnd{map};
    layer.ResetReading();
    std::vector<std::int32_t> moves;
    std::vector<Point> pts;
    // featuresRead is counted before a feature is handled, so the next read is told how many
    // features of this layer were read so far.
    for (FeaturePtr f(reader.next(layer, 0)); f; f = reader.next(layer, lr.featuresRead)) {
        ++lr.featuresRead;
        long long fid = f->GetFID();
        OGRGeometry* g = f->GetGeometryRef();
        if (!g || g->IsEmpty()) {
            lr.skipped.push_back({fid, "géométrie absente"});
            continue;
        }
        // The feature's own geometry is reprojected in place; the feature is dropped after this
        // iteration.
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
        // Each simple part becomes its own object carrying the same field values. multi counts
        // features that had more than one part.
        if (parts.size() > 1) ++multi;
        for (auto& part : parts) {
            const char* reason = nullptr;
            if (!storedPointsOf(*part, plan.toStored, pts, holes, reason)) {
                lr.skipped.push_back({fid, reason});
                continue;
            }
            // Lines need at least 2 points. Surfaces need at least 4: a triangle together with its
            // closing point.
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
            // created is given only for subtypes that existed before the import, so ImportUndo
            // deletes exactly those objects one by one.
            if (created) created->push_back(index);
            copyFields(map, index, *f, mapped, repairs);
        }
    }
    if (holes) lr.notes.push_back(std::to_string(holes) + " surface(s) à trous : seul le contour extérieur est gardé");
    if (multi) lr.notes.push_back(std::to_string(multi) + " entité(s) en plusieurs parties : un objet par partie");
    if (repairs.recoded)
        lr.notes.push_back(std::to_string(repairs.recoded) +
                           " valeur(s) pas en UTF-8 (encodage déclaré faux ?) : lues en Windows-1252 (première : " +
                           repairs.firstRecoded + ")");
    if (repairs.controls)
        lr.notes.push_back(std::to_string(repairs.controls) +
                           " valeur(s) avec des caractères de contrôle (sauts de ligne, tabulations) : remplacés par "
                           "des espaces (première : " +
                           repairs.firstControls + ")");
    if (repairs.beyondCodePage)
        lr.notes.push_back(
            std::to_string(repairs.beyondCodePage) + " valeur(s) avec des caractères hors de la page de code " +
            std::to_string(plat::ansiCodePage()) + " : gardées dans la carte, lues avec « ? » par les compléments");
}

// What an import added to the map, taken away again when it fails.
struct ImportUndo {
    // run() undoes in reverse order of creation. It deletes the listed objects first, then drops
    // fields back to each recorded count (newest record first), then restores hasLayer. Next it
    // deletes new subtypes of types that existed (newest first), and finally deletes the type if
    // the import created it. Subtypes made inside a new type are not listed; only the type is
    // deleted.
    Map& map;
    std::string typeName;
    bool typeExisted = false;
    std::vector<Subtype*> newSubtypes;                          // in a type that was there
    std::vector<std::pair<Subtype*, std::size_t>> fieldCounts;  // subtypes that were there
    std::vector<std::pair<Subtype*, bool>> hadLayer;
    std::vector<std::uint32_t> objects;  // made in subtypes that were there

    void run() {
        Schema& schema = map.schema();
        for (std::uint32_t index : objects)
            map.deleteObject(index);
        for (auto it = fieldCounts.rbegin(); it != fieldCounts.rend(); ++it)
            schema.dropFieldsAfter(*it->first, it->second);
        for (auto& [subtype, had] : hadLayer)
            subtype->hasLayer = had;
        for (auto it = newSubtypes.rbegin(); it != newSubtypes.rend(); ++it)
            map.deleteSubtype(**it);
        // Looked up by name only when the type did not exist before the import.
        if (const Type* type = typeExisted ? nullptr : schema.typeByName(typeName))
            map.deleteType(*schema.type(type->number));
    }
};

// Step 7: one layer, from its coordinates to its objects.
LayerImportReport importLayer(Map& map, OGRLayer& layer, const OGRSpatialReference* source, const std::string& typeName,
                              const OGRSpatialReference* target, bool targetAsked, const VectorImportOptions& options,
                              double metresPerStored, SourceReader& reader, ImportUndo& undo) {
    // The layer is skipped, and appears as not imported in the report, when its coordinates cannot
    // be planned, it has no usable kind, or its subtype is unusable. Otherwise, undo records are
    // taken before fields or objects are added.
    LayerImportReport lr;
    lr.layer = layer.GetName();
    auto named = options.subtypeNames.find(lr.layer);
    const std::string subtypeName =
        hostName(named != options.subtypeNames.end() ? named->second : lr.layer, "nom de sous-type", lr.notes);
    repairText(lr.layer);  // as the report shows it
    // The bound is restarted for each layer, so its limit on SQLite's work applies to each layer
    // separately.
    if (reader.bound) reader.bound->restart();

    CoordinatePlan plan;
    if (!planCoordinates(source, target, targetAsked, options, metresPerStored, plan, lr)) return lr;
    const int kind = layerKind(layer, reader);
    if (kind == 0) {
        lr.notes.push_back("couche sans géométrie utilisable");
        return lr;
    }
    const Type* type = map.schema().typeByName(typeName);
    // existed is worked out before receivingSubtype may create the subtype. An existing subtype
    // records its field count and hasLayer so run() can restore them. A new subtype in a type that
    // existed is recorded for deletion.
    const bool existed = type && map.schema().subtypeByName(type->number, subtypeName);
    Subtype* subtype = receivingSubtype(map.schema(), typeName, subtypeName, kind, lr);
    if (!subtype) return lr;
    if (existed) {
        undo.fieldCounts.emplace_back(subtype, subtype->fields.size());
        undo.hadLayer.emplace_back(subtype, subtype->hasLayer);
    } else if (undo.typeExisted) {
        undo.newSubtypes.push_back(subtype);
    }
    subtype->hasLayer = true;
    lr.subtype = subtypeName;
    lr.kind = kind;
    const std::vector<MappedField> mapped = mapFields(map.schema(), *subtype, *layer.GetLayerDefn(), lr);
    importFeatures(map, layer, *subtype, kind, plan, mapped, lr, reader, existed ? &undo.objects : nullptr);
    return lr;
}

// Step 8: layers asked for that the source does not have.
void reportMissingLayers(const VectorImportOptions& options, VectorImportReport& report) {
    // A wanted name counts as found when some layer report has that name. Each missing one adds an
    // entry with an empty subtype, which text() shows as not imported.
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

// The message of a failed import: the reason, then which layers were read.
std::string failedImport(const std::string& path, const LayerReadError& error, const VectorImportReport& report,
                         const std::vector<OGRLayer*>& layers) {
    // report.layers[i] belongs to layers[i], because each layer's report is pushed in order.
    // Layers before the failing one therefore count as read. The failing one is left out by name,
    // and those after it are unread.
    std::string read, unread;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i]->GetName() == error.layer) continue;
        std::string name = layers[i]->GetName();
        repairText(name);
        if (i < report.layers.size()) {
            read += (read.empty() ? "" : ", ") + name + " (" + std::to_string(report.layers[i].featuresRead) +
                    " entité(s))";
        } else {
            unread += (unread.empty() ? "" : ", ") + name;
        }
    }
    return path + " : " + error.what() + "\nCouches lues entièrement : " + (read.empty() ? "aucune" : read) +
           " ; non lues : " + (unread.empty() ? "aucune" : unread) +
           ".\nImport annulé : la carte n'a pas été modifiée.";
}

}  // namespace

namespace {

// The source opened, its wanted layers and their systems resolved. The
// bound on SQLite's work goes before the dataset closes.
struct OpenedSource {
    // Members end in reverse order of declaration, so bound is destroyed before ds closes the
    // dataset.
    DatasetPtr ds;
    std::unique_ptr<SqliteWorkBound> bound;
    std::vector<LayerSystem> systems;
};

// `reader`, when given, reads with the bound (and its stop request).
OpenedSource openSource(const std::string& path, const VectorImportOptions& options, VectorImportReport& report,
                        SourceReader* reader = nullptr) {
    OpenedSource source;
    std::string openProblem;
    {
        // Collects messages only while the source is opened. Each layer's own messages are
        // collected later in resolveSystems.
        GdalMessages messages;
        source.ds = openUserVector(path);
        openProblem = messages.systemProblem();
    }
    std::error_code ec;
    // The file size (a failure is ignored through ec) gives the bound its scale. The stop callback
    // asks the reader, when one is given, so a stop request also cuts SQLite's work while extents
    // are read.
    source.bound = std::make_unique<SqliteWorkBound>(*source.ds, std::filesystem::file_size(path, ec),
                                                     [reader] { return reader && reader->stopAsked(); });
    if (reader) reader->bound = source.bound.get();
    std::vector<OGRLayer*> layers;
    for (OGRLayer* layer : source.ds->GetLayers())
        if (layerWanted(options, layer->GetName())) layers.push_back(layer);
    // When the caller states the unit, no extent is read and nothing is checked. Each layer keeps
    // its declared system unless that system is local, and a layer without a system is never
    // refused here.
    if (options.sourceUnitMetres > 0) {
        // The caller states the unit: the layers' own systems, as they are.
        for (OGRLayer* layer : layers) {
            LayerSystem ls;
            ls.layer = layer;
            if (const OGRSpatialReference* srs = layer->GetSpatialRef(); srs && !srs->IsLocal())
                ls.srs = cloneSrs(*srs);
            source.systems.push_back(std::move(ls));
        }
        return source;
    }
    source.systems = resolveSystems(*source.ds, layers, path, options.sourceSrs, openProblem, report);
    // Checked once, after every layer's extent has been read: a stop request or the work bound
    // cuts the whole import before the map is touched.
    if (source.bound->stopped() || source.bound->exceeded())
        throw IoError(path + " : lecture des emprises des couches impossible : " +
                      (source.bound->stopped()
                           ? "import arrêté à la demande"
                           : "une couche demande à SQLite bien plus de travail que n'en demande la lecture "
                             "d'un fichier de cette taille (vue sur une requête sans fin ?)") +
                      "\nImport annulé : la carte n'a pas été modifiée.");
    for (const LayerSystem& ls : source.systems)
        if (!ls.readFailure.empty())
            throw IoError(path + " : couche " + ls.layer->GetName() + " : erreur de lecture : " + ls.readFailure +
                          "\nImport annulé : la carte n'a pas été modifiée.");
    return source;
}

// How the report names the layers' own system: one for all, else "".
std::string sourceSystemLabel(const std::vector<LayerSystem>& systems) {
    // One label when every layer agrees: two layers labelled EPSG:2154 give EPSG:2154, while
    // EPSG:2154 and local give "". No layers give "".
    std::string label;
    for (std::size_t i = 0; i < systems.size(); ++i) {
        const std::string one = systems[i].srs ? srsLabel(*systems[i].srs) : std::string("local");
        if (i > 0 && one != label) return {};
        label = one;
    }
    return label;
}

}  // namespace

VectorImportReport importVector(Map& map, const std::string& path, const VectorImportOptions& options) {
    // Steps: open the source and resolve systems, choose the target, make the type name host-safe,
    // then import each layer, undoing everything on any exception. The report then gets missing
    // layers, refused network requests and the adopted system.
    if (options.typeName.empty()) throw IoError("nom de type vide");
    SourceReader reader;
    reader.options = &options;
    // Called once before the source is opened with its answer dropped; the call after the layers
    // supplies the report's network notes.
    takeRefusedRequests();
    const ScopedOsmConfig osmTags(path);
    VectorImportReport report;
    OpenedSource source = openSource(path, options, report, &reader);

    // Taken before any layer is imported: it decides later whether the map adopts the target
    // system.
    const bool wasEmpty = map.objectSlots() == 0;
    // geographicExtent may scan features outside SourceReader, so GDAL failures are counted around
    // chooseTarget and turned into a refusal before the map is touched.
    reader.failures.forget();
    const std::uint64_t failuresBefore = reader.failures.count();
    SrsPtr target = chooseTarget(map, source.systems, options, report);
    if (reader.failed(failuresBefore))
        throw IoError(path + " : lecture des emprises des couches impossible : " + reader.why() +
                      "\nImport annulé : la carte n'a pas été modifiée.");
    report.sourceSystem = sourceSystemLabel(source.systems);
    const std::string typeName = hostName(options.typeName, "nom de type", report.notes);
    const Unit* mapUnit = unitByCode(map.unitCode());
    // Metres per stored unit, as in the export. For example, unit factor 1 and scale 100 give 0.01
    // m per stored unit.
    const double metresPerStored = (mapUnit ? mapUnit->factor : 1.0) / map.scale();

    // typeExisted uses the host-safe name, so run() deletes the type only if this import created
    // it.
    ImportUndo undo{map, typeName, map.schema().typeByName(typeName) != nullptr, {}, {}, {}, {}};
    try {
        for (const LayerSystem& ls : source.systems)
            report.layers.push_back(importLayer(map, *ls.layer, ls.srs.get(), typeName, target.get(),
                                                !options.targetSrs.empty(), options, metresPerStored, reader, undo));
    } catch (const LayerReadError& e) {
        // A read error is reported with the layers read so far, after the map has been restored.
        undo.run();
        std::vector<OGRLayer*> layers;
        for (const LayerSystem& ls : source.systems)
            layers.push_back(ls.layer);
        throw IoError(failedImport(path, e, report, layers));
    } catch (...) {
        // Any other exception, including a refused type, also undoes the import before it is
        // passed on.
        undo.run();
        throw;
    }
    reportMissingLayers(options, report);
    for (std::string url : takeRefusedRequests()) {
        repairText(url);
        report.notes.push_back("accès réseau refusé : " + url + " (seul le fichier est lu)");
    }

    if (target) {
        report.coordinateSystem = srsLabel(*target);
        // The map adopts the target only if it had no system, held no object slots before and
        // received at least one object. A map that already held objects keeps its local system,
        // with a note. An empty map that received nothing stays as it was.
        if (map.coordinateSystem().empty() && wasEmpty && report.objectsCreated() > 0)
            map.setCoordinateSystem(srsText(*target));
        else if (map.coordinateSystem().empty() && !wasEmpty)
            report.notes.push_back("la carte garde son système local : ses documents ne situent pas les données");
    }
    return report;
}

// Makes the same decisions as resolveSystems, but never throws and has no system named by the
// caller. needsSystem marks the layers that an import would refuse without sourceSrs. The feature
// count is not forced, so GDAL may answer -1 when counting would need a full pass. The bound has
// no stop callback.
std::vector<LayerDescription> describeVector(const std::string& path) {
    QuietGdalErrors quiet;
    std::string openProblem;
    DatasetPtr ds;
    {
        GdalMessages messages;
        ds = openUserVector(path);
        openProblem = messages.systemProblem();
    }
    std::error_code ec;
    SqliteWorkBound bound(*ds, std::filesystem::file_size(path, ec), nullptr);
    std::vector<LayerDescription> out;
    for (OGRLayer* layer : ds->GetLayers()) {
        GdalMessages messages;
        LayerDescription d;
        d.name = layer->GetName();
        d.geometry = OGRGeometryTypeToName(layer->GetGeomType());
        d.features = layer->GetFeatureCount(FALSE);
        const OGRSpatialReference* declared = layer->GetSpatialRef();
        OGREnvelope e;
        const bool hasExtent = layerExtent(*ds, *layer, e);
        std::string problem = declaredSystemProblem(*ds, *layer, path, openProblem, messages, false);
        if (declared && problem.empty() && beyondDegrees(*declared, hasExtent, e))
            problem = "coordonnées hors des limites de " + srsLabel(*declared);
        if (!problem.empty()) {
            d.system = "déclaré mais inutilisable : " + problem;
            d.needsSystem = true;
        } else if (declared) {
            d.system = declared->IsLocal() ? std::string("local") : srsLabel(*declared);
        } else if (!hasExtent || withinLongitudeLatitude(e.MinX, e.MinY, e.MaxX, e.MaxY)) {
            d.system = "aucun : longitude/latitude (EPSG:4326)";
        } else {
            d.system = "aucun (coordonnées projetées)";
            d.needsSystem = true;
        }
        out.push_back(std::move(d));
    }
    return out;
}

// The box is written as minimum x, minimum y, maximum x, maximum y, the union over every layer
// that yields an extent. Default options give openSource no sourceSrs, so a layer that would need
// one makes this throw. An extent is forced from the features when the layer had none. When no
// layer gives an extent, it throws.
void storedExtentOfFile(const Map& map, const std::string& path, std::int32_t box[4]) {
    QuietGdalErrors quiet;
    VectorImportReport ignored;
    OpenedSource source = openSource(path, VectorImportOptions{}, ignored);
    bool any = false;
    for (LayerSystem& ls : source.systems) {
        if (!ls.hasExtent && ls.layer->GetExtent(&ls.extent, TRUE) != OGRERR_NONE) continue;
        const OGREnvelope e = lonLatOrder(ls.layer->GetSpatialRef(), ls.extent);
        const double corners[4] = {e.MinX, e.MinY, e.MaxX, e.MaxY};
        std::int32_t stored[4];
        storedBox(map, ls.srs.get(), corners, stored);
        // The first box found initialises every corner, so the earlier contents of box never take
        // part.
        if (!any) std::copy(stored, stored + 4, box);
        box[0] = std::min(box[0], stored[0]);
        box[1] = std::min(box[1], stored[1]);
        box[2] = std::max(box[2], stored[2]);
        box[3] = std::max(box[3], stored[3]);
        any = true;
    }
    if (!any) throw IoError("aucune entité dans " + path);
}

}  // namespace xgo::io
