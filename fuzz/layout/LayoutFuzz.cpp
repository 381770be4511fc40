// The layout description reader: any bytes are read; a refusal must be a
// LayoutError, and what is accepted must be written and read back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xgo/layout/LayoutXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    xgo::layout::ParsedLayout parsed;
    try {
        parsed = xgo::layout::readLayoutXml(bytes);
    } catch (const xgo::layout::LayoutError&) {
        return 0;
    }
    const xgo::layout::ParsedLayout again = xgo::layout::readLayoutXml(xgo::layout::writeLayoutXml(parsed.layout, 3));
    if (!(again.layout == parsed.layout) || again.number != 3) std::abort();
    return 0;
}
