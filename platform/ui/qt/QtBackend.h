#pragma once
// The desktop backend of the dialog toolkit: every dialog drawn with Qt
// widgets from its template, user actions on the widgets turned into the
// toolkit's UserInput calls (so the handlers run exactly as under the scripted
// user), message boxes, file and folder dialogs.
//
// The model stays the truth: after each user action the widgets are brought
// back in line with the controls' state (a refused click leaves the box
// unchecked, a numeric edit drops the letters typed).
#include <QFont>
#include <QImage>
#include <QRect>

#include <functional>
#include <map>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/UiBackend.h"

class QWidget;

namespace plat::ui::qt {

// Dialog units to pixels, from the average character width and the height of
// the dialog font, as the resource compiler's units are defined.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }
    int x(int dlu) const;
    int y(int dlu) const;
    QRect rect(const DlgRect& r) const;

private:
    int m_baseX = 6;
    int m_baseY = 13;
};

// The font every dialog is drawn with.
QFont dialogFont();

// A caption as shown: mnemonic markers dropped ("&Suivant" -> "Suivant",
// "A && B" -> "A & B"). `forButton` keeps a literal ampersand escaped for
// widgets that read mnemonics themselves.
QString captionText(const std::wstring& caption, bool forButton);

// Bitmap resources of pictures and image lists (the module that owns the
// dialogs provides them). A null image leaves the picture empty.
using BitmapSource = std::function<QImage(int bitmapId)>;
void setBitmapSource(BitmapSource source);

// Widgets of host custom controls ("XgoCtl TSTFList", ...) by class name. A
// class without a widget factory is drawn as a framed placeholder showing the
// control's own description.
using CustomWidgetFactory = std::function<QWidget*(Dialog& dialog, int controlId, QWidget* parent)>;
void registerCustomWidget(const std::wstring& className, CustomWidgetFactory factory);

class DialogWindow;

class QtBackend : public UiBackend {
public:
    QtBackend();
    ~QtBackend() override;

    // Window that owns dialogs and boxes without an owner (the host's main window).
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const { return m_mainWindow; }
    // One caption for every message box of the dialogs (empty: each box's own).
    void setBoxCaption(std::wstring caption) { m_boxCaption = std::move(caption); }
    const std::wstring& boxCaption() const { return m_boxCaption; }
    // Where status texts and progress lines go (the host's status line).
    std::function<void(const std::wstring&)> onStatusText;
    // Around every user action on a dialog (the handlers it runs may change
    // the host's maps: a host drawing them elsewhere waits for that first).
    std::function<void()> beforeUserAction;
    std::function<void()> afterUserAction;
    // Before a message box shows (the host brings its map up to date, so a
    // question is asked over what it is about).
    std::function<void()> beforeMessageBox;

    void runModal(Dialog& dialog) override;
    void modelessCreated(Dialog& dialog) override;
    void windowVisibilityChanged(Dialog& dialog, bool visible) override;
    void modelessDestroyed(Dialog& dialog) override;
    int messageBox(const MessageBoxRequest& request) override;
    std::optional<std::wstring> fileDialog(const FileDialogRequest& request) override;
    std::optional<std::wstring> folderDialog(const FolderDialogRequest& request) override;
    void statusText(const std::wstring& text) override;
    void progressLine(const std::wstring& text) override;

    // The window drawing an open dialog, null when none.
    DialogWindow* windowOf(const Dialog& dialog) const;

private:
    QWidget* ownerWidget(const Dialog* owner) const;
    DialogWindow* open(Dialog& dialog, bool modal);
    void close(Dialog& dialog);

    QWidget* m_mainWindow = nullptr;
    std::wstring m_boxCaption;
    std::map<const Dialog*, DialogWindow*> m_windows;
};

// The process's Qt backend when the host installed one (tests and the host
// find the windows of dialogs through it).
QtBackend* currentQtBackend();

}  // namespace plat::ui::qt
