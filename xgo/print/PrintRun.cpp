/*
 * Turns printed layouts into a PDF file or one PNG file per sheet. printSheet records each sheet
 * as a QPicture on the caller's thread and queues it as a job; worker threads play the pictures
 * into PNG files or into PDF parts of up to sheetsPerFile sheets in a temporary folder. The queue,
 * the count of sheets in flight, the first failure and the stop flag are shared under mutex_, and
 * changed_ wakes both sides. finish must come last: it waits for the workers, rethrows the first
 * failure, then joins the parts with qpdf and adds links, outline and document info.
 */
#include "xgo/print/PrintRun.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "platform/files/AtomicFile.h"
#include "xgo/layout/PictureCheck.h"
#include "xgo/print/SheetPainter.h"
#include "xgo/render/GuiContext.h"

namespace xgo::print {

namespace fs = std::filesystem;

// One sheet drawn in recordDpi_ device pixels, with its page size in millimetres for the page or
// raster it is played into.
struct PrintRun::Recorded {
    QPicture picture;
    double widthMm = 0, heightMm = 0;
};

// The unit a worker writes: a single sheet for PNG, whose firstSheet numbers the file, or the
// sheets of one PDF part.
struct PrintRun::Job {
    long firstSheet = 0;
    std::filesystem::path part;  // the PDF part it writes (the run's list grows meanwhile)
    std::vector<Recorded> sheets;
};

namespace {

// PDF drawing units: device pixels of the PDF writer.
constexpr double kPdfDpi = 300;
// Most pixels of a PNG sheet: its raster is made whole in memory, 4 bytes a
// pixel (256 MB), by every worker at once.
constexpr double kMaxPngPixels = 64e6;
// Parts qpdf keeps open at once while joining; more are joined in stages.
constexpr std::size_t kMaxOpenParts = 128;

// Qt gets the short side first and the orientation separately, so 297 x 210 mm becomes a 210 x 297
// page in landscape; ExactMatch keeps Qt from snapping the size to a named paper size.
QPageLayout pageLayoutOf(double widthMm, double heightMm) {
    const bool landscape = widthMm > heightMm;
    const QSizeF portrait = landscape ? QSizeF(heightMm, widthMm) : QSizeF(widthMm, heightMm);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// 25.4 mm is one inch of 72 PDF points: 10 mm gives about 28.35 points.
double points(double mm) {
    return mm * 72.0 / 25.4;
}

// Joins the parts' pages, in order, into `out`; the inputs must outlive it.
void appendParts(const std::vector<fs::path>& parts, QPDF& out, std::vector<std::unique_ptr<QPDF>>& inputs) {
    QPDFPageDocumentHelper pages(out);
    for (const fs::path& part : parts) {
        auto in = std::make_unique<QPDF>();
        // A part is ours: damage means a failed write, never something to repair.
        in->setAttemptRecovery(false);
        in->setSuppressWarnings(true);
        // A part that cannot be read throws here, which ends the whole join.
        in->processFile(part.c_str());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*in).getAllPages())
            pages.addPage(page, false);
        // Kept past the loop: the pages copied into `out` still read their content from these
        // inputs until `out` is written.
        inputs.push_back(std::move(in));
    }
}

// PDF parts are written into "xgo-print-<pid>-XXXXXX" of the temporary
// folder. A run that was killed leaves its folder: the next run removes the
// folders of the user's processes that no longer run.
const std::string kPartFolderPrefix = "xgo-print-";

void removeStalePartFolders(const fs::path& root) {
    std::error_code ec;
    // Any error listing the folder just ends the cleanup; a run never fails because of it.
    for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPartFolderPrefix, 0) != 0) continue;
        const char* digits = name.data() + kPartFolderPrefix.size();
        pid_t pid = 0;
        // For "xgo-print-1234-a1B2c3" the pid is 1234 and parsing must stop on the dash that
        // precedes the random suffix.
        const auto [end, rc] = std::from_chars(digits, name.data() + name.size(), pid);
        if (rc != std::errc() || end == digits || *end != '-' || pid <= 0) continue;
        // Success or EPERM means a process with that pid still exists; only ESRCH says it is gone.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        // Only our own folders: the temporary folder is shared.
        struct stat st;
        // lstat, so that a symbolic link with such a name is neither followed nor removed.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// Writes a PDF part of the run; a failure names the run's file and the
