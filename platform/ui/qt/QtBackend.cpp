/*
 * Implements the Qt backend: process-wide bitmap and custom-widget registrations live in
 * function-local statics, and dialog units are turned into pixels from the dialog font. Each open
 * Dialog is mapped to its DialogWindow in m_windows; open registers the window and close
 * unregisters, detaches and defers its deletion. runModal pumps the Qt event loop until the model
 * reports the dialog ended, while message boxes and file and folder dialogs are built with
 * QMessageBox and QFileDialog and their results mapped back to the toolkit's answer ids and paths.
 */
#include "platform/ui/qt/QtBackend.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>

#include "platform/paths/Paths.h"
#include "platform/ui/StandardTexts.h"
#include "platform/ui/qt/DialogWindow.h"
#include "platform/ui/qt/Resources.h"

namespace plat::ui::qt {

namespace {

// Function-local statics are built on first use, so registrations made from other static
// initialisers still find them constructed.
BitmapSource& bitmapSource() {
    static BitmapSource source;
    return source;
}

std::map<int, QImage>& bitmapCache() {
    static std::map<int, QImage> cache;
    return cache;
}

std::map<std::wstring, CustomWidgetFactory>& customWidgets() {
    static std::map<std::wstring, CustomWidgetFactory> factories;
    return factories;
}

// Set by the QtBackend constructor and cleared by its destructor only while it still points at
// that backend, so the last backend constructed is the current one.
QtBackend* g_qtBackend = nullptr;

// "C:\Atlas\*.txt" -> the native folder and the name pattern.
std::pair<QString, QString> splitInitial(const std::wstring& dir, const std::wstring& name) {
    // A name holding a path separator overrides this folder with its own parent; a bare name keeps
    // the folder and is used as typed, without native conversion.
    QString folder = dir.empty() ? QString() : QString::fromStdString(plat::toNative(dir).string());
    QString file;
    if (!name.empty()) {
        const std::filesystem::path native = plat::toNative(name);
        // For "C:\Atlas\*.txt" the folder becomes the native parent and the file "*.txt";
        // fileDialog later skips selecting any file containing '*', so a pattern only sets the
        // folder.
        if (name.find_first_of(L"\\/") != std::wstring::npos) {
            folder = QString::fromStdString(native.parent_path().string());
            file = QString::fromStdString(native.filename().string());
        } else {
            file = QString::fromStdWString(name);
        }
    }
    return {folder, file};
}

// Builds Qt's "Label (p1 p2);;Label (p3)" form; any parenthesised part of a label is dropped and
// rebuilt from the parsed patterns, so "Texte (*.txt)" with pattern *.txt stays "Texte (*.txt)"
// and "Tous" with *.* becomes "Tous (*.*)".
QString qtFilter(const std::wstring& filter) {
    QStringList parts;
    for (const FileFilter& f : parseFileFilter(filter)) {
        QStringList patterns;
        for (const auto& p : f.patterns)
            patterns << QString::fromStdWString(p);
        QString label = QString::fromStdWString(f.label);
        // Labels usually carry their patterns already ("Texte (*.txt)").
        if (!label.contains('('))
            label += " (" + patterns.join(' ') + ")";
        else
            label = label.left(label.indexOf('(')).trimmed() + " (" + patterns.join(' ') + ")";
        parts << label;
    }
    return parts.join(";;");
}

}  // namespace

namespace detail {

QImage bitmap(int bitmapId) {
    // Id 0, or no source set, yields a null image without touching the cache.
    if (bitmapId == 0 || !bitmapSource()) return {};
    // Drawn once: every sync of a window asks again.
    auto& cache = bitmapCache();
    auto it = cache.find(bitmapId);
    // A null image returned by the source is cached too, so a missing bitmap is not asked for
    // again until setBitmapSource clears the cache.
    if (it == cache.end()) it = cache.emplace(bitmapId, bitmapSource()(bitmapId)).first;
    return it->second;
}

QWidget* makeCustomWidget(Dialog& dialog, int controlId, const std::wstring& className, QWidget* parent) {
    // Class names match case-insensitively by a linear scan; registration itself is
    // case-sensitive, so names differing only in case are both kept and the first in map order
    // wins.
    for (const auto& [name, factory] : customWidgets())
        if (QString::fromStdWString(name).compare(QString::fromStdWString(className), Qt::CaseInsensitive) == 0)
            return factory(dialog, controlId, parent);
    return nullptr;
}

}  // namespace detail

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // Average width of the 52 letters, rounded as the system computes it.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52-letter width divided by 26 is twice the average, and (n + 1) / 2 rounds it half up:
    // 312 pixels give 312 / 26 = 12, then (12 + 1) / 2 = 6. Both bases are at least 1.
    m_baseX = std::max(1, (letters / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
}

int DialogUnits::x(int dlu) const {
    // Horizontal dialog units are quarters of the base width, rounded: 10 units at base 6 give (60
    // + 2) / 4 = 15 pixels.
    return (dlu * m_baseX + 2) / 4;
}

int DialogUnits::y(int dlu) const {
    // Vertical dialog units are eighths of the font height, rounded: 8 units at height 13 give
    // (104 + 4) / 8 = 13 pixels.
    return (dlu * m_baseY + 4) / 8;
}

QRect DialogUnits::rect(const DlgRect& r) const {
    const int left = x(r.x), top = y(r.y);
    // Width and height come from the converted far edge minus the converted near edge, so adjacent
    // controls meet without rounding gaps: x 1, cx 1 at base 6 give left 2, right 3, width 1.
    return QRect(left, top, x(r.x + r.cx) - left, y(r.y + r.cy) - top);
}

QFont dialogFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

QString captionText(const std::wstring& caption, bool forButton) {
    QString out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A single ampersand is a mnemonic marker and is dropped, including one at the end; a
        // doubled one is a literal ampersand, kept escaped as "&&" for buttons.
        if (caption[i] == L'&') {
            if (i + 1 < caption.size() && caption[i + 1] == L'&') {
                out += forButton ? QStringLiteral("&&") : QStringLiteral("&");
                ++i;
            }
            continue;
        }
        out += QChar(static_cast<char16_t>(caption[i]));
    }
    return out;
}

void setBitmapSource(BitmapSource source) {
    // Clearing the cache keeps images drawn by the previous source from being returned.
    bitmapSource() = std::move(source);
    bitmapCache().clear();
}

void registerCustomWidget(const std::wstring& className, CustomWidgetFactory factory) {
    customWidgets()[className] = std::move(factory);
}

QtBackend* currentQtBackend() {
    return g_qtBackend;
}

QtBackend::QtBackend() {
    g_qtBackend = this;
}

QtBackend::~QtBackend() {
    // Windows still open at teardown are detached first, so they stop observing their models, then
    // deleted at once rather than deferred.
    for (auto& [dialog, window] : m_windows) {
        window->detach();
        delete window;
    }
    if (g_qtBackend == this) g_qtBackend = nullptr;
}

QWidget* QtBackend::ownerWidget(const Dialog* owner) const {
    // An owner dialog with a window owns the new one; otherwise the search runs from the end of
    // openDialogs() back, taking the first visible window, and the main window, possibly null, is
    // the last resort.
    if (owner)
        if (auto it = m_windows.find(owner); it != m_windows.end()) return it->second;
    // The newest visible window of the toolkit, else the main window.
    auto open = openDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (auto w = m_windows.find(*it); w != m_windows.end() && w->second->isVisible()) return w->second;
    return m_mainWindow;
}

DialogWindow* QtBackend::windowOf(const Dialog& dialog) const {
    auto it = m_windows.find(&dialog);
    return it == m_windows.end() ? nullptr : it->second;
}

DialogWindow* QtBackend::open(Dialog& dialog, bool modal) {
    // A modeless dialog without a parent goes straight to the main window instead of stacking over
    // whichever dialog is visible.
    QWidget* owner =
        modal ? ownerWidget(dialog.parent()) : (dialog.parent() ? ownerWidget(dialog.parent()) : m_mainWindow);
    auto* window = new DialogWindow(dialog, owner);
    // Registering replaces any earlier window recorded for the same dialog.
    m_windows[&dialog] = window;
    if (modal) window->setWindowModality(Qt::ApplicationModal);
    return window;
}

void QtBackend::close(Dialog& dialog) {
    auto it = m_windows.find(&dialog);
    if (it == m_windows.end()) return;
    DialogWindow* window = it->second;
    // Erasing before detaching means windowOf already returns null for this dialog while the
    // window is torn down.
    m_windows.erase(it);
    window->detach();
    window->hide();
    // The window may be inside one of its own slots right now.
    window->deleteLater();
}

void QtBackend::runModal(Dialog& dialog) {
    DialogWindow* window = open(dialog, true);
    window->show();
    // Widgets are synced after show, so the first sync runs against a visible window.
    window->syncAll();
    try {
        // WaitForMoreEvents blocks until an event arrives; the loop ends as soon as a handler ends
        // the dialog or destroys its window.
        while (!dialog.isEnded() && dialog.isCreated())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    } catch (...) {
        // A handler exception still closes the window before it propagates, so no window outlives
        // its modal run.
        close(dialog);
        throw;
    }
    close(dialog);
}

void QtBackend::modelessCreated(Dialog& dialog) {
    DialogWindow* window = open(dialog, false);
    // The window is shown only when the model says it is visible, but is synced either way.
    if (dialog.isWindowVisible()) window->show();
    window->syncAll();
}

void QtBackend::windowVisibilityChanged(Dialog& dialog, bool visible) {
    if (DialogWindow* window = windowOf(dialog)) {
        window->setVisible(visible);
        // Syncing only on show leaves hidden windows untouched until they appear.
        if (visible) window->syncAll();
    }
}

void QtBackend::modelessDestroyed(Dialog& dialog) {
    close(dialog);
}

int QtBackend::messageBox(const MessageBoxRequest& request) {
    if (beforeMessageBox) beforeMessageBox();
    QMessageBox box(ownerWidget(request.owner));
    box.setWindowTitle(QString::fromStdWString(m_boxCaption.empty() ? request.caption : m_boxCaption));
    box.setText(QString::fromStdWString(request.text));
    // Plain text keeps characters of the message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    switch (request.style & MB_ICONMASK) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    const std::vector<int> answers = messageBoxButtons(request.style);
    std::map<QAbstractButton*, int> answerOf;
    // The default-button field of the style is a zero-based index into the answers: a field of 1
    // makes the second button the default.
    const std::size_t defaultIndex = (request.style & MB_DEFMASK) >> 8;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const int answer = answers[i];
        // Cancel, No and Abort are rejecting buttons; every other answer accepts.
        const QMessageBox::ButtonRole role = answer == IDCANCEL || answer == IDNO || answer == IDABORT
                                                 ? QMessageBox::RejectRole
                                                 : QMessageBox::AcceptRole;
        QPushButton* b = box.addButton(QString::fromStdWString(texts::buttonLabel(answer)), role);
        answerOf[b] = answer;
        if (i == defaultIndex) box.setDefaultButton(b);
    }
    // Escape answers IDCANCEL when the box has it, the single button of an OK box otherwise.
    for (const auto& [button, answer] : answerOf)
        if (answer == IDCANCEL || answers.size() == 1) box.setEscapeButton(button);
    box.exec();
    auto it = answerOf.find(box.clickedButton());
    if (it != answerOf.end()) return it->second;
    // Closing the box without any of its buttons answers the single button of a one-button box,
    // and IDCANCEL otherwise, even when the box offers no Cancel.
    return answers.size() == 1 ? answers.front() : IDCANCEL;
}

