/*
 * Front end for message boxes and the common file and folder dialogs. Each call packs its
 * arguments into a request struct, hands it to currentBackend(), and normalises the answer,
 * treating an empty path from the file or folder dialog as a cancel. A process-wide application
 * title falls back to texts::kDefaultCaption while it is empty. parseFileFilter and
 * applyDefaultExtension are pure string helpers, and fileDialog runs the latter on the backend's
 * path.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/StandardTexts.h"
#include "platform/ui/UiBackend.h"

namespace plat::ui {

namespace {
// One title for the whole process, empty until setApplicationTitle stores one.
std::wstring g_appTitle;
}  // namespace

void setApplicationTitle(const std::wstring& title) {
    g_appTitle = title;
}

std::wstring applicationTitle() {
    return g_appTitle.empty() ? std::wstring(texts::kDefaultCaption) : g_appTitle;
}

std::vector<int> messageBoxButtons(unsigned style) {
    // Type bits not listed below fall to the default, so MB_OK and any unknown type give only
    // IDOK.
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

int messageBox(const Dialog* owner, const std::wstring& text, const std::optional<std::wstring>& caption,
               unsigned style) {
    MessageBoxRequest request;
    request.owner = owner;
    request.text = text;
    // A missing caption becomes texts::kDefaultCaption, not applicationTitle().
    request.caption = caption ? *caption : std::wstring(texts::kDefaultCaption);
    request.style = style;
    return currentBackend().messageBox(request);
}

std::vector<FileFilter> parseFileFilter(const std::wstring& filter) {
    std::vector<std::wstring> parts;
    std::wstring cur;
    // Splits at every '|'. A final piece that has no '|' after it is kept only if it is non-empty.
    // "Texte (*.txt)|*.txt|Tous (*.*)|*.*||" splits into two labels and two pattern lists followed
    // by one empty part.
    for (wchar_t c : filter) {
        if (c == L'|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    std::vector<FileFilter> out;
    // Reads label/pattern pairs. An unpaired last part is dropped, which yields two filters for
    // the example above. A pair where both parts are empty stops the parse.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;
        FileFilter f;
        f.label = parts[i];
        std::wstring pat;
        // The appended ';' flushes the last pattern. Spaces are removed and empty pieces skipped,
        // so "*.c; *.h;;" yields "*.c" and "*.h".
        for (wchar_t c : parts[i + 1] + L";") {
            if (c == L';') {
                if (!pat.empty()) f.patterns.push_back(pat);
                pat.clear();
            } else if (c != L' ') {
                pat.push_back(c);
            }
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Only the last path component is checked, and any dot in it, even a trailing one, counts as an
// extension. "C:\Exp\report" with "txt" or ".txt" becomes "C:\Exp\report.txt". "a.b\c" still gains
// an extension, and "C:\Exp\" ends in a separator, so it comes back unchanged.
std::wstring applyDefaultExtension(const std::wstring& path, const std::wstring& extension) {
    if (path.empty() || extension.empty()) return path;
    std::size_t slash = path.find_last_of(L"\\/");
    std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    if (nameStart >= path.size()) return path;  // a directory
    if (path.find(L'.', nameStart) != std::wstring::npos) return path;
    std::wstring ext = extension[0] == L'.' ? extension.substr(1) : extension;
    return path + L"." + ext;
}

std::optional<std::wstring> fileDialog(const FileDialogRequest& request) {
    auto chosen = currentBackend().fileDialog(request);
    // An empty path from the backend counts as a cancel; otherwise the default extension is
    // applied.
    if (!chosen || chosen->empty()) return std::nullopt;
    return applyDefaultExtension(*chosen, request.defaultExtension);
}

namespace {

std::optional<std::wstring> fileDialogOf(bool save, const std::wstring& filter, const std::wstring& defaultExtension,
                                         const std::wstring& initialName, unsigned flags, const Dialog* owner) {
    FileDialogRequest r;
    r.save = save;
    r.owner = owner;
    r.filter = filter;
    r.defaultExtension = defaultExtension;
    r.initialName = initialName;
    r.flags = flags;
    return fileDialog(r);
}

}  // namespace

std::optional<std::wstring> openFileDialog(const std::wstring& filter, const std::wstring& defaultExtension,
                                           const std::wstring& initialName, unsigned flags, const Dialog* owner) {
    return fileDialogOf(false, filter, defaultExtension, initialName, flags, owner);
}

std::optional<std::wstring> saveFileDialog(const std::wstring& filter, const std::wstring& defaultExtension,
                                           const std::wstring& initialName, unsigned flags, const Dialog* owner) {
    return fileDialogOf(true, filter, defaultExtension, initialName, flags, owner);
}

std::optional<std::wstring> folderDialog(const FolderDialogRequest& request) {
    auto chosen = currentBackend().folderDialog(request);
    // As with files, an empty folder path counts as a cancel.
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen;
}

}  // namespace plat::ui
