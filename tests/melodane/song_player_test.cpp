// The player engine on its own, with no window: lines reach the mascots at their times, the
// options shape them, and the signals and error text say what happened.
#include "melodane/song_player.h"

#include "melodane/mdl_song.h"
#include "melodane/player_fixture.h"
#include "shared/sstp_client.h"

#include <functional>
#include <limits>

namespace {

using namespace melodane_testing;

// Extends the shared fixture so the player reads the mascot entries and defaults to kiri's ghost;
// lines without a \G tag therefore go to kiri.
class SongPlayerTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Must follow PlayerTest::SetUp, which writes the FMO block read here.
    mdlSstpClient::ReadFMOEntries();
    player.SetGhost(QStringLiteral("霧島キリ,ぽこ"));
  }
  // Every signal of the player, one line each, in the order they came.
  void record() {
    // Names are indexed by the state's integer value, so their order must follow State's.
    on(&player, &SongPlayer::stateChanged, [this](SongPlayer::State s) {
      const char* names[] = {"Stopped", "Playing", "Paused"};
      log << QStringLiteral("stateChanged ") + QLatin1String(names[int(s)]);
    });
    on(&player, &SongPlayer::songLoaded, [this] { log << QStringLiteral("songLoaded"); });
    on(&player, &SongPlayer::songChosen,
            [this](SongPlayer::Source s) { log << (s == SongPlayer::Source::Playlist ? "songChosen Playlist" : "songChosen File"); });
    on(&player, &SongPlayer::positionChanged, [this](int32_t p) { log << QStringLiteral("positionChanged %1").arg(p); });
    on(&player, &SongPlayer::seeked, [this](int32_t p) { log << QStringLiteral("seeked %1").arg(p); });
    on(&player, &SongPlayer::lineDue,
            [this](int i, const QString& script, const QString& ghost) { log << QStringLiteral("lineDue %1 %2 %3").arg(i).arg(script, ghost); });
    on(&player, &SongPlayer::quietRequested, [this](const QString& ghost) { log << "quietRequested " + ghost; });
    on(&player, &SongPlayer::songEnded, [this] { log << QStringLiteral("songEnded"); });
    on(&player, &SongPlayer::playlistChanged, [this] { log << QStringLiteral("playlistChanged"); });
    on(&player, &SongPlayer::currentEntryChanged, [this](int e) { log << QStringLiteral("currentEntryChanged %1").arg(e); });
  }
  // `context` is a member of this derived fixture and is destroyed before the base's player. The
  // lambdas, which capture this, are therefore disconnected before the player is destroyed.
  template <class Signal, class Slot>
  void on(SongPlayer* sender, Signal signal, Slot slot) {
    QObject::connect(sender, signal, &context, slot);
  }
  QObject context;
  QStringList log;
};

