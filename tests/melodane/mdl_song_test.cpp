/*
 * Tests the lyrics module, which keeps one table of time, script and IfGhost per entry, numbered
 * from 1. LoadLyrics replaces the table and always puts a reset entry at time 1 first. NextDueLine
 * walks the table as time passes, and a call with 0 starts the walk over. QuietDue,
 * LyricsWindowText and Position read the same walk state, so each test loads or clears the table
 * before reading it. FindLyricsFile and ToDisplayText are checked on their own.
 */
#include "melodane/mdl_song.h"

#include "test_support.h"

#include <QDir>

#include <limits>

#include <gtest/gtest.h>

using namespace mdlSong;

namespace {

// The fixture folder comes from the build through MELODANE_FIXTURES_DIR.
QString lyricsFixture(const char* name) { return QStringLiteral(MELODANE_FIXTURES_DIR "/") + QLatin1String(name); }

struct Line {
  int32_t time;
  QString script;
  QString ifGhost;
};

// Copies entries 1..Count out of the module so they can be compared field by field.
std::vector<Line> table() {
  std::vector<Line> out;
  for (int i = 1; i <= Count(); ++i) out.push_back({GetLineTime(i), GetLineScript(i), GetLineIfGhost(i)});
  return out;
}

void expectTable(const std::vector<Line>& expected) {
  const std::vector<Line> got = table();
  // ASSERT rather than EXPECT, so the loop never reads past the shorter table.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].time, expected[i].time) << "entry " << i + 1;
    EXPECT_EQ(got[i].script, expected[i].script) << "entry " << i + 1;
    EXPECT_EQ(got[i].ifGhost, expected[i].ifGhost) << "entry " << i + 1;
  }
}

TEST(Lyrics, ReadsEveryTagForm) {
  LoadLyrics(lyricsFixture("every_tag.lrc"));
  ASSERT_TRUE(IsLoaded());
  const QString kiri = QStringLiteral("霧島キリ,ぽこ");
  // Entries keep file order and are not sorted, which is why 62340 follows 83450. Each lyric is
  // wrapped as \h\n + text + \w8\e. A line with another ghost carries its own IfGhost.
  expectTable({
      {1, kResetScript, kiri},
      {1000, QStringLiteral("\\h\\nはじめ\\w8\\e"), kiri},
      {83000, QStringLiteral("\\h\\nx\\w8\\e"), kiri},
      {83450, QStringLiteral("\\h\\ny\\w8\\e"), kiri},
      {83450, QStringLiteral("\\h\\nz\\w8\\e"), kiri},
      {62340, QStringLiteral("\\h\\nw\\w8\\e"), kiri},
      {9000, QStringLiteral("\\h\\nもちの番\\s[5]\\w8\\e"), QStringLiteral("もち子,だいふく")},
      {10000, QStringLiteral("\\h\\n\\G[broken\\w8\\e"), kiri},
      {11000, QStringLiteral("\\h\\n[00:30]only the first tag counts\\w8\\e"), kiri},
  });
  EXPECT_EQ(LyricsTitle(), QStringLiteral("さくらの歌 (by 霧島キリ)"));
  EXPECT_TRUE(HasIfGhost());
  // LatestTime is the largest time in the table, 83450, not the time of the last entry.
  EXPECT_EQ(LatestTime(), 83450);
}

TEST(Lyrics, OffsetRatioAndTemplateApplyToEveryLine) {
  LoadLyrics(lyricsFixture("shifted.txt"));
  // 500 ms halved is 250, moved 500 earlier, but never below 2.
  expectTable({
      {1, kResetScript, {}},
      {2, QStringLiteral("\\u\\s[10]a\\w8\\h"), {}},
      {4500, QStringLiteral("\\u\\s[10]b\\w8\\h"), {}},
      {1000, QStringLiteral("\\u\\s[10]c\\w8\\h"), {}},
  });
  EXPECT_FALSE(HasIfGhost());
  // With no title setting, the file name serves as the title.
  EXPECT_EQ(LyricsTitle(), QStringLiteral("shifted.txt"));
}

