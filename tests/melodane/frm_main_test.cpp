/*
 * Tests the main player window against the fixture's SongPlayer. Covered here are loading songs,
 * the caption and ghost box, option boxes feeding PlayerOptions, the pause box and time bar, the
 * playlist buttons and list file, settings saved on close, the click recorder, and captions per
 * song kind. Also covered are unplayable files, the file dialog and drops, and the compact and
 * expanded layouts. at() moves the fixture's clock. boxes collects message-box texts, and
 * kiri.received holds what that ghost was sent.
 */
#include "melodane/frm_main.h"

#include "melodane/player_fixture.h"

#include <QDir>
#include <QTest>

namespace {

using namespace melodane_testing;

using Player = PlayerTest;

TEST_F(Player, WindowShowsTheSongItPlays) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w(player);
  w.Form_Load(song);
  ASSERT_TRUE(player.Playing());
  // The caption is the lyrics title after "・", followed by " - [Melodane]". The ghost box takes
  // the lyrics' IfGhost text.
  EXPECT_EQ(w.windowTitle(), QStringLiteral("・テストの歌(アカペラ) - [Melodane]"));
  EXPECT_EQ(w.cmbGhost->currentText(), QStringLiteral("霧島キリ,ぽこ"));

  at(1);
  ASSERT_FALSE(kiri.received.empty());
  // The first message, sent by 1 ms, carries an IfGhost header equal to the ghost box text.
  EXPECT_EQ(header(kiri.received[0], "IfGhost"), w.cmbGhost->currentText());
  at(2600);
  // By 2600 ms the running text is the third lyric line of kLyrics.
  EXPECT_EQ(w.RunningText(), QStringLiteral("三行目"));

  at(30000);  // the end of the lyrics plus ten seconds
  EXPECT_FALSE(player.Playing());
  // Once the song ends, the time label shows position 0:00 over a length of 0:30.
  EXPECT_EQ(w.lblTime->text(), QStringLiteral("0:00/0:30"));
}

TEST_F(Player, OptionBoxesFeedThePlayer) {
  frmMain w(player);
  // A new window hands its boxes to the player at once.
  EXPECT_FALSE(player.Options().ifGhostOnFile);
  EXPECT_FALSE(player.Options().beQuiet);
  // Form_Load without a song still pushes the box states into the options, which is why both flags
  // turn true here.
  w.Form_Load();
  EXPECT_TRUE(player.Options().ifGhostOnFile);
  EXPECT_TRUE(player.Options().beQuiet);

  w.chkIfghostOnFile->setChecked(false);
  w.chkCngSurface->setChecked(true);
  w.chkQuiet->setChecked(false);
  w.chackSakura->setChecked(false);
  w.chkPLRnd->setChecked(true);
  w.SetExpanded(true);
  w.hscLocalOffset->setValue(4);
  // Each slider step is 50 ms, so 4 steps show as +200, and a positive value carries its sign.
  EXPECT_EQ(w.lblLocalOffset->text(), QStringLiteral("+200"));
  // Item 2 of the ghost box is "もち子,だいふく", as checked below.
  w.cmbGhost->setCurrentIndex(2);
  const SongPlayer::PlayerOptions o = player.Options();
  EXPECT_FALSE(o.ifGhostOnFile);
  EXPECT_TRUE(o.changeSurface);
  EXPECT_FALSE(o.beQuiet);
  EXPECT_FALSE(o.singing);
  EXPECT_TRUE(o.random);
  EXPECT_TRUE(o.startsFromPlaylist);
  EXPECT_EQ(o.offsetSteps, 4);
  EXPECT_EQ(o.ghost, QStringLiteral("もち子,だいふく"));
  // Text typed into the box reaches the options too, not only listed items.
  w.cmbGhost->setEditText(QStringLiteral("誰か,何か"));
  EXPECT_EQ(player.Options().ghost, QStringLiteral("誰か,何か"));

  w.hscLocalOffset->setValue(-4);
  EXPECT_EQ(w.lblLocalOffset->text(), QStringLiteral("-200"));
  // The slider also writes the shared setting in milliseconds, so -4 steps becomes -200.
  EXPECT_EQ(mdlSetting::Get().BaseOffset, -200);
  EXPECT_EQ(player.Options().offsetSteps, -4);
}

