#pragma once
// Whether a printed file is a whole PDF, read with qpdf.
#include <filesystem>
#include <string>

namespace faults {

// The pages of a PDF that qpdf reads without repairing anything; -1 for a
// file that is missing, damaged or cut short.
long pdfPages(const std::filesystem::path& pdf);
// The N of the transcript's "print end N sheets", or -1.
long sheetsPrinted(const std::string& transcript);

}  // namespace faults
