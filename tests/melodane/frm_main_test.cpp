#include "melodane/frm_main.h"

#include "melodane/mdl_setting.h"
#include "melodane/mdl_song.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/media_command.h"
#include "platform/platform_support.h"
#include "platform/suite_folder.h"
#include "platform/window_endpoint.h"
#include "shared/message_box.h"
#include "shared/sstp_text.h"
#include "test_support.h"

#include <QDataStream>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A mascot program's window in this process: it keeps every request it receives.
struct Mascot {
  Mascot()
      : endpoint([this](const platform::WindowMessage& m) -> int64_t {
          received.push_back(platform::fromCp932(m.payload));
          return 1;
        }) {}
  platform::WindowEndpoint endpoint;
  std::vector<QString> received;
};

void writeBlock(const QByteArray& text) {
  platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate);
  ASSERT_TRUE(b.isOpen());
  QByteArray all(platform::kFmoBlockSize, '\0');
  all[2] = '\x01';
  all.replace(4, text.size(), text);
  ASSERT_TRUE(b.write(0, all));
}

QByteArray entryLines(const QString& id, int hwnd, const QString& name, const QString& kero) {
  return platform::toCp932(id + ".hwnd\x01" + QString::number(hwnd) + "\r\n" + id + ".name\x01" + name + "\r\n" + id + ".keroname\x01" + kero +
                           "\r\n");
}

QString header(const QString& request, const char* name) { return mdlSSTP::GetHeaderValue(request, QLatin1String(name) + u':'); }
QString firstLine(const QString& request) { return request.section(QStringLiteral("\r\n"), 0, 0); }

QByteArray waveFile(int ms) {
  const int rate = 8000;
  const quint32 samples = rate * ms / 1000;
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  s << quint32(36 + samples * 2);
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
  s.writeRawData("data", 4);
  s << quint32(samples * 2);
  for (quint32 i = 0; i < samples; ++i) s << qint16(5000 * std::sin(i * 0.2));
  return out;
}

const QString kLyrics = QStringLiteral(
    "@TITLE=テストの歌\n"
    "[00:01]一行目\n"
    "[00:02]\\G[もち子,だいふく]二行目\\s[5]\n"
    "[00:02.50]三行目\n"
    "[00:20]最後\n");

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setSuiteFolder(home.path());
    mdlSetting::SetFolders({});
    writeBlock(entryLines("kiri", kiri.endpoint.handle(), "霧島キリ", "ぽこ") + entryLines("mochi", mochi.endpoint.handle(), "もち子", "だいふく"));
    clock.tick = 100000;
    platform::setClock(&clock);
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes << r.text;
      return r.defaultAnswer;
    });
  }
  void TearDown() override {
    platform::setClock(nullptr);
    suiteBox::setHandler({});
    platform::mediaCommand(QStringLiteral("close all"));
  }
  // Moves the manual clock to `ms` after the start and lets the timer run once.
  void at(frmMain& w, int32_t ms) {
    clock.tick = start + static_cast<uint32_t>(ms);
    w.timerMain_Timer();
  }
  size_t sends() {
    size_t n = 0;
    for (const QString& r : all()) n += firstLine(r).startsWith(QStringLiteral("SEND")) ? 1 : 0;
    return n;
  }
  std::vector<QString> all() {
    std::vector<QString> out = kiri.received;
    out.insert(out.end(), mochi.received.begin(), mochi.received.end());
    return out;
  }

  platform_testing::RuntimeDir runtime;
  testing_support::TempHome home;
  platform::ManualClock clock;
  uint32_t start = 100000;
  Mascot kiri, mochi;
  QStringList boxes;
};

