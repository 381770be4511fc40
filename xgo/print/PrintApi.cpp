// The print-run calls of xgo_host.h: the host chooses the destination, every
// XgoPrintLayout in between becomes a sheet.
#include <memory>
#include <string>

#include "xgo/engine/Api.h"
#include "xgo/print/PrintRun.h"
#include "xgo_host.h"

namespace {

std::unique_ptr<xgo::print::PrintRun>& run() {
    static std::unique_ptr<xgo::print::PrintRun> current;
    return current;
}

std::string& printError() {
    static std::string text;
    return text;
}

void keep(const char* what) {
    try {
        printError() = what;
    } catch (...) {}
}

}  // namespace

extern "C" {

int XgoHostBeginPrint(const char* path, long format, long dpi) {
    try {
        printError().clear();
        if (run()) throw std::runtime_error("Une impression est déjà en cours");
        if (!path || !*path) throw std::runtime_error("Pas de fichier d'impression");
        if (format != XGO_PRINT_PDF && format != XGO_PRINT_PNG) throw std::runtime_error("Format d'impression inconnu");
        xgo::print::PrintOptions options;
        options.path = path;
        options.format = format == XGO_PRINT_PNG ? xgo::print::Format::Png : xgo::print::Format::Pdf;
        if (dpi > 0) options.dpi = double(dpi);
        run() = std::make_unique<xgo::print::PrintRun>(std::move(options));
        xgo::layout::setPrinter(run().get());
        return 1;
    } catch (const std::exception& e) {
        keep(e.what());
    } catch (...) {
        keep("Erreur d'impression");
    }
    return 0;
}

long XgoHostEndPrint(void) {
    xgo::layout::setPrinter(nullptr);
    std::unique_ptr<xgo::print::PrintRun> ending = std::move(run());
    try {
        if (!ending) throw std::runtime_error("Pas d'impression en cours");
        return ending->finish();
    } catch (const std::exception& e) {
        keep(e.what());
    } catch (...) {
        keep("Erreur d'impression");
    }
    return -1;
}

long XgoHostGetPrintError(char* buffer, long size) {
    return xgo::api::copyUtf8(printError(), buffer, size);
}

}  // extern "C"
