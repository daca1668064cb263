/*
 * Checks that FerrundIconImage gives a square image of the asked size at 16, 32, 48 and 256
 * pixels, with transparent top corners and more than a quarter of its pixels nearly opaque, then
 * saves a large and an enlarged small picture.
 */
#include <gtest/gtest.h>

#include "ferrund/ferrund_icon.h"
#include "test_support.h"

namespace {

TEST(FerrundIcon, DrawnAtAnySizeOnATransparentGround) {
  for (int size : {16, 32, 48, 256}) {
    const QImage img = FerrundIconImage(size);
    ASSERT_EQ(img.size(), QSize(size, size)) << size;
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(img.pixel(size - 1, 0)), 0) << size;
    int opaque = 0;
    // A pixel counts when its alpha is above 200; at 16 pixels the mark needs more than 64 of the
    // 256.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) opaque += qAlpha(img.pixel(x, y)) > 200;
    // The mark fills a good part of its square at every size.
    EXPECT_GT(opaque, size * size / 4) << size;
  }
  ASSERT_TRUE(FerrundIconImage(256).save(testing_support::outputPath(QStringLiteral("ferrund_icon.png"))));
  ASSERT_TRUE(FerrundIconImage(16).scaled(128, 128).save(testing_support::outputPath(QStringLiteral("ferrund_icon_16.png"))));
}

}  // namespace
