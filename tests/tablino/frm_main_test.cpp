/*
 * Drives Tablino's main window in-process: each test builds a frmMain, loads PLG3 definitions from
 * fixtures or from files written into a temporary home, and checks the labels, buttons, scroll
 * view and saved pages that result. The fixture points the suite folder at that home. It also
 * replaces the message box with a handler that records every request and returns its default
 * answer, so tests can count and read boxes instead of waiting on a person. TearDown removes that
 * handler and clears the static openFileDialog hook, since every form in the process shares both.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QUrl>

#include "platform/suite_folder.h"
#include "shared/message_box.h"
#include "shared/picture_box.h"
#include "tablino/frm_main.h"
#include "test_support.h"

using testing_support::fixture;
using testing_support::TempHome;

namespace {

class TablinoForm : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setSuiteFolder(home.path());
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes.push_back(r);
      return r.defaultAnswer;
    });
  }
  void TearDown() override {
    suiteBox::setHandler({});
    // The hook is static, so a lambda set by one test would otherwise stay in place for the tests
    // that follow.
    frmMain::openFileDialog = nullptr;
  }

  TempHome home;
  // Every box shown during a test, in order; tests that expect a quiet load check that it stays
  // empty.
  std::vector<suiteBox::Request> boxes;
};

}  // namespace

TEST_F(TablinoForm, LoadsAFixtureGhostIntoTheScrollableView) {
  frmMain f;
  f.show();
  EXPECT_EQ(f.lblFileName->text(), QStringLiteral(" --- "));
  EXPECT_FALSE(f.picView->isVisible());
  const QString kiri = fixture(QStringLiteral("ghosts/kiri/kiri.txt"));
  ASSERT_TRUE(f.LoadDefinition(kiri));
  EXPECT_TRUE(f.picView->isVisible());
  EXPECT_TRUE(f.vscView->isVisible());
  EXPECT_EQ(f.lblFileName->text(), kiri);
  EXPECT_EQ(f.lblFileName->toolTip(), kiri);
  EXPECT_TRUE(f.cmdReload->isEnabled());
  EXPECT_TRUE(f.cmdSavePrint->isEnabled());
  EXPECT_TRUE(boxes.empty());
  // Blocks of kiri: 0-19, then 20-29.
  EXPECT_EQ(f.rowCount(), 3);
  // The table is a 33-pixel head plus 66 pixels per row, so kiri's 3 rows give 33 + 198 = 231.
  EXPECT_EQ(f.picTable->height(), 33 + 3 * 66);
  // The shown image must match a freshly drawn table at a point inside the first row, just below
  // the head.
  EXPECT_EQ(f.picTable->image().pixelColor(30, 33 + 50), f.tablePicture().pixelColor(30, 33 + 50));
  // The scroll range is how far the table overhangs the view, and it is zero when the table fits.
  EXPECT_EQ(f.vscView->maximum(), std::max(0, f.picTable->height() - f.picView->height()));
  f.grab().save(testing_support::outputPath(QStringLiteral("tablino_window_kiri.png")), "PNG");
}

TEST_F(TablinoForm, ALegacyDefinitionIsNotTakenForPlg3) {
  frmMain f;
  EXPECT_FALSE(f.LoadDefinition(fixture(QStringLiteral("ghosts/mochi/mochi.txt"))));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("PLG3のフォーマットで書かれた定義ファイルではありません。"));
}

TEST_F(TablinoForm, ScrollingMovesTheTable) {
  frmMain f;
  f.show();
  // A long table: single surfaces 0..199.
  home.write(QStringLiteral("long.txt"), QStringLiteral("PLG3\nsakura=長い,unyu=う\nsurfacefile=long.png\n0-199:*\n"));
  QImage sheet(480, 640, QImage::Format_RGB32);
  sheet.fill(Qt::yellow);
  sheet.save(home.file(QStringLiteral("long.png")), "PNG");
  // The load mode is chosen before loading, so it applies to this load; 200 single surfaces then
  // fill the 20 rows checked next.
  f.optSufLoad[1]->setChecked(true);
  ASSERT_TRUE(f.LoadDefinition(home.file(QStringLiteral("long.txt"))));
  EXPECT_EQ(f.rowCount(), 20);
  ASSERT_GT(f.vscView->maximum(), 0);
  f.vscView->setValue(f.vscView->maximum());
  // At the end of the range the table moves up by the whole maximum, so its lower edge meets the
  // view's lower edge.
  EXPECT_EQ(f.picTable->y(), -f.vscView->maximum());
  EXPECT_EQ(f.picTable->y() + f.picTable->height(), f.picView->height());
}

TEST_F(TablinoForm, ARejectedDefinitionShowsTheLoadingMessage) {
  frmMain f;
  ASSERT_TRUE(f.LoadDefinition(fixture(QStringLiteral("ghosts/kiri/kiri.txt"))));
  // A definition without a sakura line is refused. The failed load also drops the earlier kiri
  // load, so the label, path, view and save button return to their empty state.
  const QString bad = home.write(QStringLiteral("bad.txt"), QStringLiteral("PLG3\nunyu=うに\n0:0\n"));
  EXPECT_FALSE(f.LoadDefinition(bad));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("PLG3のフォーマットで書かれた定義ファイルではありません。"));
  EXPECT_EQ(boxes[0].title, QStringLiteral("Loading"));
  EXPECT_EQ(f.lblFileName->text(), QStringLiteral(" --- "));
  EXPECT_TRUE(f.loadedPath().isEmpty());
  EXPECT_FALSE(f.picView->isVisibleTo(&f));
  EXPECT_FALSE(f.cmdSavePrint->isEnabled());
}

TEST_F(TablinoForm, SavesThePagesAndListsThem) {
  frmMain f;
  ASSERT_TRUE(f.LoadDefinition(fixture(QStringLiteral("ghosts/kiri/kiri_yoru.txt"))));
  // Command2_Click opens the options frame and saving closes it. With optPrint[0] the page is
  // written into the home folder, and the box reports it: kiri_yoru's 4 rows give a page 4 * 66 +
  // 45 = 309 pixels high.
  f.Command2_Click();
  EXPECT_TRUE(f.frameOpt->isVisibleTo(&f));
  f.optPrint[0]->setChecked(true);
  f.cmdSavePrint_Click();
  EXPECT_FALSE(f.frameOpt->isVisibleTo(&f));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, home.file(QStringLiteral("surfaceCard1.bmp")) + QStringLiteral("\nを出力しました｡"));
  EXPECT_EQ(boxes[0].title, f.windowTitle());
  EXPECT_EQ(QImage(home.file(QStringLiteral("surfaceCard1.bmp")), "BMP").size(), QSize(502, 4 * 66 + 45));
}

TEST_F(TablinoForm, OptionsFrameTogglesAndModesApplyAtTheNextLoad) {
  frmMain f;
  home.write(QStringLiteral("h.txt"), QStringLiteral("PLG3\nsakura=h,unyu=u\nsurfacefile=h.png\n0:0\n10:1\n100:1\n101:1\n250:1\n"));
  QImage sheet(96, 64, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  sheet.save(home.file(QStringLiteral("h.png")), "PNG");
  ASSERT_TRUE(f.LoadDefinition(home.file(QStringLiteral("h.txt"))));
  EXPECT_EQ(f.rowCount(), 3);  // blocks: 0-19, then 100-104 and 250-254 share a row
  f.Command2_Click();
  EXPECT_TRUE(f.frameOpt->isVisibleTo(&f));
  // A new mode changes nothing while the current table stays shown; the row count only moves at
  // the next load.
  f.optSufLoad[2]->setChecked(true);
  f.show();
  f.grab().save(testing_support::outputPath(QStringLiteral("tablino_window_options.png")), "PNG");
  EXPECT_EQ(f.rowCount(), 3);
  // Reloading applies the new mode, here giving one row more, and closes the options frame.
  f.cmdReload_Click();
  EXPECT_FALSE(f.frameOpt->isVisibleTo(&f));
  EXPECT_EQ(f.rowCount(), 4);
  // From closed, a first click opens the frame and a second closes it again.
  f.Command2_Click();
  f.Command2_Click();
  EXPECT_FALSE(f.frameOpt->isVisibleTo(&f));
}

TEST_F(TablinoForm, ReloadOfAVanishedFileDisablesReloadAndSave) {
  frmMain f;
  const QString path = home.file(QStringLiteral("kiri.txt"));
  ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("ghosts/kiri/kiri.txt")), path));
  ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("ghosts/kiri/kiri.png")), home.file(QStringLiteral("kiri.png"))));
  ASSERT_TRUE(f.LoadDefinition(path));
  // The file vanishes after a good load, so reloading fails without any box and disables both
  // buttons.
  QFile::remove(path);
  f.cmdReload_Click();
  EXPECT_FALSE(f.cmdReload->isEnabled());
  EXPECT_FALSE(f.cmdSavePrint->isEnabled());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TablinoForm, DropTakesOneFileOnly) {
  frmMain f;
  f.show();
  // Two paths in one drop are refused with a box, and nothing loads.
  f.DropFiles({fixture(QStringLiteral("ghosts/kiri/kiri.txt")), fixture(QStringLiteral("ghosts/kiri/kiri_yoru.txt"))});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("１個のファイルを入れてください。"));
  EXPECT_EQ(boxes[0].title, QStringLiteral("Tablino"));
  EXPECT_TRUE(f.loadedPath().isEmpty());

  // A real drop event on the file name label.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(fixture(QStringLiteral("ghosts/kiri/kiri.txt")))});
  // The label must accept the drag enter before the drop is delivered; both events go straight to
  // lblFileName.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(f.lblFileName, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(f.lblFileName, &drop);
  EXPECT_EQ(f.loadedPath(), fixture(QStringLiteral("ghosts/kiri/kiri.txt")));
}

TEST_F(TablinoForm, LoadButtonUsesTheOpenFileDialog) {
  frmMain f;
  frmMain::openFileDialog = [](QWidget*) { return fixture(QStringLiteral("ghosts/kiri/kiri.txt")); };
  f.cmdLoad->click();
  EXPECT_EQ(f.loadedPath(), fixture(QStringLiteral("ghosts/kiri/kiri.txt")));
  // An empty answer, as from a cancelled dialog, leaves the file that was already loaded in place.
  frmMain::openFileDialog = [](QWidget*) { return QString(); };
  f.cmdLoad->click();
  EXPECT_EQ(f.loadedPath(), fixture(QStringLiteral("ghosts/kiri/kiri.txt")));
}
