// The main window as a person sees it: its layout for the designs, a script played into it on a
// clock driven tick by tick, and screenshots of the results in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>

#include "pelorin/ghosts/fmo_publisher.h"
#include "pelorin/log/log_buf.h"
#include "pelorin/playback/balloon.h"
#include "pelorin/playback/playback.h"
#include "pelorin/playback/surface.h"
#include "pelorin/playback/window_position.h"
#include "pelorin/settings_dialog/frm_setting.h"
#include "pelorin/shell/frm_main.h"
#include "pelorin/state/play_state.h"
#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/window_endpoint.h"
#include "platform/screen.h"
#include "platform/suite_folder.h"
#include "shared/fmo_text.h"
#include "playback_test_support.h"

namespace {

// Plays real scripts into an frmMain. The override of engine() makes the fixture's run helpers
// drive this window's playback engine.
class MainWindow : public playback_testing::PlaybackFixture {
 protected:
  // The suite folder points at a temporary home before the window is built. record starts at the
  // defaults, and tests may change it before start().
  void SetUp() override {
    PlaybackFixture::SetUp();
    platform::setSuiteFolder(home.path());
    window = std::make_unique<frmMain>();
    record = mdlSettings::WindowDefaults();
  }
  // Balloon and surface state is global, so it is reset after the window is gone and the next test
  // starts with none.
  void TearDown() override {
    window.reset();
    mdlBalloon::ResetBalloons();
    mdlSurface::ResetSurfaces();
    PlaybackFixture::TearDown();
  }


  // The whole start-up; the boot talk it queues is dropped so that each test plays its own.
  void start() {
    // startup stays a member because Form_Load keeps it. Menu actions later write into
    // startup.window, as the speed test reads.
    startup.window = record;
    startup.hoursSinceSave = 0;
    startup.savePath = home.file(QStringLiteral("pl-set.ini"));
    QString error;
    ASSERT_TRUE(window->Form_Load(&startup, &error)) << error.toStdString();
    queue.ClearTimeCritical();
    // Lets events queued during loading run before the test acts.
    QCoreApplication::processEvents();
  }


  mdlPlayback::PlaybackEngine& engine() override { return window->Engine(); }

  void screenshot(const QString& name) { window->grab().save(testing_support::outputPath(name)); }

  sstp_testing::RuntimeDir runtime;
  testing_support::TempHome home;
  mdlSettings::WindowRecord record;
  mdlSettings::StartupSettings startup;
  std::unique_ptr<frmMain> window;
};

TEST_F(MainWindow, DefaultDesignHasTheKnownFigures) {
  start();
  // The default design's balloon and surface sizes in pixels, with a frame margin of 4.
  EXPECT_EQ(window->picBal[0]->size(), QSize(230, 60));
  EXPECT_EQ(window->picSuf[0]->size(), QSize(50, 66));
  EXPECT_EQ(window->picSuf[1]->size(), QSize(50, 50));
  EXPECT_EQ(window->Design().FrameMargin, 4);
  // The window is 4 pixels wider and taller than the view it holds.
  EXPECT_EQ(window->size(), window->picView->size() + QSize(4, 4));
  // The two-row arrangement: the unyu balloon's bottom is the lowest of all four pictures.
  const int bottom = window->picBal[1]->geometry().bottom();
  for (PictureBox* p : {window->picSuf[0], window->picSuf[1], window->picBal[0]}) EXPECT_LE(p->geometry().bottom(), bottom);
  // The unyu surface ends one pixel above the unyu balloon.
  EXPECT_EQ(window->picSuf[1]->geometry().bottom(), bottom - 1);
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kReady);
  // The view is slid away at start and comes back once a script runs, as the next test checks.
  EXPECT_TRUE(window->SlidAway());
  // Until a script arrives the footer carries the version.
  EXPECT_TRUE(window->lblFooter->text().startsWith(QStringLiteral(" PELORIN Ver. R")));
  screenshot(QStringLiteral("window-start.png"));
}

