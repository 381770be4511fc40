#pragma once
// Test users of the dialog toolkit, each the toolkit's backend while it
// lives: a scripted user (answers from a script of steps) and a recording
// user interface (records message boxes, refuses any dialog).
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/scripted/ScriptedUser.h"

namespace testsupport {

class ScopedScriptedUser : public plat::ui::ScriptedUser {
public:
    ScopedScriptedUser() : m_backend(*this) {}

    // Texts of the message boxes shown so far, in order.
    std::vector<std::wstring> boxTexts() const {
        std::vector<std::wstring> out;
        for (const auto& b : messageBoxes())
            out.push_back(b.text);
        return out;
    }

private:
    plat::ui::ScopedBackend m_backend;
};

// Records every message box (owner, text, caption, style) and answers with a
// fixed button; any dialog or file dialog is a test failure.
class RecordingUi : public plat::ui::UiBackend {
public:
    struct Box {
        bool owned = false;
        std::wstring text;
        std::wstring caption;
        unsigned style = 0;
    };

    RecordingUi() : m_scope(*this) {}

    void runModal(plat::ui::Dialog&) override { throw plat::ui::UiError(L"unexpected dialog in test"); }
    int messageBox(const plat::ui::MessageBoxRequest& request) override {
        boxes.push_back({request.owner != nullptr, request.text, request.caption, request.style});
        return answer;
    }
    std::optional<std::wstring> fileDialog(const plat::ui::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::wstring> folderDialog(const plat::ui::FolderDialogRequest&) override { return std::nullopt; }

    std::vector<Box> boxes;
    int answer = plat::ui::IDOK;

private:
    plat::ui::ScopedBackend m_scope;
};

}  // namespace testsupport
