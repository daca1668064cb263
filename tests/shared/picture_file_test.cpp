#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "shared/picture_file.h"
#include "test_support.h"

using testing_support::fixture;
using testing_support::TempHome;

namespace {

QImage sample(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 5 % 256, y * 7 % 256, 90));
  return img;
}

QByteArray encoded(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format);
  return bytes;
}

// A 2 x 1 GIF: one red and one blue pixel.
const QByteArray kGif = QByteArray::fromHex(
    "47494638396102000100800000"  // header, screen 2 x 1, global table of two colours
    "ff00000000ff"              // red, blue
    "2c000000000200010000"      // image descriptor
    "0202440a00"                // LZW data: codes 0, 1
    "3b");

// A picture the tests can recognise as "not touched".
QImage marker() {
  QImage img(3, 3, QImage::Format_RGB32);
  img.fill(qRgb(1, 2, 3));
  return img;
}

}  // namespace

TEST(PictureFile, LoadsTheSampleSheets) {
  struct Case {
    const char* file;
    QSize size;
  } cases[] = {{"ghosts/kiri/kiri.png", {192, 256}}, {"ghosts/mochi/mochi.bmp", {300, 192}}};
  for (const Case& c : cases) {
    QImage area;
    ASSERT_TRUE(LoadPictureFile(area, fixture(c.file))) << c.file;
    EXPECT_EQ(area.size(), c.size) << c.file;
  }
}

TEST(PictureFile, ChoosesTheDecoderByTheLastFourCharacters) {
  TempHome home;
  const QImage img = sample(50, 20);
  const QByteArray png = encoded(img, "PNG");
  const QByteArray bmp = encoded(img, "BMP");
  const QByteArray jpg = encoded(img, "JPEG");
  struct Case {
    const char* name;
    QByteArray bytes;
    bool loaded;
    QSize size;  // empty: the area must be left empty (null)
  } cases[] = {
      {"a.png", png, true, {50, 20}},
      {"b.PNG", png, true, {50, 20}},
      {"c.Png", png, true, {50, 20}},
      {"d.bmp", bmp, true, {50, 20}},
      {"e.JPG", jpg, true, {50, 20}},
      {"f.gif", kGif, true, {2, 1}},
      // a bitmap under a PNG name goes to the PNG decoder and is not decoded there
      {"g.png", bmp, true, {}},
      // undecodable PNG: loaded, but nothing to show
      {"h.png", QByteArray("\x89PNG\r\n\x1a\n garbage", 17), true, {}},
      {"i.png", png.left(png.size() / 3), true, {}},
      {"j.png", QByteArray(), true, {}},
      // the general reader does not read PNG, whatever the bytes
      {"k.pngx", png, false, {3, 3}},
      {"l.bmp", png, false, {3, 3}},
      {"m.bmp", QByteArray(300, '\xff'), false, {3, 3}},
      {"n.jpg", jpg.left(10), false, {3, 3}},
  };
  for (const Case& c : cases) {
    QImage area = marker();
    const QString path = home.writeBytes(c.name, c.bytes);
    EXPECT_EQ(LoadPictureFile(area, path), c.loaded) << c.name;
    if (c.size.isEmpty()) {
      // A cut PNG may still give its first rows; a picture that is not PNG gives none at all.
      if (QByteArray(c.name) != "i.png") {
        EXPECT_TRUE(area.isNull()) << c.name;
      }
    } else {
      EXPECT_EQ(area.size(), c.size) << c.name;
    }
    if (!c.loaded) {
      EXPECT_EQ(area.pixel(0, 0), qRgb(1, 2, 3)) << c.name;
    }
  }
}

TEST(PictureFile, DecodesThePixels) {
  TempHome home;
  const QImage img = sample(48, 64);
  QImage area;
  ASSERT_TRUE(LoadPictureFile(area, home.writeBytes("s.png", encoded(img, "PNG"))));
  EXPECT_EQ(area.convertToFormat(QImage::Format_RGB32), img);
  ASSERT_TRUE(LoadPictureFile(area, home.writeBytes("s.bmp", encoded(img, "BMP"))));
  EXPECT_EQ(area.convertToFormat(QImage::Format_RGB32), img);
  ASSERT_TRUE(LoadPictureFile(area, home.writeBytes("s.gif", kGif)));
  EXPECT_EQ(area.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(area.pixel(1, 0), qRgb(0, 0, 255));
}

TEST(PictureFile, MissingFileLeavesTheAreaAlone) {
  TempHome home;
  for (const QString& path : {QString(), home.file("none.png"), home.file("none.bmp"), home.path()}) {
    QImage area = marker();
    EXPECT_FALSE(LoadPictureFile(area, path)) << path.toStdString();
    EXPECT_EQ(area, marker());
  }
}

TEST(PictureFile, FindsAFileWhoseNameDiffersInCase) {
  TempHome home;
  home.writeBytes("Ghost/Sheet.BMP", encoded(sample(10, 10), "BMP"));
  QImage area;
  EXPECT_TRUE(LoadPictureFile(area, home.file("ghost/sheet.bmp")));
  EXPECT_EQ(area.size(), QSize(10, 10));
}

TEST(PictureFile, TwoLoadsGiveIndependentPictures) {
  QImage first, second;
  ASSERT_TRUE(LoadPictureFile(first, fixture("ghosts/kiri/kiri.png")));
  ASSERT_TRUE(LoadPictureFile(second, fixture("ghosts/kiri/kiri.png")));
  const QRgb before = second.pixel(5, 5);
  first.fill(Qt::black);
  first = QImage();
  EXPECT_EQ(second.pixel(5, 5), before);
}

TEST(PictureFile, PngLoaderGivesNothingForWhatItCannotDecode) {
  TempHome home;
  EXPECT_FALSE(PNGLoader::LoadPngPicture(QString()).has_value());
  EXPECT_FALSE(PNGLoader::LoadPngPicture(home.file("none.png")).has_value());
  EXPECT_FALSE(PNGLoader::LoadPngPicture(home.writeBytes("b.png", encoded(sample(4, 4), "BMP"))).has_value());
  const auto ok = PNGLoader::LoadPngPicture(fixture("ghosts/kiri/kiri.png"));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->size(), QSize(192, 256));
}
