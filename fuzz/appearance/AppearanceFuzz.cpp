// Fuzz target for the lines of ".atla" appearance files: any bytes are read
// without failing, and a record read with both names is written back to a
// line that reads as the same record.
#include "addon/print/AppearanceFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const AppearanceRecord record = ParseAppearanceLine(line);
    if (record.typeName.find('|') != std::string::npos || record.subtypeName.find('|') != std::string::npos)
        std::abort();
    if (!record.typeName.empty() && !record.subtypeName.empty() &&
        ParseAppearanceLine(FormatAppearanceLine(record)) != record)
        std::abort();
    return 0;
}