TEST_F(Player, PauseBoxAndTimeBarDriveThePlayer) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w(player);
  w.Form_Load(song);
  // 1500 ms in, the song is running, so the pause box has something to pause.
  at(1500);
  w.chkPause->click();
  EXPECT_TRUE(player.Paused());
  w.chkPause->click();
  EXPECT_TRUE(player.Playing());
  // The box follows the player's state, not only clicks made on it.
  player.SetPaused(true);
  EXPECT_TRUE(w.chkPause->isChecked());
  w.cmdPlayStop_Click();  // paused, the button stops
  EXPECT_EQ(player.state(), SongPlayer::State::Stopped);
  EXPECT_FALSE(w.chkPause->isChecked());
  w.chkPause->click();  // at the start there is nothing to pause
  EXPECT_FALSE(w.chkPause->isChecked());
  EXPECT_EQ(player.state(), SongPlayer::State::Stopped);

  // Mouse down only shows the time for the point on the bar. The seek happens on mouse up: 190
  // units of a 30000 ms song is 19000 ms.
  w.picTimeBar_MouseDown(190);
  EXPECT_EQ(w.lblTime->text(), QStringLiteral("0:19"));
  w.picTimeBar_MouseUp(190);  // 19000 ms
  EXPECT_EQ(player.Position(), 19000);
}

TEST_F(Player, PlaylistBackForwardAndTheListFile) {
  // The comma in this name exercises the quoting in the list file.
  const QString a = home.write("a,1.txt", "[00:01]a\n");
  const QString b = home.write("b.txt", "[00:01]b\n");
  const QString c = home.write("c.txt", "[00:01]c\n");
  {
    frmMain w(player);
    w.Form_Load();
    for (const QString& s : {a, b, c}) {
      ASSERT_TRUE(player.LoadSong(s));
      // Each add takes the song that is currently loaded.
      w.cmdAddList_Click();
    }
    // Adding c a second time shows one message and leaves the list unchanged.
    w.cmdAddList_Click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("既に登録されています。")});
    EXPECT_EQ(w.listPlayList->item(0)->text(), QStringLiteral("◆a,1.txt"));

    player.SelectEntry(0);
    EXPECT_EQ(player.SongPath(), a);
    // A song taken from the playlist gets a ◆ caption; a song from the dialog gets □ instead.
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("◆")));
    // Down moves the selected entry a one place later, giving b, a, c, and the selection follows
    // it to row 1.
    w.cmdDownList_Click();
    EXPECT_EQ(player.Playlist(), (QStringList{b, a, c}));
    EXPECT_EQ(w.listPlayList->currentRow(), 1);

    // The end of a song plays the next entry; back within 2 s goes to the one before.
    w.cmdPlayStop_Click();
    // Song a has one lyric at 1 s, so it ends at 11 s, the lyric plus ten seconds. The next entry,
    // c, then starts.
    at(11000);
    EXPECT_EQ(player.SongPath(), c);
    EXPECT_TRUE(player.Playing());
    // Back within 2 s of c's start moves to the entry before it, a.
    w.cmdPW_Click();
    EXPECT_EQ(player.SongPath(), a);
    // Restarting the count from here puts the at(2500) below 2.5 s after a began.
    start = clock.tick;
    at(2500);
    w.cmdPW_Click();  // later, back restarts the song
    EXPECT_EQ(player.SongPath(), a);
    EXPECT_EQ(player.Position(), 0);
    // Forward from a moves to c, the entry after it.
    w.cmdFF_Click();
    EXPECT_EQ(player.SongPath(), c);

    // Delete removes the current entry, c.
    w.cmdDelList_Click();
    EXPECT_EQ(player.Playlist(), (QStringList{b, a}));
    w.close();
  }
  // The file keeps the path with a comma across a restart.
  EXPECT_EQ(home.read("list.txt"), b + "\r\n\"" + a + "\"\r\n");
  SongPlayer restarted;
  frmMain again(restarted);
  again.Form_Load();
  EXPECT_EQ(restarted.Playlist(), (QStringList{b, a}));
}