TEST_F(Player, ACappellaSendsEveryLineAtItsTimeToItsGhost) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w;
  w.Form_Load(song);
  ASSERT_TRUE(w.Playing());
  EXPECT_TRUE(w.ACappella());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("・テストの歌(アカペラ) - [Melodane]"));
  EXPECT_EQ(w.Length(), 30000);
  EXPECT_EQ(w.cmbGhost->currentText(), QStringLiteral("霧島キリ,ぽこ"));

  at(w, 1);  // the reset entry, then the first quiet request
  ASSERT_EQ(kiri.received.size(), 2u);
  const QString reset = kiri.received[0];
  EXPECT_EQ(firstLine(reset), QStringLiteral("SEND SSTP/1.4"));
  EXPECT_EQ(header(reset, "Script"), mdlSong::kResetScript);
  EXPECT_EQ(header(reset, "Sender"), QStringLiteral("Melodane"));
  EXPECT_EQ(header(reset, "IfGhost"), QStringLiteral("霧島キリ,ぽこ"));
  EXPECT_EQ(header(reset, "AsGhost"), QStringLiteral("霧島キリ,ぽこ"));
  EXPECT_EQ(header(reset, "X-Bottle-IfGhost"), QStringLiteral("霧島キリ"));
  EXPECT_EQ(header(reset, "HWnd"), QString::number(w.Handle()));
  EXPECT_EQ(header(reset, "Marker"), QStringLiteral("Melodane"));
  EXPECT_EQ(firstLine(kiri.received[1]), QStringLiteral("EXECUTE SSTP/1.3"));
  EXPECT_EQ(header(kiri.received[1], "Command"), QStringLiteral("Quiet"));
  EXPECT_EQ(header(kiri.received[1], "Sender"), QStringLiteral("Melodane"));

  at(w, 999);
  EXPECT_EQ(kiri.received.size(), 2u);
  at(w, 1000);
  ASSERT_EQ(kiri.received.size(), 3u);
  EXPECT_EQ(header(kiri.received[2], "Script"), QStringLiteral("\\h\\n一行目\\w8\\e"));

  // Two lines due in one tick go out in order, each to its own ghost.
  at(w, 2600);
  ASSERT_EQ(mochi.received.size(), 1u);
  EXPECT_EQ(header(mochi.received[0], "Script"), QStringLiteral("\\h\\n二行目\\s[5]\\w8\\e"));
  EXPECT_EQ(header(mochi.received[0], "IfGhost"), QStringLiteral("もち子,だいふく"));
  ASSERT_EQ(kiri.received.size(), 4u);
  EXPECT_EQ(header(kiri.received[3], "Script"), QStringLiteral("\\h\\n三行目\\w8\\e"));
  EXPECT_EQ(w.RunningText(), QStringLiteral("三行目"));

  at(w, 14999);
  EXPECT_EQ(kiri.received.size(), 4u);
  at(w, 15000);  // the quiet request once every 15 s, to the ghost of the last line
  ASSERT_EQ(kiri.received.size(), 5u);
  EXPECT_EQ(header(kiri.received[4], "Command"), QStringLiteral("Quiet"));

  at(w, 20000);
  ASSERT_EQ(kiri.received.size(), 6u);
  EXPECT_EQ(header(kiri.received[5], "Script"), QStringLiteral("\\h\\n最後\\w8\\e"));

  at(w, 30000);  // the end of the lyrics plus ten seconds
  EXPECT_FALSE(w.Playing());
  EXPECT_EQ(w.Position(), 0);
  EXPECT_EQ(w.lblTime->text(), QStringLiteral("0:00/0:30"));
}

TEST_F(Player, OptionsShapeWhatIsSent) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w;
  w.Form_Load();
  w.chkIfghostOnFile->setChecked(false);
  w.chkCngSurface->setChecked(true);
  w.chkQuiet->setChecked(false);
  w.hscLocalOffset->setValue(4);
  EXPECT_EQ(w.lblLocalOffset->text(), QStringLiteral("+200"));
  ASSERT_TRUE(w.LoadSong(song));
  w.cmdPlayStop_Click();
  at(w, 2199);
  EXPECT_EQ(kiri.received.size(), 2u);  // reset and the line at 1000, 200 ms late
  at(w, 2200);
  ASSERT_EQ(kiri.received.size(), 3u);
  EXPECT_TRUE(mochi.received.empty());
  EXPECT_EQ(header(kiri.received[2], "Script"), QStringLiteral("\\h\\n二行目\\s[25]\\w8\\e"));

  // Unticked, lines are passed without being sent.
  w.chackSakura->setChecked(false);
  at(w, 2700);
  EXPECT_EQ(kiri.received.size(), 3u);
  w.chackSakura->setChecked(true);
  at(w, 20200);
  EXPECT_EQ(kiri.received.size(), 4u);

  w.hscLocalOffset->setValue(-4);
  EXPECT_EQ(w.lblLocalOffset->text(), QStringLiteral("-200"));
  EXPECT_EQ(mdlSetting::Get().BaseOffset, -200);
}