TEST_F(SongPlayerTest, ACappellaSendsEveryLineAtItsTimeToItsGhost) {
  const QString song = home.write("song.txt", kLyrics);
  ASSERT_TRUE(player.LoadSong(song));
  player.Play();
  ASSERT_TRUE(player.Playing());
  EXPECT_TRUE(player.ACappella());
  // The last line at 20 s plus ten seconds.
  EXPECT_EQ(player.Length(), 30000);

  at(1);  // the reset entry, then the first quiet request
  ASSERT_EQ(kiri.received.size(), 2u);
  const QString reset = kiri.received[0];
  EXPECT_EQ(firstLine(reset), QStringLiteral("SEND SSTP/1.4"));
  EXPECT_EQ(header(reset, "Script"), mdlSong::kResetScript);
  EXPECT_EQ(header(reset, "Sender"), QStringLiteral("Melodane"));
  EXPECT_EQ(header(reset, "IfGhost"), QStringLiteral("霧島キリ,ぽこ"));
  EXPECT_EQ(header(reset, "AsGhost"), QStringLiteral("霧島キリ,ぽこ"));
  // Holds only the first name of the ghost pair.
  EXPECT_EQ(header(reset, "X-Bottle-IfGhost"), QStringLiteral("霧島キリ"));
  EXPECT_EQ(header(reset, "HWnd"), QString::number(player.Handle()));
  EXPECT_EQ(header(reset, "Marker"), QStringLiteral("Melodane"));
  EXPECT_EQ(firstLine(kiri.received[1]), QStringLiteral("EXECUTE SSTP/1.3"));
  EXPECT_EQ(header(kiri.received[1], "Command"), QStringLiteral("Quiet"));
  EXPECT_EQ(header(kiri.received[1], "Sender"), QStringLiteral("Melodane"));

  at(999);
  EXPECT_EQ(kiri.received.size(), 2u);
  // A line is due once the position reaches its time exactly: 999 sends nothing, 1000 sends it.
  at(1000);
  ASSERT_EQ(kiri.received.size(), 3u);
  EXPECT_EQ(header(kiri.received[2], "Script"), QStringLiteral("\\h\\n一行目\\w8\\e"));

  // Two lines due in one tick go out in order, each to its own ghost.
  at(2600);
  // The 2000 line carries \G[もち子,だいふく] and goes to mochi's window; the 2500 line goes to kiri.
  ASSERT_EQ(mochi.received.size(), 1u);
  EXPECT_EQ(header(mochi.received[0], "Script"), QStringLiteral("\\h\\n二行目\\s[5]\\w8\\e"));
  EXPECT_EQ(header(mochi.received[0], "IfGhost"), QStringLiteral("もち子,だいふく"));
  ASSERT_EQ(kiri.received.size(), 4u);
  EXPECT_EQ(header(kiri.received[3], "Script"), QStringLiteral("\\h\\n三行目\\w8\\e"));

  at(14999);
  EXPECT_EQ(kiri.received.size(), 4u);
  at(15000);  // the quiet request once every 15 s, to the ghost of the last line
  ASSERT_EQ(kiri.received.size(), 5u);
  EXPECT_EQ(header(kiri.received[4], "Command"), QStringLiteral("Quiet"));

  at(20000);
  ASSERT_EQ(kiri.received.size(), 6u);
  EXPECT_EQ(header(kiri.received[5], "Script"), QStringLiteral("\\h\\n最後\\w8\\e"));

  at(30000);  // the end of the lyrics plus ten seconds
  EXPECT_FALSE(player.Playing());
  // At the end the player stops and its position returns to 0.
  EXPECT_EQ(player.Position(), 0);
}

// A time near the 32-bit end gives the longest song, never a negative one that ends at once.
TEST_F(SongPlayerTest, ExtremeTimesGiveASongThatPlays) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    QString file;
    int32_t length;
  };
  // 35791 minutes is 2147460000 ms. The 20 s line lands at 2147480000, still under the maximum,
  // but adding ten seconds goes past it. With 0 s the length is 2147470000.
  const std::vector<Case> cases = {
      {"[99999999:00]a\n", kMax},
      {"[35791:30]a\n", kMax},
      {"[35791:20]a\n", kMax},  // the line fits, the ten seconds after it do not
      {"[35791:00]a\n", 2147470000},
      {"@SAKURASCRIPTOFFSET=2147483647\n[0:01]a\n", kMax},
      {"@TIMERATIO=1e-300\n[0:01]a\n", kMax},
      {"@SAKURASCRIPTOFFSET=-2147483648\n[0:01]a\n", 10002},
  };
  for (const Case& c : cases) {
    kiri.received.clear();
    ASSERT_TRUE(player.LoadSong(home.write("song.txt", c.file)));
    EXPECT_EQ(player.Length(), c.length) << c.file.toStdString();
    // Resets the clock so that at(1) falls one millisecond after Play in every case.
    clock.tick = start;
    player.Play();
    at(1);
    EXPECT_TRUE(player.Playing()) << c.file.toStdString();
    // Only the reset entry goes out at 1 ms, so no line of any case is due that early.
    EXPECT_EQ(sends(), 1u) << c.file.toStdString();  // the reset entry
    // Each case then loads into a stopped player.
    player.Stop();
  }
}

