/*
 * Maps the Windows-style paths used by the add-on onto the native file system and back. A drive
 * letter maps to $ATLAS_DRIVE_<L> when set, else to the folder <L> under the drives root
 * ($ATLAS_DRIVES_ROOT or ~/AtlasDrives). resolvePath walks a path one component at a time,
 * matching each against the names on disk without regard to case and keeping ".." from leaving a
 * drive root. fromNative reverses this by picking the deepest drive root that holds a native path.
 * Alongside these are Windows file name checks and listings of drives, subfolders and network
 * mounts read from the mount table.
 */
#include "platform/paths/Paths.h"

#include "platform/codepage/CodePage.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace plat {
namespace {

// Lower-cases ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic capitals; any other code
// point is left as itself. In 0x100-0x137 and 0x14A-0x177 the capital is even and the small letter
// odd, so Ā 0x100 becomes 0x101 through c | 1. In 0x139-0x148 and 0x179-0x17E the capital is odd,
// so Ĺ 0x139 steps up to 0x13A.
char32_t foldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x137) return c | 1;
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// ASCII letters only; callers have already checked isLetter.
wchar_t upperLetter(wchar_t letter) {
    if (letter >= L'a' && letter <= L'z') return static_cast<wchar_t>(letter - 32);
    return letter;
}

bool isLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::string envValue(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? std::string(v) : std::string();
}

// Tries $HOME first, then the password database through the reentrant getpwuid_r with a 16 KiB
// buffer, then the current folder (empty on error).
fs::path homeDirectory() {
    std::string home = envValue("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    std::error_code ec;
    return fs::current_path(ec);
}

// Made absolute and lexically normal without consulting the disk, and a trailing separator is
// dropped: "/h/drives/" becomes "/h/drives", which keeps the component comparisons in isBelow
// exact.
fs::path normalisedDirectory(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) abs = p;
    abs = abs.lexically_normal();
    if (abs.has_relative_path() && abs.filename().empty()) abs = abs.parent_path();
    return abs;
}

// symlink_status makes a dangling link still count as an existing name.
bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// The on-disk spelling of `component` inside `dir`: the exact name when it
// exists, else the (byte-wise first) name equal without regard to case, else
// the component as written.
std::string matchComponent(const fs::path& dir, std::wstring_view component) {
    // The exact name wins even when other case variants exist. In a folder that does not exist,
    // the component is kept as written, and so is every component after it.
    std::string wanted = toUtf8(component);
    if (!isDirectory(dir) || entryExists(dir / wanted)) return wanted;
    std::optional<std::string> best;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Among several variants, such as "Data" and "DATA" for "data", the byte-wise smaller
        // "DATA" wins whatever the listing order.
        if (pathComponentsEqual(fromUtf8(name), component) && (!best || name < *best)) best = std::move(name);
    }
    return best ? *best : wanted;
}

// root's components must be a prefix of p's, and p's remaining non-empty components form *rel:
// /h/AtlasDrives/C/x/y under /h/AtlasDrives/C gives x/y.
bool isBelow(const fs::path& p, const fs::path& root, fs::path* rel) {
    auto [rootEnd, pIt] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    if (rootEnd != root.end()) return false;
    fs::path r;
    for (; pIt != p.end(); ++pIt)
        if (!pIt->empty()) r /= *pIt;
    *rel = r;
    return true;
}

}  // namespace

// Sizes are compared in wchar_t units before any folding; each unit is then folded on its own.
bool pathComponentsEqual(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(static_cast<char32_t>(a[i])) != foldCase(static_cast<char32_t>(b[i]))) return false;
    return true;
}

fs::path drivesRoot() {
    std::string root = envValue("ATLAS_DRIVES_ROOT");
    // Normalised so that fromNative can compare it component by component.
    if (!root.empty()) return normalisedDirectory(root);
    return normalisedDirectory(homeDirectory() / "AtlasDrives");
}

fs::path driveRoot(wchar_t letter) {
    if (!isLetter(letter)) return {};
    char upper = static_cast<char>(upperLetter(letter));
    // Letter d reads $ATLAS_DRIVE_D; when that is unset or empty, the drive is the folder D under
    // the drives root.
    std::string configured = envValue(std::string("ATLAS_DRIVE_") + upper);
    if (!configured.empty()) return normalisedDirectory(configured);
    return drivesRoot() / std::string(1, upper);
}

bool isWindowsPath(std::wstring_view path) {
    // "C:" alone already counts, and so does a path starting with a backslash, which resolvePath
    // places on drive C; "/x" counts as native.
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == L':') return true;
    return !path.empty() && path[0] == L'\\';
}