TEST(Lyrics, SettingRules) {
  testing_support::TempHome home;
  struct Case {
    const char* what;
    QString file;
    QString script;  // of entry 2
    int32_t time;
    QString title;
  };
  const std::vector<Case> cases = {
      {"lower-case placeholder passes the check but is not replaced", "@YUNASOFTSAKURASCRIPTLYRICSPRIMARY=\\h%ilyx\n[0:01]a\n",
       "\\h%ilyx", 1000, "t.txt"},
      {"template without placeholder falls back", "@YUNASOFTSAKURASCRIPTLYRICSPRIMARY=\\h\\e\n[0:01]a\n", "\\h\\na\\w8\\e", 1000, "t.txt"},
      {"a ratio of 0 counts as absent", "@TIMERATIO=0\n[0:01]a\n", "\\h\\na\\w8\\e", 1000, "t.txt"},
      {"a later setting overrides", "@TITLE=one\n@Title=two\n@ARTIST=\n[0:01]a\n", "\\h\\na\\w8\\e", 1000, "two"},
      {"blank before = is another key", "@TITLE =x\n[0:01]a\n", "\\h\\na\\w8\\e", 1000, "t.txt"},
      {"offset is rounded", "@SAKURASCRIPTOFFSET=100.5\n[0:01]a\n", "\\h\\na\\w8\\e", 1100, "t.txt"},
  };
  for (const Case& c : cases) {
    LoadLyrics(home.write(QStringLiteral("t.txt"), c.file));
    EXPECT_EQ(GetLineScript(2), c.script) << c.what;
    EXPECT_EQ(GetLineTime(2), c.time) << c.what;
    EXPECT_EQ(LyricsTitle(), c.title) << c.what;
  }
}

// Tags and settings near the ends of the 32-bit range stop there instead of wrapping.
TEST(Lyrics, TimesStopAtTheEndsOfTheirRange) {
  testing_support::TempHome home;
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    QString file;
    int32_t time;  // of entry 2, also the latest time
  };
  const std::vector<Case> cases = {
      {"[99999999:00]a\n", kMax},
      {"[35791:30]a\n", kMax},
      {"[35791:00]a\n", 2147460000},
      {"[596523:14:99]a\n", kMax},
      {"[0:2147483.647]a\n", kMax},
      {"[0:99999999999]a\n", kMax},
      {"@SAKURASCRIPTOFFSET=2147483647\n[0:01]a\n", kMax},
      {"@SAKURASCRIPTOFFSET=99999999999999\n[0:01]a\n", kMax},
      {"@TIMERATIO=1e-300\n[0:01]a\n", kMax},
      {"@TIMERATIO=1e-300\n@SAKURASCRIPTOFFSET=-2147483648\n[0:01]a\n", 2},  // the largest time and the smallest offset
      {"@TIMERATIO=1e-320\n[0:00]a\n", 2},
      {"@TIMERATIO=1e300\n[0:01]a\n", 2},
      {"@TIMERATIO=-1\n[0:01]a\n", 2},
      {"@SAKURASCRIPTOFFSET=-2147483648\n[0:01]a\n", 2},
      {"[-99999999:00]a\n", 2},
  };
  for (const Case& c : cases) {
    LoadLyrics(home.write(QStringLiteral("t.txt"), c.file));
    EXPECT_EQ(GetLineTime(2), c.time) << c.file.toStdString();
    EXPECT_EQ(LatestTime(), c.time) << c.file.toStdString();
  }
}

// A template that repeats the placeholder would multiply every line; a line past the limit
// keeps its time, is left empty, and the lyrics window says why.
TEST(Lyrics, ALineLongerThanTheLimitIsLeftOutAndShownAsSuch) {
  testing_support::TempHome home;
  // "\\h\\n" + text + "\\w8\\e" is the text and nine more units.
  const QString fits(kMaxLineScript - 9, u'あ');
  const QString over(kMaxLineScript - 8, u'あ');
  LoadLyrics(home.write(QStringLiteral("t.txt"), "[0:01]" + fits + "\n[0:02]" + over + "\n[0:03]short\n"));
  EXPECT_EQ(GetLineScript(2).size(), kMaxLineScript);
  // Entry 3, the over-long line, is left empty but keeps its 2000 ms time.
  EXPECT_EQ(GetLineScript(3), QString());
  EXPECT_EQ(GetLineTime(3), 2000);
  EXPECT_EQ(GetLineScript(4), QStringLiteral("\\h\\nshort\\w8\\e"));
  EXPECT_EQ(TooLongLines(), 1);
  NextDueLine(0);
  // Restart the walk, then take every entry due by 2000 ms, so the window shows the left-out line
  // on its current row.
  while (NextDueLine(2000)) {
  }
  LyricsWindow w = LyricsWindowText();
  // The window shows kTooLongLine in place of the text.
  EXPECT_EQ(w.rows[2], kTooLongLine + u' ');
  EXPECT_EQ(w.rows[3], QStringLiteral("short "));

  // Thousands of placeholders: every line is left out and nothing near their size is held.
  QString file = "@IFGHOST=霧島キリ,ぽこ\n@YUNASOFTSAKURASCRIPTLYRICSPRIMARY=\\h" + QString("%ILYX").repeated(5000) + "\n";
  for (int i = 0; i < 1000; ++i) file += QStringLiteral("[0:%1]%2\n").arg(i + 1).arg(QString(300, u'x'));
  LoadLyrics(home.write(QStringLiteral("t.txt"), file));
  // 1000 lyric lines plus the reset entry.
  EXPECT_EQ(Count(), 1001);
  EXPECT_EQ(TooLongLines(), 1000);
  for (int i = 2; i <= Count(); ++i) ASSERT_TRUE(GetLineScript(i).isEmpty()) << i;
  // [0:1000] is 1000 s, which is 1000000 ms.
  EXPECT_EQ(GetLineTime(1001), 1000000);
  NextDueLine(0);
  while (NextDueLine(5000)) {
  }
  w = LyricsWindowText();
  // The speaker field shows the first three characters of the IfGhost.
  EXPECT_EQ(w.rows[2], QStringLiteral("霧島キ: ") + kTooLongLine);

  // A new file starts the count over.
  LoadLyrics(home.write(QStringLiteral("t.txt"), "[0:01]a\n"));
  EXPECT_EQ(TooLongLines(), 0);
}

