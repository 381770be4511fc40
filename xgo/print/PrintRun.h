// A print run: the printer the host installs between XgoHostBeginPrint and
// XgoHostEndPrint.
//
// Each sheet is recorded on the caller's thread (the map is read only
// there, as it stands when the layout is printed) into a QPicture, a list
// of drawing commands. Worker threads, one per core, then play those
// pictures into PDF pages or PNG images: the expensive part (text shaping,
// font embedding, compression, rasterising) runs in parallel while the
// caller goes on with the next sheet. At most a few pictures per worker wait
// at any time; a caller that gets ahead waits, so memory stays bounded
// whatever the number of sheets.
//
// PDF: workers write consecutive sheets into small PDF files (vector: lines
// and text stay vectors, text stays searchable); the end of the run joins
// them in sheet order with qpdf, adds the outline (bookmarks) and the link
// annotations, and writes the result through the platform's atomic writer.
// PNG: each sheet is its own file, written atomically by its worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "xgo/layout/Printer.h"

namespace xgo::print {

enum class Format { Pdf, Png };

struct PrintOptions {
    std::filesystem::path path;  // the PDF, or the pattern of the PNG files
    Format format = Format::Pdf;
    double dpi = 150;               // PNG resolution
    unsigned threads = 0;           // 0: one per core
    std::size_t sheetsPerFile = 8;  // PDF sheets a worker writes in one part
};

// PNG file of a sheet: "<stem>-0001<ext>" beside `path`.
std::filesystem::path pngPathOf(const std::filesystem::path& path, long sheet);

class PrintRun : public layout::Printer {
public:
    // Throws std::runtime_error when the destination folder is missing.
    explicit PrintRun(PrintOptions options);
    // An unfinished run writes nothing (PDF) and removes its temporaries.
    ~PrintRun() override;
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

    long printSheet(Map& map, const layout::Layout& layout) override;
    void addBookmark(long sheet, const std::string& title, const std::string& group) override;
    void addLink(long sheet, const layout::Frame& area, const std::string& target) override;
    long lastSheet() const override { return sheets_; }
    // Title and subject of the PDF's document information (UTF-8).
    void setInfo(std::string title, std::string subject);

    // Waits for every sheet and writes the PDF. Answers the number of
    // sheets; throws std::runtime_error with the reason (nothing written).
    long finish();

    struct Recorded;
    struct Job;

private:
    void submit(std::unique_ptr<Job> job);
    void work();
    void writeJob(Job& job);
    void writePdf();
    void stopWorkers();
    void rethrowFailure();

    PrintOptions options_;
    double recordDpi_;
    std::filesystem::path temporary_;
    long sheets_ = 0;
    std::unique_ptr<Job> pending_;  // PDF sheets collected for the next part
    std::vector<std::filesystem::path> parts_;
    std::vector<std::pair<double, double>> sheetSizes_;  // mm
    struct Bookmark {
        long sheet;
        std::string title, group;
    };
    struct Link {
        long sheet;
        layout::Frame area;
        std::string target;
    };
    std::string title_, subject_;
    std::vector<Bookmark> bookmarks_;
    std::vector<Link> links_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Job>> queue_;
    std::size_t inFlight_ = 0;  // sheets queued or being written
    std::size_t limit_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_;
};

}  // namespace xgo::print
