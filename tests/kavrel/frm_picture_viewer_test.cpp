/*
 * Drives the picture viewer form against ghost homes on disk. Each test loads a home into the
 * ghost table, picks a ghost through mdlKavrel and activates the form, then checks its title, the
 * image held by picData, the form and view sizes and the vertical bar. Activation reads the chosen
 * ghost, so activating the same form again shows another ghost. Drag scrolling is driven directly
 * through the picData mouse handlers with vertical positions.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QScrollBar>

#include "kavrel/frm_picture_viewer.h"
#include "kavrel_test_support.h"
#include "shared/picture_box.h"

using testing_support::TempHome;

namespace {

class FrmPictureViewer : public ::testing::Test {
 protected:
  // Each test ends with no form, no error box and an empty ghost table, so the next test starts
  // from nothing.
  void TearDown() override {
    form.reset();
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
  }
  void open(int ghost) {
    mdlKavrel::SetPictureViewerGhost(ghost);
    // The form is built only on the first call. Later calls reactivate the same window, which is
    // what the second open in each test exercises.
    if (!form) form = std::make_unique<frmPictureViewer>();
    form->Form_Activate();
  }
  TempHome home;
  std::unique_ptr<frmPictureViewer> form;
};

}  // namespace

TEST_F(FrmPictureViewer, ShowsTheWholeSheetWithLabelledCells) {
  kavrelTest::copySamples(home);
  ASSERT_EQ(kavrelTest::loadHome(home), 3);
  open(1);
  EXPECT_EQ(form->windowTitle(), u"霧島キリ"_qs);
  const QImage& data = form->picData->image();
  ASSERT_EQ(data.size(), QSize(192, 256));
  // The form is 20 pixels wider and 4 taller than the 192 by 256 sheet. The sheet fits, so the bar
  // stays off.
  EXPECT_EQ(form->size(), QSize(212, 260));
  EXPECT_FALSE(form->VScroll->isEnabled());
  const QImage sheet(home.file("ghosts/kiri/kiri.png"));
  EXPECT_EQ(data.pixelColor(30, 60), sheet.pixelColor(30, 60));
  // Cell 5 carries " 5" and " 20" (surface 20 shows sprite 5) on two lines: black text there.
  auto blackIn = [&](QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += data.pixel(x, y) == qRgb(0, 0, 0);
    return n;
  };
  // Cells are 48 by 64 and the sheet is four cells wide, so cell 5 starts at (48, 64). The bands 5
  // and 17 pixels down hold the two text lines, and the band 31 pixels down must stay free of
  // black.
  EXPECT_GT(blackIn(QRect(48 + 1, 64 + 5, 30, 10)), 3);
  EXPECT_GT(blackIn(QRect(48 + 1, 64 + 17, 30, 10)), 3);
  EXPECT_EQ(blackIn(QRect(48 + 1, 64 + 31, 30, 10)), 0);
  form->grab().save(testing_support::outputPath("kavrel_picture_viewer.png"));

  // Another ghost on the next activation.
  open(2);
  EXPECT_EQ(form->windowTitle(), u"もち子"_qs);
  EXPECT_EQ(form->picData->image().size(), QSize(300, 192));
}

TEST_F(FrmPictureViewer, TallSheetsScrollByBarAndByDrag) {
  struct Case {
    int rows;  // of 64 pixels, plus extra pixels
    int extra;
    int max;
    bool enabled;
  };
  // Heights are 384, 400 and 448 pixels. 384 fits the view exactly (388 less the 4-pixel border),
  // 400 turns the bar on but leaves its maximum 0, and 448 overflows by 64 pixels, two steps of
  // 32.
  const Case cases[] = {{6, 0, 0, false}, {6, 16, 0, true}, {7, 0, 2, true}};
  for (const Case& c : cases) {
    // Each case has its own home, but the fixture's form is reused across them.
    TempHome h;
    kavrelTest::GhostSpec g;
    g.name = "tall";
    g.sakura = "T";
    g.cols = 0;
    kavrelTest::writeGhost(h, g);
    kavrelTest::makeSheet(1, 2, c.rows).copy(0, 0, 96, c.rows * 64 + c.extra).save(h.file("ghosts/tall/tall.png"));
    kavrelTest::writeList(h, {kavrelTest::listLine("tall")});
    ASSERT_EQ(kavrelTest::loadHome(h), 1);
    open(1);
    EXPECT_EQ(form->VScroll->isEnabled(), c.enabled) << c.rows;
    EXPECT_EQ(form->VScroll->maximum(), c.max) << c.rows;
    EXPECT_EQ(form->picView->height(), std::min(388, c.rows * 64 + c.extra + 4)) << c.rows;
  }
  // The last home: 448 pixels, range 0 .. 2.
  form->VScroll->setValue(2);
  // Value 2 shifts the picture up 64 pixels, 32 per step.
  EXPECT_EQ(form->picData->y(), -64);
  form->picData_MouseDown(300);
  EXPECT_TRUE(form->dragging());
  // Dragging down by 8 pixels scrolls back one step. Larger moves either way clamp to 0 and 2.
  form->picData_MouseMove(308);
  EXPECT_EQ(form->VScroll->value(), 1);
  form->picData_MouseMove(400);
  EXPECT_EQ(form->VScroll->value(), 0);
  form->picData_MouseMove(100);
  EXPECT_EQ(form->VScroll->value(), 2);
  form->picData_MouseUp();
  EXPECT_FALSE(form->dragging());
  // After the button is up, movement no longer scrolls.
  form->picData_MouseMove(500);
  EXPECT_EQ(form->VScroll->value(), 2);

  form->show();
  form->picData_DblClick();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FrmPictureViewer, AMissingSheetLeavesAClearedView) {
  kavrelTest::copySamples(home);
  ASSERT_EQ(kavrelTest::loadHome(home), 3);
  open(1);
  const QSize before = form->size();
  // With the second ghost's sheet gone, activation keeps the first ghost's title and the form
  // size, and the picture is cleared to white.
  QFile::remove(home.file("ghosts/mochi/mochi.bmp"));
  open(2);
  EXPECT_EQ(form->windowTitle(), u"霧島キリ"_qs);
  EXPECT_EQ(form->size(), before);
  EXPECT_EQ(form->picData->image().pixelColor(30, 60), QColor(255, 255, 255));
  // With a disabled bar a press starts no drag.
  form->picData_MouseDown(10);
  EXPECT_FALSE(form->dragging());
}
