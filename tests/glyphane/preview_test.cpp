#include "glyphane/preview.h"

#include <gtest/gtest.h>

#include "glyphane/font_settings.h"
#include "shared/fonts.h"
#include "shared/picture_box.h"
#include "test_support.h"

using mdlPLfont::FontRecord;
using mdlPreview::LayoutPreview;

namespace {

TEST(PreviewLayout, FullAndHalfWidthCharactersTakeTheirColumns) {
  const FontRecord f = mdlPLfont::DefaultFont();  // width 6, height 7, left -1, top 1, narrow 0/2
  const auto g = LayoutPreview(QStringLiteral("あAい"), f);
  ASSERT_EQ(g.size(), 3);
  EXPECT_FALSE(g[0].narrow);
  EXPECT_EQ(g[0].x, 6 * 0 - 1 + 5);
  EXPECT_EQ(g[0].y, 1);
  EXPECT_TRUE(g[1].narrow);
  EXPECT_EQ(g[1].x, 6 * 2 + 0 + 5);
  EXPECT_EQ(g[1].y, 2);
  EXPECT_EQ(g[2].x, 6 * 3 - 1 + 5);
}

TEST(PreviewLayout, TwoWideHalfWidthCharactersTakeTwoColumns) {
  FontRecord f = mdlPLfont::DefaultFont();
  f.Narrow2Wide = true;
  const auto g = LayoutPreview(QStringLiteral("ABCあ"), f);
  ASSERT_EQ(g.size(), 4);
  EXPECT_EQ(g[1].x, 6 * 2 + 5);
  EXPECT_EQ(g[2].x, 6 * 4 + 5);
  // "ABC" took six columns: the next character starts in the seventh.
  EXPECT_EQ(g[3].x, 6 * 6 - 1 + 5);
}

TEST(PreviewLayout, BackslashNBreaksTheLineOnlyWhenSomethingFollows) {
  const FontRecord f = mdlPLfont::DefaultFont();
  const auto g = LayoutPreview(QStringLiteral("ab\\ncd\\n"), f);
  ASSERT_EQ(g.size(), 6);
  EXPECT_EQ(g[2].text, QStringLiteral("c"));
  EXPECT_EQ(g[2].x, 5);
  EXPECT_EQ(g[2].y, 7 * 2 + 2);
  // At the end they are two characters of the sample.
  EXPECT_EQ(g[4].text, QStringLiteral("\\"));
  EXPECT_EQ(g[5].text, QStringLiteral("n"));
  EXPECT_EQ(g[5].x, 6 * 3 + 5);
}

class PreviewPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    registerFontSubstitutions();
    pic.setFixedSize(200, 60);
    pic.resize(200, 60);
    QFont base(QString::fromUtf16(kGothicFont));
    pic.setFont(base);
  }
  // Dark pixels (glyph ink) inside a rectangle.
  int inkIn(const QRect& r) {
    int n = 0;
    const QImage& img = pic.image();
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 128) ++n;
    return n;
  }
  PictureBox pic;
};

TEST_F(PreviewPicture, GridLinesAtEveryCellInTwoGreys) {
  const FontRecord f = mdlPLfont::DefaultFont();
  mdlPreview::DrawPreview(pic, QString(), f, true);
  const QImage& img = pic.image();
  // Rows every 14 pixels: light on the line, mid grey just above it.
  EXPECT_EQ(QColor(img.pixel(50, 14)), mdlPreview::kLightGrid);
  EXPECT_EQ(QColor(img.pixel(50, 13)), mdlPreview::kMidGrid);
  EXPECT_EQ(QColor(img.pixel(50, 0)), mdlPreview::kLightGrid);
  // Columns every 12 pixels from x = 5.
  EXPECT_EQ(QColor(img.pixel(17, 30)), mdlPreview::kLightGrid);
  EXPECT_EQ(QColor(img.pixel(16, 30)), mdlPreview::kMidGrid);
  EXPECT_EQ(QColor(img.pixel(10, 30)), QColor(255, 255, 255));
  pic.savePng(testing_support::outputPath("glyphane_preview_grid.png"));

  mdlPreview::DrawPreview(pic, QString(), f, false);
  EXPECT_EQ(QColor(pic.image().pixel(50, 14)), QColor(255, 255, 255));
}

TEST_F(PreviewPicture, GlyphsLandInTheirCells) {
  FontRecord f = mdlPLfont::DefaultFont();
  mdlPreview::DrawPreview(pic, QStringLiteral("■\\nA"), f, false);
  pic.savePng(testing_support::outputPath("glyphane_preview_default.png"));
  // The full square fills the first cell of the first line; "A" stands in the second line.
  EXPECT_GT(inkIn(QRect(5, 1, 12, 12)), 40);
  EXPECT_EQ(inkIn(QRect(20, 0, 180, 60)), 0);
  EXPECT_GT(inkIn(QRect(5, 16, 6, 12)), 5);

  // Larger letters and offsets move the ink with them.
  f.Size = f.NarrowSize = 20;
  f.Width = 12;
  f.Height = 13;
  f.Left = 10;
  f.NarrowLeft = 10;
  mdlPreview::DrawPreview(pic, QStringLiteral("■A"), f, true);
  pic.savePng(testing_support::outputPath("glyphane_preview_large.png"));
  EXPECT_EQ(inkIn(QRect(0, 0, 14, 60)), 0);
  EXPECT_GT(inkIn(QRect(15, 1, 26, 26)), 200);
  EXPECT_GT(inkIn(QRect(5 + 24 + 10, 2, 14, 26)), 20);
}

}  // namespace