TEST_F(MainWindow, PlaysAScriptIntoItsBalloonsAndSurfaces) {
  start();
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[5]こんにちは、Pelorinです。\\w4\\n\\URL[http://example.org/]\\u\\s[11]よろしゅう。\\e"),
                           QStringLiteral("tester"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  EXPECT_FALSE(window->SlidAway());
  ASSERT_TRUE(runUntil(mdlPlayState::kWait));
  // The surfaces follow the \s tags of the script: 5 on the sakura side and 11 on the unyu side.
  EXPECT_EQ(mdlSurface::State().Surface[0], 5);
  EXPECT_EQ(mdlSurface::State().Surface[1], 11);
  EXPECT_TRUE(window->picView->isVisible());
  // Each full-width character takes two columns, so the six characters of the unyu line leave its
  // balloon at column 12.
  EXPECT_EQ(mdlBalloon::State(1).column, 12);
  // Text in the side colour stands in the first cells of the sakura balloon.
  const QImage& img = window->picBal[0]->image();
  int textPixels = 0;
  // Counts pixels in the sakura side's text colour in the top-left 60 by 14 of the balloon; more
  // than 20 means text was drawn there.
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 60; ++x) textPixels += img.pixelColor(x, y) == window->Colours().SideTextColor[0];
  EXPECT_GT(textPixels, 20);
  screenshot(QStringLiteral("window-default.png"));
}

// On a screen scaled by 2 the balloon's text has edges finer than the 2x2 blocks of a picture
// drawn at half resolution and doubled, while the balloon keeps its columns and lines.
TEST_F(MainWindow, BalloonTextIsSharpOnAScaledScreen) {
  // The scale factor has to be set before the application starts, so the test reruns itself in a
  // child process. The parent checks its exit code and that the single test passed.
  if (!testing_support::inRerun()) {
    QProcessEnvironment scaled;
    scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const testing_support::ChildRun run = testing_support::rerunThisTest(scaled);
    EXPECT_EQ(run.exitCode, 0) << "at QT_SCALE_FACTOR=2:\n" << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << run.output.toStdString();
    return;
  }
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
  start();
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[5]こんにちは、Pelorinです。\\u\\s[11]よろしゅう。\\e"), QStringLiteral("tester"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kWait));
  EXPECT_EQ(window->picBal[0]->scaleWidth(), 228);
  EXPECT_EQ(mdlBalloon::State(1).column, 12);
  const QImage shot = window->picBal[0]->grab().toImage();
  // A grab at device pixel ratio 2 gives an image twice the widget's logical size.
  ASSERT_EQ(shot.size(), window->picBal[0]->size() * 2);
  screenshot(QStringLiteral("window-scale2.png"));
  int fine = 0;
  // Walks 2x2 device-pixel blocks over the same 60 by 14 logical area. A doubled half-resolution
  // picture would make every block one colour, so blocks with differing pixels show finer edges.
  for (int y = 2; y + 1 < 28; y += 2)
    for (int x = 2; x + 1 < 120; x += 2) {
      const QRgb a = shot.pixel(x, y);
      fine += shot.pixel(x + 1, y) != a || shot.pixel(x, y + 1) != a || shot.pixel(x + 1, y + 1) != a;
    }
  EXPECT_GT(fine, 20);
}

TEST_F(MainWindow, DesignsSwitchFromCode) {
  settings([](auto& s) { s.HideViewOnUnhide = false; });
  record.Hideing = false;
  start();
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[0]デザインの見本です。\\u\\s[10]ほな。\\e"), QStringLiteral("t"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kReady, 60000) && runUntil(mdlPlayState::kRun) && runUntil(mdlPlayState::kReady));

  window->mnuDesignPreset_Click(3);  // スマート: one row
  EXPECT_TRUE(window->Design().WideLayout);
  // In one row, the unyu surface stands level with the sakura balloon and the unyu balloon lies to
  // its right.
  EXPECT_EQ(window->picSuf[1]->y(), window->picBal[0]->y());
  EXPECT_GT(window->picBal[1]->x(), window->picSuf[1]->x());
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[8]横に並べました。\\u\\s[11]広いな。\\e"), QStringLiteral("t"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kRun) && runUntil(mdlPlayState::kReady));
  screenshot(QStringLiteral("window-smart.png"));

  window->SwitchActiveDesign(true);
  EXPECT_TRUE(window->ActiveDesignOn());
  // The active design enlarges the balloon to 48 columns and 20 half lines. Turning it off returns
  // to the preset's 36 columns.
  EXPECT_EQ(mdlBalloon::State(0).BalloonCols, 48);
  EXPECT_EQ(mdlBalloon::State(0).BalloonHalfLines, 20);
  window->SwitchActiveDesign(false);
  EXPECT_EQ(mdlBalloon::State(0).BalloonCols, 36);

  window->mnuFullSizeMode_Click();
  EXPECT_TRUE(window->FullWindowMode());
  window->SwitchActiveDesign(true);
  // In full-size mode the active design cannot be turned on, and the balloon holds 40 columns.
  EXPECT_FALSE(window->ActiveDesignOn());
  EXPECT_EQ(mdlBalloon::State(0).BalloonCols, 40);
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[5]全画面モードで表示しています。\\e"), QStringLiteral("t"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kRun) && runUntil(mdlPlayState::kWait));
  screenshot(QStringLiteral("window-full.png"));
  window->mnuFullSizeMode_Click();
  EXPECT_FALSE(window->FullWindowMode());
  // Leaving full-size mode gives back the 230-pixel balloon.
  EXPECT_EQ(window->picBal[0]->width(), 230);
}

TEST_F(MainWindow, RegisteredGhostShowsItsOwnSheet) {
  // The fixture ghost file registers the pair named in IfGhost below, so their own surfaces are
  // used.
  settings([](auto& s) { s.GhostSettingFile = testing_support::fixture(QStringLiteral("ghost.txt")); });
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
  // Stops the current playback at once: the state becomes wait, and further SSTP requests are
  // refused.
  window->QuicklyEnd();
  EXPECT_EQ(mdlPlayState::PlayState(), mdlPlayState::kWait);
  EXPECT_TRUE(mdlSSTP::RefuseSstp());
  // Gives the quit talk up to 400 runs of 5 to stop the main timer, outside the run state.
  for (int i = 0; i < 400 && !exited; ++i) {
    run(5);
    exited = !window->timeMainTimer->isActive() && mdlPlayState::PlayState() != mdlPlayState::kRun;
  }
  EXPECT_TRUE(exited);
}

TEST_F(MainWindow, MenuActionsSetTheirMarksAndTalk) {
  start();
  window->mnuSpeed_Click(4);
  EXPECT_EQ(startup.window.MsgSpeedID, 4);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(window->mnuSpeed[i]->isChecked(), i == 4);
  // Speed choice 4 sets the engine to 3 characters per step. Each menu change queues a spoken
  // confirmation in the time-critical slot.
  EXPECT_EQ(engine().State().CharsPerStep, 3);
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.contains(QStringLiteral(u"メッセージの表示速度を変更しました。")));
  window->mnuAfterWait_Click(0);
  EXPECT_TRUE(window->mnuAfterWait[0]->isChecked());
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.contains(QStringLiteral(u"ゼロ秒や。")));
  window->mnuHide_Click(1);
  // Hide choice 1 clears the Hideing flag and moves the check mark from choice 0.
  EXPECT_FALSE(startup.window.Hideing);
  EXPECT_TRUE(window->mnuHide[1]->isChecked());
  EXPECT_FALSE(window->mnuHide[0]->isChecked());
  // The "オリジナル" choices are offered only with that preset.
  EXPECT_FALSE(window->mnuDesignColTpc->menuAction()->isEnabled());
  window->mnuDesignPreset_Click(0);
  EXPECT_TRUE(window->mnuDesignPreset[0]->isChecked());
  EXPECT_TRUE(window->mnuDesignColTpc->menuAction()->isEnabled());
  window->mnuDesignCol_Click(0);
  // Column choice 0 of the original preset sets the sakura balloon to 24 columns.
  EXPECT_EQ(mdlBalloon::State(0).BalloonCols, 24);
  EXPECT_TRUE(window->mnuDesignCol[0]->isChecked());
}

