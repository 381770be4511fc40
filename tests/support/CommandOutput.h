#pragma once
// What a shell command prints on its standard output (tools such as
// pdftotext or qpdf that tests use to read back a printed file).
#include <string>

namespace testsupport {

// Empty when the command cannot be started.
std::string commandOutput(const std::string& command);

}  // namespace testsupport
