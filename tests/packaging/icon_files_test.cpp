/*
 * Checks that the icon files written for each program show the same picture the program draws for
 * itself. The first test renders the SVG from iconFiles::svg at 128 pixels with QSvgRenderer and
 * compares it pixel by pixel with programIcon::image of the same mark, allowing a small mean
 * difference. The second test writes a hicolor theme tree into a temporary folder and expects one
 * PNG per entry of kPngSizes plus the scalable SVG. It then points the writer at a path held by a
 * plain file and expects an empty list and an error message.
 */
#include "packaging/icon_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "ferrund/ferrund_icon.h"
#include "glyphane/glyphane_icon.h"
#include "kavrel/kavrel_icon.h"
#include "melodane/melodane_icon.h"
#include "pausel/pausel_icon.h"
#include "pelorin/shell/app_art.h"
#include "tablino/tablino_icon.h"
#include "test_support.h"
#include "vemmick/vemmick_icon.h"

namespace {

// Pairs a mark with the name used in output file names and failure messages.
struct Named {
  const char* name;
  programIcon::Mark mark;
};

// Both tests loop over this list, so adding an entry here checks one more program icon.
std::vector<Named> allMarks() {
  return {{"pelorin", appArt::IconMark()},   {"kavrel", KavrelIconMark()},   {"melodane", MelodaneIconMark()},
          {"vemmick", VemmickIconMark()},    {"tablino", TablinoIconMark()}, {"ferrund", FerrundIconMark()},
          {"glyphane", GlyphaneIconMark()},  {"pausel", PauselIconMark()}};
}

// Mean difference per channel (0..255) between two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
  // Both images are converted to one format first so that each channel is read from the same pixel
  // layout on both sides.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  // Only the size of a is walked, so b must be at least as large or pixel() reads outside it.
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
             std::abs(qAlpha(p) - qAlpha(q));
    }
  // Divides by the pixel count times four channels: at 128 by 128 that is 65536 values, so a
  // result of 4.0 means an average gap of 4 per channel.
  return sum / (x.width() * x.height() * 4.0);
}

// The scalable file must show the very drawing the window icon shows, not an approximation.
TEST(IconFiles, TheScalableIconDrawsLikeTheWindowIcon) {
  for (const Named& m : allMarks()) {
    const QByteArray svg = iconFiles::svg(m.mark, QString::fromLatin1(m.name));
    // The file declares 256 by 256, but render() with no target rectangle fills the whole
    // 128-pixel image, so the drawing is scaled to half.
    ASSERT_TRUE(svg.contains("<svg width=\"256\" height=\"256\"")) << m.name;
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid()) << m.name;
    QImage drawn(128, 128, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
      // The painter lives in its own block so that painting has ended before the image is compared
      // or saved.
      QPainter p(&drawn);
      renderer.render(&p);
    }
    const QImage expected = programIcon::image(m.mark, 128);
    // Antialiasing of the two renderers differs along edges only.
    EXPECT_LT(meanDifference(drawn, expected), 4.0) << m.name;
    // Keeps each rendered SVG as a PNG next to the other test outputs for inspection by eye.
    drawn.save(testing_support::outputPath(QStringLiteral("icon_svg_%1.png").arg(QString::fromLatin1(m.name))));
  }
}

TEST(IconFiles, WritesTheThemeTreeAndReportsAFolderItCannotMake) {
  QTemporaryDir dir;
  QString error;
  const QStringList written = iconFiles::write(dir.path() + "/hicolor", QStringLiteral("pausel"), PauselIconMark(), &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  // One scalable SVG plus one PNG for each listed size.
  ASSERT_EQ(written.size(), 1 + int(std::size(iconFiles::kPngSizes)));
  for (int size : iconFiles::kPngSizes) {
    const QImage png(dir.path() + QStringLiteral("/hicolor/%1x%1/apps/pausel.png").arg(size));
    EXPECT_EQ(png.size(), QSize(size, size));
  }
  EXPECT_TRUE(QFile::exists(dir.path() + "/hicolor/scalable/apps/pausel.svg"));

  // A file where the theme folder should be.
  QFile blocker(dir.path() + "/file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  error.clear();
  // A plain file sits where the theme folder should go, so no subfolder can be made under it; the
  // writer must return no paths and set the error text instead.
  EXPECT_TRUE(iconFiles::write(dir.path() + "/file", QStringLiteral("pausel"), PauselIconMark(), &error).isEmpty());
  EXPECT_TRUE(error.contains(QStringLiteral("cannot make the folder"))) << error.toStdString();
}

}  // namespace
