// First-run install of the settings shipped in the config directory.
#include "platform/paths/InstallLayout.h"
#include "platform/registry/RegKeyPath.h"
#include "platform/registry/RegUnicode.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace plat {

namespace fs = std::filesystem;

// The order is a non-empty $ATLAS_CONFIG_DIR, then "config" under the installed data directory,
// then the source tree's config when running from the build tree.
fs::path configDirectory() {
    if (const char* env = std::getenv("ATLAS_CONFIG_DIR"); env && *env) return env;
    std::error_code ec;
    const fs::path data = installedDataDirectory();
    const fs::path installed = data.empty() ? data : data / "config";
    if (!installed.empty() && fs::is_directory(installed, ec)) return installed;
#ifdef ATLAS_CONFIG_DIR
    // The source tree's config serves the programs of the build tree only.
    if (runningFromBuildTree() && fs::is_directory(ATLAS_CONFIG_DIR, ec)) return ATLAS_CONFIG_DIR;
#endif
    // This may name a folder that does not exist, or be empty; installFirstRunSettings treats both
    // as nothing shipped.
    return installed;
}

namespace {

// FNV-1a: only tells whether a shipped file changed since it was installed.
std::wstring contentStamp(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    wchar_t buf[17];
    static const wchar_t digits[] = L"0123456789abcdef";
    // Fills 16 hex digits from the right, one low nibble at a time, so the most significant digit
    // comes first.
    for (int i = 15; i >= 0; --i, h >>= 4)
        buf[i] = digits[h & 15];
    buf[16] = 0;
    return buf;
}

// A parsed file waiting to be written: the value name under kFirstRunKey, its stamp and its
// current-user keys.
struct ShippedFile {
    std::wstring name;
    std::wstring stamp;
    RegHiveData data;
};

}  // namespace

// Files whose recorded stamp matches are skipped unless evenIfInstalled is set. Every accepted
// file is written in one transaction, and *error receives every problem joined by newlines, or
// empty text when there was none.
bool installFirstRunSettings(bool evenIfInstalled, std::string* error) {
    std::string problems;
    auto note = [&](const std::string& text) {
        if (!problems.empty()) problems += "\n";
        problems += text;
    };
    const fs::path dir = configDirectory();
    std::error_code ec;
    // A missing config folder counts as success and leaves *error untouched.
    if (dir.empty() || !fs::is_directory(dir, ec)) return true;  // nothing shipped

    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".reg" && it->is_regular_file(ec)) files.push_back(p);
    }
    // Sorting by name gives a fixed merge order from run to run.
    std::sort(files.begin(), files.end());

    Registry& registry = Registry::current();
    std::vector<ShippedFile> shipped;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        if (!in) {
            note("cannot read " + file.string());
            continue;
        }
        std::string bytes = buffer.str();
        // A name that is not valid UTF-8 falls back to "settings.reg", so such files share one
        // stamp entry.
        auto name = regutf::decodeUtf8(file.filename().string()).value_or(L"settings.reg");
        std::wstring stamp = contentStamp(bytes);
        if (!evenIfInstalled) {
            auto installed = registry.get(kFirstRunKey, name);
            // A file whose content changed gets a new stamp and is installed again.
            if (installed && installed->text == stamp) continue;
        }
        RegParseError parseError;
        RegParseOptions options;
        // Deletions are refused and only current-user content is accepted.
        options.allowDeletions = false;
        options.currentUserOnly = true;
        auto content = parseRegText(bytes, &parseError, options);
        if (!content) {
            note(file.string() + ":" + std::to_string(parseError.line) + ": " + parseError.reason);
            continue;
        }
        // Only the CurrentUser hive of the parse is kept.
        shipped.push_back({name, stamp, std::move(content->hives[Hive::CurrentUser])});
    }
    if (!shipped.empty()) {
        bool written = registry.transact([&](RegHiveData& data) {
            for (const auto& file : shipped) {
                regAddMissing(data, file.data);
                regEnsureKey(data, kFirstRunKey);
                // The stamp is recorded in the same transaction as the content, so a later run
                // skips the unchanged file.
                data.keys[kFirstRunKey].values[file.name] = RegValue::str(file.stamp);
            }
            return true;
        });
        if (!written) note("cannot install settings: " + registry.lastError());
    }
    if (error) *error = problems;
    return problems.empty();
}

bool installFirstRunSettings() {
    return installFirstRunSettings(false, nullptr);
}

}  // namespace plat
