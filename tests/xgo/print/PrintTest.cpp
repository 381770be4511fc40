/*
 * Tests printing layouts to PDF and PNG, both through the host C API and through
 * xgo::print::PrintRun directly. A host run goes begin, print sheets, add bookmarks and links,
 * then end. end returns the sheet count or -1, and a failure leaves a reason for
 * XgoHostGetPrintError and no output file. PDFs are checked with the pdfinfo and pdftotext
 * commands and with qpdf through PdfInspection. PNG sheets are checked against a reference image
 * and a few pixel colours.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ReferenceImage.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/TempFolder.h"
#include "tests/xgo/print/PdfInspection.h"
#include "xgo.h"
#include "xgo/engine/Session.h"
#include "xgo/layout/Layout.h"
#include "xgo/print/PrintRun.h"
#include "xgo_host.h"
#include "tests/support/CommandOutput.h"

namespace fs = std::filesystem;

namespace {

// 150 x 120 mm; the map block shows stored (0,0)-(1000,1000) of a decimetre
// map: 100 m on 100 mm at 1/1000.
const char* kSheet = R"(<layout name="Feuille" width="150" height="120">
  <rectangle x="2" y="2" width="146" height="116" line-width="0.5"/>
  <text name="NumPage" x="5" y="4" width="140" height="10" size="14" bold="yes" align="centre">modele</text>
  <map name="CartePage" x="25" y="15" width="100" height="100" centre-x="500" centre-y="500" scale="1000"/>
  <scalebar x="5" y="104" width="18" height="8" map="CartePage"/>
  <northarrow x="132" y="95" width="12" height="18"/>
</layout>)";

// Each test gets a session map holding layout Feuille, imported from kSheet, plus a surface
// subtype with one rectangle and a line subtype with one street. TearDown ends any run that a
// failed assertion left open, so the next begin is not refused.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(map(), nullptr);
        const auto path = folder / "feuille.xml";
        testsupport::writeFile(path, kSheet);
        ASSERT_GT(XgoHostImportLayout(map(), path.c_str(), nullptr), 0);
        // A red block and a blue street.
        const short q = XgoCreateSubtype(map(), L"Ville", L"Quartier", XGO_KIND_SURFACE);
        const short r = XgoCreateSubtype(map(), L"Ville", L"Rue", XGO_KIND_LINE);
        const short t = XgoGetTypeNo(map(), "Ville");
        // The tests read 0x0000FF back as red and 0xFF0000 as blue, so the low byte of these
        // colours holds red.
        style(t, q, 0x0000FF, 1);
        style(t, r, 0xFF0000, 0);
        // Offsets run from the start point (100, 100), so the rectangle spans x 100 to 500 and y
        // 100 to 400, centred on (300, 250).
        const int32_t square[] = {400, 0, 0, 300, -400, 0, 0, -300};
        XgoCreateObject(map(), t, q, 100, 100, 4, square);
        // One step of 800 east makes the street run from (100, 700) to (900, 700).
        const int32_t east[] = {800, 0};
        XgoCreateObject(map(), t, r, 100, 700, 1, east);
    }
    void TearDown() override {
        if (printing) XgoHostEndPrint();
    }
    XGOMAP map() const { return session.map(); }
    void style(short t, short s, int32_t colour, int32_t pattern) {
        XGOSTYLE st = XgoGetSubtypeStyle(map(), 1, t, s);
        XgoSetStyleColor1(st, colour);
        XgoSetStyleColor2(st, colour);
        XgoSetStylePattern(st, pattern);
        XgoSetStyleWidth1(st, 10);
        // The style is applied on every level from 1 to 12.
        for (long level = 1; level <= 12; ++level)
            XgoApplyStyleToLevel(map(), st, t, s, level);
    }
    // Opens the sheet, writes its number and prints it.
    XGOLAYOUT printPage(const std::string& number) {
        XGOLAYOUT l = XgoOpenLayout(map(), "Feuille");
        const std::string text = "Page " + number;
        // The length passed counts the text's terminating null.
        EXPECT_TRUE(XgoSetBlockProperty(l, XgoFindLayoutBlock(l, "NumPage"), 10, long(text.size() + 1), text.c_str()));
        EXPECT_TRUE(XgoPrintLayout(l));
        return l;
    }
    // begin and end keep printing in step with the host's run, so TearDown ends only a run that is
    // still open.
    bool begin(const fs::path& path, long format, long dpi = 0) {
        printing = XgoHostBeginPrint(path.c_str(), format, dpi) != 0;
        return printing;
    }
    long end() {
        printing = false;
        return XgoHostEndPrint();
    }
    static std::string run(const std::string& command) { return testsupport::commandOutput(command); }

    testsupport::ScopedSession session;
    testsupport::TempFolder folder;
    bool printing = false;
};

TEST_F(PrintTest, PdfHoldsEverySheetInOrderWithBookmarksAndLinks) {
    const fs::path pdf = folder / "atlas.pdf";
    ASSERT_TRUE(begin(pdf, XGO_PRINT_PDF));
    EXPECT_FALSE(XgoAddPrintBookmark("Page 0101A", nullptr)) << "no sheet yet";
    XGOLAYOUT first = printPage("0101A");
    // A bookmark points at the last printed sheet. A second argument becomes a parent entry, and
    // the outline below shows that entry pointing at the same sheet.
    EXPECT_TRUE(XgoAddPrintBookmark("Page 0101A", nullptr));
    printPage("0102A");
    EXPECT_TRUE(XgoAddPrintBookmark("Page 0102A", nullptr));
    printPage("GD_0103");
    EXPECT_TRUE(XgoAddPrintBookmark("Page GD_0103", "Grandes pages"));
    // On sheet 1: the page number links to sheet 3, the street's box to sheet 2.
    EXPECT_TRUE(XgoAddPrintLink(first, XgoFindLayoutBlock(first, "NumPage"), nullptr, "Page GD_0103"));
    const XGORECT street{100, 650, 900, 750};
    // The box is given in stored map coordinates.
    EXPECT_TRUE(XgoAddPrintLink(first, XgoFindLayoutBlock(first, "CartePage"), &street, "Page 0102A"));
    EXPECT_FALSE(XgoAddPrintLink(first, XgoFindLayoutBlock(first, "NumPage"), &street, "x")) << "box on a text block";
    EXPECT_TRUE(XgoAddPrintLink(first, XgoFindLayoutBlock(first, "NumPage"), nullptr, "Page 9999")) << "left out";
    // end returns the number of sheets. The link to Page 9999, which no bookmark names, was
    // accepted but is not written, which leaves two links.
    ASSERT_EQ(end(), 3);

    const std::string info = run("pdfinfo '" + pdf.string() + "'");
    const auto pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    // atoi starts past the 6 characters of Pages: and skips the spaces after them.
    EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), 3) << info;
    const std::string text = run("pdftotext '" + pdf.string() + "' -");
    const auto a = text.find("Page 0101A"), b = text.find("Page 0102A"), c = text.find("Page GD_0103");
    ASSERT_NE(a, std::string::npos) << text;
    // Text positions prove the sheet order, since each number must be found after the one before.
    EXPECT_TRUE(a < b && b != std::string::npos && b < c && c != std::string::npos) << text;
    EXPECT_NE(text.find("10 m"), std::string::npos) << "scale bar label: " << text;

    const PdfSummary summary = InspectPdf(pdf.string());
    EXPECT_EQ(summary.outline, (std::vector<std::pair<std::string, int>>{
                                   {"Page 0101A", 1}, {"Page 0102A", 2}, {"Grandes pages", 3}, {"  Page GD_0103", 3}}));

    ASSERT_EQ(summary.firstSheetLinks.size(), 2u);
    EXPECT_EQ(summary.firstSheetLinks[0].targetSheet, 3);
    EXPECT_EQ(summary.firstSheetLinks[1].targetSheet, 2);
    // The street's box in points: x from 25 + 10 mm to 25 + 90 mm, y 5 m either side of 70 m up the block.
    const std::array<double, 4> rect = summary.firstSheetLinks[1].rect;
    // PDF y grows upward from the page bottom. Stored y 650 is 65 mm up the 100 mm block, so 35 mm
    // below its top at 15 mm, giving 120 - 15 - 35 = 70 mm from the bottom.
    const double pt = 72 / 25.4;
    EXPECT_NEAR(rect[0], 35 * pt, 0.05);
    EXPECT_NEAR(rect[2], 115 * pt, 0.05);
    EXPECT_NEAR(rect[1], (120 - 15 - 35) * pt, 0.05);
    EXPECT_NEAR(rect[3], (120 - 15 - 25) * pt, 0.05);
}

TEST_F(PrintTest, RenderedSheetMatchesTheReferenceImage) {
    const fs::path png = folder / "feuille.png";
    ASSERT_TRUE(begin(png, XGO_PRINT_PNG, 50));
    printPage("0101A");
    ASSERT_EQ(end(), 1);
    // pngPathOf gives the file of sheet 1 of the run.
    const QImage got(QString::fromStdString(xgo::print::pngPathOf(png, 1).string()));
    testsupport::expectNearReferenceImage(got, QString(PRINT_TEST_DATA) + "/feuille-50dpi.png");
    // The map block: red block at stored (300, 250), blue street at y = 700.
    const double k = 50 / 25.4;
    // The rectangle's centre at stored y 250 is 25 mm up the block, which is 75 mm below its top
    // edge at 15 mm.
    EXPECT_EQ(got.pixelColor(int((25 + 30) * k), int((15 + 75) * k)), QColor(Qt::red));
    EXPECT_EQ(got.pixelColor(int((25 + 50) * k), int((15 + 30) * k)), QColor(Qt::blue));
}

TEST_F(PrintTest, FailuresLeaveNoHalfWrittenFile) {
    XGOLAYOUT l = XgoOpenLayout(map(), "Feuille");
    EXPECT_FALSE(XgoPrintLayout(l)) << "no print run";
    EXPECT_FALSE(begin(folder / "missing" / "a.pdf", XGO_PRINT_PDF));
    char why[256] = {};
    XgoHostGetPrintError(why, sizeof why);
    // The host keeps the reason of the last failure, here a missing folder.
    EXPECT_NE(std::string(why).find("introuvable"), std::string::npos) << why;
    EXPECT_FALSE(begin(folder / "a.pdf", 7)) << "unknown format";

    ASSERT_TRUE(begin(folder / "vide.pdf", XGO_PRINT_PDF));
    // This is called directly rather than through begin, which would clear printing while the
    // first run is still open.
    EXPECT_FALSE(XgoHostBeginPrint((folder / "b.pdf").c_str(), XGO_PRINT_PDF, 0)) << "one run at a time";
    // A run that printed no sheet ends with -1, and so does ending when no run is open.
    EXPECT_EQ(end(), -1) << "a run without sheets";
    EXPECT_EQ(end(), -1) << "no run";
    EXPECT_TRUE(fs::is_empty(folder.path()) || !fs::exists(folder / "vide.pdf"));
    // Counting every name that contains vide also catches leftovers under a name other than
    // vide.pdf.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        files += entry.path().filename().string().find("vide") != std::string::npos;
    EXPECT_EQ(files, 0u);
}

// Prints 150 one-line sheets through PrintRun directly. printSheet returns the 1-based number of
// each sheet, and finish returns the total.
TEST_F(PrintTest, ManySheetsKeepTheirOrderAcrossWorkersAndJoins) {
    // One sheet per part, so the join goes in stages.
    const fs::path pdf = folder / "ordre.pdf";
    xgo::Map& m = *xgo::Session::get()->map(map());
    xgo::layout::Layout sheet;
    sheet.pageWidth = 60;
    sheet.pageHeight = 30;
    xgo::layout::Block text;
    text.frame = {2, 2, 56, 26};
    sheet.blocks.push_back(text);
    const long count = 150;
    {
        // The run lives in its own block, so it is destroyed before pdftotext reads the file.
        xgo::print::PrintRun run({pdf, xgo::print::Format::Pdf, 150, 2, 1});
        for (long i = 1; i <= count; ++i) {
            sheet.blocks[0].text = "Feuille " + std::to_string(i) + " sur 150";
            EXPECT_EQ(run.printSheet(m, sheet), i);
        }
        EXPECT_EQ(run.finish(), count);
    }
    const std::string text2 = run("pdftotext '" + pdf.string() + "' -");
    std::size_t at = 0;
    for (long i = 1; i <= count; ++i) {
        // Each search starts where the previous text was found, so a sheet out of order is not
        // found.
        at = text2.find("Feuille " + std::to_string(i) + " sur 150", at);
        ASSERT_NE(at, std::string::npos) << "sheet " << i << ": " << text2.substr(0, 300);
    }
}

// A PNG sheet's raster is bounded before anything is drawn: the print
// fails with the size it would take and the resolution that fits; no file.
TEST_F(PrintTest, PngSheetsOfTooManyPixelsAreRefusedWithTheResolutionThatFits) {
    // 1000 mm at 300 dpi is 1000 / 25.4 × 300 ≈ 11811.02 pixels a side, which the message below
    // reports as 11812.
    const auto path = folder / "immense.xml";
    testsupport::writeFile(path, R"(<layout name="Immense" width="1000" height="1000">
  <rectangle x="2" y="2" width="996" height="996" line-width="0.5"/></layout>)");
    ASSERT_GT(XgoHostImportLayout(map(), path.c_str(), nullptr), 0);
    ASSERT_TRUE(begin(folder / "immense.png", XGO_PRINT_PNG, 300));
    EXPECT_FALSE(XgoPrintLayout(XgoOpenLayout(map(), "Immense")));
    EXPECT_EQ(end(), -1);
    char why[512] = {};
    XgoHostGetPrintError(why, sizeof why);
    EXPECT_NE(std::string(why).find("trop grande pour une image PNG"), std::string::npos) << why;
    EXPECT_NE(std::string(why).find("11812 x 11812 pixels"), std::string::npos) << why;
    EXPECT_NE(std::string(why).find("203 ppp"), std::string::npos) << why;
    // No file exists for sheet 1 after the refusal.
    EXPECT_FALSE(fs::exists(xgo::print::pngPathOf(folder / "immense.png", 1)));

    // At a resolution that fits, the same page prints.
    ASSERT_TRUE(begin(folder / "immense.png", XGO_PRINT_PNG, 50));
    EXPECT_TRUE(XgoPrintLayout(XgoOpenLayout(map(), "Immense")));
    EXPECT_EQ(end(), 1);
}

// The CRC-32 of PNG chunks.
std::uint32_t crc32(const std::string& bytes) {
    // Reflected CRC-32 with polynomial 0xEDB88320, started from all ones and inverted at the end,
    // as PNG uses.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A picture the printer cannot decode - larger than it may allocate, or no
// image - fails the sheet and the run with the reason; it no longer prints
// as a blank.
TEST_F(PrintTest, PicturesThatCannotBeDecodedFailThePrint) {
    // A valid 2 x 2 PNG encoded by Qt serves as the base for the oversized copy.
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "PNG"));
    // The same file claiming 30 000 x 30 000 pixels (IHDR and its CRC).
    std::string huge(png.constData(), std::size_t(png.size()));
    // Bytes 16 to 23 hold the IHDR width and height, which are rewritten here.
    for (int i = 0; i < 8; ++i)
        huge[std::size_t(16 + i)] = char(i % 4 == 2 ? 0x75 : i % 4 == 3 ? 0x30 : 0);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // big-endian at offsets 29 to 32.
    const std::uint32_t crc = crc32(huge.substr(12, 17));
    for (int i = 0; i < 4; ++i)
        huge[std::size_t(29 + i)] = char(crc >> (24 - 8 * i));

    xgo::Map& m = *xgo::Session::get()->map(map());
    xgo::layout::Layout sheet;
    sheet.name = "Logo";
    sheet.pageWidth = 60;
    sheet.pageHeight = 30;
    xgo::layout::Block picture;
    picture.kind = xgo::layout::kPictureBlock;
    picture.name = "Blason";
    picture.frame = {2, 2, 20, 20};
    struct Case {
        std::string bytes;
        const char* why;  // nullptr: printed
    };
    const Case cases[] = {
        {std::string(png.constData(), std::size_t(png.size())), nullptr},
        {huge, "trop grande pour être imprimée : 30000 x 30000 pixels"},
        {"root:x:0:0:root:/root:/bin/bash\n", "illisible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why ? c.why : "printed");
        sheet.blocks = {picture};
        sheet.blocks[0].picture = c.bytes;
        // Each case gets a fresh run, since after a refused sheet finish throws.
        xgo::print::PrintRun run({folder / "logo.pdf", xgo::print::Format::Pdf, 150, 1, 8});
        if (!c.why) {
            EXPECT_EQ(run.printSheet(m, sheet), 1);
            EXPECT_EQ(run.finish(), 1);
            continue;
        }
        // A refusal surfaces twice: printSheet throws, then finish throws again with the block
        // name, the layout name and the reason.
        EXPECT_THROW(run.printSheet(m, sheet), std::runtime_error);
        try {
            run.finish();
            ADD_FAILURE() << "the run ended well";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Image \"Blason\" de la mise en page \"Logo\""), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
}

}  // namespace