// system's reason.
void writePart(const fs::path& part, const QByteArray& bytes, const fs::path& target) {
    // The message names the user's file first, then the system's reason, then the part that
    // failed.
    auto failed = [&](int err) {
        return std::runtime_error("Écriture impossible : " + target.string() + " : " + std::strerror(err) + " (" +
                                  part.string() + ")");
    };
    // Owner-only permissions, since the temporary folder is shared.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw failed(errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        // An interrupted write is retried; a short write just continues the loop from `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved before close, which may change it.
            const int err = errno;
            ::close(fd);
            throw failed(err);
        }
        done += n;
    }
    // close may be the first to report a delayed write error.
    if (::close(fd) != 0) throw failed(errno);
}

void writeQpdf(QPDF& pdf, const fs::path& path) {
    QPDFWriter writer(pdf, path.c_str());
    // Packs objects into object streams, which makes the joined file smaller.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
}

// A destination that shows the whole page in the viewer.
QPDFObjectHandle fitDestination(const QPDFObjectHandle& page) {
    return QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/Fit")});
}

// Plays a sheet recorded in the target's own pixels. QPicture scales what it
// plays by the target's resolution over its own; undo that.
void playPicture(QPainter& painter, const QPicture& picture) {
    painter.save();
    const QPaintDevice* target = painter.device();
    // drawPicture scales by target over picture resolution; this factor, picture over target,
    // cancels it so one recorded pixel is one device pixel.
    painter.scale(double(picture.logicalDpiX()) / target->logicalDpiX(),
                  double(picture.logicalDpiY()) / target->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    // Restores the transform so the next sheet played on the same painter starts unscaled.
    painter.restore();
}

std::string millimetres(double mm) {
    return std::to_string(long(std::lround(mm)));
}

// A PNG sheet's raster is sized from its page and the resolution alone:
// bounded before anything is drawn, with the resolution that would fit.
void checkPngSheet(const layout::Layout& layout, double dpi) {
    // Pixels per millimetre. A4 at 600 dpi gives 4961 x 7016, about 34.8 million pixels, which
    // passes.
    const double k = dpi / 25.4;
    const double width = std::ceil(layout.pageWidth * k), height = std::ceil(layout.pageHeight * k);
    if (width * height <= kMaxPngPixels) return;
    // Pixels grow with the square of the resolution, hence the square root: A4 at 1200 dpi is 9922
    // x 14032, about 139 million, so fits is floor(1200 * sqrt(64 / 139.2)) = 813.
    const double fits = std::floor(dpi * std::sqrt(kMaxPngPixels / (width * height)));
    throw std::runtime_error("Feuille trop grande pour une image PNG : la mise en page \"" + layout.name + "\" (" +
                             millimetres(layout.pageWidth) + " x " + millimetres(layout.pageHeight) + " mm) à " +
                             std::to_string(long(dpi)) + " ppp donne " + std::to_string(long(width)) + " x " +
                             std::to_string(long(height)) + " pixels, au plus " +
                             std::to_string(long(kMaxPngPixels / 1e6)) + " millions par feuille ; résolution " +
                             "possible pour cette page : " + std::to_string(long(fits)) + " ppp au plus");
}

// A picture the painter cannot decode (not an image, or larger than the
// image reader allocates) would print as a blank: the sheet fails instead.
// Only the header is read here.
void checkPictures(const layout::Layout& layout) {
    for (const layout::Block& b : layout.blocks) {
        if (b.kind != layout::kPictureBlock || b.picture.empty()) continue;
        // No copy: the buffer reads the block's own bytes, which live longer than this loop
        // iteration.
        QByteArray bytes = QByteArray::fromRawData(b.picture.data(), qsizetype(b.picture.size()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Reads only the header, nothing is decoded.
        const QSize size = reader.size();
        const std::string what = "Image \"" + b.name + "\" de la mise en page \"" + layout.name + "\"";
        if (!reader.canRead() || !size.isValid() || size.isEmpty())
            throw std::runtime_error(what + " illisible : ce n'est pas une image PNG, JPEG, GIF ou BMP");
        const double pixels = double(size.width()) * size.height();
        // Qt's limit is in megabytes and 0 means no limit, hence the test for a positive value; 4
        // bytes a decoded pixel are compared against it.
        const double limitBytes = double(QImageReader::allocationLimit()) * 1024 * 1024;
        if (pixels > double(layout::kMaxPicturePixels) || (limitBytes > 0 && 4 * pixels > limitBytes))
            throw std::runtime_error(what + " trop grande pour être imprimée : " + std::to_string(size.width()) +
                                     " x " + std::to_string(size.height()) + " pixels, au plus " +
                                     std::to_string(layout::kMaxPicturePixels / 1'000'000) + " millions");
    }
}

}  // namespace

fs::path pngPathOf(const fs::path& path, long sheet) {
    char number[16];
    // "out/atlas.png" and sheet 7 give "out/atlas-0007.png"; numbers past 9999 just take more
    // digits.
    std::snprintf(number, sizeof number, "-%04ld", sheet);
    return path.parent_path() / (path.stem().string() + number + path.extension().string());
}

PrintRun::PrintRun(PrintOptions options) : options_(std::move(options)) {
    // A bare file name is written to the current folder.
    const fs::path folder = options_.path.parent_path().empty() ? fs::path(".") : options_.path.parent_path();
    if (!fs::is_directory(folder)) throw std::runtime_error("Dossier d'impression introuvable : " + folder.string());
    if (options_.path.filename().empty()) throw std::runtime_error("Fichier d'impression sans nom");
    // The negated test also rejects a resolution that is NaN.
    if (!(options_.dpi >= 10 && options_.dpi <= 2400)) throw std::runtime_error("Résolution hors des limites");
    // PDF sheets are always recorded at the writer's 300 dpi, PNG sheets at the raster's own
    // resolution.
    recordDpi_ = options_.format == Format::Pdf ? kPdfDpi : options_.dpi;
    options_.sheetsPerFile = std::max<std::size_t>(1, options_.sheetsPerFile);
    if (options_.format == Format::Pdf) {
        const fs::path temporaryRoot = fs::temp_directory_path();
        // Stale folders go before this run's own folder is made, so the new one is never among
        // them.
        removeStalePartFolders(temporaryRoot);
        std::string pattern = (temporaryRoot / (kPartFolderPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        // mkdtemp replaces the XXXXXX in place, in the string's own writable buffer.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("Dossier temporaire d'impression impossible");
        temporary_ = pattern;
    }
    // hardware_concurrency may answer 0, so at least one worker runs.
    unsigned n = options_.threads ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
    // The bound on sheets held in memory: with 4 workers and 10 sheets a part, at most 80 recorded
    // sheets wait or are being written.
    limit_ = 2 * n * (options_.format == Format::Pdf ? options_.sheetsPerFile : 1);
    // Done before the workers start, as they paint with Qt; printSheet checks the result again for
    // each sheet.
    render::ensureGuiApplication();
    for (unsigned i = 0; i < n; ++i)
        workers_.emplace_back([this] { work(); });
}

PrintRun::~PrintRun() {
    // Workers finish the jobs already queued before they exit, so the folder is removed only after
    // its last part is written.
    stopWorkers();
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove_all(temporary_, ignored);
    }
}

void PrintRun::stopWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a worker between its test and its wait cannot miss the
        // wakeup.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    // Cleared, so a second call (finish, then the destructor) joins nothing.
    workers_.clear();
}

void PrintRun::rethrowFailure() {
    std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
}

long PrintRun::printSheet(Map& map, const layout::Layout& layout) {
    // A failure from a worker stops further sheets before any drawing is done.
    rethrowFailure();
    if (!render::ensureGuiApplication()) throw std::runtime_error("Pas d'application graphique pour imprimer");
    Recorded sheet;
    sheet.widthMm = layout.pageWidth;
    sheet.heightMm = layout.pageHeight;
    try {
        if (options_.format == Format::Png) checkPngSheet(layout, options_.dpi);
        checkPictures(layout);
        QPainter painter(&sheet.picture);
        // Recording happens here, on the caller's thread, since it reads the map; workers only
        // play the picture back.
        paintSheet(map, layout, painter, recordDpi_);
    } catch (...) {
        // The caller of a layout's print may only see that it failed: the
        // run keeps why, and its end reports it.
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        throw;
    }
    // A number is given only once the sheet is recorded: a failed sheet takes none.
    const long number = ++sheets_;
    // Indexed by sheet number minus 1 when links are placed in the PDF.
    sheetSizes_.emplace_back(layout.pageWidth, layout.pageHeight);
    if (options_.format == Format::Png) {
        auto job = std::make_unique<Job>();
        job->firstSheet = number;
        job->sheets.push_back(std::move(sheet));
        submit(std::move(job));
        return number;
    }
    if (!pending_) {
        pending_ = std::make_unique<Job>();
        pending_->firstSheet = number;
        char name[32];
        // Parts are numbered in order of creation, part-000000.pdf first, so the order of parts_
        // is the order of sheets.
        std::snprintf(name, sizeof name, "part-%06zu.pdf", parts_.size());
        parts_.push_back(temporary_ / name);
        pending_->part = parts_.back();
    }
    pending_->sheets.push_back(std::move(sheet));
    // A part is queued once full; a last, partial one is queued by finish.
    if (pending_->sheets.size() >= options_.sheetsPerFile) submit(std::move(pending_));
    return number;
}

void PrintRun::submit(std::unique_ptr<Job> job) {
    std::unique_lock lock(mutex_);
    const std::size_t n = job->sheets.size();
    // Waits while the job would exceed limit_, except when nothing is in flight, so any job can
    // always enter; a failure also ends the wait.
    changed_.wait(lock, [&] { return inFlight_ == 0 || inFlight_ + n <= limit_ || failure_; });
    // After a failure the job is dropped and the caller sees the first failure.
    if (failure_) std::rethrow_exception(failure_);
    inFlight_ += n;
    queue_.push_back(std::move(job));
    changed_.notify_all();
}

void PrintRun::work() {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Reached empty only when stopping: with the flag set a worker still takes every
            // queued job before it returns.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            writeJob(*job);
        } catch (...) {
            std::lock_guard lock(mutex_);
            // Only the first failure is kept; the worker goes on with the next jobs.
            if (!failure_) failure_ = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // Released only after the write, so submit and finish see the sheets still in flight
            // until their file is written.
            inFlight_ -= job->sheets.size();
        }
        job.reset();  // the pictures go before the next wait
        changed_.notify_all();
    }
}

