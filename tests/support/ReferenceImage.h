#pragma once
// Compares a rendered picture with a stored reference within a tolerance:
// text antialiasing differs between font versions, so pixels may move a
// little but the picture may not. ATLAS_UPDATE_REFERENCE_IMAGES=1 stores
// the rendered picture as the new reference.
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>

namespace testsupport {

inline void expectNearReferenceImage(const QImage& got, const QString& reference) {
    ASSERT_FALSE(got.isNull());
    if (std::getenv("ATLAS_UPDATE_REFERENCE_IMAGES")) got.save(reference);
    const QImage want(reference);
    ASSERT_EQ(got.size(), want.size()) << reference.toStdString();
    double total = 0;
    long differing = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QColor g = got.pixelColor(x, y), w = want.pixelColor(x, y);
            const int d = std::abs(g.red() - w.red()) + std::abs(g.green() - w.green()) + std::abs(g.blue() - w.blue());
            total += d;
            differing += d > 96;
        }
    const double pixels = double(want.width()) * want.height();
    EXPECT_LT(total / pixels, 3.0) << reference.toStdString();
    EXPECT_LT(double(differing) / pixels, 0.01) << reference.toStdString();
}

}  // namespace testsupport
