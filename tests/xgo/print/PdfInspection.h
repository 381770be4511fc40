#pragma once
// Reads back what a print run put into a PDF: the outline and the links of
// the first sheet. Kept apart from the tests because qpdf's headers build as
// C++17 only with clang.
#include <array>
#include <string>
#include <utility>
#include <vector>

struct PdfLink {
    int targetSheet;             // 1-based; 0 when the destination is no sheet
    std::array<double, 4> rect;  // x1 y1 x2 y2 in points
};

struct PdfSummary {
    // Top-level entries, then their children prefixed with two spaces.
    std::vector<std::pair<std::string, int>> outline;
    std::vector<PdfLink> firstSheetLinks;
};

PdfSummary InspectPdf(const std::string& path);
// The links of sheet `sheet` (1-based), in the order the PDF lists them.
std::vector<PdfLink> SheetLinks(const std::string& path, int sheet);
