/*
 * Starts a program an add-on asks for through the real process functions, and falls back to a
 * program of the same name in the host's shipped directories. Each launch runs with the process
 * sink cleared and then restored (RealLaunches). A shell open goes straight through. A program
 * found at the requested path starts there. Otherwise each shipped directory is tried in order.
 * When nothing is found, onMissing gets a French message naming the requested folder and every
 * shipped directory looked in, and the returned result carries an error text.
 */
#include "apps/xgohost/ProgramLauncher.h"

#include <QStringList>

#include <cctype>
#include <memory>
#include <string>

namespace xgohost {

namespace {

namespace fs = std::filesystem;

// Real launches while the sink steps aside (programs are started from the
// interface thread only).
class RealLaunches {
public:
    // Keeps the sink in place and clears it; the destructor puts it back on any exit from the
    // launch, a thrown exception included.
    RealLaunches() : m_sink(plat::processSink()) { plat::setProcessSink(nullptr); }
    ~RealLaunches() { plat::setProcessSink(m_sink); }
    // Copying is refused, so only one destructor puts the kept sink back.
    RealLaunches(const RealLaunches&) = delete;
    RealLaunches& operator=(const RealLaunches&) = delete;

private:
    std::shared_ptr<plat::ProcessSink> m_sink;
};

// "fmtadm.exe" -> "fmtadm": the name the host's own programs carry.
std::string ProgramName(const fs::path& resolved) {
    std::string name = resolved.filename().string();
    // Only names longer than four characters can lose the suffix: "a.exe" gives "a", while ".exe"
    // alone stays as it is.
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        // The suffix is compared in lower case, so "FMTADM.EXE" gives "FMTADM"; the cast to
        // unsigned char keeps tolower defined for bytes above 127.
        for (char& c : tail)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe") name.resize(name.size() - 4);
    }
    return name;
}

}  // namespace

ProgramLauncher::ProgramLauncher(std::vector<fs::path> shippedDirs) : m_shippedDirs(std::move(shippedDirs)) {}

plat::ProcessResult ProgramLauncher::launch(const plat::ProcessRequest& request) {
    RealLaunches real;
    if (request.action == plat::ProcessAction::ShellOpen) return plat::shellOpen(request.requested);
    // A program at the requested path wins and starts with the add-on's arguments; no shipped
    // directory is tried.
    if (plat::resolveProgram(request.requested)) return plat::startProgram(request.requested, request.args);
    const std::string name = ProgramName(request.resolved);
    QStringList looked{QString::fromStdString(request.resolved.parent_path().string())};
    // An empty, "." or ".." name joined to a directory would name the directory itself, so the
    // shipped directories are skipped.
    if (!name.empty() && name != "." && name != "..") {
        for (const fs::path& dir : m_shippedDirs) {
            const fs::path shipped = dir / name;
            if (plat::resolveProgram(shipped.wstring())) return plat::startProgram(shipped.wstring(), request.args);
            looked << QString::fromStdString(dir.string());
        }
    }
    // Without a handler, the failure shows only in the returned result.
    if (onMissing)
        onMissing(QStringLiteral("Programme %1 introuvable ; cherché dans : %2")
                      .arg(QString::fromStdString(name), looked.join(QStringLiteral(", "))));
    plat::ProcessResult missing;
    missing.error = "program not found: " + request.resolved.string();
    return missing;
}

}  // namespace xgohost
