// XgoHostImportVector and the coordinate system of a map, for host programs.
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/codepage/CodePage.h"
#include "xgo/engine/Api.h"
#include "xgo/io/CoordinateSystem.h"
#include "xgo/io/IoError.h"
#include "xgo/io/VectorImport.h"
#include "xgo/session/Services.h"
#include "xgo_host.h"

namespace {

using namespace xgo;

// Report of the last import in this process (one host session at a time).
std::string& lastReport() {
    // Created on first use and shared by every entry point below; each import, and each failure of
    // any of them, overwrites it, so XgoHostGetImportReport returns only the latest text.
    static std::string report;
    return report;
}

// Copies as much of the text as fits, always followed by a NUL, and returns the full length in
// bytes, so a caller can pass a null buffer or size 0 to learn the length, then call again with
// length + 1. Example: "abcdef" into size 4 writes "abc" and returns 6.
long copyUtf8(const std::string& text, char* buffer, long size) {
    if (buffer && size > 0) {
        std::size_t n = std::min(text.size(), std::size_t(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return long(text.size());
}

// Splits a comma list into items trimmed of spaces and tabs and drops blank ones: " a, ,b " gives
// {"a", "b"}. Null or "" gives an empty list, which the import reads as every layer.
std::vector<std::string> splitList(const char* text) {
    std::vector<std::string> items;
    std::string item;
    for (const char* p = text ? text : "";; ++p) {
        // The terminating NUL is handled like a comma so the last item is flushed before the loop
        // breaks.
        if (*p == ',' || *p == '\0') {
            const auto first = item.find_first_not_of(" \t"), last = item.find_last_not_of(" \t");
            if (first != std::string::npos) items.push_back(item.substr(first, last - first + 1));
            item.clear();
            if (*p == '\0') break;
        } else {
            item += *p;
        }
    }
    return items;
}

// The file's name without its extensions ("monaco-latest.osm.pbf" -> "monaco-latest").
std::string typeNameOf(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    // Cutting at the first dot removes every extension; a name that starts with a dot becomes
    // empty and falls back to "Import".
    name = name.substr(0, name.find('.'));
    return name.empty() ? "Import" : name;
}

}  // namespace

extern "C" {

// Returns the number of objects created, or -1 with the reason kept for XgoHostGetImportReport.
// Options may be null: the type is then named after the file and layers and systems are left to
// the import's own choice.
long XgoHostImportVector(XGOMAP map, const char* path, const XgoVectorImportOptions* options) {
    return api::guarded(-1L, [&] {
        try {
            Map* m = api::mapOf(map);
            if (!m) throw io::IoError("carte invalide");
            if (!path || !*path) throw io::IoError("chemin vide");
            io::VectorImportOptions o;
            // A null or empty type name falls back to the file's name.
            o.typeName = options && options->typeName && *options->typeName ? options->typeName : typeNameOf(path);
            o.layers = splitList(options ? options->layers : nullptr);
            if (options && options->srs) o.targetSrs = options->srs;
            if (options && options->crs) o.sourceSrs = options->crs;
            // A progress run the user can stop, opened with the first
            // features read (their total is not known beforehand).
            struct Run {
                bool open = false;
                std::size_t told = 0;
                // Runs on success and when importVector throws alike, ending the progress only if
                // it was begun.
                ~Run() {
                    if (open) Services::current().progressEnd();
                }
            } run;
            std::wstring name;  // the progress text formats %d
            // Each % of the file name is doubled so the format sees only its own %d.
            for (wchar_t c : plat::fromUtf8(std::filesystem::path(path).filename().string()))
                name += c == L'%' ? std::wstring(L"%%") : std::wstring(1, c);
            // Captures run and name by reference; it is only called from inside importVector,
            // while both are alive.
            o.progress = [&](std::size_t read) {
                Services& services = Services::current();
                // The first call opens the run with an unknown total (0); if progressBegin answers
                // false, open stays false and the next call tries again.
                if (!run.open) run.open = services.progressBegin(0, L"Import de " + name + L" : %d entités", true);
                // The host expects increments: reads of 100 then 250 give steps of 100 and 150;
                // the difference is capped at LONG_MAX to fit a long.
                const long step = long(std::min<std::size_t>(read - run.told, LONG_MAX));
                run.told = read;
                // The host's answer goes back to the import, where false stops it.
                return services.progressStep(step);
            };
            const io::VectorImportReport report = io::importVector(*m, path, o);
            lastReport() = report.text();
            return long(report.objectsCreated());
        } catch (const std::exception& e) {
            lastReport() = e.what();
            return -1L;
        }
    });
}

// Converts a box given in `srs` to the map's stored coordinates. Null, empty or "local" passes a
// null system to storedBox; any other text must parse or the call fails. Returns 1, or 0 with the
// reason in the report.
int XgoHostRegionFromSystem(XGOMAP map, const char* srs, const double box[4], XGORECT* out) {
    return api::guarded(0, [&] {
        try {
            Map* m = api::mapOf(map);
            if (!m || !box || !out) throw io::IoError("carte ou emprise invalide");
            const std::string text = srs ? srs : "";
            io::SrsPtr from;
            if (text != "local" && !text.empty()) {
                from = io::parseSrs(text);
                if (!from) throw io::IoError("système de coordonnées inconnu : " + text);
            }
            std::int32_t stored[4];
            io::storedBox(*m, from.get(), box, stored);
            *out = {stored[0], stored[1], stored[2], stored[3]};
            return 1;
        } catch (const std::exception& e) {
            lastReport() = e.what();
            return 0;
        }
    });
}

// Fills `out` with the stored extent of every feature of the file; returns 0 with the reason in
// the report on any failure.
int XgoHostRegionOfFile(XGOMAP map, const char* path, XGORECT* out) {
    return api::guarded(0, [&] {
        try {
            Map* m = api::mapOf(map);
            if (!m || !path || !*path || !out) throw io::IoError("carte ou fichier invalide");
            std::int32_t stored[4];
            io::storedExtentOfFile(*m, path, stored);
            *out = {stored[0], stored[1], stored[2], stored[3]};
            return 1;
        } catch (const std::exception& e) {
            lastReport() = e.what();
            return 0;
        }
    });
}

// One line per layer: name, geometry, feature count (-1 unknown), system text and 1 or 0 for
// needsSystem, separated by tabs and ended by a newline. Returns the full length like copyUtf8, so
// the file is described again when the caller retries with a larger buffer.
long XgoHostDescribeVector(const char* path, char* buffer, long size) {
    return api::guarded(-1L, [&] {
        try {
            if (!path || !*path) throw io::IoError("chemin vide");
            std::string text;
            for (const io::LayerDescription& d : io::describeVector(path))
                text += d.name + "\t" + d.geometry + "\t" + std::to_string(d.features) + "\t" + d.system + "\t" +
                        (d.needsSystem ? "1" : "0") + "\n";
            return copyUtf8(text, buffer, size);
        } catch (const std::exception& e) {
            lastReport() = e.what();
            return -1L;
        }
    });
}

// Returns the latest import report or error text of this file's entry points, in UTF-8.
long XgoHostGetImportReport(char* buffer, long size) {
    return api::guarded(-1L, [&] { return copyUtf8(lastReport(), buffer, size); });
}

// -1 for an unknown map handle; otherwise the length of the map's system text, copied as UTF-8.
long XgoHostGetMapCoordinateSystem(XGOMAP map, char* buffer, long size) {
    return api::guarded(-1L, [&] {
        Map* m = api::mapOf(map);
        return m ? copyUtf8(m->coordinateSystem(), buffer, size) : -1L;
    });
}

}  // extern "C"
