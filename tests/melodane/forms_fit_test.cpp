// Every text of Melodane's windows has the room it needs, on every panel of the player.
#include "melodane/frm_dir_opt.h"
#include "melodane/frm_main.h"

#include "melodane/player_fixture.h"
#include "text_fit.h"

namespace {

// Uses the Melodane player fixture, which supplies the player, the temporary home and at().
class TextFits : public melodane_testing::PlayerTest {};

TEST_F(TextFits, EveryMelodaneForm) {
  textFit::alsoOnJapaneseDesktop();
  const QString song = home.write("song.txt", melodane_testing::kLyrics);
  QStringList problems;
  {
    frmMain w(player);
    w.Form_Load(song);
    // At 2600 ms a lyric line is running, so the checks measure real text rather than empty
    // labels.
    at(2600);
    w.SetExpanded(false);
    problems += textFit::check(&w, QStringLiteral("melodane-compact"));
    w.SetExpanded(true);
    // Panels 0 to 4 are checked in the expanded window, and each check is labelled with its index.
    for (int i = 0; i < 5; ++i) {
      w.optView_Click(i);
      problems += textFit::check(&w, QStringLiteral("melodane-panel-%1").arg(i));
    }
    w.hide();
  }
  {
    frmDirOpt d;
    problems += textFit::check(&d, QStringLiteral("melodane-lyrics-folders"));
    d.hide();
  }
  // Problems are collected across all forms first, so a single run reports every misfit, one per
  // line.
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
