#include "tests/xgo/print/PdfInspection.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

PdfSummary InspectPdf(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
    auto sheetOf = [&](QPDFObjectHandle dest) {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (dest.getArrayItem(0).getObjGen() == pages[i].getObjectHandle().getObjGen()) return int(i + 1);
        return 0;
    };
    PdfSummary summary;
    QPDFOutlineDocumentHelper outline(q);
    for (auto& top : outline.getTopLevelOutlines()) {
        summary.outline.emplace_back(top.getTitle(), sheetOf(top.getDest()));
        for (auto& kid : top.getKids())
            summary.outline.emplace_back("  " + kid.getTitle(), sheetOf(kid.getDest()));
    }
    if (pages.empty()) return summary;
    QPDFObjectHandle annots = pages[0].getObjectHandle().getKey("/Annots");
    if (!annots.isArray()) return summary;
    for (int i = 0; i < annots.getArrayNItems(); ++i) {
        QPDFObjectHandle annot = annots.getArrayItem(i);
        PdfLink link{sheetOf(annot.getKey("/Dest")), {}};
        std::vector<QPDFObjectHandle> rect = annot.getKey("/Rect").getArrayAsVector();
        for (std::size_t k = 0; k < 4 && k < rect.size(); ++k)
            link.rect[k] = rect[k].getNumericValue();
        summary.firstSheetLinks.push_back(link);
    }
    return summary;
}