TEST_F(MainWindow, QuietModeHoldsScriptsUntilAClickAsksForOne) {
  start();
  window->mnuQuiet_Click();
  EXPECT_TRUE(window->mnuQuiet->isChecked());
  // The quiet item's caption carries the number of held scripts.
  EXPECT_EQ(window->mnuQuiet->text(), QStringLiteral(u"黙ってて [ 0 Items]"));
  EXPECT_TRUE(window->mnuReadNextItem->isVisible());
  EXPECT_FALSE(window->mnuPlayBack->isVisible());
  mdlSSTP::SendLocalScript(QStringLiteral(u"ひとつめ"), QStringLiteral("a"), QString());
  mdlSSTP::SendLocalScript(QStringLiteral(u"ふたつめ"), QStringLiteral("b"), QString());
  run(400);
  // Both scripts stay queued, because quiet mode holds them.
  EXPECT_EQ(queue.GetQueueCount(), 2);
  // A click on the window background with ClickToNext plays exactly one of them.
  window->BackgroundClick(Qt::LeftButton);
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  ASSERT_TRUE(runUntil(mdlPlayState::kReady));
  run(400);
  EXPECT_EQ(queue.GetQueueCount(), 1);
  // One click plays only the oldest held script, the one sent by "a", and leaves one in the queue.
  EXPECT_EQ(engine().State().LastSender, QStringLiteral("a"));
  window->mnuQuiet_Click();
  EXPECT_EQ(window->mnuQuiet->text(), QStringLiteral(u"黙ってて"));
  EXPECT_FALSE(window->mnuReadNextItem->isVisible());
}