TEST_F(Player, PauseAndSeekKeepTheLyricsInStep) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w;
  w.Form_Load(song);
  at(w, 1500);
  EXPECT_EQ(sends(), 2u);  // reset and the first line

  w.SetPaused(true);
  EXPECT_FALSE(w.Playing());
  clock.tick = start + 60000;
  w.SetPaused(false);  // the clock continues from the paused place
  EXPECT_TRUE(w.Playing());
  clock.tick += 499;
  w.timerMain_Timer();
  EXPECT_EQ(w.Position(), 1999);
  EXPECT_EQ(sends(), 2u);
  clock.tick += 1;
  w.timerMain_Timer();
  EXPECT_EQ(sends(), 3u);

  // A seek forward passes the skipped lines; a seek back sends them again.
  w.picTimeBar_MouseDown(190);
  w.picTimeBar_MouseUp(190);  // 19000 ms
  EXPECT_EQ(w.Position(), 19000);
  start = clock.tick - 19000;
  at(w, 19010);
  EXPECT_EQ(sends(), 3u);
  at(w, 20000);
  EXPECT_EQ(sends(), 4u);
  w.SeekTo(0);
  start = clock.tick;
  at(w, 2600);
  EXPECT_EQ(sends(), 8u);  // reset and the three lines again
}

TEST_F(Player, PlaylistBackForwardAndTheListFile) {
  const QString a = home.write("a,1.txt", "[00:01]a\n");
  const QString b = home.write("b.txt", "[00:01]b\n");
  const QString c = home.write("c.txt", "[00:01]c\n");
  {
    frmMain w;
    w.Form_Load();
    for (const QString& s : {a, b, c}) {
      ASSERT_TRUE(w.LoadSong(s));
      w.cmdAddList_Click();
    }
    w.cmdAddList_Click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("既に登録されています。")});
    EXPECT_EQ(w.listPlayList->item(0)->text(), QStringLiteral("◆a,1.txt"));

    w.SelectEntry(0);
    EXPECT_EQ(w.SongPath(), a);
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("◆")));
    w.cmdDownList_Click();
    EXPECT_EQ(w.Playlist(), (QStringList{b, a, c}));
    EXPECT_EQ(w.listPlayList->currentRow(), 1);

    // The end of a song plays the next entry; back within 2 s goes to the one before.
    w.cmdPlayStop_Click();
    at(w, 11000);
    EXPECT_EQ(w.SongPath(), c);
    EXPECT_TRUE(w.Playing());
    w.cmdPW_Click();
    EXPECT_EQ(w.SongPath(), a);
    start = clock.tick;
    at(w, 2500);
    w.cmdPW_Click();  // later, back restarts the song
    EXPECT_EQ(w.SongPath(), a);
    EXPECT_EQ(w.Position(), 0);
    w.cmdFF_Click();
    EXPECT_EQ(w.SongPath(), c);

    w.cmdDelList_Click();
    EXPECT_EQ(w.Playlist(), (QStringList{b, a}));
    w.close();
  }
  // The file keeps the path with a comma across a restart.
  EXPECT_EQ(home.read("list.txt"), b + "\r\n\"" + a + "\"\r\n");
  frmMain again;
  again.Form_Load();
  EXPECT_EQ(again.Playlist(), (QStringList{b, a}));
}

TEST_F(Player, SettingsReachTheFileAtTheEnd) {
  frmMain w;
  w.Form_Load();
  EXPECT_TRUE(w.chkQuiet->isChecked());
  EXPECT_TRUE(w.chkIfghostOnFile->isChecked());
  w.chkQuiet->click();
  w.chkCngSurface->click();
  w.hscLocalOffset->setValue(-20);
  w.close();
  EXPECT_EQ(home.readBytes("Melodane.ini"),
            QByteArray("ifGhostOnSong=1\r\nChange6to25Ghost=1\r\nBeQuiet=0\r\nBaseOffset=-1000\r\n"
                       "SongFileDir_0=\"\"\r\nSongFileDir_1=\"\"\r\nSongFileDir_2=\"\"\r\n"));
  frmMain again;
  again.Form_Load();
  EXPECT_FALSE(again.chkQuiet->isChecked());
  EXPECT_EQ(again.hscLocalOffset->value(), -20);
  EXPECT_EQ(again.lblLocalOffset->text(), QStringLiteral("-1000"));
}

