// Text conversions and Windows path mapping on arbitrary input: no crash,
// the conversions keep their round-trip promises, and a file name joined to
// a folder never leaves it.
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

    // A folder and a file name (split at the first line feed): the joined
    // path is one component directly inside the folder, or refused.
    std::size_t cut = wide.find(L'\n');
    std::wstring folder = cut == std::wstring::npos ? L"C:\\Atlas\\Export" : wide.substr(0, cut);
    std::wstring name = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
    if (auto joined = plat::joinInFolder(folder, name)) {
        if (plat::fileNameProblem(name) || name == L".." || name.find_first_of(L"\\/") != std::wstring::npos)
            std::abort();
    }
    if (auto inside = plat::resolveInFolder(folder, name)) {
        auto dir = plat::resolvePath(folder);
        if (!dir || (*dir / inside->filename()).lexically_normal() != inside->lexically_normal()) std::abort();
        if (inside->filename() == ".." || inside->filename() == "." || inside->filename().empty()) std::abort();
    }
    return 0;
}
