// The desktop's copy of a printed PDF to the folder the user chose: never
// through a link planted there, never half a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/xgohost/DesktopPrinter.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

TEST(PdfCopy, APlantedLinkInTheSharedFolderIsNotFollowed) {
    testsupport::TempFolder printed, shared, elsewhere;
    const fs::path pdf = printed / "impression.pdf";
    writeFile(pdf, "%PDF-1.7 atlas");
    const fs::path victim = elsewhere / "important.txt";
    writeFile(victim, "ne pas écraser");
    // The name the copy once went through, planted by another user.
    fs::create_symlink(victim, shared / ".atlas.pdf.part");

    QString why;
    ASSERT_TRUE(xgohost::CopyPdfInPlace(pdf, shared / "atlas.pdf", &why)) << why.toStdString();
    EXPECT_EQ(readFile(shared / "atlas.pdf"), "%PDF-1.7 atlas");
    EXPECT_EQ(readFile(victim), "ne pas écraser");
    EXPECT_TRUE(fs::is_symlink(shared / ".atlas.pdf.part")) << "left as it was";

    // A destination that cannot be written: the reason, nothing left.
    EXPECT_FALSE(xgohost::CopyPdfInPlace(pdf, shared / "absent" / "atlas.pdf", &why));
    EXPECT_NE(why.toStdString().find("absent"), std::string::npos) << why.toStdString();
    EXPECT_FALSE(xgohost::CopyPdfInPlace(printed / "aucun.pdf", shared / "autre.pdf", &why));
    EXPECT_FALSE(fs::exists(shared / "autre.pdf"));
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(shared.path()))
        files += entry.path().filename().string() != ".atlas.pdf.part";
    EXPECT_EQ(files, 1u) << "no temporary left";
}

}  // namespace
