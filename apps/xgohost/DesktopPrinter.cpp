/*
 * Prints each user action to a temporary PDF and then copies it to a file the user chooses.
 * beginAction and endAction nest through a depth counter: only the outermost call opens a run with
 * XgoHostBeginPrint, and only the matching end calls finishJob, which ends the run and asks where
 * the PDF goes. While a run is open, DesktopClock passes interface-thread sleeps to
 * waitBeforeSheet, which shows a progress display whose stop button cancels the job. The clock
 * then advances by the time not waited, so the add-on's wait ends at once. CopyPdfInPlace writes
 * the destination through plat::AtomicFile.
 */
#include "apps/xgohost/DesktopPrinter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <xgo_host.h>

#include "platform/files/AtomicFile.h"

namespace xgohost {

namespace {

namespace fs = std::filesystem;

// Two calls: the first, with no buffer, gives the length; the buffer gets one more byte for the
// terminator; the second fills it and gives the length kept. A negative answer from either call is
// clamped to 0, which yields an empty message.
QString printError() {
    std::string why(static_cast<std::size_t>(std::max(XgoHostGetPrintError(nullptr, 0), 0L)) + 1, '\0');
    why.resize(static_cast<std::size_t>(std::max(XgoHostGetPrintError(why.data(), long(why.size())), 0L)));
    return QString::fromStdString(why);
}

}  // namespace

// The loop's second test keeps the last, short chunk: read fails at end of file, but gcount still
// counts the bytes it got. A 70000-byte file, for example, is written as 65536 bytes and then
// 4464.
bool CopyPdfInPlace(const fs::path& from, const fs::path& to, QString* why) {
    // Through the platform's writer: a temporary created exclusively beside
    // the destination (never through a link someone put there), renamed
    // over it once complete, so a failed copy never leaves half a PDF.
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        *why = QStringLiteral("impression introuvable : %1").arg(QString::fromStdString(from.string()));
        return false;
    }
    try {
        plat::AtomicFile out(to);
        char buffer[1 << 16];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
            out.write(std::string_view(buffer, std::size_t(in.gcount())));
        // A read error is thrown as a FileWriteError, so the single catch reports it and commit is
        // never reached.
        if (in.bad()) throw plat::FileWriteError("lecture impossible de " + from.string());
        out.commit();
        return true;
    } catch (const plat::FileWriteError& e) {
        *why = QString::fromStdString(e.what());
        return false;
    }
}

// The first destination dialog opens in the working directory; after that it opens in the folder
// of the last PDF written.
DesktopPrinter::DesktopPrinter(QWidget* owner) : m_owner(owner), m_lastFolder(QDir::currentPath()) {}

// A run still open when the printer goes is ended, so the host is not left printing into the
// temporary folder.
DesktopPrinter::~DesktopPrinter() {
    closeProgress();
    if (m_open) XgoHostEndPrint();
}

// Nested calls only raise the depth. The outermost call makes a fresh temporary folder and opens
// the run; m_open stays false when the folder is invalid or the host refuses the run.
void DesktopPrinter::beginAction() {
    if (m_depth++ > 0) return;
    m_stopped = false;
    m_folder = std::make_unique<QTemporaryDir>();
    // Without a run of its own (another is open, no temporary folder) the
    // host leaves printing as it stands.
    m_open = m_folder->isValid() &&
             XgoHostBeginPrint(m_folder->filePath(QStringLiteral("impression.pdf")).toUtf8().constData(), XGO_PRINT_PDF,
                               0) != 0;
}

// An endAction without a matching beginAction (depth 0) is ignored; only the return to depth 0
// finishes the job.
void DesktopPrinter::endAction() {
    if (m_depth == 0 || --m_depth > 0) return;
    finishJob();
}

