/*
 * Exercises frmImgList, the grid of ghost thumbnails, through its handlers, using ghosts loaded
 * from a temporary home. The tests cover hover details, clicks that open a definition or the
 * picture viewer, the surface choice, scroll zones, saving the grid bitmap and writing link pages.
 * The fixture records message boxes and desktop opens and answers boxes from a queue, falling back
 * to each box's default. open() must follow the loading of ghosts. It marks the list stale and
 * activates the form, which rebuilds the grid and clears the flag.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <deque>

#include "kavrel/frm_img_list.h"
#include "kavrel_test_support.h"
#include "platform/shell.h"
#include "shared/message_box.h"
#include "shared/picture_box.h"

using testing_support::TempHome;

namespace {

class FrmImgList : public ::testing::Test {
 protected:
  void SetUp() override {
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes.push_back(r);
      if (answers.empty()) return r.defaultAnswer;
      const suiteBox::Answer a = answers.front();
      answers.pop_front();
      return a;
    });
    platform::setDesktopOpener([this](const QUrl& u) {
      opened << u;
      return true;
    });
  }
  void TearDown() override {
    form.reset();
    suiteBox::setHandler(nullptr);
    platform::setDesktopOpener(nullptr);
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
  }
  void open() {
    form = std::make_unique<frmImgList>();
    // PictureViewerGhost is read when the viewer would open, so each recorded value is the ghost
    // chosen by that click.
    form->showPictureViewer = [this] { viewerShown.push_back(mdlKavrel::PictureViewerGhost()); };
    mdlKavrel::SetImageListStale(true);
    form->Form_Activate();
  }
  // Colours are read from the drawn grid in picMain coordinates.
  QColor view(QPoint p) const { return form->picMain->image().pixelColor(p); }

  TempHome home;
  std::unique_ptr<frmImgList> form;
  std::vector<suiteBox::Request> boxes;
  std::deque<suiteBox::Answer> answers;
  QList<QUrl> opened;
  std::vector<int> viewerShown;
};

}  // namespace

TEST_F(FrmImgList, OpeningBuildsTheGridAndShowsTheFirstGhost) {
  kavrelTest::copySamples(home);
  ASSERT_EQ(kavrelTest::loadHome(home), 3);
  open();
  EXPECT_FALSE(mdlKavrel::ImageListStale());
  EXPECT_EQ(form->windowTitle(), "PLG ImagList");
  EXPECT_EQ(form->cmbSufID->currentText(), "--");
  EXPECT_EQ(form->cmbSufID->count(), 32);
  EXPECT_EQ(form->VScroll->maximum(), 0);
  const QImage kiri(home.file("ghosts/kiri/kiri.png"));
  // Sheet pixel (24, 20) appears at (26, 32), so the first ghost's sprite is drawn from (2, 12).
  // The highlight frame around it is 52 by 68.
  EXPECT_EQ(view(QPoint(2 + 24, 12 + 20)), kiri.pixelColor(24, 20));
  EXPECT_EQ(form->lblShosai[1]->text(), u"霧島キリ＆ぽこ"_qs);
  EXPECT_EQ(form->picMain->toolTip(), u"霧島キリ"_qs);
  EXPECT_EQ(form->Shape[0]->geometry(), QRect(0, 10, 52, 68));

  // x = 60 falls in the second cell, 110 in the third and 160 past the last ghost. There the
  // details read (NoGhost), the tooltip is empty and a left click opens nothing.
  form->picMain_MouseMove(60, 20);
  EXPECT_EQ(form->lblShosai[1]->text(), u"もち子＆だいふく"_qs);
  EXPECT_EQ(form->lblFilename[0]->text(), u"右クリック／Def－　./ghosts/mochi/mochi.txt"_qs);
  form->picMain_MouseMove(160, 20);  // after the last ghost
  EXPECT_EQ(form->lblShosai[1]->text(), "(NoGhost)");
  EXPECT_EQ(form->picMain->toolTip(), "");
  form->picMain_MouseDown(Qt::LeftButton, 160, 20);
  EXPECT_TRUE(viewerShown.empty());

  // A right click opens the hovered ghost's definition, and a left click opens the viewer for it
  // (ghost 3).
  form->picMain_MouseDown(Qt::RightButton, 60, 20);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(home.file("ghosts/mochi/mochi.txt")));
  form->picMain_MouseDown(Qt::LeftButton, 110, 20);
  EXPECT_EQ(viewerShown, std::vector<int>{3});
  form->grab().save(testing_support::outputPath("kavrel_image_list.png"));

  // Returning without a new opening keeps the choice and the grid.
  form->cmbSufID->setEditText("3");
  form->cmdRefresh_Click();
  form->Form_Activate();
  EXPECT_EQ(form->surfaceChoice(), 3);
  EXPECT_EQ(form->windowTitle(), "PLG ImagList - [surface3]");
  mdlKavrel::SetImageListStale(true);
  form->Form_Activate();
  EXPECT_EQ(form->surfaceChoice(), -2);
}

TEST_F(FrmImgList, RefreshReadsTheChoiceOrFallsBackToTheDefault) {
  kavrelTest::writeManyGhosts(home, 2);
  ASSERT_EQ(kavrelTest::loadHome(home), 2);
  open();
  struct Case {
    QString typed;
    int choice;
    QString text;
  };
  // A number is taken even with spaces around it, and the typed text is kept. Text that is no
  // number falls back to -2 and resets the box to "--".
  const Case cases[] = {{"25", 25, "25"}, {"-2", -2, "-2"}, {"word", -2, "--"}, {" 5 ", 5, " 5 "}};
  for (const Case& c : cases) {
    form->cmbSufID->setEditText(c.typed);
    form->cmdRefresh->click();
    EXPECT_EQ(form->surfaceChoice(), c.choice) << c.typed.toStdString();
    EXPECT_EQ(form->cmbSufID->currentText(), c.text) << c.typed.toStdString();
  }
  // Surface 25 is not defined: sprite 0 with the dark outline.
  form->cmbSufID->setEditText("25");
  form->cmdRefresh->click();
  EXPECT_EQ(view(QPoint(3, 13)), QColor(63, 63, 63));
  EXPECT_EQ(view(QPoint(20, 40)), kavrelTest::cellColour(1, 0));
}

// The box lists " 3" and "30": what the user types is the number taken, never a completion of it.
TEST_F(FrmImgList, TypedSurfaceIsTheOneShown) {
  kavrelTest::writeManyGhosts(home, 2);
  ASSERT_EQ(kavrelTest::loadHome(home), 2);
  open();
  form->show();
  const struct Case {
    QString typed;
    int choice;
  } cases[] = {{"3", 3}, {"1", 1}, {"2", 2}, {"25", 25}, {"-", -2}};
  for (const Case& c : cases) {
    QLineEdit* edit = form->cmbSufID->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, c.typed);
    QTest::mouseClick(form->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(form->surfaceChoice(), c.choice) << c.typed.toStdString();
    EXPECT_EQ(form->windowTitle(), mdlImgList::Caption(c.choice)) << c.typed.toStdString();
  }
}

// After a click scrolls to 5, the first cell holds ghost 51, so each row holds 10 ghosts. 130
// ghosts fill 13 rows, and a maximum of 7 leaves 6 rows in view. A click in the bottom zone steps
// down 5, from 0 to 5, then stops at 7. A click at the top steps up 5, to 2, where the first cell
// is ghost 21.
TEST_F(FrmImgList, ScrollZonesOfALongList) {
  kavrelTest::writeManyGhosts(home, 130, 1, 1);
  ASSERT_EQ(kavrelTest::loadHome(home), 130);
  open();
  EXPECT_EQ(form->VScroll->maximum(), 7);
  form->picMain_MouseMove(100, 415);
  EXPECT_EQ(form->Shape[0]->geometry(), QRect(0, 408, 512, 12));
  form->picMain_MouseDown(Qt::LeftButton, 100, 415);
  EXPECT_EQ(form->VScroll->value(), 5);
  EXPECT_EQ(view(QPoint(20, 40)), kavrelTest::cellColour(51, 0));
  form->picMain_MouseDown(Qt::LeftButton, 100, 415);
  EXPECT_EQ(form->VScroll->value(), 7);
  form->picMain_MouseDown(Qt::LeftButton, 100, 5);
  EXPECT_EQ(form->VScroll->value(), 2);
  form->picMain_MouseMove(3, 14);
  form->picMain_MouseDown(Qt::LeftButton, 3, 14);
  EXPECT_EQ(viewerShown, std::vector<int>{21});
}

// No writes nothing. Yes writes ghostList.bmp into the program folder. CellOrigin is 0-based, so
// cell 11 holds ghost 12. A missing program folder makes the save fail with a warning box.
TEST_F(FrmImgList, SavingTheGridAsksAndWritesABitmap) {
  kavrelTest::writeManyGhosts(home, 12);
  ASSERT_EQ(kavrelTest::loadHome(home), 12);
  open();
  answers = {suiteBox::Answer::No};
  form->cmdSave->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"リスト画像を保存しますか？\r\n\r\n保存先：\r\n"_qs + home.file("ghostList.bmp"));
  EXPECT_FALSE(QFileInfo::exists(home.file("ghostList.bmp")));
  answers = {suiteBox::Answer::Yes};
  form->cmdSave->click();
  EXPECT_EQ(boxes.back().text, u"画像を保存しました。"_qs);
  const QImage saved(home.file("ghostList.bmp"));
  ASSERT_EQ(saved.size(), QSize(504, 156));
  EXPECT_EQ(saved.pixelColor(mdlImgList::CellOrigin(11) + QPoint(5, 5)), kavrelTest::cellColour(12, 0));

  mdlKavrel::SetProgramFolder(home.file("missing/"));
  answers = {suiteBox::Answer::Yes};
  form->cmdSave->click();
  EXPECT_EQ(boxes.back().icon, suiteBox::Icon::Warning);
  EXPECT_TRUE(boxes.back().text.endsWith(u"\r\n保存に失敗しました"_qs));
}

// The first save writes the pages and one bitmap per ghost into link/ without asking, then opens
// index.html. Once link/ exists, each click asks with three buttons. Cancel does nothing, No opens
// the pages again, and Yes rewrites them (restoring the removed bitmap) and opens them.
TEST_F(FrmImgList, LinkPagesAreWrittenThenOpenedAndAskBeforeUpdating) {
  kavrelTest::copySamples(home);
  ASSERT_EQ(kavrelTest::loadHome(home), 3);
  open();
  form->cmdEachSave->click();
  EXPECT_TRUE(boxes.empty());
  for (const char* f : {"index.html", "list.html", "list_chr.html", "dmy.html", "plg_kiri.bmp", "plg_mochi.bmp", "plg_kiri_yoru.bmp"})
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("link/") + f))) << f;
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(home.file("link/index.html")));
  EXPECT_EQ(form->windowTitle(), "PLG ImagList");

  answers = {suiteBox::Answer::Cancel};
  form->cmdEachSave->click();
  EXPECT_EQ(boxes.back().text, u"ビューワーズリンクが存在します。\r\n更新しますか？"_qs);
  EXPECT_EQ(boxes.back().buttons, suiteBox::Buttons::YesNoCancel);
  EXPECT_EQ(opened.size(), 1);
  answers = {suiteBox::Answer::No};
  form->cmdEachSave->click();
  EXPECT_EQ(opened.size(), 2);
  QFile::remove(home.file("link/plg_kiri.bmp"));
  answers = {suiteBox::Answer::Yes};
  form->cmdEachSave->click();
  EXPECT_TRUE(QFileInfo::exists(home.file("link/plg_kiri.bmp")));
  EXPECT_EQ(opened.size(), 3);
}