std::optional<fs::path> resolvePath(std::wstring_view path, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<fs::path> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (path.empty()) return fail("empty path");
    if (path.find(L'\0') != std::wstring_view::npos) return fail("path holds a NUL character");
    // A path starting with '/' is native and is returned converted, with no case matching and no
    // ".." handling.
    if (!path.empty() && path[0] == L'/') return fs::path(toUtf8(path));

    fs::path root;
    bool jailed = false;
    std::wstring_view rest = path;
    // "C:foo" and "C:\foo" both land below the drive root, since there is no current folder per
    // drive.
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == L':') {
        root = driveRoot(path[0]);
        jailed = true;
        rest = path.substr(2);
    } else if (path.size() >= 2 && path[0] == L'\\' && isSeparator(path[1])) {
        return fail("network paths (\\\\server\\share) are not supported");
    } else if (!path.empty() && path[0] == L'\\') {
        root = driveRoot(L'C');
        jailed = true;
    }

    std::vector<std::string> parts;
    auto currentDir = [&] {
        fs::path dir = root.empty() ? fs::path(".") : root;
        for (const auto& p : parts)
            dir /= p;
        return dir;
    };
    size_t pos = 0;
    // `pos <= size` lets the final component after the last separator be read; empty components
    // from doubled or trailing separators are skipped.
    while (pos <= rest.size()) {
        size_t next = pos;
        while (next < rest.size() && !isSeparator(rest[next]))
            ++next;
        std::wstring_view component = rest.substr(pos, next - pos);
        pos = next + 1;
        if (component.empty() || component == L".") continue;
        // In a jailed path, ".." beyond the root is dropped, so "C:\..\..\x" gives <C root>/x; in
        // a relative path, leading ".." are kept, as in "../../x".
        if (component == L"..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!jailed)
                parts.emplace_back("..");
            continue;  // at a drive root ".." stays at the root
        }
        // Each component is matched in the folder built so far, so the on-disk spelling of one
        // guides the lookup of the next.
        parts.push_back(matchComponent(currentDir(), component));
    }

    fs::path out = root;
    for (const auto& p : parts)
        out /= p;
    // "C:" with no components gives the drive root itself, and a relative path that cancels out
    // gives ".".
    if (out.empty()) out = root.empty() ? fs::path(".") : root;
    return out;
}

// Any failure gives an empty path, and the reason is dropped.
fs::path toNative(std::wstring_view path) {
    auto resolved = resolvePath(path);
    return resolved ? *resolved : fs::path();
}

// Returns a French message for the first rule broken, checked in this order, or nullopt when the
// name can be used as one Windows file name.
std::optional<std::wstring> fileNameProblem(std::wstring_view name) {
    if (name.empty()) return L"nom de fichier vide";
    // Counted in wchar_t units.
    if (name.size() > 255) return L"nom de fichier trop long";
    if (name == L"." || name == L"..") return L"nom de fichier invalide : " + std::wstring(name);
    for (wchar_t c : name) {
        if (isSeparator(c)) return L"un nom de fichier ne peut pas contenir de séparateur : " + std::wstring(name);
        if (c < 0x20 || c == 0x7F || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos)
            return L"caractère interdit dans le nom de fichier : " + std::wstring(name);
    }
    if (name.back() == L'.' || name.back() == L' ')
        return L"un nom de fichier ne peut pas finir par un point ou une espace : " + std::wstring(name);
    // Device names are reserved whatever the extension ("NUL.txt").
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    // Blanks before the dot are ignored too, so "NUL .txt" is refused as "NUL".
    while (!stem.empty() && stem.back() == L' ')
        stem.remove_suffix(1);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
        if (pathComponentsEqual(stem, device)) return L"nom de fichier réservé : " + std::wstring(name);
    // Matches COM1-COM9 and LPT1-LPT9 in any case, while COM0 and COM10 pass.
    if (stem.size() == 4 &&
        (pathComponentsEqual(stem.substr(0, 3), L"COM") || pathComponentsEqual(stem.substr(0, 3), L"LPT")) &&
        stem[3] >= L'1' && stem[3] <= L'9')
        return L"nom de fichier réservé : " + std::wstring(name);
    return std::nullopt;
}

