// The one file writer never writes through a link someone planted in a
// shared folder: its temporary is created exclusively, and a writer that
// creates its file by name gets a name in a private folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/AtomicFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The number of a temporary name ".<name>.tmp.<pid>.<n><ext>".
unsigned counterOf(const fs::path& temporary) {
    const std::string name = temporary.filename().string();
    const std::size_t dot = name.find('.', name.find(".tmp.") + 5);
    return unsigned(std::stoul(name.substr(dot + 1)));
}

TEST(AtomicFileTest, LinksPlantedAtTheNextTemporaryNamesAreNeverFollowed) {
    testsupport::TempFolder folder;
    const fs::path target = folder / "atlas.pdf";
    const fs::path victim = folder / "victime.txt";
    writeFile(victim, "intact");
    unsigned next = 0;
    {
        plat::AtomicFile probe(target);
        next = counterOf(probe.temporaryPath()) + 1;
    }
    // Every name the next writers would try first, and their private folders.
    for (unsigned n = next; n < next + 24; ++n) {
        const std::string stem = ".atlas.pdf.tmp." + std::to_string(::getpid()) + "." + std::to_string(n);
        if (n < next + 8) fs::create_symlink(victim, folder / (stem + ".pdf"));
        fs::create_symlink(folder.path(), folder / (stem + ".d"));
    }
    ASSERT_TRUE(plat::writeFileAtomically(target, "%PDF-1.7 nouveau"));
    EXPECT_EQ(readFile(target), "%PDF-1.7 nouveau");

    plat::AtomicFile byName(target);
    byName.releaseForWriter();
    const fs::path given = byName.temporaryPath();
    struct stat st;
    ASSERT_EQ(::lstat(given.parent_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << "a folder, not a link";
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(given.parent_path().parent_path(), folder.path());
    writeFile(given, "%PDF-1.7 par nom");
    byName.commit();
    EXPECT_EQ(readFile(target), "%PDF-1.7 par nom");
    EXPECT_FALSE(fs::exists(given.parent_path())) << "the private folder goes with the commit";
    EXPECT_EQ(readFile(victim), "intact");
}

TEST(AtomicFileTest, PrivateFoldersGoWithTheWriterOrItsNextWrite) {
    testsupport::TempFolder folder;
    const fs::path target = folder / "carte.gpkg";
    fs::path given;
    {
        plat::AtomicFile abandoned(target);
        abandoned.releaseForWriter();
        given = abandoned.temporaryPath();
        writeFile(given, "moitié");
        writeFile(fs::path(given) += "-journal", "journal");
    }
    EXPECT_FALSE(fs::exists(given.parent_path()));

    // The folder of a writer that was killed: removed by the next write.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const fs::path stale = folder / (".carte.gpkg.tmp." + std::to_string(child) + ".4.d");
    fs::create_directory(stale);
    writeFile(stale / "carte.gpkg", "moitié");
    ASSERT_TRUE(plat::writeFileAtomically(target, "complet"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(readFile(target), "complet");
}

}  // namespace
