#pragma once
// Counts the sheets of a printed PDF. Kept apart from the tests because
// qpdf's headers build as C++17 only with clang.
#include <string>

long PdfPageCount(const std::string& path);