TEST_F(MainWindow, PlayBackReplaysOlderScriptsOneByOne) {
  start();
  for (const char16_t* s : {u"いち", u"に", u"さん"}) mdlSSTP::SendLocalScript(QString::fromUtf16(s), QStringLiteral("t"), QString());
  queue.BreakSstpQueue();
  const char16_t* expected[] = {u"さん", u"に", u"いち"};
  for (int i = 0; i < 3; ++i) {
    window->mnuPlayBack_Click();
    // Each click replays the next older script and shows the number of the one after it.
    EXPECT_EQ(window->mnuPlayBack->text(), QStringLiteral(u"プレイバック → %1").arg(i + 2));
    EXPECT_TRUE(window->mnuPlayBack->isChecked());
    EXPECT_TRUE(queue.TimeCriticalSlot().Script.startsWith(QString::fromUtf16(expected[i])));
  }
  // Nothing older: the viewer says so and the counter starts again.
  for (int i = 0; i < 60 && window->mnuPlayBack->text() != QStringLiteral(u"プレイバック"); ++i) window->mnuPlayBack_Click();
  EXPECT_EQ(window->mnuPlayBack->text(), QStringLiteral(u"プレイバック"));
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.contains(QStringLiteral(u"前のデータがありません。")));
}

TEST_F(MainWindow, EndFromTheMenuSavesAndWithdraws) {
  start();
  window->mnuEnd_Click();
  EXPECT_TRUE(mdlSSTP::RefuseSstp());
  // Gives the end sequence up to 6000 runs of 5 to stop the main timer, after which the settings
  // file must exist and no Sakura block must remain.
  for (int i = 0; i < 6000 && window->timeMainTimer->isActive(); ++i) run(5);
  EXPECT_FALSE(window->timeMainTimer->isActive());
  EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("pl-set.ini"))));
  EXPECT_FALSE(platform::readFmoBlock(QStringLiteral("Sakura"), fmoText::isEmptyBlock).has_value());
}

