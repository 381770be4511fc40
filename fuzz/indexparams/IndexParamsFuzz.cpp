// Index parameter files as the dialog's "Charger..." reads them: any bytes
// are read or refused with a reason. What is read is saved again (through
// the shipped style sheet) and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "addon/index/IndexParameterFile.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own holding the style sheet, made the current directory.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("fuzz-indexparams-" + std::to_string(::getpid()));
        fs::create_directories(f);
        fs::copy_file(fs::path(ATLAS_CONFIG_DIR) / "StyleSheet.xsl", f / "StyleSheet.xsl",
                      fs::copy_options::overwrite_existing);
        fs::current_path(f);
        return f;
    }();
    // Registered once the folder exists, so it runs before the path goes.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          fs::remove_all(workFolder(), ignored);
                                      }) == 0;
    (void)removedAtExit;
    return folder;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& folder = workFolder();
    IndexParametersRead read;
    std::wstring reason;
    if (!ReadIndexParameterBytes(std::string(reinterpret_cast<const char*>(data), size), read, reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    IndexParameters p;
    p.referenceEntries = read.referenceEntries.value_or(std::vector<std::wstring>{});
    p.typeSubtype = read.typeSubtype.value_or(L"");
    p.indexationType = read.indexationType.value_or(L"");
    p.fields = read.fields.value_or(std::vector<std::wstring>{});
    p.indexFile = read.indexFile.value_or(L"");
    const fs::path file = folder / "p.xml";
    std::wstring message;
    if (!WriteIndexParameterFile(file.wstring(), p, message)) std::abort();
    IndexParametersRead again;
    if (!ReadIndexParameterBytes(readAll(file), again, reason)) std::abort();
    if (again.referenceEntries.value_or(std::vector<std::wstring>{}) != p.referenceEntries) std::abort();
    if (again.typeSubtype != p.typeSubtype || again.indexationType != p.indexationType) std::abort();
    if (again.fields.value_or(std::vector<std::wstring>{}) != p.fields || again.indexFile != p.indexFile) std::abort();
    return 0;
}