TEST_F(Player, SettingsReachTheFileAtTheEnd) {
  frmMain w(player);
  w.Form_Load();
  // Quiet and IfGhost-on-file are on by default.
  EXPECT_TRUE(w.chkQuiet->isChecked());
  EXPECT_TRUE(w.chkIfghostOnFile->isChecked());
  w.chkQuiet->click();
  w.chkCngSurface->click();
  // -20 steps is -1000 ms, which is the value expected in the file.
  w.hscLocalOffset->setValue(-20);
  w.close();
  // Close writes every key in a fixed order, with each folder slot as "" when empty.
  EXPECT_EQ(home.readBytes("Melodane.ini"),
            QByteArray("ifGhostOnSong=1\r\nChange6to25Ghost=1\r\nBeQuiet=0\r\nBaseOffset=-1000\r\n"
                       "SongFileDir_0=\"\"\r\nSongFileDir_1=\"\"\r\nSongFileDir_2=\"\"\r\n"));
  SongPlayer restarted;
  frmMain again(restarted);
  again.Form_Load();
  EXPECT_FALSE(again.chkQuiet->isChecked());
  EXPECT_EQ(again.hscLocalOffset->value(), -20);
  EXPECT_EQ(again.lblLocalOffset->text(), QStringLiteral("-1000"));
}

TEST_F(Player, ClickRecorderWritesTagsAndWaits) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w(player);
  w.Form_Load(song);
  // Panel 1 holds the recorder. Focus on cmdCR sends the key presses there.
  w.optView[1]->click();
  w.show();
  w.cmdCR->setFocus();
  at(1234);
  QTest::keyClick(&w, Qt::Key_Z);
  at(2000);
  QTest::keyClick(&w, Qt::Key_X);
  QTest::keyClick(&w, Qt::Key_C);
  // After Z at 1234 ms and X then C at 2000 ms, the record holds the song path, a blank line and
  // one tagged line: a mark at [00:01:10] and a wait of 760.
  EXPECT_EQ(w.txtRec->toPlainText(), song + "\n\n[00:01:10]\\_q\\_w[760]\n");
  w.cmdClear_Click();
  // Clear keeps only the song path line.
  EXPECT_EQ(w.txtRec->toPlainText(), song + "\n");
}

TEST_F(Player, CaptionNamesTheLyrics) {
  home.writeBytes("tone.wav", waveFile(1500));
  home.write("tone.txt", "[00:00.30]a\n[00:01]b\n");
  home.write("song.txt", kLyrics);
  // Only a header is written, so the file loads but has no lyrics.
  home.writeBytes("alone.mid", "MThd");
  struct Case {
    QString song;
    QString caption;
    bool singingOffered;
  };
  const std::vector<Case> cases = {
      {"song.txt", "・テストの歌(アカペラ) - [Melodane]", true},
      {"tone.wav", "・tone.txt - [Melodane]", true},
      {"alone.mid", "・Melodane  (歌詞無し)", false},
  };
  frmMain w(player);
  w.Form_Load();
  for (const Case& c : cases) {
    ASSERT_TRUE(player.LoadSong(home.file(c.song))) << c.song.toStdString();
    EXPECT_EQ(w.windowTitle(), c.caption) << c.song.toStdString();
    EXPECT_EQ(w.chackSakura->isEnabled(), c.singingOffered) << c.song.toStdString();
  }
}

