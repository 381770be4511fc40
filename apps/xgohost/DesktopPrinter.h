#pragma once
// Printing from the desktop host. Every add-on command (a menu item, or a
// user action in one of its modeless windows) runs inside a print run to a
// temporary PDF; when the command printed sheets, the user chooses in a
// file dialog where the PDF goes. The add-on waits before sending each page
// to a printer's spooler; the desktop prints to a file, so its clock hands
// that wait to the printer, which skips it and shows the page in a progress
// display whose Arrêter button cancels the job.
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/clock/Clock.h"

class QFileDialog;
class QProgressDialog;
class QTemporaryDir;
class QWidget;

namespace xgohost {

// Copies the printed PDF `from` to its destination `to` atomically; false
// with the reason (destination unchanged) when it cannot be written.
bool CopyPdfInPlace(const std::filesystem::path& from, const std::filesystem::path& to, QString* why);

class DesktopPrinter {
public:
    explicit DesktopPrinter(QWidget* owner);
    ~DesktopPrinter();
    DesktopPrinter(const DesktopPrinter&) = delete;
    DesktopPrinter& operator=(const DesktopPrinter&) = delete;

    // Around a user action; only the outermost opens and closes the job.
    void beginAction();
    void endAction();

    // A wait of the add-on on the interface thread while a job is open: not
    // waited (the job goes to a file); the sheet it precedes is shown and the
    // window stays alive. Answers false when the job was stopped or no job
    // is open.
    bool waitBeforeSheet(std::chrono::milliseconds duration);

    bool jobOpen() const { return m_open; }
    // The progress display of the job, null when none is shown.
    QProgressDialog* progress() const { return m_progress; }
    // The file dialog asking where the PDF goes, null when none is shown.
    QFileDialog* destinationDialog() const { return m_destination; }
    // The last PDF written, empty before the first.
    const QString& lastPdf() const { return m_lastPdf; }
    // Where the outcome of a job is told (the host's status line).
    std::function<void(const QString&)> onStatus;

private:
    void finishJob();
    void closeProgress();
    QString askDestination(long sheets);

    QWidget* m_owner;
    int m_depth = 0;
    bool m_open = false;
    bool m_stopped = false;
    std::unique_ptr<QTemporaryDir> m_folder;
    QProgressDialog* m_progress = nullptr;
    QFileDialog* m_destination = nullptr;
    QString m_lastFolder;
    QString m_lastPdf;
};

// The desktop's clock: real time. A sleep on the interface thread is handed
// to the printer while a job is open (the window is repainted, the job can
// be stopped); any other sleep is a plain sleep.
class DesktopClock final : public plat::Clock {
public:
    explicit DesktopClock(DesktopPrinter& printer) : m_printer(printer) {}
    TimePoint now() const override { return m_real.now(); }
    std::chrono::nanoseconds monotonic() const override;
    void sleepFor(std::chrono::milliseconds duration) override;

private:
    DesktopPrinter& m_printer;
    plat::RealClock m_real;
    // Time the stopped job skipped: the monotonic clock moves past the
    // waits it did not wait, so the add-on's wait ends at once.
    std::atomic<std::int64_t> m_skipped{0};
};

}  // namespace xgohost
