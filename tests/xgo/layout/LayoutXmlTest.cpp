#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempFolder.h"
#include "xgo/layout/LayoutXml.h"

using namespace xgo::layout;

namespace {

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

TEST(LayoutXmlTest, ReadsEveryKindOfBlock) {
    const Layout l = readLayoutXml(kGood).layout;
    EXPECT_EQ(l.name, "Modèle A4");
    EXPECT_EQ(l.pageWidth, 210);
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
    EXPECT_DOUBLE_EQ(m.scale, 1.0 / 25000);
    EXPECT_TRUE(m.border);  // map blocks are framed unless told otherwise
    EXPECT_EQ(l.blocks[3].frame.height, -3);
    EXPECT_EQ(l.blocks[4].mapBlock, "CartePage");
    EXPECT_EQ(l.blocks[6].picture, std::string("\0\1\2\3", 4));
}

TEST(LayoutXmlTest, WrittenDescriptionReadsBackEqual) {
    Layout l = readLayoutXml(kGood).layout;
    l.blocks[0].text = "Ligne 1\nLigne 2 & <é>";
    l.blocks[1].scale = 1.0 / 3.0;  // no denominator gives this ratio back exactly
    l.blocks[6].picture = std::string("\x89PNG\0\xff", 6);
    const ParsedLayout back = readLayoutXml(writeLayoutXml(l, 7));
    EXPECT_EQ(back.layout, l);
    EXPECT_EQ(back.number, 7);
}

TEST(LayoutXmlTest, RefusesBadDescriptions) {
    struct Case {
        const char* what;
        std::string xml;
    };
    const std::string page = R"(<layout name="L" width="210" height="297">)";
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

TEST(LayoutXmlTest, PictureFilesStayInTheDescriptionsFolder) {
    testsupport::TempFolder folder;
    testsupport::writeFile(folder / "logo.png", "PNGDATA");
    testsupport::writeFile(folder.path().parent_path() / "outside.png", "SECRET");
    const std::string head = R"(<layout name="L" width="210" height="297"><picture x="0" y="0" width="1" height="1" )";
    testsupport::writeFile(folder / "good.xml", head + R"(file="logo.png"/></layout>)");
    testsupport::writeFile(folder / "escape.xml", head + R"(file="../outside.png"/></layout>)");
    EXPECT_EQ(readLayoutFile(folder / "good.xml").layout.blocks.at(0).picture, "PNGDATA");
    EXPECT_THROW(readLayoutFile(folder / "escape.xml"), LayoutError);
    std::filesystem::remove(folder.path().parent_path() / "outside.png");
}

}  // namespace

namespace {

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
                std::vector<std::string> wanted;
                if (kind == std::string("Page_"))
                    wanted = {"CartePage",   "NumPage",       "RenvoiNord",        "RenvoiSud",      "RenvoiEst",
                              "RenvoiOuest", "NumGrandePage", "LibelleGrandePage", "%DateReedition%"};
                if (kind == std::string("TableauAssemblage_")) wanted = {"CarteTA"};
                for (const std::string& block : wanted)
                    EXPECT_NE(l.find(block), nullptr) << block;
                bool scaleBar = false, arrow = false;
                for (const Block& b : l.blocks) {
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