// A line too long to send is passed over: the lines around it still go out at their times.
TEST_F(SongPlayerTest, ALineTooLongToSendIsPassedOver) {
  record();
  // The long line is number 3 in the lineDue numbering, where 1 is the reset entry.
  const QString song = home.write("song.txt", "[00:01]a\n[00:02]" + QString(mdlSong::kMaxLineScript, u'x') + "\n[00:03]c\n");
  ASSERT_TRUE(player.LoadSong(song));
  player.Play();
  at(3000);
  std::vector<QString> scripts;
  for (const QString& r : kiri.received)
    if (firstLine(r).startsWith(QStringLiteral("SEND"))) scripts.push_back(header(r, "Script"));
  EXPECT_EQ(scripts, (std::vector<QString>{mdlSong::kResetScript, "\\h\\na\\w8\\e", "\\h\\nc\\w8\\e"}));
  // The skipped line still signals lineDue with an empty script, hence the two spaces before the
  // ghost.
  EXPECT_TRUE(log.contains(QStringLiteral("lineDue 3  霧島キリ,ぽこ"))) << log.join('\n').toStdString();
}

TEST_F(SongPlayerTest, OptionsShapeWhatIsSent) {
  const QString song = home.write("song.txt", kLyrics);
  player.SetIfGhostOnFile(false);
  player.SetChangeSurface(true);
  player.SetBeQuiet(false);
  player.SetOffset(4);
  ASSERT_TRUE(player.LoadSong(song));
  player.Play();
  at(2199);
  EXPECT_EQ(kiri.received.size(), 2u);  // reset and the line at 1000, 200 ms late
  at(2200);
  ASSERT_EQ(kiri.received.size(), 3u);
  // With IfGhostOnFile off, the \G line is not routed to mochi and goes to kiri.
  EXPECT_TRUE(mochi.received.empty());
  EXPECT_EQ(header(kiri.received[2], "Script"), QStringLiteral("\\h\\n二行目\\s[25]\\w8\\e"));

  // Unset, lines are passed without being sent.
  player.SetSinging(false);
  // The 2500 line comes due at 2700 while singing is off and is never sent; once re-enabled, only
  // the 20000 line arrives, at 20200.
  at(2700);
  EXPECT_EQ(kiri.received.size(), 3u);
  player.SetSinging(true);
  at(20200);
  EXPECT_EQ(kiri.received.size(), 4u);
}

TEST_F(SongPlayerTest, PauseAndSeekKeepTheLyricsInStep) {
  const QString song = home.write("song.txt", kLyrics);
  ASSERT_TRUE(player.LoadSong(song));
  player.Play();
  at(1500);
  EXPECT_EQ(sends(), 2u);  // reset and the first line

  player.SetPaused(true);
  EXPECT_FALSE(player.Playing());
  // Sixty seconds pass while paused.
  clock.tick = start + 60000;
  player.SetPaused(false);  // the clock continues from the paused place
  EXPECT_TRUE(player.Playing());
  clock.tick += 499;
  player.timerMain_Timer();
  // Playing resumes from 1500: 499 ms later the position is 1999, so the paused minute does not
  // count.
  EXPECT_EQ(player.Position(), 1999);
  EXPECT_EQ(sends(), 2u);
  clock.tick += 1;
  player.timerMain_Timer();
  // One more millisecond reaches the 2000 line.
  EXPECT_EQ(sends(), 3u);

  // A seek forward passes the skipped lines; a seek back sends them again.
  player.SeekTo(19000);
  EXPECT_EQ(player.Position(), 19000);
  // Rebases `start` so at() keeps taking song positions after the seek.
  start = clock.tick - 19000;
  at(19010);
  // The 2500 line lies behind the seek target and is not sent; the 20000 line is next.
  EXPECT_EQ(sends(), 3u);
  at(20000);
  EXPECT_EQ(sends(), 4u);
  player.SeekTo(0);
  start = clock.tick;
  at(2600);
  EXPECT_EQ(sends(), 8u);  // reset and the three lines again
}

