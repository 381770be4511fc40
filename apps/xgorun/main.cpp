// xgorun: runs a script of user actions against a host session with the
// add-ons of the add-on list. Exit status 0 when every step and expectation
// held, 1 when the script failed, 2 on a usage or script syntax error.
#include "apps/xgorun/BatchHost.h"
#include "apps/xgorun/Script.h"
#include "platform/codepage/CodePage.h"
#include "platform/paths/InstallLayout.h"
#include "platform/registry/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

void Usage() {
    std::cerr << "usage: xgorun [--addons LIST | --no-addons] [--temp-registry] [--transcript FILE] [--verbose] "
                 "[--progress] [--clock DATE] SCRIPT\n"
                 "  LIST        add-on list (default: addons.ini of the config directory)\n"
                 "  --temp-registry    runs on a fresh registry file, removed at the end\n"
                 "  --transcript FILE  writes the transcript there (UTF-8)\n"
                 "  --verbose   prints the transcript on success too, with every status text\n"
                 "  --progress  shows progress and status texts on standard error while it runs\n"
                 "  --clock DATE       the run's clock starts at DATE (YYYY-MM-DD or \"YYYY-MM-DD HH:MM:SS\",\n"
                 "                     local time) instead of now: dates printed and stamped are then fixed\n";
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" in local time; nullopt when malformed.
std::optional<std::time_t> ParseClock(const std::string& text) {
    std::tm t{};
    std::istringstream in(text);
    in >> std::get_time(&t, text.size() > 10 ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d");
    // Any character left after the pattern makes the text malformed.
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    // -1 lets mktime work out daylight saving for that local time.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    // mktime returns -1 for a time it cannot represent.
    if (when == static_cast<std::time_t>(-1)) return std::nullopt;
    return when;
}

void WriteTranscript(std::ostream& out, const std::vector<std::wstring>& lines) {
    for (const auto& line : lines)
        out << plat::toUtf8(line) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    xgorun::Options options;
    std::string scriptPath, transcriptPath;
    bool noAddOns = false, verbose = false, tempRegistry = false;
    // An option that needs a value but comes last has no value, so it falls to the usage error
    // with exit 2. Only the first argument without a leading dash is the script; a second one is
    // an error.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--addons" && i + 1 < argc) {
            options.addOnList = argv[++i];
        } else if (arg == "--no-addons") {
            noAddOns = true;
        } else if (arg == "--transcript" && i + 1 < argc) {
            transcriptPath = argv[++i];
        } else if (arg == "--temp-registry") {
            tempRegistry = true;
        } else if (arg == "--verbose" || arg == "-v") {
            verbose = true;
            options.keepEveryStatusText = true;
        } else if (arg == "--progress") {
            options.progressToStderr = true;
        } else if (arg == "--clock" && i + 1 < argc) {
            options.clockStart = ParseClock(argv[++i]);
            if (!options.clockStart) {
                std::cerr << "xgorun: --clock takes YYYY-MM-DD or \"YYYY-MM-DD HH:MM:SS\"\n";
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && scriptPath.empty()) {
            scriptPath = arg;
        } else {
            Usage();
            return 2;
        }
    }
    if (scriptPath.empty()) {
        Usage();
        return 2;
    }
    // --no-addons wins over --addons wherever the two appear.
    if (noAddOns)
        options.addOnList.clear();
    else if (options.addOnList.empty())
        options.addOnList = (plat::configDirectory() / "addons.ini").string();
    // The installed modules; in the build tree, the build's own.
    if (const auto installed = plat::installedAddOnDirectory(); !installed.empty())
        options.addOnDirs.push_back(installed.string());
#ifdef ATLAS_ADDON_DIR
    if (plat::runningFromBuildTree()) options.addOnDirs.push_back(ATLAS_ADDON_DIR);
#endif

    // Read in binary so CR characters reach the parser, which strips them.
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        std::cerr << "xgorun: cannot read " << scriptPath << '\n';
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    xgorun::ScriptError error;
    const auto steps = xgorun::parseScript(text.str(), error);
    if (!steps) {
        // Syntax errors are reported as path:line: reason and exit with 2 before anything runs.
        std::cerr << scriptPath << ":" << error.line << ": " << error.reason << '\n';
        return 2;
    }

    std::filesystem::path tempDir;
    if (tempRegistry) {
        // mkdtemp fills in the XXXXXX in place, so `pattern` then holds the directory path.
        char pattern[] = "/tmp/xgorun-registry-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::cerr << "xgorun: cannot create a temporary directory\n";
            return 2;
        }
        tempDir = pattern;
        ::setenv("ATLAS_REGISTRY", (tempDir / "registry.reg").c_str(), 1);
        ::unsetenv("ATLAS_REGISTRY_MACHINE");
        // Called after the environment is changed, and again after the run, before the directory
        // is removed.
        plat::Registry::resetCurrent();
    }

    const xgorun::RunResult result = xgorun::runScript(*steps, options);
    if (!tempDir.empty()) {
        plat::Registry::resetCurrent();
        std::error_code ec;
        // Removal errors are caught in `ec` and ignored, so they do not change the exit status.
        std::filesystem::remove_all(tempDir, ec);
    }
    // The transcript file is written whether or not the run succeeded, before the result is
    // reported.
    if (!transcriptPath.empty()) {
        std::ofstream out(transcriptPath, std::ios::binary);
        WriteTranscript(out, result.transcript);
    }
    // On failure, the failing line and reason go to standard error with the whole transcript, and
    // the exit status is 1.
    if (!result.ok) {
        std::cerr << scriptPath << ":" << result.line << ": " << result.reason << '\n' << "--- transcript so far ---\n";
        WriteTranscript(std::cerr, result.transcript);
        return 1;
    }
    if (verbose) WriteTranscript(std::cout, result.transcript);
    return 0;
}
