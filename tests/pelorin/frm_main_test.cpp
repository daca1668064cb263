// The main window as a person sees it: its layout for the designs, a script played into it on a
// clock driven tick by tick, and screenshots of the results in the build folder.
#include <gtest/gtest.h>

#include <QApplication>

#include "pelorin/playback/balloon.h"
#include "pelorin/playback/play_state.h"
#include "pelorin/playback/playback.h"
#include "pelorin/playback/surface.h"
#include "pelorin/playback/window_position.h"
#include "pelorin/shell/frm_main.h"
#include "platform/screen.h"
#include "platform/suite_folder.h"
#include "playback_test_support.h"

namespace {

class MainWindow : public playback_testing::PlaybackFixture {
 protected:
  void SetUp() override {
    PlaybackFixture::SetUp();
    platform::setSuiteFolder(home.path());
    mdlPlayback::ResetPlayback();
    mdlWindowPos::ResetState();
    window = std::make_unique<frmMain>();
    record = mdlSettings::WindowDefaults();
  }
  void TearDown() override {
    window.reset();
    mdlPlayback::ResetPlayback();
    mdlWindowPos::ResetState();
    mdlWindowPos::SetRecord(nullptr);
    mdlBalloon::ResetBalloons();
    mdlSurface::ResetSurfaces();
    PlaybackFixture::TearDown();
  }


  void start() {
    window->StartUp(&record);
    QCoreApplication::processEvents();
  }


  void screenshot(const QString& name) { window->grab().save(testing_support::outputPath(name)); }

  testing_support::TempHome home;
  mdlSettings::WindowRecord record;
  std::unique_ptr<frmMain> window;
};

TEST_F(MainWindow, DefaultDesignHasTheKnownFigures) {
  start();
  EXPECT_EQ(window->picBal[0]->size(), QSize(230, 60));
  EXPECT_EQ(window->picSuf[0]->size(), QSize(50, 66));
  EXPECT_EQ(window->picSuf[1]->size(), QSize(50, 50));
  EXPECT_EQ(window->Design().FrameMargin, 4);
  // The window is 4 pixels wider and taller than the view it holds.
  EXPECT_EQ(window->size(), window->picView->size() + QSize(4, 4));
  // The two-row arrangement: the unyu balloon's bottom is the lowest of all four pictures.
  const int bottom = window->picBal[1]->geometry().bottom();
  for (PictureBox* p : {window->picSuf[0], window->picSuf[1], window->picBal[0]}) EXPECT_LE(p->geometry().bottom(), bottom);
  EXPECT_EQ(window->picSuf[1]->geometry().bottom(), bottom - 1);
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kReady);
  EXPECT_TRUE(window->SlidAway());
}

TEST_F(MainWindow, PlaysAScriptIntoItsBalloonsAndSurfaces) {
  start();
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[5]こんにちは、Pelorinです。\\w4\\n\\URL[http://example.org/]\\u\\s[11]よろしゅう。\\e"),
                           QStringLiteral("tester"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  EXPECT_FALSE(window->SlidAway());
  ASSERT_TRUE(runUntil(mdlPlayState::kWait));
  EXPECT_EQ(mdlSurface::State().Surface[0], 5);
  EXPECT_EQ(mdlSurface::State().Surface[1], 11);
  EXPECT_TRUE(window->picView->isVisible());
  EXPECT_EQ(mdlBalloon::State(1).column, 12);
  // Text in the side colour stands in the first cells of the sakura balloon.
  const QImage& img = window->picBal[0]->image();
  int textPixels = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 60; ++x) textPixels += img.pixelColor(x, y) == window->Colours().SideTextColor[0];
  EXPECT_GT(textPixels, 20);
  screenshot(QStringLiteral("window-default.png"));
}

TEST_F(MainWindow, DesignsSwitchFromCode) {
  settings([](auto& s) { s.HideViewOnUnhide = false; });
  record.Hideing = false;
  start();
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[0]デザインの見本です。\\u\\s[10]ほな。\\e"), QStringLiteral("t"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kReady, 60000) && runUntil(mdlPlayState::kRun) && runUntil(mdlPlayState::kReady));

  window->mnuDesignPreset_Click(3);  // スマート: one row
  EXPECT_TRUE(window->Design().WideLayout);
  EXPECT_EQ(window->picSuf[1]->y(), window->picBal[0]->y());
  EXPECT_GT(window->picBal[1]->x(), window->picSuf[1]->x());
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[8]横に並べました。\\u\\s[11]広いな。\\e"), QStringLiteral("t"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kRun) && runUntil(mdlPlayState::kReady));
  screenshot(QStringLiteral("window-smart.png"));

  window->SwitchActiveDesign(true);
  EXPECT_TRUE(window->ActiveDesignOn());
  EXPECT_EQ(mdlBalloon::State(0).BalloonCols, 48);
  EXPECT_EQ(mdlBalloon::State(0).BalloonHalfLines, 20);
  window->SwitchActiveDesign(false);
  EXPECT_EQ(mdlBalloon::State(0).BalloonCols, 36);

  window->mnuFullSizeMode_Click();
  EXPECT_TRUE(window->FullWindowMode());
  window->SwitchActiveDesign(true);
  EXPECT_FALSE(window->ActiveDesignOn());
  EXPECT_EQ(mdlBalloon::State(0).BalloonCols, 40);
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[5]全画面モードで表示しています。\\e"), QStringLiteral("t"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kRun) && runUntil(mdlPlayState::kWait));
  screenshot(QStringLiteral("window-full.png"));
  window->mnuFullSizeMode_Click();
  EXPECT_FALSE(window->FullWindowMode());
  EXPECT_EQ(window->picBal[0]->width(), 230);
}

TEST_F(MainWindow, RegisteredGhostShowsItsOwnSheet) {
  loadSampleGhosts();
  start();
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[0]キリです。\\u\\s[10]ぽこや。\\e"), QStringLiteral("t"), QStringLiteral(u"霧島キリ,ぽこ"));
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  EXPECT_EQ(mdlSurface::State().CurrentGhost, 2);
  EXPECT_GT(mdlSurface::State().SurfaceSlot, 0);
  ASSERT_TRUE(runUntil(mdlPlayState::kWait));
  screenshot(QStringLiteral("window-kiri.png"));
}

TEST_F(MainWindow, QuicklyEndPlaysTheQuitTalk) {
  start();
  bool exited = false;
  // The quit ends the run from the event loop; here it only has to reach the shutdown.
  mdlSSTP::SendLocalScript(QStringLiteral(u"あいうえおかきくけこ"), QStringLiteral("t"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  window->QuicklyEnd();
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kWait);
  EXPECT_TRUE(mdlSSTP::RefuseSstp());
  for (int i = 0; i < 400 && !exited; ++i) {
    run(5);
    exited = !window->timeMainTimer->isActive() && mdlPlayState::PlayState() != mdlPlayState::kRun;
  }
  EXPECT_TRUE(exited);
}

}  // namespace
