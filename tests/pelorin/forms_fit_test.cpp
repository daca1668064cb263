// Every text of Pelorin's windows has the room it needs: the main window with a script played,
// every page of the settings dialog, the log, the ghost chooser and the title dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>

#include "pelorin/log/frm_log.h"
#include "pelorin/log/log_buf.h"
#include "pelorin/playback/balloon.h"
#include "pelorin/playback/surface.h"
#include "pelorin/settings_dialog/frm_setting.h"
#include "pelorin/shell/frm_main.h"
#include "pelorin/shell/frm_sel_ghost.h"
#include "pelorin/shell/frm_title_dialog.h"
#include "pelorin/state/play_state.h"
#include "platform/suite_folder.h"
#include "playback_test_support.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "text_fit.h"

namespace {

class TextFits : public playback_testing::PlaybackFixture {
 protected:
  void TearDown() override {
    window.reset();
    mdlBalloon::ResetBalloons();
    mdlSurface::ResetSurfaces();
    mdlLogBuf::ClearLog();
    mdlLogBuf::SetLogWindowOpen(false);
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
    PlaybackFixture::TearDown();
  }
  mdlPlayback::PlaybackEngine& engine() override { return window->Engine(); }

  sstp_testing::RuntimeDir runtime;
  testing_support::TempHome home;
  mdlSettings::StartupSettings startup;
  std::unique_ptr<frmMain> window;
};

TEST_F(TextFits, EveryPelorinForm) {
  textFit::alsoOnJapaneseDesktop();
  platform::setSuiteFolder(home.path());
  mdlLogBuf::Install();
  QStringList problems;

  window = std::make_unique<frmMain>();
  startup.window = mdlSettings::WindowDefaults();
  startup.hoursSinceSave = 0;
  startup.savePath = home.file(QStringLiteral("pl-set.ini"));
  QString error;
  ASSERT_TRUE(window->Form_Load(&startup, &error)) << error.toStdString();
  queue.ClearTimeCritical();
  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[5]こんにちは、Pelorinです。\\u\\s[11]よろしゅう。\\e"), QStringLiteral("tester"), QString());
  ASSERT_TRUE(runUntil(mdlPlayState::kRun));
  ASSERT_TRUE(runUntil(mdlPlayState::kWait));
  // The header and footer bands are three frame margins (12 pixels) tall by the window design;
  // their font's line is 13 (ascent and descent rounded up apart). Only that one pixel is let go.
  const QRegularExpression bandPixel(QStringLiteral("lbl(Header|Footer) .* needs (\\d+)x13 but has \\2x12$"));
  for (const QString& p : textFit::check(window.get(), QStringLiteral("pelorin-main")))
    if (!bandPixel.match(p).hasMatch()) problems << p;

  {
    frmSetting settings;
    problems += textFit::check(&settings, QStringLiteral("pelorin-settings-user"));
    // The other pages are reached through expert mode, which sizes the dialog to the largest.
    settings.chkExpertMode->click();
    settings.cmdApply->click();
    for (int i = 0; i < 4; ++i) {
      settings.optSet[i]->click();
      problems += textFit::check(&settings, QStringLiteral("pelorin-settings-%1").arg(i));
    }
    settings.hide();
  }
  {
    frmLog log(window.get());
    problems += textFit::check(&log, QStringLiteral("pelorin-log"));
    log.hide();
  }
  {
    mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
    home.write(QStringLiteral("Ghost/long.txt"), QStringLiteral(u"PLG3:Pelorin-Ghost for Ver.3\nsakura=とても長い名前のゴーストさん\n"
                                                               u"unyu=その相方のうにゅうさん\ncraftman=Someone with a long name\n0-11:*\n"));
    mdlGhostList::LoadGhostList(home.write(QStringLiteral("ghost.txt"), QStringLiteral("GHOST,x,,\"Ghost\\long.txt\"\n/EOF\n")));
    frmSelGhost chooser;
    chooser.FillGhostList();
    chooser.cmbGhostList->setCurrentIndex(chooser.cmbGhostList->count() - 1);
    problems += textFit::check(&chooser, QStringLiteral("pelorin-ghost-chooser"));
    chooser.hide();
  }
  {
    frmTitleDialog title;
    problems += textFit::check(&title, QStringLiteral("pelorin-title"));
    title.hide();
  }
  window->hide();
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
