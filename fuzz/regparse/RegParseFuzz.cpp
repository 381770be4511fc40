// Registry text: any input parses or is rejected cleanly, and what parses
// comes back unchanged through the formatter.
#include "platform/registry/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    plat::RegParseError error;
    auto content = plat::parseRegText(bytes, &error);
    if (!content) {
        // A rejected text must say where and why: a line of at least 1 and a non-empty reason.
        if (error.line < 1 || error.reason.empty()) std::abort();
        return 0;
    }
    // Each hive is formatted on its own and parsed again, and must come back equal. A hive without
    // keys may come back missing or empty, but never with keys.
    for (const auto& [hive, hiveData] : content->hives) {
        const std::string text = plat::formatRegText(hive, hiveData);
        auto again = plat::parseRegText(text, &error);
        if (!again) std::abort();
        auto it = again->hives.find(hive);
        if (hiveData.keys.empty() ? (it != again->hives.end() && !it->second.keys.empty())
                                  : (it == again->hives.end() || !(it->second == hiveData)))
            std::abort();
    }
    return 0;
}