// Keeps the caller's spelling: the folder only has to resolve, and the result is the folder text,
// one separator and the name. Trailing separators are trimmed first, so "C:\Docs\" and "a.txt"
// give "C:\Docs\a.txt", with '/' instead after a native folder.
std::optional<std::wstring> joinInFolder(std::wstring_view folder, std::wstring_view name, std::wstring* why) {
    auto fail = [&](std::wstring reason) -> std::optional<std::wstring> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (auto problem = fileNameProblem(name)) return fail(*problem);
    if (folder.empty()) return fail(L"dossier non défini");
    std::string reason;
    if (!resolvePath(folder, &reason)) return fail(L"dossier invalide : " + std::wstring(folder));
    std::wstring joined(folder);
    while (!joined.empty() && isSeparator(joined.back()))
        joined.pop_back();
    joined += (!folder.empty() && folder[0] == L'/') ? L'/' : L'\\';
    joined += name;
    return joined;
}

std::optional<fs::path> resolveInFolder(std::wstring_view folder, std::wstring_view name, std::wstring* why) {
    auto joined = joinInFolder(folder, name, why);
    if (!joined) return std::nullopt;
    auto native = resolvePath(*joined);
    // Both are resolved on their own so the check below can compare them; case matching may
    // respell the name, hence the case-insensitive name comparison.
    auto dir = resolvePath(folder);
    // Belt and braces: the name may only ever add one component to the folder.
    if (!native || !dir || !pathComponentsEqual(fromUtf8(native->filename().string()), name) ||
        (*dir / native->filename()).lexically_normal() != native->lexically_normal()) {
        // Reached when either side fails to resolve, or when the result is not a direct child of
        // the resolved folder.
        if (why) *why = L"chemin invalide : " + *joined;
        return std::nullopt;
    }
    return native;
}