std::optional<std::wstring> QtBackend::fileDialog(const FileDialogRequest& request) {
    auto [folder, file] = splitInitial(request.initialDir, request.initialName);
    QFileDialog dialog(ownerWidget(request.owner));
    // Qt's own dialog is forced instead of the platform's native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(request.title.empty()
                              ? (request.save ? QStringLiteral("Enregistrer sous") : QStringLiteral("Ouvrir"))
                              : QString::fromStdWString(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save
                           ? QFileDialog::AnyFile
                           : ((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    if (!request.filter.empty()) dialog.setNameFilter(qtFilter(request.filter));
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdWString(request.defaultExtension));
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (!file.isEmpty() && !file.contains('*')) dialog.selectFile(file);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Only the first selected file is returned, converted back from the native path, and the
    // default extension is applied here as well as through Qt's default suffix.
    std::wstring chosen = plat::fromNative(std::filesystem::path(dialog.selectedFiles().front().toStdString()));
    return applyDefaultExtension(chosen, request.defaultExtension);
}

std::optional<std::wstring> QtBackend::folderDialog(const FolderDialogRequest& request) {
    const QString start =
        request.initialPath.empty() ? QString() : QString::fromStdString(plat::toNative(request.initialPath).string());
    const QString chosen = QFileDialog::getExistingDirectory(
        ownerWidget(request.owner),
        request.title.empty() ? QStringLiteral("Choisir un dossier") : QString::fromStdWString(request.title), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty result from the folder dialog means the user cancelled.
    if (chosen.isEmpty()) return std::nullopt;
    return plat::fromNative(std::filesystem::path(chosen.toStdString()));
}

void QtBackend::statusText(const std::wstring& text) {
    // Status texts and progress lines share one callback and are dropped when the host set none.
    if (onStatusText) onStatusText(text);
}

void QtBackend::progressLine(const std::wstring& text) {
    if (onStatusText) onStatusText(text);
}

}  // namespace plat::ui::qt
