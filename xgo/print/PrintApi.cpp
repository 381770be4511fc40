// The print-run calls of xgo_host.h: the host chooses the destination, every
// XgoPrintLayout in between becomes a sheet.
#include <memory>
#include <string>

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "xgo/engine/Api.h"
#include "xgo/engine/Map.h"
#include "xgo/layout/LayoutStore.h"
#include "xgo/print/PrintRun.h"
#include "xgo/print/SheetPainter.h"
#include "xgo/render/GuiContext.h"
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

int XgoHostSetPrintInfo(const char* title, const char* subject) {
    try {
        if (!run()) return 0;
        run()->setInfo(title ? title : "", subject ? subject : "");
        return 1;
    } catch (...) {
        keep("Erreur d'impression");
    }
    return 0;
}

long XgoHostGetPrintedSheets(void) {
    return run() ? run()->lastSheet() : -1;
}

int XgoHostRenderLayout(XGOMAP map, long layout, long width, long height, void* pixels, long bytesPerLine) {
    try {
        printError().clear();
        xgo::Map* m = xgo::api::mapOf(map);
        if (!m) throw std::runtime_error("Pas de carte");
        const xgo::layout::StoredLayout* stored = xgo::layout::LayoutStore::current().find(m->serial(), layout);
        if (!stored) throw std::runtime_error("La mise en page n'existe pas");
        if (!pixels || width <= 0 || height <= 0 || width > 16384 || height > 16384 || bytesPerLine < 4 * width)
            throw std::runtime_error("Image de destination incorrecte");
        if (!xgo::render::ensureGuiApplication()) throw std::runtime_error("Pas d'application graphique pour dessiner");
        QImage image(static_cast<uchar*>(pixels), int(width), int(height), int(bytesPerLine),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(128, 128, 128));
        const xgo::layout::Layout& sheet = stored->layout;
        // The largest resolution at which the whole sheet fits the picture.
        const double dpi =
            std::min(double(width) / (sheet.pageWidth / 25.4), double(height) / (sheet.pageHeight / 25.4));
        const QSizeF size = xgo::print::sheetPixels(sheet, dpi);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate((double(width) - size.width()) / 2, (double(height) - size.height()) / 2);
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        painter.setClipRect(QRectF(QPointF(0, 0), size));
        xgo::print::paintSheet(*m, sheet, painter, dpi);
        return 1;
    } catch (const std::exception& e) {
        keep(e.what());
    } catch (...) {
        keep("Erreur de dessin");
    }
    return 0;
}

long XgoHostGetPrintError(char* buffer, long size) {
    return xgo::api::copyUtf8(printError(), buffer, size);
}

}  // extern "C"
