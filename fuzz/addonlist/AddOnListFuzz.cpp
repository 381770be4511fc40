// Add-on list files and progress captions: any input is parsed or rejected
// with a message, and captions are filled without ever reaching printf.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xgo/session/AddOnList.h"
#include "xgo/session/ProgressText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string error;
    auto entries = xgo::parseAddOnList(text, &error);
    if (!entries) {
        if (error.empty()) std::abort();
    } else {
        for (size_t i = 0; i < entries->size(); ++i) {
            const auto& e = (*entries)[i];
            if (e.name.empty() || e.path.empty() || e.line < 1) std::abort();
            for (size_t j = 0; j < i; ++j)
                if (xgo::sameAddOnName(e.name, (*entries)[j].name)) std::abort();
        }
    }

    // Without any '%' a caption comes back as it was.
    const std::string caption = xgo::formatProgressText(text, -2147483647L - 1, 2147483647L);
    if (text.find('%') == std::string::npos && caption != text) std::abort();
    return 0;
}
