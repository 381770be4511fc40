#pragma once
// The backend that shows dialogs to a user: the scripted user (tests, batch
// host) or Qt widgets (desktop host). One is current per process; the host
// application sets it. Without one, every attempt to show something throws
// UiError at once (nothing can hang waiting for a user who is not there).
#include <optional>
#include <string>

#include "platform/PlatformApi.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageBox.h"

namespace plat::ui {

class Dialog;

class PLAT_API UiBackend {
public:
    virtual ~UiBackend() = default;

    // Runs the modal loop of `dialog`, already initialised (onInitDialog has
    // run), until dialog.isEnded(). User actions go through UserInput.
    virtual void runModal(Dialog& dialog) = 0;
    // A modeless window was created / shown or hidden / destroyed.
    virtual void modelessCreated(Dialog& dialog) { (void)dialog; }
    virtual void windowVisibilityChanged(Dialog& dialog, bool visible) {
        (void)dialog;
        (void)visible;
    }
    virtual void modelessDestroyed(Dialog& dialog) { (void)dialog; }

    virtual int messageBox(const MessageBoxRequest& request) = 0;
    virtual std::optional<std::wstring> fileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::wstring> folderDialog(const FolderDialogRequest& request) = 0;

    // Host status bar text and progress display lines.
    virtual void statusText(const std::wstring& text) { (void)text; }
    virtual void progressLine(const std::wstring& text) { (void)text; }

    // Today's date for date pickers' initial value. Default: systemToday().
    virtual DateTime today() const;
};

// The local date and time of the platform clock (virtual in tests and batch runs).
PLAT_API DateTime systemToday();

// The process's backend (not owned). nullptr restores "no user interface".
PLAT_API void setCurrentBackend(UiBackend* backend);
PLAT_API UiBackend& currentBackend();
PLAT_API bool hasCurrentBackend();

// Sets a backend for a scope and restores the previous one.
class PLAT_API ScopedBackend {
public:
    explicit ScopedBackend(UiBackend& backend);
    ~ScopedBackend();
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    UiBackend* m_previous;
};

}  // namespace plat::ui
