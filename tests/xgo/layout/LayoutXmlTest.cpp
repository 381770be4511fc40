/*
 * Tests the layout description reader and writer: readLayoutXml on strings, readLayoutFile on
 * files, and writeLayoutXml for round trips. The tests check each block kind and its attributes,
 * and that a written layout reads back equal along with its number. They check that malformed or
 * entity-bearing XML throws LayoutError, and that picture files are read only from the
 * description's folder, even through symbolic links. Picture bytes must be images of bounded size.
 * A last test reads every shipped template and checks its name, orientation and required blocks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "xgo/layout/LayoutXml.h"

using namespace xgo::layout;

namespace {

// A layout holding one block of each of the seven kinds, shared by the reading and round-trip
// tests. The text block sets every styling attribute, and the line block has a negative height.
const char* kGood = R"(<?xml version="1.0" encoding="UTF-8"?>
<layout name="Modèle A4" width="210" height="297">
  <text name="NumPage" x="170" y="10" width="30" height="12" size="18" bold="yes" align="centre" border="yes"
        colour="#112233" fill="#FFFFFF">0101A</text>
  <map name="CartePage" x="10" y="25" width="190" height="250" centre-x="-120" centre-y="4500" scale="25000"/>
  <rectangle x="5" y="5" width="200" height="287" line-width="0.5"/>
  <line x="10" y="24" width="190" height="-3"/>
  <scalebar x="10" y="280" width="60" height="8" map="CartePage"/>
  <northarrow x="185" y="265" width="12" height="18"/>
  <picture name="Logo" x="1" y="1" width="4" height="4">AAECAw==</picture>
</layout>)";

// Blocks come back in document order, so indexes 0 to 6 follow the elements of kGood.
TEST(LayoutXmlTest, ReadsEveryKindOfBlock) {
    const Layout l = readLayoutXml(kGood).layout;
    EXPECT_EQ(l.name, "Modèle A4");
    EXPECT_EQ(l.pageWidth, 210);
    // With width 210 below height 297, the layout reports Portrait.
    EXPECT_EQ(l.orientation(), Orientation::Portrait);
    ASSERT_EQ(l.blocks.size(), 7u);
    const Block& t = l.blocks[0];
    EXPECT_EQ(t.kind, kTextBlock);
    EXPECT_EQ(t.text, "0101A");
    EXPECT_EQ(t.frame, (Frame{170, 10, 30, 12}));
    EXPECT_TRUE(t.bold && t.border);
    EXPECT_EQ(t.align, Align::Centre);
    EXPECT_EQ(t.colour, 0x112233u);
    EXPECT_EQ(t.fill, 0xFFFFFFu);
    const Block& m = l.blocks[1];
    EXPECT_EQ(m.kind, kMapBlock);
    EXPECT_EQ(m.centreX, -120);
    EXPECT_EQ(m.centreY, 4500);
    // The scale attribute holds a denominator and is stored as its ratio, so 25000 becomes
    // 1/25000.
    EXPECT_DOUBLE_EQ(m.scale, 1.0 / 25000);
    EXPECT_TRUE(m.border);  // map blocks are framed unless told otherwise
    // A line block keeps its negative height of -3, while a negative width on a text block is
    // refused in RefusesBadDescriptions.
    EXPECT_EQ(l.blocks[3].frame.height, -3);
    EXPECT_EQ(l.blocks[4].mapBlock, "CartePage");
    EXPECT_EQ(l.blocks[6].picture, std::string("\0\1\2\3", 4));
}

// Several values must survive writing and reading: text with a newline, XML special characters and
// accents, a ratio that no denominator gives back, picture bytes including a null and 0xff, and
// the number passed to the writer.
TEST(LayoutXmlTest, WrittenDescriptionReadsBackEqual) {
    Layout l = readLayoutXml(kGood).layout;
    l.blocks[0].text = "Ligne 1\nLigne 2 & <é>";
    l.blocks[1].scale = 1.0 / 3.0;  // no denominator gives this ratio back exactly
    l.blocks[6].picture = std::string("\x89PNG\0\xff", 6);
    const ParsedLayout back = readLayoutXml(writeLayoutXml(l, 7));
    EXPECT_EQ(back.layout, l);
    EXPECT_EQ(back.number, 7);
}

// Each case must throw a LayoutError whose message contains invalide. A case that parses ends in
// ADD_FAILURE, and any other exception type escapes the loop and fails the test.
TEST(LayoutXmlTest, RefusesBadDescriptions) {
    struct Case {
        const char* what;
        std::string xml;
    };
    const std::string page = R"(<layout name="L" width="210" height="297">)";
    // Some cases need a reason. 1mm shows that a number must use its whole attribute. 3000000000
    // lies above 2147483647, the largest signed 32-bit value. A file attribute needs a folder to
    // resolve against, which a string given to readLayoutXml lacks. Entity declarations are
    // refused whether they name a file or hold text.
    const Case cases[] = {
        {"not XML", "<layout"},
        {"wrong root", "<page width='1' height='1'/>"},
        {"no width", "<layout name='L' height='297'/>"},
        {"page too large", "<layout name='L' width='1e9' height='297'/>"},
        {"unknown element", page + "<ellipse x='0' y='0' width='1' height='1'/></layout>"},
        {"unknown attribute", page + "<text x='0' y='0' width='1' height='1' colour='#000000' size2='3'/></layout>"},
        {"missing frame", page + "<text x='0' y='0' width='1'/></layout>"},
        {"not a number", page + "<text x='zero' y='0' width='1' height='1'/></layout>"},
        {"trailing junk", page + "<text x='1mm' y='0' width='1' height='1'/></layout>"},
        {"negative size", page + "<text x='0' y='0' width='-1' height='1'/></layout>"},
        {"not finite", page + "<text x='nan' y='0' width='1' height='1'/></layout>"},
        {"zero scale", page + "<map x='0' y='0' width='1' height='1' scale='0'/></layout>"},
        {"centre beyond 32 bits", page + "<map x='0' y='0' width='1' height='1' centre-x='3000000000'/></layout>"},
        {"bad colour", page + "<line x='0' y='0' width='1' height='1' colour='red'/></layout>"},
        {"bad alignment", page + "<text x='0' y='0' width='1' height='1' align='justify'/></layout>"},
        {"bad flag", page + "<text x='0' y='0' width='1' height='1' bold='maybe'/></layout>"},
        {"bad base64", page + "<picture x='0' y='0' width='1' height='1'>A</picture></layout>"},
        {"picture file without folder", page + "<picture x='0' y='0' width='1' height='1' file='a.png'/></layout>"},
        {"external entity", "<!DOCTYPE layout [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>" + page +
                                "<text x='0' y='0' width='1' height='1'>&x;</text></layout>"},
        {"internal entity", "<!DOCTYPE layout [<!ENTITY x 'boom'>]>" + page + "</layout>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readLayoutXml(c.xml);
            ADD_FAILURE() << "accepted";
        } catch (const LayoutError& e) {
            EXPECT_NE(std::string(e.what()).find("invalide"), std::string::npos) << e.what();
        }
    }
}

// The start of a PNG file of `width` x `height` pixels: what is checked.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    // The signature and IHDR chunk header come first, then width and height, each written
    // big-endian by shifting 24, 16, 8 and 0 bits, so 40 becomes the bytes 0, 0, 0, 40.
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b += char((v >> shift) & 0xFF);
    // The remaining IHDR fields follow, with no CRC, and the readers still accept the result as an
    // image.
    return b + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

// A file attribute resolves inside the description's folder: a plain name is read, while a ../
// path out of it throws LayoutError.
TEST(LayoutXmlTest, PictureFilesStayInTheDescriptionsFolder) {
    testsupport::TempFolder folder;
    const std::string logo = pngHeader(40, 30);
    testsupport::writeFile(folder / "logo.png", logo);
    // A valid image lies outside the folder, so its refusal can only come from where it lies.
    testsupport::writeFile(folder.path().parent_path() / "outside.png", logo);
    std::filesystem::create_directories(folder / "images");
    testsupport::writeFile(folder / "images" / "sceau.png", logo);
    const std::string head = R"(<layout name="L" width="210" height="297"><picture x="0" y="0" width="1" height="1" )";
    testsupport::writeFile(folder / "good.xml", head + R"(file="logo.png"/></layout>)");
    testsupport::writeFile(folder / "escape.xml", head + R"(file="../outside.png"/></layout>)");
    EXPECT_EQ(readLayoutFile(folder / "good.xml").layout.blocks.at(0).picture, logo);
    EXPECT_THROW(readLayoutFile(folder / "escape.xml"), LayoutError);

    // A link is followed before the folder is checked: to a picture of the
    // folder it is read, out of the folder (a secret, a system file) never.
    std::filesystem::create_symlink(folder / "images" / "sceau.png", folder / "lien.png");
    testsupport::writeFile(folder / "link.xml", head + R"(file="lien.png"/></layout>)");
    EXPECT_EQ(readLayoutFile(folder / "link.xml").layout.blocks.at(0).picture, logo);
    for (const std::filesystem::path& target :
         {folder.path().parent_path() / "outside.png", std::filesystem::path("/etc/passwd")}) {
        SCOPED_TRACE(target.string());
        // create_symlink fails on a path that exists, so the previous link is removed first.
        std::filesystem::remove(folder / "lien.png");
        std::filesystem::create_symlink(target, folder / "lien.png");
        try {
            readLayoutFile(folder / "link.xml");
            ADD_FAILURE() << "read through the link";
        } catch (const LayoutError& e) {
            // The message must name the folder rule; /etc/passwd would also fail the image check,
            // and that refusal alone would hide a link followed out of the folder.
            EXPECT_NE(std::string(e.what()).find("hors du dossier"), std::string::npos) << e.what();
        }
    }
    // outside.png sits beside the temporary folder rather than in it, so it is deleted here.
    std::filesystem::remove(folder.path().parent_path() / "outside.png");
}

// A description file brings pictures only: the bytes must be an image of a
// known format (by content) and of bounded size, inline or in a file.
TEST(LayoutXmlTest, PicturesOfADescriptionFileMustBeImagesOfBoundedSize) {
    // Each case is read twice, once from a file attribute and once as inline base64. Both routes
    // must agree: either the same bytes come back, or a LayoutError names the expected problem.
    testsupport::TempFolder folder;
    const std::string head = R"(<layout name="L" width="210" height="297"><picture name="P" x="0" y="0" width="1" )"
                             R"(height="1" )";
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;  // nullptr: accepted
    };
    const std::string jpeg(
        "\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0"
        "\xff\xc0\0\x11\x08\0\x20\0\x30\x03\x01\x22\0\x02\x11\x01\x03\x11\x01",
        39);
    // truncated png keeps 20 bytes, ending after the width and before the height. too wide is
    // 20000 x 10 = 200 000 pixels, and too many pixels is 10000 x 10000 = 100 000 000.
    const Case cases[] = {
        {"png", pngHeader(40, 30), nullptr},
        {"jpeg", jpeg, nullptr},
        {"gif", std::string("GIF89a\x10\0\x20\0\0\0\0", 13), nullptr},
        {"bmp", "BM" + std::string(12, '\0') + std::string("\x28\0\0\0\x10\0\0\0\xf0\xff\xff\xff", 12), nullptr},
        {"text", "root:x:0:0:root:/root:/bin/bash\n", "pas une image"},
        {"empty", "", "pas une image"},
        {"truncated png", pngHeader(40, 30).substr(0, 20), "pas une image"},
        {"zero width", pngHeader(0, 30), "pas une image"},
        {"too wide", pngHeader(20000, 10), "trop grande"},
        {"too many pixels", pngHeader(10000, 10000), "trop grande"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(folder / "picture.bin", c.bytes);
        testsupport::writeFile(folder / "file.xml", head + R"(file="picture.bin"/></layout>)");
        // Inline, as base64.
        std::string base64;
        static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Each group of up to 3 bytes fills the top of a 24-bit value and yields 4 digits of 6
        // bits each, highest first.
        for (std::size_t i = 0; i < c.bytes.size(); i += 3) {
            std::uint32_t v = std::uint32_t(static_cast<unsigned char>(c.bytes[i])) << 16;
            if (i + 1 < c.bytes.size()) v |= std::uint32_t(static_cast<unsigned char>(c.bytes[i + 1])) << 8;
            if (i + 2 < c.bytes.size()) v |= static_cast<unsigned char>(c.bytes[i + 2]);
            // Digit k exists while i + k <= size, and '=' pads beyond that. With one byte left at
            // i = size - 1, k = 0 and 1 give digits and k = 2 and 3 give ==.
            for (std::size_t k = 0; k < 4; ++k)
                base64 += i + k <= c.bytes.size() ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
        }
        testsupport::writeFile(folder / "inline.xml", head + ">" + base64 + "</picture></layout>");
        for (const char* file : {"file.xml", "inline.xml"}) {
            SCOPED_TRACE(file);
            try {
                const Layout l = readLayoutFile(folder / file).layout;
                EXPECT_EQ(c.problem, nullptr) << "accepted";
                EXPECT_EQ(l.blocks.at(0).picture, c.bytes);
            } catch (const LayoutError& e) {
                // A case meant to pass that is refused ends the whole test here, printing the
                // reason.
                ASSERT_NE(c.problem, nullptr) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
            }
        }
    }
    // A map document keeps what it holds: the printer reports what it cannot draw.
    EXPECT_EQ(readLayoutXml(head + ">AAECAw==</picture></layout>").layout.blocks.at(0).picture,
              std::string("\0\1\2\3", 4));
}

}  // namespace

namespace {

// Reads every shipped template: 6 formats, 2 orientations and 4 kinds give 48 files under
// ATLAS_CONFIG_DIR/layouts. Each must carry its file name in its name attribute and the
// orientation its suffix says.
TEST(LayoutTemplatesTest, EveryFormatAndOrientationHasItsFourTemplates) {
    const std::filesystem::path folder = std::filesystem::path(ATLAS_CONFIG_DIR) / "layouts";
    for (const char* format : {"A0", "A1", "A2", "A3", "A4", "A5"}) {
        for (const char* orientation : {"_Portrait", "_Paysage"}) {
            for (const char* kind : {"Page_", "TableauAssemblage_", "Legende_", "ModeEmploi_"}) {
                const std::string name = std::string("Modele_") + kind + format + orientation;
                SCOPED_TRACE(name);
                const Layout l = readLayoutFile(folder / (name + ".xml")).layout;
                EXPECT_EQ(l.name, name);
                EXPECT_EQ(l.orientation(),
                          orientation == std::string("_Paysage") ? Orientation::Landscape : Orientation::Portrait);
                // Only Page_ and TableauAssemblage_ templates must hold named blocks. Legende_ and
                // ModeEmploi_ leave wanted empty, which also skips the scale bar and arrow check.
                std::vector<std::string> wanted;
                if (kind == std::string("Page_"))
                    wanted = {"CartePage",   "NumPage",       "RenvoiNord",        "RenvoiSud",      "RenvoiEst",
                              "RenvoiOuest", "NumGrandePage", "LibelleGrandePage", "%DateReedition%"};
                if (kind == std::string("TableauAssemblage_")) wanted = {"CarteTA"};
                for (const std::string& block : wanted)
                    EXPECT_NE(l.find(block), nullptr) << block;
                bool scaleBar = false, arrow = false;
                for (const Block& b : l.blocks) {
                    // A scale bar counts only if its map attribute names a block that exists and
                    // is itself a map block.
                    scaleBar |= b.kind == kScaleBarBlock && l.find(b.mapBlock) && l.find(b.mapBlock)->kind == kMapBlock;
                    arrow |= b.kind == kNorthArrowBlock;
                }
                if (!wanted.empty()) {
                    EXPECT_TRUE(scaleBar && arrow);
                }
            }
        }
    }
}

}  // namespace
