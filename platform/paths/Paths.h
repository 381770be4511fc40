#pragma once
// Windows-style paths on the Unix tree.
//
// The add-on and the administration program build paths such as
// "C:\Atlas\Export\Centre.txt". Each drive letter maps onto a directory:
// $ATLAS_DRIVE_<letter> when set, else <drives root>/<letter>, where the
// drives root is $ATLAS_DRIVES_ROOT or ~/AtlasDrives. Backslashes and slashes
// both separate components; each component is matched against the existing
// tree without regard to case (an exact match wins, new names keep their
// spelling). "." is dropped and ".." goes up one level but never above the
// drive root: like Windows, "C:\..\x" is "C:\x" (clamped, not refused).
// Plain POSIX paths ("/tmp/x") are taken as they are.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"

namespace plat {

// Directory a drive letter maps to (letter in either case; empty path for a
// character that is not a letter).
PLAT_API std::filesystem::path driveRoot(wchar_t letter);
// Directory holding the default drive directories.
PLAT_API std::filesystem::path drivesRoot();

// True for "X:...", "\..." (root of drive C:) and "\\server\..." forms.
PLAT_API bool isWindowsPath(std::wstring_view path);

// Maps a Windows-style or POSIX path onto the native tree. Relative paths
// without a drive are taken relative to the current directory (with "\" as a
// separator too). Returns nothing, with a reason, for a UNC path
// ("\\server\share") or a path holding a NUL character.
PLAT_API std::optional<std::filesystem::path> resolvePath(std::wstring_view path, std::string* why = nullptr);
// The same; an empty path when the path cannot be mapped.
PLAT_API std::filesystem::path toNative(std::wstring_view path);

// The Windows-style name of a native path: "C:\Atlas\Export" for a path
// below the root of drive C:, the drive itself as "C:\", any other path
// unchanged (POSIX form).
PLAT_API std::wstring fromNative(const std::filesystem::path& native);

// Windows drive types as the folder chooser expects them.
enum class DriveType : int { NoRootDir = 1, Fixed = 3 };

// Drives offered to a folder chooser, "C:" first then in letter order: C: always,
// every letter set by $ATLAS_DRIVE_<letter>, and every one-letter directory
// of the drives root.
PLAT_API std::vector<std::wstring> listDrives();
// Fixed when the letter is listed and its directory exists, NoRootDir otherwise.
PLAT_API DriveType driveType(wchar_t letter);

// Names of the sub-folders of a folder (Windows-style or POSIX path), sorted
// without regard to case; hidden (dot) folders are left out. Empty when the
// folder does not exist or cannot be read.
PLAT_API std::vector<std::wstring> listSubfolders(std::wstring_view folder);

// ---- Network shares
// What stands for the Windows network neighbourhood here: the network file
// systems mounted on this machine (NFS, SMB/CIFS, SSHFS, WebDAV, ...), read
// from the mount table ($ATLAS_MOUNTS_TABLE when set, else /proc/self/mounts),
// in the table's order. Each names its server and the shared path, and is
// browsed through its mount point. Nothing is discovered on the network
// itself: a share that is not mounted is not listed.
struct NetworkShare {
    std::wstring server;  // host name, without user name or port
    std::wstring share;   // the shared path, without leading or trailing "/"; "/" for the root
    std::filesystem::path mountPoint;
    std::string fsType;
};

// The network mounts of a mount table's text (fstab/mtab format, octal
// escapes decoded); other lines are ignored.
PLAT_API std::vector<NetworkShare> parseNetworkMounts(std::string_view table);
// The mounted network shares of this machine.
PLAT_API std::vector<NetworkShare> listNetworkShares();

// ---- A file inside a folder
// The one way to build a path from a folder setting (export, import, index,
// print, layout, appearance and style sheet folders...) and a file name that
// comes from a setting, a user or a document. The name must be one valid
// file name: not empty, no separator of either kind, not "." or "..", none
// of < > : " | ? * or control characters, no trailing dot or space, not a
// device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an
// extension), at most 255 characters. Anything else is refused with a reason
// (French, for the user) and the caller writes nothing.

// Nothing when `name` is a valid file name; else why not.
PLAT_API std::optional<std::wstring> fileNameProblem(std::wstring_view name);

// "<folder>\<name>" (Windows-style, one separator), or nothing with a reason.
// The result, resolved, always lies directly inside the resolved folder.
PLAT_API std::optional<std::wstring> joinInFolder(std::wstring_view folder, std::wstring_view name,
                                                  std::wstring* why = nullptr);
// The same, resolved onto the native tree.
PLAT_API std::optional<std::filesystem::path> resolveInFolder(std::wstring_view folder, std::wstring_view name,
                                                              std::wstring* why = nullptr);

// Case-insensitive comparison used for path components (Latin scripts).
PLAT_API bool pathComponentsEqual(std::wstring_view a, std::wstring_view b);

}  // namespace plat
