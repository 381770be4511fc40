/*
 * Runs a command through popen and collects everything it prints on standard output, reading 4096
 * bytes at a time until the stream ends.
 */
#include "tests/support/CommandOutput.h"

#include <cstdio>

namespace testsupport {

std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

}  // namespace testsupport