TEST(Lyrics, TableHoldsAtMost1024Entries) {
  testing_support::TempHome home;
  QString file;
  // 1100 lines are offered, but the table stops at 1024 entries including the reset entry. Entry 2
  // is l0, so entry 1024 is l1022.
  for (int i = 0; i < 1100; ++i) file += QStringLiteral("[0:%1]l%2\n").arg(i).arg(i);
  LoadLyrics(home.write(QStringLiteral("long.txt"), file));
  EXPECT_EQ(Count(), kMaxLyricLines);
  EXPECT_EQ(GetLineScript(1024), QStringLiteral("\\h\\nl1022\\w8\\e"));
  // A number beyond Count gives an empty script.
  EXPECT_EQ(GetLineScript(1025), QString());
}

TEST(Lyrics, MissingFileLeavesOnlyTheResetEntry) {
  LoadLyrics(QStringLiteral("/nonexistent/x.txt"));
  EXPECT_FALSE(IsLoaded());
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(LyricsTitle(), QString());
  // Without a loaded file, the count row reads "no load ".
  EXPECT_EQ(LyricsWindowText().count, QStringLiteral("no load "));
}

TEST(Timing, LinesAreReachedInTableOrderOnePerCall) {
  LoadLyrics(lyricsFixture("shifted.txt"));
  const auto due = [](int32_t t) {
    std::vector<int> out;
    while (int i = NextDueLine(t)) out.push_back(i);
    return out;
  };
  EXPECT_EQ(NextDueLine(0), 0);
  EXPECT_EQ(due(1000), (std::vector<int>{1, 2}));  // entry 4 (1000 ms) waits behind entry 3
  EXPECT_EQ(due(4499), std::vector<int>{});
  EXPECT_EQ(due(4500), (std::vector<int>{3, 4}));
  EXPECT_EQ(due(99999), std::vector<int>{});
  // A call with 0 after the end restarts the walk and brings Position back to 0.
  EXPECT_EQ(NextDueLine(0), 0);
  EXPECT_EQ(Position(), 0);
  // After the restart only entry 1, at time 1, is due by 1 ms.
  EXPECT_EQ(due(1), (std::vector<int>{1}));
}

TEST(Timing, QuietIsDueOncePerFifteenSeconds) {
  ClearLyrics();
  NextDueLine(0);
  // Once QuietDue is true at 1 ms it stays false until 15000, and again after 15000 until a later
  // window, here 61000.
  EXPECT_TRUE(QuietDue(1));
  EXPECT_FALSE(QuietDue(14999));
  EXPECT_TRUE(QuietDue(15000));
  EXPECT_FALSE(QuietDue(29000));
  EXPECT_TRUE(QuietDue(61000));
  NextDueLine(0);  // a start over opens the window again
  EXPECT_TRUE(QuietDue(61000));
}