TEST_F(SongPlayerTest, SongWithAudioSendsAgainstTheAudioPosition) {
  // The real clock is needed here because the position comes from actual audio playback.
  platform::setClock(nullptr);
  home.writeBytes("tone.wav", waveFile(1500));
  // Lyrics beside the WAV under the same base name; the sends below show the player picks them up.
  home.write("tone.txt", "[00:00.30]a\n[00:01]b\n");
  ASSERT_TRUE(player.LoadSong(home.file("tone.wav")));
  player.Play();
  ASSERT_TRUE(player.Playing());
  EXPECT_FALSE(player.ACappella());
  // The length comes from the audio, not from the lyrics plus ten seconds.
  EXPECT_EQ(player.Length(), 1500);
  ASSERT_TRUE(platform_testing::spinUntil([&] { return !player.Playing(); }, 8000));
  std::vector<QString> scripts;
  for (const QString& r : kiri.received)
    if (firstLine(r).startsWith(QStringLiteral("SEND"))) scripts.push_back(header(r, "Script"));
  EXPECT_EQ(scripts, (std::vector<QString>{mdlSong::kResetScript, "\\h\\na\\w8\\e", "\\h\\nb\\w8\\e"}));
}

TEST_F(SongPlayerTest, SignalsSayWhatHappened) {
  const QString song = home.write("song.txt", kLyrics);
  const QString other = home.write("other.txt", "[00:01]x\n");
  record();
  // Advances the manual clock and runs one timer tick.
  const auto tickAfter = [this](uint32_t ms) {
    clock.advance(ms);
    player.timerMain_Timer();
  };
  const QString kiriGhost = QStringLiteral("霧島キリ,ぽこ");
  struct Step {
    const char* what;
    std::function<void()> act;
    QStringList signalled;
  };
  // Each step expects exactly the signals its action emits, in order. Seeking to 2600 and ticking
  // 100 ms sends neither the 2000 nor the 2500 line. The 11000 ms tick ends the other file (1 s
  // line plus ten seconds) and loads entry 1, which is `song` once MoveEntry has put the other
  // file first.
  const std::vector<Step> steps = {
      {"load", [&] { player.LoadSong(song); }, {"songLoaded"}},
      {"pause at the very start", [&] { player.SetPaused(true); }, {}},
      {"play", [&] { player.Play(); }, {"stateChanged Playing"}},
      {"the first lines come due",
       [&] { tickAfter(1000); },
       {"positionChanged 1000", "lineDue 1 " + mdlSong::kResetScript + ' ' + kiriGhost, "lineDue 2 \\h\\n一行目\\w8\\e " + kiriGhost,
        "quietRequested " + kiriGhost}},
      {"pause", [&] { player.SetPaused(true); }, {"stateChanged Paused"}},
      {"stop while paused, without playing in between", [&] { player.Stop(); }, {"stateChanged Stopped"}},
      {"stop again", [&] { player.Stop(); }, {}},
      {"play from the start", [&] { player.Play(); }, {"stateChanged Playing"}},
      {"seek past three lines", [&] { player.SeekTo(2600); }, {"seeked 2600"}},
      {"nothing passed is sent", [&] { tickAfter(100); }, {"positionChanged 2700", "quietRequested " + kiriGhost}},
      {"the end", [&] { tickAfter(27300); }, {"positionChanged 30000", "songEnded", "stateChanged Stopped"}},
      {"a missing song", [&] { player.LoadSong(home.file("none.txt")); }, {}},
      {"a file from outside the list", [&] { player.OpenFile(other); }, {"songLoaded", "songChosen File"}},
      {"a list", [&] { player.SetPlaylist({song, other}); }, {"playlistChanged"}},
      {"an entry", [&] { player.SelectEntry(1); }, {"currentEntryChanged 1", "songLoaded", "songChosen Playlist"}},
      {"a new place in the list", [&] { player.MoveEntry(-1); }, {"playlistChanged"}},
      {"play the entry", [&] { player.Play(); }, {"stateChanged Playing"}},
      {"its end plays the next entry",
       [&] { tickAfter(11000); },
       {"positionChanged 11000", "songEnded", "currentEntryChanged 1", "songLoaded", "songChosen Playlist"}},
  };
  for (const Step& s : steps) {
    // Cleared before each action so a step sees only its own signals.
    log.clear();
    s.act();
    EXPECT_EQ(log, s.signalled) << s.what;
  }
  // The selection followed the moved file to the top, and after its end the player loaded entry 1
  // and kept playing.
  EXPECT_EQ(player.Playlist(), (QStringList{other, song}));
  EXPECT_EQ(player.SongPath(), song);
  EXPECT_TRUE(player.Playing());
}

