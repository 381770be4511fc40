/*
 * Opens a PDF file with qpdf and returns the number of pages in it.
 */
#include "tests/apps/xgohost/PdfPages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

long PdfPageCount(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    return static_cast<long>(QPDFPageDocumentHelper(pdf).getAllPages().size());
}
