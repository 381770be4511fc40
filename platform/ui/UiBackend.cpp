#include "platform/ui/UiBackend.h"

#include <ctime>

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

} // namespace

DateTime systemToday() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}

DateTime UiBackend::today() const { return systemToday(); }

void setCurrentBackend(UiBackend* backend) { g_backend = backend; }

UiBackend& currentBackend() { return g_backend ? *g_backend : g_noUser; }

bool hasCurrentBackend() { return g_backend != nullptr; }

ScopedBackend::ScopedBackend(UiBackend& backend) : m_previous(g_backend) { g_backend = &backend; }

ScopedBackend::~ScopedBackend() { g_backend = m_previous; }

} // namespace plat::ui