TEST_F(MainWindow, RequestsThroughTheEndpointReachTheLogAndPlay) {
  start();
  platform::WindowEndpoint client([](const platform::WindowMessage&) { return int64_t{1}; });
  ASSERT_TRUE(client.isOpen());
  // The request says Shift_JIS, so its text is converted to code page 932 before it is sent.
  const QByteArray request = platform::toCp932(
      QStringLiteral("SEND SSTP/1.4\r\nSender: tester\r\nScript: \\h\\s[5]とどきました。\\e\r\nHWnd: %1\r\nCharset: Shift_JIS\r\n\r\n")
          .arg(client.handle()));
  // The window answers 1, and it logs the request before any playback runs.
  EXPECT_EQ(platform::sendCopyData(window->Handle(), client.handle(), mdlSSTP::kSstpDwData, request), 1);
  EXPECT_EQ(mdlLogBuf::LogCount(), 1);
  EXPECT_EQ(mdlLogBuf::OlderLogEntry(0)->Sender, QStringLiteral("tester"));
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  ASSERT_TRUE(runUntil(mdlPlayState::kWait));
  EXPECT_EQ(mdlSurface::State().Surface[0], 5);
  // The seven full-width characters leave the sakura balloon at column 14.
  EXPECT_EQ(mdlBalloon::State(0).column, 14);
}

// What other programs send the window besides requests reaches the window's own operations.
TEST_F(MainWindow, WindowMessagesThroughTheEndpointReachTheWindow) {
  // With this setting a change message counts as an SSP report and queues a report talk.
  settings([](mdlSettings::SettingsRecord& s) { s.RefreshFMOonSSP = true; });
  start();
  const int reports = mdlFMO::SspReportCount();
  EXPECT_EQ(platform::sendWindowMessage(window->Handle(), platform::registeredMessage(QStringLiteral("Sakura"), mdlSSTP::kFmoChanged)), 0);
  EXPECT_EQ(mdlFMO::SspReportCount(), reports + 1);
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.contains(QStringLiteral(u"FMO更新"))) << "the report talk";

  // Moved by its body: the new place is taken, and a playback paused for the drag goes on.
  engine().State().DragPause = true;
  // A move command must clear the drag pause so that playback continues.
  EXPECT_EQ(platform::sendWindowMessage(window->Handle(), platform::plainMessage(mdlSSTP::kWmSysCommand, mdlSSTP::kScMove, 0)), 0);
  EXPECT_FALSE(engine().State().DragPause);

  // Closed: the program winds down through its quit talk.
  EXPECT_EQ(platform::sendWindowMessage(window->Handle(), platform::plainMessage(mdlSSTP::kWmSysCommand, mdlSSTP::kScClose, 0)), 0);
  // A close command queues the quit script in place of other talk and refuses further requests.
  EXPECT_EQ(queue.TimeCriticalSlot().Script, QStringLiteral("\\e\\-\\-\\e"));
  EXPECT_TRUE(mdlSSTP::RefuseSstp());
}

}  // namespace

// The settings dialog counts what the playback of this window has played.
TEST_F(MainWindow, SettingsDialogShowsThePlaybackCount) {
  // No start() is run here. The menu opens the dialog as a child of the window, and the dialog is
  // found among the window's children.
  window->mnuCallDialog_Click();
  auto* dialog = window->findChild<frmSetting*>();
  ASSERT_NE(dialog, nullptr);
  engine().State().PlayCount = 7;
  // The timer slot is called directly so that the label reads the engine's play count without
  // waiting for a tick.
  dialog->Timer_Timer();
  EXPECT_EQ(dialog->lblSSTPCnt->text(), QStringLiteral(u"再生したSSTP数： 7."));
  dialog->close();
}
