// Text conversions and Windows path mapping on arbitrary input: no crash, and
// the conversions keep their round-trip promises.
#include "platform/codepage/CodePage.h"
#include "platform/paths/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        // Never resolve against a real home directory.
        setenv("ATLAS_DRIVES_ROOT", "/nonexistent-atlas-fuzz-drives", 1);
        return true;
    }();
    (void)init;
    std::string bytes(reinterpret_cast<const char*>(data), size);

    std::wstring wide = plat::fromUtf8(bytes);
    std::string utf8 = plat::toUtf8(wide);
    if (plat::fromUtf8(utf8) != wide) std::abort();
    if (plat::toUtf8(plat::fromUtf8(utf8)) != utf8) std::abort();

    for (int cp : {plat::kCodePage1252, plat::kCodePageLatin1})
        if (plat::toAnsi(plat::fromAnsi(bytes, cp), cp) != bytes) std::abort();
    (void)plat::toAnsi(wide);

    if (auto native = plat::resolvePath(wide)) {
        // A drive path always stays below its drive root.
        if (plat::isWindowsPath(wide) && wide[0] != L'\\') {
            std::string root = plat::driveRoot(wide[0]).string();
            if (native->string().compare(0, root.size(), root) != 0) std::abort();
            for (const auto& part : *native)
                if (part == "..") std::abort();
        }
        (void)plat::fromNative(*native);
    }
    return 0;
}
