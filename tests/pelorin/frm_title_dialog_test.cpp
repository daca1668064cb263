/*
 * Tests the title dialog and the program icon. The caption checks rely on the bare artwork
 * containing no navy, so every navy pixel in the shown picture can be taken as caption text and
 * then located against the lower-right text cell and its white outline. Window tests check the
 * flags, the window type and centring on the primary screen, and that a left click on the picture
 * hides the dialog while a right click does not. Grabs and icon images are saved through
 * testing_support::outputPath for inspection.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "pelorin/shell/app_art.h"
#include "pelorin/shell/frm_title_dialog.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "shared/picture_box.h"
#include "test_support.h"

namespace {

// The caption colour; the first test proves the artwork never uses it, so any navy pixel in the
// shown image belongs to the caption.
const QRgb kNavy = qRgb(0, 0, 128);

// The box around every pixel of exactly `colour` inside `area`, and how many there are.
struct Found {
  QRect box;
  int count = 0;
};
// Only RGB is compared, since alpha is masked off both sides. The box grows by uniting 1x1 rects;
// with no match it stays a null QRect and count stays 0. Example: matches at (3,4) and (5,4) give
// a box from x 3 to 5 on row 4 and count 2.
Found findColour(const QImage& image, QRgb colour, const QRect& area) {
  Found f;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        f.box = f.box.united(QRect(x, y, 1, 1));
        ++f.count;
      }
  return f;
}

TEST(TitleDialog, CaptionIsNavyWithWhiteOutlineAtItsPlace) {
  frmTitleDialog dialog;
  const QImage& shown = dialog.picTitle->image();
  const int w = shown.width(), h = shown.height();
  // Both images must be the same size so that one set of coordinates addresses both.
  ASSERT_EQ(QSize(w, h), TitlePicture().size());

  const Found before = findColour(TitlePicture(), kNavy, QRect(0, 0, w, h));
  EXPECT_EQ(before.count, 0) << "the artwork itself must not use the caption colour";

  const Found caption = findColour(shown, kNavy, QRect(0, 0, w, h));
  // More than 40 pixels rules out a few stray navy pixels passing as text.
  ASSERT_GT(caption.count, 40);
  // The text cell starts 116 from the right and 22 from the bottom; glyphs sit a little inside it.
  EXPECT_GE(caption.box.left(), w - 116);
  EXPECT_LE(caption.box.left(), w - 112);
  EXPECT_GE(caption.box.top(), h - 22);
  EXPECT_LE(caption.box.top(), h - 16);
  EXPECT_LT(caption.box.bottom(), h);
  EXPECT_LT(caption.box.right(), w) << "the caption must fit in the picture";

  // The outline puts plenty of white around the letters.
  const Found outline = findColour(shown, qRgb(255, 255, 255), caption.box.adjusted(-1, -1, 1, 1));
  EXPECT_GT(outline.count, caption.count / 2);
  // Left of the text's first column there is outline, not background.
  bool rimLeft = false;
  // Column left()-1 is at least w-117, so it lies inside the picture.
  for (int y = caption.box.top(); y <= caption.box.bottom(); ++y)
    rimLeft |= (shown.pixel(caption.box.left() - 1, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_TRUE(rimLeft);

  EXPECT_TRUE(titleDialog::captionText().startsWith(mdlSSTP::VersionText()));
  EXPECT_TRUE(dialog.grab().save(testing_support::outputPath("title_dialog.png")));
}

TEST(TitleDialog, FramelessOnTopWithoutTaskbarEntryAndCentred) {
  frmTitleDialog dialog;
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  // Splash and tool windows are left out of the taskbar.
  EXPECT_TRUE(dialog.windowType() == Qt::SplashScreen || dialog.windowType() == Qt::Tool);
  // Geometry is compared only after showing; the outer frame centre may differ from the screen's
  // available centre by up to 2 pixels in total, which absorbs rounding when sizes are odd.
  dialog.showNow();
  EXPECT_TRUE(dialog.isVisible());
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QPoint off = dialog.frameGeometry().center() - screen->availableGeometry().center();
  EXPECT_LE(off.manhattanLength(), 2);
}

TEST(TitleDialog, ClickOnThePictureHidesIt) {
  struct Case {
    Qt::MouseButton button;
    bool hides;
  };
  // A fresh dialog per case, so a hide from the left click cannot carry into the right-click case.
  for (const Case& c : {Case{Qt::LeftButton, true}, Case{Qt::RightButton, false}}) {
    frmTitleDialog dialog;
    dialog.showNow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The point is local to the picture, so the picture must be at least 41 by 41.
    QTest::mouseClick(dialog.picTitle, c.button, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(dialog.isHidden(), c.hides) << "button " << c.button;
  }
}

TEST(ProgramIcon, HasEverySizeWithTheMarkInside) {
  const QIcon icon = ProgramIcon();
  QList<QSize> sizes = icon.availableSizes();
  for (int s : programIcon::kWindowSizes) {
    EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    // Converted to ARGB32 so that qAlpha reads a real alpha channel.
    const QImage image = icon.pixmap(QSize(s, s)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(s, s));
    // Transparent corner on the right, solid mark in the middle.
    EXPECT_EQ(qAlpha(image.pixel(s - 1, 0)), 0) << s;
    EXPECT_EQ(qAlpha(image.pixel(s / 2, s / 2)), 255) << s;
    int opaque = 0;
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) opaque += qAlpha(image.pixel(x, y)) > 200;
    EXPECT_GT(opaque, s * s / 2) << "the mark fills its square at " << s;
    EXPECT_TRUE(image.save(testing_support::outputPath(QStringLiteral("program_icon_%1.png").arg(s))));
  }
}

}  // namespace
