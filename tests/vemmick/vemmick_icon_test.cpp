/*
 * Checks VemmickIconImage at three sizes: the image is square at the asked size, its bottom-left
 * corner is transparent and its centre is not. The 256-pixel icon is saved for inspection.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "vemmick/vemmick_icon.h"

TEST(VemmickIcon, AnySizeOnATransparentGround) {
  for (int size : {16, 48, 256}) {
    const QImage icon = VemmickIconImage(size);
    ASSERT_EQ(icon.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(icon.pixel(0, size - 1)), 0) << size;
    EXPECT_GT(qAlpha(icon.pixel(size / 2, size / 2)), 0) << size;
  }
  EXPECT_TRUE(VemmickIconImage(256).save(testing_support::outputPath(QStringLiteral("vemmick_icon.png"))));
}
