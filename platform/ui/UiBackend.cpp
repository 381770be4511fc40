#include "platform/ui/UiBackend.h"

#include "platform/clock/Clock.h"
#include "platform/ui/Dialog.h"

namespace plat::ui {

namespace {

// Stands in when the host application set no backend: showing anything is a
// fault of the host, reported at once instead of waiting for nobody.
class NoUserBackend final : public UiBackend {
public:
    void runModal(Dialog& dialog) override {
        throw UiError(L"no user interface: dialog " + std::to_wstring(dialog.templateId()) + L" \"" +
                      dialog.getCaption() + L"\" cannot be shown");
    }
    int messageBox(const MessageBoxRequest& r) override {
        throw UiError(L"no user interface: message box \"" + r.caption + L"\" \"" + r.text + L"\" cannot be shown");
    }
    std::optional<std::wstring> fileDialog(const FileDialogRequest&) override {
        throw UiError(L"no user interface: file dialog cannot be shown");
    }
    std::optional<std::wstring> folderDialog(const FolderDialogRequest&) override {
        throw UiError(L"no user interface: folder dialog cannot be shown");
    }
};

NoUserBackend g_noUser;
UiBackend* g_backend = nullptr;

}  // namespace

DateTime systemToday() {
    // The platform clock: virtual in tests and batch runs, so dates are reproducible.
    plat::LocalDateTime now = plat::localNow();
    DateTime d;
    d.year = now.year;
    d.month = now.month;
    d.day = now.day;
    d.hour = now.hour;
    d.minute = now.minute;
    d.second = now.second;
    return d.isValid() ? d : DateTime{};
}

DateTime UiBackend::today() const {
    return systemToday();
}

void setCurrentBackend(UiBackend* backend) {
    g_backend = backend;
}

UiBackend& currentBackend() {
    return g_backend ? *g_backend : g_noUser;
}

bool hasCurrentBackend() {
    return g_backend != nullptr;
}

ScopedBackend::ScopedBackend(UiBackend& backend) : m_previous(g_backend) {
    g_backend = &backend;
}

ScopedBackend::~ScopedBackend() {
    g_backend = m_previous;
}

}  // namespace plat::ui
