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

namespace plat {

// Directory a drive letter maps to (letter in either case; empty path for a
// character that is not a letter).
std::filesystem::path driveRoot(wchar_t letter);
// Directory holding the default drive directories.
std::filesystem::path drivesRoot();

// True for "X:...", "\..." (root of drive C:) and "\\server\..." forms.
bool isWindowsPath(std::wstring_view path);

// Maps a Windows-style or POSIX path onto the native tree. Relative paths
// without a drive are taken relative to the current directory (with "\" as a
// separator too). Returns nothing, with a reason, for a UNC path
// ("\\server\share") or a path holding a NUL character.
std::optional<std::filesystem::path> resolvePath(std::wstring_view path, std::string* why = nullptr);
// The same; an empty path when the path cannot be mapped.
std::filesystem::path toNative(std::wstring_view path);

// The Windows-style name of a native path: "C:\Atlas\Export" for a path
// below the root of drive C:, the drive itself as "C:\", any other path
// unchanged (POSIX form).
std::wstring fromNative(const std::filesystem::path& native);

// Windows drive types as the folder chooser expects them.
enum class DriveType : int { NoRootDir = 1, Fixed = 3 };

// Drives offered to a folder chooser, "C:" first then in letter order: C: always,
// every letter set by $ATLAS_DRIVE_<letter>, and every one-letter directory
// of the drives root.
std::vector<std::wstring> listDrives();
// Fixed when the letter is listed and its directory exists, NoRootDir otherwise.
DriveType driveType(wchar_t letter);

// Names of the sub-folders of a folder (Windows-style or POSIX path), sorted
// without regard to case; hidden (dot) folders are left out. Empty when the
// folder does not exist or cannot be read.
std::vector<std::wstring> listSubfolders(std::wstring_view folder);

// Case-insensitive comparison used for path components (Latin scripts).
bool pathComponentsEqual(std::wstring_view a, std::wstring_view b);

}  // namespace plat