void PrintRun::writeJob(Job& job) {
    if (options_.format == Format::Png) {
        Recorded& sheet = job.sheets.front();
        const double k = options_.dpi / 25.4;
        // A4 at 300 dpi is 210 x 11.81 and 297 x 11.81, rounded to 2480 x 3508; a tiny page still
        // gets one pixel.
        const QSize size = QSizeF(sheet.widthMm * k, sheet.heightMm * k).toSize().expandedTo(QSize(1, 1));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Resolution stored in the file: 300 dpi is 11811 dots a metre.
        image.setDotsPerMeterX(int(options_.dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(options_.dpi / 0.0254 + 0.5));
        {
            QPainter painter(&image);
            playPicture(painter, sheet.picture);
        }
        // Encoded in memory, so that a failed write (a full disk) is reported
        // by the file writer with its reason.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const fs::path target = pngPathOf(options_.path, job.firstSheet);
        if (!image.save(&buffer, "PNG")) throw std::runtime_error("Écriture impossible : " + target.string());
        plat::AtomicFile file(target);
        file.write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        // The target is committed only after the whole encoding has been written.
        file.commit();
        return;
    }
    const fs::path& path = job.part;
    // Qt's PDF writer does not report a write that failed (a full disk): the
    // part is made in memory and written here, where the system says why.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(int(kPdfDpi));
        writer.setCreator("xgo");
        // The first page's size is set before the painter begins; each later page gets its size
        // before newPage.
        writer.setPageLayout(pageLayoutOf(job.sheets.front().widthMm, job.sheets.front().heightMm));
        QPainter painter;
        for (std::size_t i = 0; i < job.sheets.size(); ++i) {
            const Recorded& sheet = job.sheets[i];
            if (i > 0) {
                writer.setPageLayout(pageLayoutOf(sheet.widthMm, sheet.heightMm));
                writer.newPage();
            } else if (!painter.begin(&writer)) {
                throw std::runtime_error("Écriture impossible : " + path.string());
            }
            playPicture(painter, sheet.picture);
        }
        // end flushes the last page; failure here means the part in memory is incomplete.
        if (!painter.end()) throw std::runtime_error("Écriture impossible : " + path.string());
    }
    // Written with the run's file named in any error message.
    writePart(path, bytes, options_.path);
}