TEST_F(SongPlayerTest, ErrorStringSaysWhyASongDidNotOpen) {
  home.writeBytes("tone.wav", waveFile(300));
  home.writeBytes("song.mid", "MThd not really a song");
  home.write("song.txt", kLyrics);
  struct Case {
    QString what;
    QString path;
    bool loads;
    QString error;
  };
  const QString notFound = platform::mediaErrorText(platform::kMediaFileNotFound);
  // A failed load keeps the previous song path. A file that exists but cannot be played still
  // loads, with the media error text set. A lyrics file alone loads with no error.
  const std::vector<Case> cases = {
      {"an audio file", home.file("tone.wav"), true, {}},
      {"no file there", home.file("missing.ogg"), false, notFound},
      {"no path", {}, false, notFound},
      {"a file the media layer cannot play", home.file("song.mid"), true, platform::mediaErrorText(platform::kMediaCannotPlay)},
      {"a lyrics file alone", home.file("song.txt"), true, {}},
  };
  for (const Case& c : cases) {
    // Taken before each case, since a failed load must leave the path unchanged.
    const QString before = player.SongPath();
    EXPECT_EQ(player.LoadSong(c.path), c.loads) << c.what.toStdString();
    EXPECT_EQ(player.errorString(), c.error) << c.what.toStdString();
    EXPECT_EQ(player.SongPath(), c.loads ? c.path : before) << c.what.toStdString();
  }
}

TEST_F(SongPlayerTest, PlaylistEditsKeepTheSelectionOnItsEntry) {
  const QString a = home.write("a.txt", "[00:01]a\n"), b = home.write("b.txt", "[00:01]b\n"), c = home.write("c.txt", "[00:01]c\n");
  const QString d = home.write("d.txt", "[00:01]d\n");
  struct Case {
    const char* what;
    int selected;
    std::function<void()> edit;
    QStringList entries;
    int selectedAfter;
  };
  // Moving carries the selection with its entry, and moves past either end change nothing.
  // Removing keeps the index, which then points at the following entry, or at none after the last.
  // Adding appends the loaded song only if it is not already listed, leaving the selection as it
  // was.
  const std::vector<Case> cases = {
      {"up", 1, [&] { player.MoveEntry(-1); }, {b, a, c}, 0},
      {"up from the top", 0, [&] { player.MoveEntry(-1); }, {a, b, c}, 0},
      {"down", 0, [&] { player.MoveEntry(1); }, {b, a, c}, 1},
      {"down from the bottom", 2, [&] { player.MoveEntry(1); }, {a, b, c}, 2},
      {"remove", 1, [&] { player.RemoveEntry(); }, {a, c}, 1},
      {"remove the last", 2, [&] { player.RemoveEntry(); }, {a, b}, -1},
      {"remove with none selected", -1, [&] { player.RemoveEntry(); }, {a, b, c}, -1},
      {"add the loaded song", 1, [&] { ASSERT_TRUE(player.LoadSong(d)); EXPECT_TRUE(player.AddToPlaylist()); }, {a, b, c, d}, 1},
      {"add a song already listed", 0, [&] { ASSERT_TRUE(player.LoadSong(b)); EXPECT_FALSE(player.AddToPlaylist()); }, {a, b, c}, 0},
  };
  for (const Case& k : cases) {
    // List and selection are reset before every case, so no case depends on the one before.
    player.SetPlaylist({a, b, c});
    player.SetCurrentEntry(k.selected);
    k.edit();
    EXPECT_EQ(player.Playlist(), k.entries) << k.what;
    EXPECT_EQ(player.CurrentEntry(), k.selectedAfter) << k.what;
  }
}

}  // namespace
