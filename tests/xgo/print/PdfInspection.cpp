/*
 * Opens a printed PDF with qpdf and turns its outline and first-sheet link annotations into the
 * PdfSummary and PdfLink values the print tests compare. Destinations become 1-based sheet numbers
 * by matching page objects.
 */
#include "tests/xgo/print/PdfInspection.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace {

// Compares the first item of a destination array with each page's object and generation numbers.
// It returns the 1-based sheet, or 0 when none matches, and scans all pages on each call.
int SheetOf(std::vector<QPDFPageObjectHelper>& pages, QPDFObjectHandle dest) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (dest.getArrayItem(0).getObjGen() == pages[i].getObjectHandle().getObjGen()) return int(i + 1);
    return 0;
}

std::vector<PdfLink> LinksOf(std::vector<QPDFPageObjectHelper>& pages, std::size_t sheet) {
    std::vector<PdfLink> links;
    // A sheet out of range, or a page without an /Annots array, yields no links.
    if (sheet >= pages.size()) return links;
    QPDFObjectHandle annots = pages[sheet].getObjectHandle().getKey("/Annots");
    if (!annots.isArray()) return links;
    for (int i = 0; i < annots.getArrayNItems(); ++i) {
        QPDFObjectHandle annot = annots.getArrayItem(i);
        // Every annotation is taken as a link. rect starts zeroed, so a /Rect shorter than 4
        // numbers leaves the rest at 0.
        PdfLink link{SheetOf(pages, annot.getKey("/Dest")), {}};
        std::vector<QPDFObjectHandle> rect = annot.getKey("/Rect").getArrayAsVector();
        for (std::size_t k = 0; k < 4 && k < rect.size(); ++k)
            link.rect[k] = rect[k].getNumericValue();
        links.push_back(link);
    }
    return links;
}

}  // namespace

std::vector<PdfLink> SheetLinks(const std::string& path, int sheet) {
    QPDF q;
    q.processFile(path.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
    // The file is opened before the sheet is checked, so a bad path fails even for a sheet below
    // 1.
    return sheet < 1 ? std::vector<PdfLink>{} : LinksOf(pages, std::size_t(sheet - 1));
}

PdfSummary InspectPdf(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
    auto sheetOf = [&](QPDFObjectHandle dest) { return SheetOf(pages, dest); };
    PdfSummary summary;
    QPDFOutlineDocumentHelper outline(q);
    // Only two outline levels are read, and deeper entries are not listed.
    for (auto& top : outline.getTopLevelOutlines()) {
        summary.outline.emplace_back(top.getTitle(), sheetOf(top.getDest()));
        for (auto& kid : top.getKids())
            summary.outline.emplace_back("  " + kid.getTitle(), sheetOf(kid.getDest()));
    }
    summary.firstSheetLinks = LinksOf(pages, 0);
    return summary;
}
