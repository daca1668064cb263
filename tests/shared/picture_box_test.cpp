// The picture area on an unscaled screen and on one scaled by 2: the same picture coordinates,
// and on the scaled screen twice the device pixels, so that text is drawn finely rather than
// pixel-doubled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

#include "shared/picture_box.h"
#include "test_support.h"

namespace {

// Aligned 2x2 blocks of `image` inside `area` whose four pixels are not all alike: a picture
// drawn at half the resolution and doubled has none.
int finerThanBlocks(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y + 1 <= area.bottom(); y += 2)
    for (int x = area.left(); x + 1 <= area.right(); x += 2) {
      const QRgb a = image.pixel(x, y);
      if (image.pixel(x + 1, y) != a || image.pixel(x, y + 1) != a || image.pixel(x + 1, y + 1) != a) ++count;
    }
  return count;
}

}  // namespace

TEST(PictureBox, DrawsInPicturePixelsAtTheScreensScale) {
  if (!testing_support::inRerun()) {
    QProcessEnvironment scaled;
    scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const testing_support::ChildRun run = testing_support::rerunThisTest(scaled);
    EXPECT_EQ(run.exitCode, 0) << "at QT_SCALE_FACTOR=2:\n" << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << run.output.toStdString();
  }
  const int r = qRound(qApp->devicePixelRatio());
  PictureBox box;
  box.setBorder(true);
  box.resize(82, 32);
  box.show();
  EXPECT_EQ(box.scaleWidth(), 80);
  EXPECT_EQ(box.scaleHeight(), 30);
  EXPECT_EQ(box.image().size(), QSize(80, 30) * r);

  // A box covers its picture pixels whole, and nothing beside them.
  box.cls();
  box.fillBox(2, 3, 5, 6, Qt::red);
  const QImage& img = box.image();
  EXPECT_EQ(img.pixel(2 * r, 3 * r), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(6 * r - 1, 7 * r - 1), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(6 * r, 7 * r - 1), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(2 * r - 1, 3 * r), qRgb(255, 255, 255));

  // Rows moved up by picture rows: the box from row 3 now starts at row 1.
  box.moveRowsUp(2, 0);
  EXPECT_EQ(box.image().pixel(2 * r, 1 * r), qRgb(255, 0, 0));
  EXPECT_EQ(box.image().pixel(2 * r, 1 * r - 1), qRgb(255, 255, 255));

  // A picture ORed in at its own size covers the same picture pixels at any scale.
  QImage mark(4, 4, QImage::Format_RGB32);
  mark.fill(qRgb(0, 0, 255));
  box.cls();
  box.setBackColor(Qt::black);
  box.cls();
  box.blendOr(mark);
  EXPECT_EQ(box.image().pixel(4 * r - 1, 4 * r - 1), qRgb(0, 0, 255));
  EXPECT_EQ(box.image().pixel(4 * r, 0), qRgb(0, 0, 0));

  box.setBackColor(Qt::white);
  box.cls();
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(12);
  box.setDrawFont(f);
  box.print(2, 2, QStringLiteral("Aa Bb Rr"), Qt::black);
  const QImage shot = box.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(82, 32) * r);
  shot.save(testing_support::outputPath(QStringLiteral("picture_box_x%1.png").arg(r)));
  const int fine = finerThanBlocks(shot, QRect(QPoint(2, 2) * r, QSize(60, 14) * r));
  if (r == 2) {
    EXPECT_GT(fine, 20) << "the text is drawn at half resolution and doubled";
  }
}
