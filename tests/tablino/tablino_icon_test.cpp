/*
 * Tests that the tablino icon draws at each requested size with transparent top corners and an
 * opaque centre, and saves two sizes for a person to look at.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "tablino/tablino_icon.h"
#include "test_support.h"

TEST(TablinoIcon, DrawsAtAnySizeOnATransparentGround) {
  for (int size : {16, 22, 32, 48, 256}) {
    const QImage icon = TablinoIconImage(size);
    ASSERT_EQ(icon.size(), QSize(size, size)) << size;
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(icon.pixel(size - 1, 0)), 0) << size;
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
  }
  EXPECT_FALSE(TablinoIcon().isNull());
  TablinoIconImage(256).save(testing_support::outputPath(QStringLiteral("tablino_icon.png")), "PNG");
  TablinoIconImage(32).save(testing_support::outputPath(QStringLiteral("tablino_icon_32.png")), "PNG");
}