// The sheet count is read before XgoHostEndPrint: with none printed, or a stopped job, the run is
// ended and the folder dropped. Otherwise the answer of XgoHostEndPrint is the sheet count, and a
// negative answer reports the failure. The user is asked for a destination again after each failed
// copy, until a copy succeeds or the dialog is cancelled. Resetting m_folder removes the temporary
// PDF.
void DesktopPrinter::finishJob() {
    closeProgress();
    if (!m_open) return;
    m_open = false;
    const long printed = XgoHostGetPrintedSheets();
    if (printed <= 0 || m_stopped) {
        // Nothing to keep: a stopped job writes no file.
        XgoHostEndPrint();
        m_folder.reset();
        if (m_stopped && onStatus) onStatus(QStringLiteral("Impression arrêtée : aucun fichier n'a été écrit."));
        return;
    }
    const long sheets = XgoHostEndPrint();
    if (sheets < 0) {
        QMessageBox::warning(m_owner, QStringLiteral("Impression"),
                             QStringLiteral("L'impression a échoué :\n%1").arg(printError()));
        m_folder.reset();
        return;
    }
    // The same file name was given to XgoHostBeginPrint in beginAction.
    const fs::path printedPdf = m_folder->filePath(QStringLiteral("impression.pdf")).toStdString();
    for (;;) {
        const QString destination = askDestination(sheets);
        if (destination.isEmpty()) {
            if (onStatus) onStatus(QStringLiteral("Impression abandonnée : aucun fichier n'a été écrit."));
            break;
        }
        QString why;
        if (CopyPdfInPlace(printedPdf, destination.toStdString(), &why)) {
            m_lastPdf = destination;
            m_lastFolder = QFileInfo(destination).absolutePath();
            if (onStatus)
                onStatus(QStringLiteral("%1 feuille(s) imprimée(s) dans %2")
                             .arg(sheets)
                             .arg(QFileInfo(destination).fileName()));
            break;
        }
        QMessageBox::warning(m_owner, QStringLiteral("Impression"),
                             QStringLiteral("%1 n'a pas pu être écrit :\n%2").arg(destination, why));
    }
    m_folder.reset();
}

// Qt's own dialog is used rather than the native one. m_destination points at it only while exec
// runs, which is when destinationDialog() can see it. A cancelled dialog, or one with no file
// selected, gives an empty string.
QString DesktopPrinter::askDestination(long sheets) {
    QFileDialog dialog(m_owner, QStringLiteral("Enregistrer l'impression (%1 feuille(s))").arg(sheets));
    dialog.setObjectName(QStringLiteral("printDestination"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Documents PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(m_lastFolder);
    dialog.selectFile(QStringLiteral("impression.pdf"));
    m_destination = &dialog;
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_destination = nullptr;
    return chosen ? dialog.selectedFiles().front() : QString();
}

// The progress display is created once per job. A range of (0, 0) makes it a busy indicator, and
// its label names the next page: with 2 sheets printed it shows "Page 3". Events are processed for
// up to 20 ms so the window repaints and Arrêter can be clicked.
bool DesktopPrinter::waitBeforeSheet(std::chrono::milliseconds duration) {
    if (!m_open || m_stopped) return false;
    if (!m_progress) {
        m_progress = new QProgressDialog(m_owner);
        m_progress->setObjectName(QStringLiteral("printProgress"));
        m_progress->setWindowTitle(QStringLiteral("Impression"));
        // The add-on's command is still running: nothing else may start.
        m_progress->setWindowModality(Qt::ApplicationModal);
        m_progress->setCancelButtonText(QStringLiteral("Arrêter"));
        m_progress->setMinimumDuration(0);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
    }
    // The sheets go to a PDF file, not to a spooler: the add-on's wait before
    // each page is not waited, the display only follows the pages.
    (void)duration;
    const long next = std::max(0L, XgoHostGetPrintedSheets()) + 1;
    m_progress->setLabelText(QStringLiteral("Page %1").arg(next));
    m_progress->setRange(0, 0);
    m_progress->show();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Event processing may have run closeProgress, so a null display counts as stopped too.
    // m_stopped makes every later wait answer false and makes finishJob discard the PDF.
    if (!m_progress || m_progress->wasCanceled()) {
        m_stopped = true;
        return false;
    }
    return true;
}

// The member is cleared before hide, so code reached while hiding sees no display; deleteLater
// leaves the destruction to the event loop.
void DesktopPrinter::closeProgress() {
    if (QProgressDialog* progress = m_progress) {
        m_progress = nullptr;
        progress->hide();
        progress->deleteLater();
    }
}

// Real monotonic time plus all the time the printing waits skipped, so time read after a skipped
// wait shows it as elapsed.
std::chrono::nanoseconds DesktopClock::monotonic() const {
    return m_real.monotonic() + std::chrono::nanoseconds(m_skipped.load());
}

// Only an interface-thread sleep during an open job is handed to the printer; any other sleep is
// real. Whatever part of the duration the printer did not spend is added to m_skipped. A 500 ms
// wait that took 30 ms adds 470 ms; a call that took longer than the duration adds nothing.
void DesktopClock::sleepFor(std::chrono::milliseconds duration) {
    const bool interfaceThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!interfaceThread || !m_printer.jobOpen()) return m_real.sleepFor(duration);
    // Printing to a file: the wait is skipped (the monotonic clock moves past
    // it, so the add-on's wait ends at once), whether the job goes on or
    // was stopped.
    const auto start = m_real.monotonic();
    m_printer.waitBeforeSheet(duration);
    const auto waited = m_real.monotonic() - start;
    if (waited < duration) m_skipped += std::chrono::duration_cast<std::chrono::nanoseconds>(duration - waited).count();
}

}  // namespace xgohost