// C: always comes first. Then, in letter order and once each, come letters with a non-empty
// $ATLAS_DRIVE_<L> and single-letter folders under the drives root, upper-cased.
std::vector<std::wstring> listDrives() {
    std::set<wchar_t> letters{L'C'};
    for (wchar_t l = L'A'; l <= L'Z'; ++l)
        if (!envValue(std::string("ATLAS_DRIVE_") + static_cast<char>(l)).empty()) letters.insert(l);
    std::error_code ec;
    for (fs::directory_iterator it(drivesRoot(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() == 1 && isLetter(static_cast<wchar_t>(name[0])) && isDirectory(it->path()))
            letters.insert(upperLetter(static_cast<wchar_t>(name[0])));
    }
    std::vector<std::wstring> drives{L"C:"};
    for (wchar_t l : letters)
        if (l != L'C') drives.push_back(std::wstring(1, l) + L":");
    return drives;
}

DriveType driveType(wchar_t letter) {
    if (!isLetter(letter)) return DriveType::NoRootDir;
    std::wstring name = std::wstring(1, upperLetter(letter)) + L":";
    auto drives = listDrives();
    if (std::find(drives.begin(), drives.end(), name) == drives.end()) return DriveType::NoRootDir;
    // C: is always listed but stays NoRootDir until its folder exists.
    return isDirectory(driveRoot(letter)) ? DriveType::Fixed : DriveType::NoRootDir;
}

std::wstring fromNative(const fs::path& native) {
    // Empty or relative paths, and absolute paths under no drive root, come back as their text
    // unchanged.
    if (native.empty() || !native.is_absolute()) return fromUtf8(native.string());
    fs::path p = native.lexically_normal();
    std::optional<std::pair<size_t, std::wstring>> best;  // root depth, result
    for (wchar_t l = L'A'; l <= L'Z'; ++l) {
        fs::path root = driveRoot(l);
        fs::path rel;
        if (!isBelow(p, root, &rel)) continue;
        size_t depth = static_cast<size_t>(std::distance(root.begin(), root.end()));
        // The deepest root wins and ties keep the earlier letter: if D is configured as
        // /h/AtlasDrives/C/sub, then /h/AtlasDrives/C/sub/f gives "D:\f".
        if (best && best->first >= depth) continue;
        // A path equal to the root gives "X:\" with nothing after it.
        std::wstring text = std::wstring(1, l) + L":\\";
        bool first = true;
        for (const auto& part : rel) {
            if (!first) text += L'\\';
            text += fromUtf8(part.string());
            first = false;
        }
        best = {depth, text};
    }
    return best ? best->second : fromUtf8(native.string());
}

namespace {

// "\\040" and the like: the mount table escapes blanks and backslashes.
std::string unescapeMountField(std::string_view field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded, so "\040" gives 0*64 + 4*8 +
        // 0 = 32, a space; any other backslash is copied.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool isNetworkFileSystem(std::string_view type) {
    static const std::set<std::string_view> kTypes = {"nfs",   "nfs4",  "cifs",      "smb3",           "smbfs",
                                                      "afs",   "ceph",  "glusterfs", "fuse.glusterfs", "fuse.sshfs",
                                                      "davfs", "ncpfs", "fuse.s3fs", "fuse.rclone"};
    // Type names must match exactly: "fuse.sshfs" counts, plain "fuse" does not.
    return kTypes.count(type) > 0;
}

std::string trimSlashes(std::string text) {
    while (!text.empty() && text.front() == '/')
        text.erase(text.begin());
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// Server and shared path of a mount source: "//server/share" (SMB),
// "scheme://server/path" (WebDAV), "[v6]:/path", "user@server:path" (NFS,
// SSHFS, GlusterFS, Ceph).
std::pair<std::string, std::string> splitMountSource(const std::string& source) {
    std::string server, path;
    bool bracketed = false;
    // "//nas/docs/x" gives server nas and path "docs/x" (after trimming below).
    if (source.rfind("//", 0) == 0) {
        const size_t slash = source.find('/', 2);
        server = source.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        path = slash == std::string::npos ? std::string() : source.substr(slash);
    } else if (const size_t scheme = source.find("://"); scheme != std::string::npos) {
        const size_t start = scheme + 3, slash = source.find('/', start);
        server = source.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        path = slash == std::string::npos ? std::string() : source.substr(slash);
    } else if (source.rfind("[", 0) == 0 && source.find("]:") != std::string::npos) {
        const size_t close = source.find("]:");
        server = source.substr(1, close - 1);
        path = source.substr(close + 2);
        bracketed = true;
    } else if (const size_t colon = source.find(':'); colon != std::string::npos) {
        // "user@host:/srv/nfs" gives host "user@host" here, reduced to "host" below; a source
        // without a colon is taken as a server alone.
        server = source.substr(0, colon);
        path = source.substr(colon + 1);
    } else {
        server = source;
    }
    if (const size_t at = server.rfind('@'); at != std::string::npos) server.erase(0, at + 1);
    if (!bracketed) {
        // From the first colon on is treated as a port, so "host:445" gives "host".
        if (const size_t port = server.find(':'); port != std::string::npos) server.erase(port);
    }
    path = trimSlashes(path);
    // An empty path stands for the server's root, "/".
    return {server, path.empty() ? std::string("/") : path};
}

}  // namespace

// Fields are runs of non-blank characters: source, mount point and type. Lines with fewer than
// three fields, comment lines, non-network types and sources without a server are skipped, and
// source and mount point are unescaped first.
std::vector<NetworkShare> parseNetworkMounts(std::string_view table) {
    std::vector<NetworkShare> shares;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        const std::string_view line = table.substr(start, end - start);
        // A final newline moves start to the end, so it adds no empty line.
        start = end + 1;
        std::vector<std::string_view> fields;
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            const size_t from = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            if (i > from) fields.push_back(line.substr(from, i - from));
        }
        if (fields.size() < 3 || fields[0].front() == '#' || !isNetworkFileSystem(fields[2])) continue;
        const auto [server, path] = splitMountSource(unescapeMountField(fields[0]));
        if (server.empty()) continue;
        NetworkShare share;
        share.server = fromUtf8(server);
        share.share = fromUtf8(path);
        share.mountPoint = fs::path(unescapeMountField(fields[1]));
        share.fsType = std::string(fields[2]);
        shares.push_back(std::move(share));
    }
    return shares;
}

std::vector<NetworkShare> listNetworkShares() {
    const char* configured = std::getenv("ATLAS_MOUNTS_TABLE");
    // An unreadable table gives an empty list rather than an error.
    const fs::path table = configured && *configured ? fs::path(configured) : fs::path("/proc/self/mounts");
    std::ifstream in(table);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return parseNetworkMounts(text.str());
}

std::vector<std::wstring> listSubfolders(std::wstring_view folder) {
    std::vector<std::wstring> names;
    fs::path dir = toNative(folder);
    // An unresolvable folder gives no names, and a listing error keeps those read so far; hidden
    // entries and non-folders are left out below.
    if (dir.empty()) return names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !isDirectory(it->path())) continue;
        std::wstring wide = fromUtf8(name);
        if (toUtf8(wide) != name) continue;  // not valid UTF-8: could not be named again
        names.push_back(std::move(wide));
    }
    // Ordered by folded units, then shorter first, then by raw units: "abc" comes before "ABCD",
    // and "ABC" before "abc" since 'A' is below 'a'.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            char32_t x = foldCase(static_cast<char32_t>(a[i])), y = foldCase(static_cast<char32_t>(b[i]));
            if (x != y) return x < y;
        }
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

}  // namespace plat