TEST_F(Player, UnplayableSongsAndMissingFilesAreHandled) {
  frmMain w(player);
  // The file does not exist, so no song is set and nothing plays.
  w.Form_Load(home.file("nothing.ogg"));
  EXPECT_FALSE(player.Playing());
  EXPECT_TRUE(player.SongPath().isEmpty());
  // A song without a decoder loads with length 0 and ends at once.
  const QString midi = home.writeBytes("song.mid", "MThd");
  ASSERT_TRUE(player.LoadSong(midi));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("・Melodane  (歌詞無し)"));
  EXPECT_FALSE(w.chackSakura->isEnabled());
  w.cmdPlayStop_Click();
  // The timer is driven by hand. A song of length 0 stops at the first tick.
  player.timerMain_Timer();
  EXPECT_FALSE(player.Playing());
}

TEST_F(Player, DialogAndDropLoadASongOutsideThePlaylist) {
  const QString lyrics = home.write("song.txt", kLyrics);
  QDir().mkpath(home.path() + "music");
  const QString dropped = home.write("music/other.txt", "[00:01]x\n");
  frmMain w(player);
  w.Form_Load();
  QStringList seenFilters;
  QString seenTitle, seenFolder;
  // chooseFile is replaced, so the dialog records its arguments and returns the lyrics path
  // without showing any window.
  w.chooseFile = [&](const QString& title, const QString& folder, const QStringList& filters) {
    seenTitle = title;
    seenFolder = folder;
    seenFilters = filters;
    return lyrics;
  };
  w.cmdFileSelect_Click();
  EXPECT_EQ(seenTitle, QStringLiteral("再生ファイルの選択"));
  // The first dialog opens in the home folder.
  EXPECT_EQ(seenFolder, home.path());
  ASSERT_EQ(seenFilters.size(), 2);
  // startsWith is used because more extensions follow *.ogg in the media filter.
  EXPECT_TRUE(seenFilters[0].startsWith(QStringLiteral("Mediaファイル(*.mp3,*.wma) (*.mp3 *.wma *.ogg")));
  EXPECT_EQ(seenFilters[1], QStringLiteral("伺か歌詞ファイル(*.txt)"));
  EXPECT_EQ(player.SongPath(), lyrics);
  EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("□")));
  w.cmdFileSelect_Click();  // with a lyrics file as the song, the lyrics filter comes first
  EXPECT_EQ(seenFilters[0], QStringLiteral("伺か歌詞ファイル(*.txt)"));

  // Of the dropped files only the first is loaded, and the drop reports success.
  EXPECT_TRUE(w.DropFiles({dropped, lyrics}));
  EXPECT_EQ(player.SongPath(), dropped);
  // A drop of a missing file returns false and keeps the current song.
  EXPECT_FALSE(w.DropFiles({home.file("none.ogg")}));
  EXPECT_EQ(player.SongPath(), dropped);
  w.cmdFileSelect_Click();
  // The dialog now opens in the folder of the last loaded song.
  EXPECT_EQ(seenFolder, home.path() + "music/");
}

TEST_F(Player, WindowCompactAndExpanded) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w(player);
  w.Form_Load(song);
  at(2600);
  w.show();
  // The heights are held in twips, and 15 twips make one pixel here.
  EXPECT_EQ(w.height(), frmMain::kCompactTwips / 15);
  EXPECT_FALSE(w.lineSep[0]->isVisible());
  EXPECT_TRUE(w.checkOpen->isVisible());
  EXPECT_TRUE(w.rect().contains(w.checkOpen->geometry()));
  w.grab().save(testing_support::outputPath("melodane_compact.png"));
  w.SetExpanded(true);
  EXPECT_EQ(w.height(), frmMain::kExpandedTwips / 15);
  EXPECT_TRUE(w.lineSep[0]->isVisible());
  w.optView[3]->click();
  EXPECT_TRUE(w.frameScriptList->isVisible());
  // Row 2 of the script panel shows the running line, with blanks where the speaker field would
  // be.
  EXPECT_EQ(w.lblScript[2]->text(), QStringLiteral("　　　: 三行目"));
  w.grab().save(testing_support::outputPath("melodane_expanded.png"));
  w.optView[2]->click();
  w.grab().save(testing_support::outputPath("melodane_options.png"));
}

}  // namespace