void PrintRun::setInfo(std::string title, std::string subject) {
    // Used only by writePdf: a PNG run keeps no document info.
    title_ = std::move(title);
    subject_ = std::move(subject);
}

void PrintRun::addBookmark(long sheet, const std::string& title, const std::string& group) {
    // Only sheets already printed in this run are accepted; any other number is dropped without
    // error.
    if (sheet >= 1 && sheet <= sheets_) bookmarks_.push_back({sheet, title, group});
}

void PrintRun::addLink(long sheet, const layout::Frame& area, const std::string& target) {
    if (sheet >= 1 && sheet <= sheets_) links_.push_back({sheet, area, target});
}

long PrintRun::finish() {
    // The last, partial part is queued; this throws if a worker already failed.
    if (pending_) submit(std::move(pending_));
    {
        std::unique_lock lock(mutex_);
        // All sheets must be written before the workers are stopped and the parts joined.
        changed_.wait(lock, [&] { return inFlight_ == 0; });
    }
    stopWorkers();
    rethrowFailure();
    if (options_.format == Format::Pdf) writePdf();
    // The count of sheets printed, also for PNG, where no joining is done.
    return sheets_;
}

void PrintRun::writePdf() {
    if (sheets_ == 0) throw std::runtime_error("Aucune feuille imprimée");
    // Join in stages so that qpdf never holds more than kMaxOpenParts files.
    std::vector<fs::path> parts = parts_;
    // With 300 parts, stage 0 joins 128, 128 and 44 parts into three files, which the final join
    // below then takes.
    for (int stage = 0; parts.size() > kMaxOpenParts; ++stage) {
        std::vector<fs::path> joined;
        for (std::size_t i = 0; i < parts.size(); i += kMaxOpenParts) {
            const std::vector<fs::path> group(parts.begin() + long(i),
                                              parts.begin() + long(std::min(parts.size(), i + kMaxOpenParts)));
            QPDF out;
            out.emptyPDF();
            std::vector<std::unique_ptr<QPDF>> inputs;
            appendParts(group, out, inputs);
            // Named by the stage and the group's first index: stage0-0.pdf, stage0-128.pdf,
            // stage0-256.pdf.
            joined.push_back(temporary_ / ("stage" + std::to_string(stage) + "-" + std::to_string(i) + ".pdf"));
            writeQpdf(out, joined.back());
        }
        parts = std::move(joined);
    }
    QPDF out;
    out.emptyPDF();
    std::vector<std::unique_ptr<QPDF>> inputs;
    appendParts(parts, out, inputs);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(out).getAllPages();
    // Every sheet must be a page, as links and bookmarks address pages by sheet number.
    if (pages.size() != std::size_t(sheets_)) throw std::runtime_error("Feuilles perdues pendant l'impression");

    // Sheets by bookmark title: the first sheet carrying it.
    std::unordered_map<std::string, long> sheetOf;
    for (const Bookmark& b : bookmarks_)
        sheetOf.emplace(b.title, b.sheet);
    for (const Link& link : links_) {
        auto target = sheetOf.find(link.target);
        // A link whose title no sheet bookmarked is left out.
        if (target == sheetOf.end()) continue;
        QPDFObjectHandle page = pages[std::size_t(link.sheet - 1)].getObjectHandle();
        const double h = sheetSizes_[std::size_t(link.sheet - 1)].second;
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            annots = QPDFObjectHandle::newArray();
            page.replaceKey("/Annots", annots);
        }
        QPDFObjectHandle a = QPDFObjectHandle::newDictionary();
        a.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
        a.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
        // PDF measures up from the page's bottom: on a 297 mm page an area at y 10 mm, 20 mm high,
        // spans 267 to 287 mm, about 756.85 to 813.54 points.
        a.replaceKey("/Rect", QPDFObjectHandle::newArray(
                                  {QPDFObjectHandle::newReal(points(link.area.x), 2),
                                   QPDFObjectHandle::newReal(points(h - link.area.y - link.area.height), 2),
                                   QPDFObjectHandle::newReal(points(link.area.x + link.area.width), 2),
                                   QPDFObjectHandle::newReal(points(h - link.area.y), 2)}));
        // A zero-width border, so the link area is invisible.
        a.replaceKey("/Border",
                     QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                                 QPDFObjectHandle::newInteger(0)}));
        a.replaceKey("/Dest", fitDestination(pages[std::size_t(target->second - 1)].getObjectHandle()));
        annots.appendItem(out.makeIndirectObject(a));
    }

    if (!bookmarks_.empty()) {
        // Outline tree: top-level entries in the order made; a group entry
        // holds its entries.
        struct Node {
            std::string title;
            long sheet = 0;
            std::vector<std::size_t> children;
        };
        std::vector<Node> nodes;
        std::vector<std::size_t> top;
        std::map<std::string, std::size_t> byTitle;
        for (const Bookmark& b : bookmarks_) {
            const std::size_t index = nodes.size();
            nodes.push_back({b.title, b.sheet, {}});
            // Only top-level entries can be groups: a grouped entry is not entered in byTitle, so
            // the outline is at most two levels deep.
            if (b.group.empty()) {
                top.push_back(index);
                byTitle.emplace(b.title, index);
                continue;
            }
            auto group = byTitle.find(b.group);
            if (group == byTitle.end()) {
                // A missing group is made right after its first entry and points at that entry's
                // sheet: A, then B and C in group G, gives the top level A, G with B and C under
                // G.
                nodes.push_back({b.group, b.sheet, {}});
                top.push_back(index + 1);
                group = byTitle.emplace(b.group, index + 1).first;
            }
            nodes[group->second].children.push_back(index);
        }
        std::function<QPDFObjectHandle(const std::vector<std::size_t>&, QPDFObjectHandle)> link =
            [&](const std::vector<std::size_t>& items, QPDFObjectHandle parent) {
                std::vector<QPDFObjectHandle> made;
                // Every list passed in holds at least one item: top gets one for each bookmark or
                // its group, and children are only followed when non-empty.
                for (std::size_t i : items) {
                    QPDFObjectHandle item = out.makeIndirectObject(QPDFObjectHandle::newDictionary());
                    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(nodes[i].title));
                    item.replaceKey("/Parent", parent);
                    item.replaceKey("/Dest", fitDestination(pages[std::size_t(nodes[i].sheet - 1)].getObjectHandle()));
                    if (!nodes[i].children.empty()) link(nodes[i].children, item);
                    made.push_back(item);
                }
                for (std::size_t i = 0; i < made.size(); ++i) {
                    if (i > 0) made[i].replaceKey("/Prev", made[i - 1]);
                    if (i + 1 < made.size()) made[i].replaceKey("/Next", made[i + 1]);
                }
                parent.replaceKey("/First", made.front());
                parent.replaceKey("/Last", made.back());
                // Count of direct children only.
                parent.replaceKey("/Count", QPDFObjectHandle::newInteger(long(made.size())));
                return parent;
            };
        QPDFObjectHandle outlines = out.makeIndirectObject(QPDFObjectHandle::newDictionary());
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        link(top, outlines);
        out.getRoot().replaceKey("/Outlines", outlines);
        // Viewers open with the outline panel shown.
        out.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }

    QPDFObjectHandle info = out.makeIndirectObject(QPDFObjectHandle::newDictionary());
    info.replaceKey("/Title",
                    QPDFObjectHandle::newUnicodeString(title_.empty() ? options_.path.stem().string() : title_));
    if (!subject_.empty()) info.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(subject_));
    info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("Atlas (xgo)"));
    out.getTrailer().replaceKey("/Info", info);

    plat::AtomicFile file(options_.path);
    // qpdf writes to the atomic file's temporary path; the finished file appears only on commit.
    writeQpdf(out, file.temporaryPath());
    file.commit();
}

}  // namespace xgo::print
