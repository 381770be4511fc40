#pragma once
// Message boxes and the common file and folder dialogs. They go to the
// current backend (UiBackend).
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/ui/Constants.h"

namespace plat::ui {

class Dialog;

// Caption used by data-exchange refusals and other toolkit messages (the
// application's title). Empty means texts::kDefaultCaption.
PLAT_API void setApplicationTitle(const std::wstring& title);
PLAT_API std::wstring applicationTitle();

struct PLAT_API MessageBoxRequest {
    const Dialog* owner = nullptr;  // nullptr: no owner window
    std::wstring text;
    std::wstring caption;  // already defaulted
    unsigned style = MB_OK;
};

// Shows a modal message box; returns the answer (IDOK, IDCANCEL, IDYES, IDNO, ...).
// A missing caption reads as texts::kDefaultCaption, as on Windows.
PLAT_API int messageBox(const Dialog* owner, const std::wstring& text,
                        const std::optional<std::wstring>& caption = std::nullopt, unsigned style = MB_OK);

// The buttons a style offers, in display order (MB_YESNO -> IDYES, IDNO).
PLAT_API std::vector<int> messageBoxButtons(unsigned style);

struct PLAT_API FileDialogRequest {
    bool save = false;  // save-as, else open
    const Dialog* owner = nullptr;
    std::wstring title;   // empty: "Ouvrir" / "Enregistrer sous"
    std::wstring filter;  // "Texte (*.txt)|*.txt|Tous (*.*)|*.*||"
    std::wstring initialDir;
    std::wstring initialName;       // may hold a directory and wildcards ("C:\\Exp\\*.txt")
    std::wstring defaultExtension;  // without dot; added when the chosen name has none
    unsigned flags = 0;             // OFN_*
};

struct PLAT_API FileFilter {
    std::wstring label;
    std::vector<std::wstring> patterns;  // "*.txt"
};
// Splits an MFC-style filter; empty labels/patterns pairs end it.
PLAT_API std::vector<FileFilter> parseFileFilter(const std::wstring& filter);
// Adds ".ext" when the last path component has no extension.
PLAT_API std::wstring applyDefaultExtension(const std::wstring& path, const std::wstring& extension);

// The chosen path, nullopt when cancelled.
PLAT_API std::optional<std::wstring> fileDialog(const FileDialogRequest& request);
PLAT_API std::optional<std::wstring> openFileDialog(const std::wstring& filter,
                                                    const std::wstring& defaultExtension = {},
                                                    const std::wstring& initialName = {},
                                                    unsigned flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                                                    const Dialog* owner = nullptr);
PLAT_API std::optional<std::wstring> saveFileDialog(const std::wstring& filter,
                                                    const std::wstring& defaultExtension = {},
                                                    const std::wstring& initialName = {},
                                                    unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                                                    const Dialog* owner = nullptr);

struct PLAT_API FolderDialogRequest {
    const Dialog* owner = nullptr;
    std::wstring title;
    std::wstring initialPath;
};
PLAT_API std::optional<std::wstring> folderDialog(const FolderDialogRequest& request);

}  // namespace plat::ui