TEST_F(Player, ClickRecorderWritesTagsAndWaits) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w;
  w.Form_Load(song);
  w.optView[1]->click();
  w.show();
  w.cmdCR->setFocus();
  at(w, 1234);
  QTest::keyClick(&w, Qt::Key_Z);
  at(w, 2000);
  QTest::keyClick(&w, Qt::Key_X);
  QTest::keyClick(&w, Qt::Key_C);
  EXPECT_EQ(w.txtRec->toPlainText(), song + "\n\n[00:01:10]\\_q\\_w[760]\n");
  w.cmdClear_Click();
  EXPECT_EQ(w.txtRec->toPlainText(), song + "\n");
}

TEST_F(Player, SongWithAudioSendsAgainstTheAudioPosition) {
  platform::setClock(nullptr);
  home.writeBytes("tone.wav", waveFile(1500));
  home.write("tone.txt", "[00:00.30]a\n[00:01]b\n");
  frmMain w;
  w.Form_Load(home.file("tone.wav"));
  ASSERT_TRUE(w.Playing());
  EXPECT_FALSE(w.ACappella());
  EXPECT_EQ(w.Length(), 1500);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("・tone.txt - [Melodane]"));
  ASSERT_TRUE(platform_testing::spinUntil([&] { return !w.Playing(); }, 8000));
  std::vector<QString> scripts;
  for (const QString& r : kiri.received)
    if (firstLine(r).startsWith(QStringLiteral("SEND"))) scripts.push_back(header(r, "Script"));
  EXPECT_EQ(scripts, (std::vector<QString>{mdlSong::kResetScript, "\\h\\na\\w8\\e", "\\h\\nb\\w8\\e"}));
}

TEST_F(Player, UnplayableSongsAndMissingFilesAreHandled) {
  frmMain w;
  w.Form_Load(home.file("nothing.ogg"));
  EXPECT_FALSE(w.Playing());
  EXPECT_TRUE(w.SongPath().isEmpty());
  // A song without a decoder loads with length 0 and ends at once.
  const QString midi = home.writeBytes("song.mid", "MThd");
  ASSERT_TRUE(w.LoadSong(midi));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("・Melodane  (歌詞無し)"));
  EXPECT_FALSE(w.chackSakura->isEnabled());
  w.cmdPlayStop_Click();
  w.timerMain_Timer();
  EXPECT_FALSE(w.Playing());
}

TEST_F(Player, DialogAndDropLoadASongOutsideThePlaylist) {
  const QString lyrics = home.write("song.txt", kLyrics);
  QDir().mkpath(home.path() + "music");
  const QString dropped = home.write("music/other.txt", "[00:01]x\n");
  frmMain w;
  w.Form_Load();
  QStringList seenFilters;
  QString seenTitle, seenFolder;
  w.chooseFile = [&](const QString& title, const QString& folder, const QStringList& filters) {
    seenTitle = title;
    seenFolder = folder;
    seenFilters = filters;
    return lyrics;
  };
  w.cmdFileSelect_Click();
  EXPECT_EQ(seenTitle, QStringLiteral("再生ファイルの選択"));
  EXPECT_EQ(seenFolder, home.path());
  ASSERT_EQ(seenFilters.size(), 2);
  EXPECT_TRUE(seenFilters[0].startsWith(QStringLiteral("Mediaファイル(*.mp3,*.wma) (*.mp3 *.wma *.ogg")));
  EXPECT_EQ(seenFilters[1], QStringLiteral("伺か歌詞ファイル(*.txt)"));
  EXPECT_EQ(w.SongPath(), lyrics);
  EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("□")));
  w.cmdFileSelect_Click();  // with a lyrics file as the song, the lyrics filter comes first
  EXPECT_EQ(seenFilters[0], QStringLiteral("伺か歌詞ファイル(*.txt)"));

  EXPECT_TRUE(w.DropFiles({dropped, lyrics}));
  EXPECT_EQ(w.SongPath(), dropped);
  EXPECT_FALSE(w.DropFiles({home.file("none.ogg")}));
  EXPECT_EQ(w.SongPath(), dropped);
  w.cmdFileSelect_Click();
  EXPECT_EQ(seenFolder, home.path() + "music/");
}

TEST_F(Player, WindowCompactAndExpanded) {
  const QString song = home.write("song.txt", kLyrics);
  frmMain w;
  w.Form_Load(song);
  at(w, 2600);
  w.show();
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
  EXPECT_EQ(w.lblScript[2]->text(), QStringLiteral("　　　: 三行目"));
  w.grab().save(testing_support::outputPath("melodane_expanded.png"));
  w.optView[2]->click();
  w.grab().save(testing_support::outputPath("melodane_options.png"));
}

}  // namespace