TEST(FindLyrics, ExtensionAndSearchFolders) {
  testing_support::TempHome home;
  const QString songs = home.path() + QStringLiteral("songs/");
  const QString lyr = home.path() + QStringLiteral("lyr/");
  QDir().mkpath(songs);
  QDir().mkpath(lyr);
  home.write(QStringLiteral("songs/a.mp3"), QStringLiteral("x"));
  home.write(QStringLiteral("songs/a.mp3.lrc"), QStringLiteral("x"));
  home.write(QStringLiteral("songs/song.ogg"), QStringLiteral("x"));
  home.write(QStringLiteral("songs/song.lrc"), QStringLiteral("x"));
  home.write(QStringLiteral("songs/other.flac"), QStringLiteral("x"));

  EXPECT_EQ(FindLyricsFile(songs + "a.mp3", {}), songs + "a.mp3.lrc");
  EXPECT_EQ(FindLyricsFile(songs + "song.ogg", {}), songs + "song.lrc");
  // The song's full name plus .lrc is tried, then the name with .lrc in place of its extension. If
  // neither exists, a .txt name beside the song is returned. A song that does not exist gives an
  // empty path.
  EXPECT_EQ(FindLyricsFile(songs + "other.flac", {}), songs + "other.txt");  // missing, named beside the song
  EXPECT_EQ(FindLyricsFile(songs + "gone.ogg", {}), QString());

  // Slot 0 comes first, then the empty slot 1 means the song's own folder.
  home.write(QStringLiteral("lyr/song.txt"), QStringLiteral("x"));
  EXPECT_EQ(FindLyricsFile(songs + "song.ogg", {lyr, QString(), QString()}), lyr + "song.txt");
  // The missing first slot is skipped, and empty slot 1 means the song's folder. There song.lrc is
  // found before slot 2 is tried.
  EXPECT_EQ(FindLyricsFile(songs + "song.ogg", {home.path() + "none/", QString(), lyr}), songs + "song.lrc");
}

TEST(DisplayText, DropsTagsAndSeparatesSpeakers) {
  const QString crlf2 = QStringLiteral("\r\n\r\n");
  struct Case {
    QString script;
    int limit;
    QString separator;
    QString expected;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("\\h\\s[0]こんにちは\\w8\\e"), -1, crlf2, QStringLiteral("こんにちは")},
      {QStringLiteral("\\h\\nあ\\uい"), -1, crlf2, QStringLiteral("あ\r\n\r\nい")},
      {QStringLiteral("\\s5あ\\_w[100]い\\_qう\\n[half]え"), -1, QStringLiteral("/"), QStringLiteral("あいう/え")},
      {QStringLiteral("あ\\nい\\n\\n\\hう"), -1, QStringLiteral("　"), QStringLiteral("あ　い　う")},
      {QStringLiteral("あいうえお"), 4, QStringLiteral("　"), QStringLiteral("あいう")},
      {QStringLiteral("abcdef"), 4, QStringLiteral("　"), QStringLiteral("abcde")},
      {QStringLiteral("a🎵🎵🎵"), 4, QStringLiteral("　"), QStringLiteral("a🎵🎵")},
      {QStringLiteral("末尾\\"), -1, QStringLiteral("　"), QStringLiteral("末尾")},
  };
  for (const Case& c : cases) EXPECT_EQ(ToDisplayText(c.script, c.limit, c.separator), c.expected) << c.script.toStdString();
}

TEST(LyricsWindow, ShowsTheCurrentEntryOnTheThirdRow) {
  LoadLyrics(lyricsFixture("every_tag.lrc"));
  NextDueLine(0);
  LyricsWindow w = LyricsWindowText();
  EXPECT_EQ(w.rows[0], QString());
  // Row 2 is the current entry: the reset entry, shown as the prelude text. Row 3 holds the next
  // lyric with its three-character speaker. The count row shows 0 of 8 lyrics.
  EXPECT_EQ(w.rows[2], QStringLiteral("　　　　　　　　(前奏)"));
  EXPECT_EQ(w.rows[3], QStringLiteral("霧島キ: はじめ"));
  EXPECT_EQ(w.count, QStringLiteral("0 /8 "));
  while (NextDueLine(1000)) {
  }
  w = LyricsWindowText();
  EXPECT_EQ(w.rows[1], QStringLiteral("　　　　　　　　(前奏)"));
  EXPECT_EQ(w.rows[2], QStringLiteral("霧島キ: はじめ"));
  // After the 1000 ms line the rows move up one and the count becomes 1.
  EXPECT_EQ(w.count, QStringLiteral("1 /8 "));

  LoadLyrics(lyricsFixture("shifted.txt"));
  NextDueLine(0);
  while (NextDueLine(9999)) {
  }
  w = LyricsWindowText();
  EXPECT_EQ(w.rows[2], QStringLiteral("c　 "));  // the closing \\h counts as a speaker change
  EXPECT_EQ(w.rows[3], QString());
}

}  // namespace
