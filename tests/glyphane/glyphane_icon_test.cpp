/*
 * Checks that GlyphaneIconImage gives a square of each requested size, transparent at the corner
 * and opaque at the centre, and that GlyphaneIcon is not null.
 */
#include "glyphane/glyphane_icon.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(GlyphaneIcon, DrawnAtAnySizeOnATransparentGround) {
  for (int size : {16, 32, 48, 256}) {
    const QImage img = GlyphaneIconImage(size);
    ASSERT_EQ(img.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(img.pixel(size / 2, size / 2)), 255) << size;
  }
  GlyphaneIconImage(256).save(testing_support::outputPath("glyphane_icon.png"));
  EXPECT_FALSE(GlyphaneIcon().isNull());
}

}  // namespace
