/*
 * Counts the pages of a PDF through qpdf, treating a file that needed repair as broken. It also
 * reads the sheet count that the print transcript reports.
 */
#include "tests/faults/PdfCheck.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <regex>

namespace faults {

// Missing or unreadable files make qpdf throw and give -1. A file qpdf had to repair gives -1 even
// when it yields pages.
long pdfPages(const std::filesystem::path& pdf) {
    try {
        QPDF reader;
        reader.setSuppressWarnings(true);
        reader.processFile(pdf.c_str());
        const long pages = long(QPDFPageDocumentHelper(reader).getAllPages().size());
        // A damaged file is repaired silently on reading: count it as damaged.
        return reader.anyWarnings() ? -1 : pages;
    } catch (const std::exception&) {
        return -1;
    }
}

// "print end 12 sheets" gives 12; a transcript without it gives -1.
long sheetsPrinted(const std::string& transcript) {
    std::smatch m;
    static const std::regex end("print end ([0-9]+) sheets");
    return std::regex_search(transcript, m, end) ? std::stol(m[1]) : -1;
}

}  // namespace faults
