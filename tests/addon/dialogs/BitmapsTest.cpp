// The drawn bitmaps of the atlas dialogs.
#include "addon/res/AtlasBitmaps.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "addon/res/TileDialogTemplates.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AtlasBitmaps, EveryIdIsDrawnAndTheCombinationsDiffer) {
    for (int id : AtlasBitmapIds())
        EXPECT_FALSE(AtlasBitmap(id).isNull()) << id;
    EXPECT_TRUE(AtlasBitmap(999).isNull());

    const int pairs[] = {IDB_PORTRAIT_AVEC_DEBORD, IDB_PORTRAIT_SANS_DEBORD, IDB_PAYSAGE_AVEC_DEBORD,
                         IDB_PAYSAGE_SANS_DEBORD, IDB_AUCUN_CHOIX};
    for (int a : pairs) {
        for (int b : pairs) {
            if (a != b) {
                EXPECT_NE(AtlasBitmap(a), AtlasBitmap(b)) << a << " " << b;
            }
        }
    }
    EXPECT_NE(AtlasBitmap(IDB_BANDE_H_PRESENTE), AtlasBitmap(IDB_BANDE_H_ABSENTE));
    EXPECT_NE(AtlasBitmap(IDB_FLECHE_SUD), AtlasBitmap(IDB_FLECHE_NORD));
}

// Side by side: the binding line is a vertical line in the middle; one
// above the other: a horizontal one.
TEST(AtlasBitmaps, PagesLieSideBySideInPortraitAndStackedInLandscape) {
    const QImage portrait = AtlasBitmap(IDB_PORTRAIT_AVEC_DEBORD);
    const QImage paysage = AtlasBitmap(IDB_PAYSAGE_AVEC_DEBORD);
    const QColor binding(160, 30, 30);
    auto near = [&](QColor c) {
        return std::abs(c.red() - binding.red()) < 30 && std::abs(c.green() - binding.green()) < 30 &&
               std::abs(c.blue() - binding.blue()) < 30;
    };
    EXPECT_TRUE(near(portrait.pixelColor(65, 2 + 60)));
    EXPECT_FALSE(near(portrait.pixelColor(30, 60)));
    EXPECT_TRUE(near(paysage.pixelColor(65, 60)));
    EXPECT_FALSE(near(paysage.pixelColor(65, 30)));
}

// The folder chooser's tree: images 17 pixels wide, one for each index it
// uses (folders 0-1, drive types 2-6, the network root 7, network resources
// 8-11), each drawn on the white that is its transparent colour, no two alike.
TEST(AtlasBitmaps, FolderTreeImagesAreCutEvery17Pixels) {
    const QImage strip = AtlasBitmap(IDB_DIR_IMAGES);
    ASSERT_FALSE(strip.isNull());
    ASSERT_EQ(strip.width() % 17, 0);
    const int count = strip.width() / 17;
    ASSERT_GE(count, 12);
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
        const QImage image = strip.copy(17 * i, 0, 17, strip.height());
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += image.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_GT(white, 0) << i;
        EXPECT_LT(white, image.width() * image.height()) << i;
        for (const QImage& before : images)
            EXPECT_NE(before, image) << i;
        images.push_back(image);
    }
}

}  // namespace
