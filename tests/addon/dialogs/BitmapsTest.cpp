// The drawn bitmaps of the atlas dialogs.
#include "addon/res/AtlasBitmaps.h"
#include "addon/res/AtlasDialogTemplates.h"

#include <gtest/gtest.h>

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

}  // namespace
