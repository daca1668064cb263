/*
 * Tests the talk builders of mdlShiori with a scripted random source. The fixture swaps the
 * generator for a queue of chosen numbers, so each case decides which branch and which candidate
 * is taken. When a builder needs a choice it refills the shared candidate list and picks one entry
 * by position, so cases check both the returned script and how many candidates were left behind.
 * TearDown restores the generator, talk mode 0 and an empty list, because all three are global and
 * would otherwise carry over into the next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "pelorin/talk/shiori.h"

namespace {

// Wraps a null-terminated UTF-16 literal, so the u"..." and uR"(...)" tables can be compared
// directly with the builders' QString output.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

// Hands out the given numbers in turn, then 0.
class ShioriTest : public ::testing::Test {
 protected:
  // The lambda captures this, so a case only has to assign randoms just before its call. A queue
  // that has run dry reads as 0.0 instead of failing.
  void SetUp() override {
    mdlShiori::SetRandomSource([this] {
      if (randoms.empty()) return 0.0;
      const double r = randoms.front();
      randoms.pop_front();
      return r;
    });
  }
  // An empty function hands randomness back to mdlShiori's own generator, which
  // OwnGeneratorStaysInRange relies on.
  void TearDown() override {
    mdlShiori::SetRandomSource({});
    mdlShiori::SetTalkmode(0);
    mdlShiori::ClearTalkCandidates();
  }
  std::deque<double> randoms;
};

}  // namespace

// Only the first 101 additions are kept, because 0.999 still lands on "100". The picks match index
// = floor(random × 101): 0.5 gives 50.5, so "50", and 0.999 gives 100.899, so "100". Values
// outside [0, 1) are clamped into the list: 1.0 gives the last entry, while -0.3 and NaN give the
// first. An empty list yields a null QString.
TEST_F(ShioriTest, CandidateListHoldsAtMost101AndPicksByPosition) {
  mdlShiori::ClearTalkCandidates();
  EXPECT_EQ(mdlShiori::PickTalkCandidate(), QString());
  for (int i = 0; i < 150; ++i) mdlShiori::AddTalkCandidate(QString::number(i));
  EXPECT_EQ(mdlShiori::TalkCandidates().size(), 101);
  struct Case {
    double random;
    const char* want;
  } cases[] = {
      {0.0, "0"}, {0.5, "50"}, {0.999, "100"},
      // a stray source still lands inside the list
      {1.0, "100"}, {-0.3, "0"}, {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) {
    randoms = {c.random};
    EXPECT_EQ(mdlShiori::PickTalkCandidate(), QString::fromLatin1(c.want)) << c.random;
  }
}

// Duplicates are kept, so "a" fills two of the three slots. The random i/30 maps to index
// floor(i/10), so i = 0–19 picks "a" and 20–29 picks "b", giving exactly 20.
TEST_F(ShioriTest, DoubledCandidateDoublesItsChance) {
  mdlShiori::ClearTalkCandidates();
  mdlShiori::AddTalkCandidate(QStringLiteral("a"));
  mdlShiori::AddTalkCandidate(QStringLiteral("a"));
  mdlShiori::AddTalkCandidate(QStringLiteral("b"));
  int a = 0;
  for (int i = 0; i < 30; ++i) {
    randoms = {i / 30.0};
    if (mdlShiori::PickTalkCandidate() == QLatin1String("a")) ++a;
  }
  EXPECT_EQ(a, 20);
}

// HourTalk has to clear the list first. Otherwise the 101 stale entries would leave no room for
// its own, and 0.99 would pick a stale one. Afterwards only its three candidates remain.
TEST_F(ShioriTest, BuildersStartFromAnEmptyList) {
  mdlShiori::ClearTalkCandidates();
  for (int i = 0; i < 101; ++i) mdlShiori::AddTalkCandidate(QStringLiteral("stale"));
  randoms = {0.99};
  EXPECT_TRUE(mdlShiori::HourTalk(15).contains(u(u"Pelorinが%hour時をお知らせします")));
  EXPECT_EQ(mdlShiori::TalkCandidates().size(), 3);
}

// With no source installed, NextRandom draws from the internal generator reseeded by Randomize.
// Every draw must stay in [0, 1), the range the position arithmetic expects.
TEST_F(ShioriTest, OwnGeneratorStaysInRange) {
  mdlShiori::SetRandomSource({});
  mdlShiori::Randomize();
  for (int i = 0; i < 1000; ++i) {
    const double r = mdlShiori::NextRandom();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

// A save hoursSinceSave of zero or less gives the restart talk, and 1 gives the welcome, both
// without a random or candidates. In mode 1 below 24 hours, a first random of 0.2 or 0.1 adds the
// system check as candidate 1, and a second random then picks between it and the table entry. A
// first random of 0.5 keeps only the table entry. Mode 2 tries table B without a random. From 24
// hours on, or in mode 0, table C offers two candidates.
TEST_F(ShioriTest, BootTalkByModeHourAndHoursSinceSave) {
  const QString restart = u(uR"(\t\u\s[10]\h\s[6]再起動完了です。\e)");
  const QString welcome = u(uR"(\t\h\s[0]あ、\w4\s[5]おかえりなさいませ、%username。\e)");
  const QString systemCheck = u(uR"(\t\u\s[10]\h\s[6]システムチェック‥‥‥‥。\w8問題なし。\w8\w8\n\s[0]Pelorinが起動しました。\w8\w8\uシステムチェックって何やろな？\w8\w8\h\n\n\s[9]あはは、\w4古いネタです‥‥。\e)");
  struct Case {
    int16_t mode;
    int16_t hour;
    int32_t hoursSinceSave;
    std::deque<double> randoms;
    const char16_t* want;  // the whole talk, or the part that tells which table it came from
    int candidates;
  } cases[] = {
      {1, 10, 0, {}, u"再起動完了です", 0},
      {2, 10, -1, {}, u"再起動完了です", 0},
      {1, 10, 1, {}, u"おかえりなさいませ", 0},
      {2, 3, 1, {}, u"おかえりなさいませ", 0},
      // at home: the system check one time in three, then table A
      {1, 2, 5, {0.5}, u"こんな深夜までお疲れ様です", 1},
      {1, 2, 5, {0.2, 0.9}, u"こんな深夜までお疲れ様です", 2},
      {1, 2, 5, {0.2, 0.0}, u"システムチェック", 2},
      {1, 6, 5, {0.5}, uR"(\t\u\s[10]\h\s[6]おはようございます。\w8\w8\n\s[0]Pelorinが起動しました。\e)", 1},
      {1, 9, 23, {0.5}, uR"(\t\u\s[10]\h\s[6]こんにちは。\w8\w8\n\s[0]Pelorinが起動しました。\e)", 1},
      {1, 20, 2, {0.5}, uR"(\t\u\s[10]\h\s[6]おかえりさい。\w8\w8\n\s[0]Pelorinが起動しました。\e)", 1},
      // 16:00 at home without the system check: table A has nothing, table C greets
      {1, 16, 5, {0.5, 0.0}, uR"(\t\u\s[10]\h\s[6]こんにちは。\w8\w8\n\s[0]Pelorinが起動しました。\w8\w8\uまいど。\e)", 2},
      {1, 16, 5, {0.1, 0.0}, u"システムチェック", 1},
      // out: table B, else table C
      {2, 21, 3, {}, u"こんな時間から", 1},
      {2, 4, 3, {}, u"今日も一日頑張りましょう", 1},
      {2, 12, 3, {0.9}, uR"(\t\u\s[10]\h\s[6]こんにちは。\w8\w8\n\s[0]Pelorinが起動しました。\e)", 2},
      {2, 23, 3, {0.0}, u"こんにちは。", 2},
      // a day or more, or talk mode 0: table C
      {1, 20, 24, {0.0}, uR"(\t\u\s[10]\h\s[6]こんばんわ。\w8\w8\n\s[0]Pelorinが起動しました。\w8\w8\uまいど。\e)", 2},
      {0, 10, 0, {0.9}, uR"(\t\u\s[10]\h\s[6]おはようございます。\w8\w8\n\s[0]Pelorinが起動しました。\e)", 2},
      {0, 0, 100, {0.9}, uR"(\t\u\s[10]\h\s[6]こんばんわ。\w8\w8\n\s[0]Pelorinが起動しました。\e)", 2},
  };
  // Cases run in sequence on the shared global state. Each one sets its own talk mode and random
  // queue, and every builder call rebuilds the candidate list.
  for (const auto& c : cases) {
    mdlShiori::SetTalkmode(c.mode);
    randoms = c.randoms;
    const QString talk = mdlShiori::BootTalk(c.hour, c.hoursSinceSave);
    const QString want = u(c.want);
    const auto label = ::testing::Message() << "mode " << c.mode << " hour " << c.hour << " since " << c.hoursSinceSave;
    // A backslash at the start marks a whole expected script; any other want is only a fragment
    // that identifies the table the talk came from.
    if (want.startsWith(u'\\')) EXPECT_EQ(talk, want) << label;
    else EXPECT_TRUE(talk.contains(want)) << label << " got " << talk.toStdString();
    EXPECT_TRUE(talk.endsWith(QLatin1String("\\e"))) << label;
    // The candidate count shows which branch ran. For example, the restart and welcome talks leave
    // 0.
    EXPECT_EQ(mdlShiori::TalkCandidates().size(), c.candidates) << label;
  }
  // These checks compare whole scripts. At 16:00 with 5 hours, the two 0.0 values take the
  // system-check branch and then its first candidate.
  mdlShiori::SetTalkmode(1);
  EXPECT_EQ(mdlShiori::BootTalk(10, 0), restart);
  EXPECT_EQ(mdlShiori::BootTalk(10, 1), welcome);
  randoms = {0.0, 0.0};
  EXPECT_EQ(mdlShiori::BootTalk(16, 5), systemCheck);
}

// uptime is in minutes and plays is a play count. Fixed talks with no candidates cover up to 2
// minutes and 1441–2300 minutes. Under an hour, three candidates quote the minutes, for example 45
// becoming 45分. Worked numbers from the cases: 150 minutes shows as 2 hours, 1440 as 24 hours,
// 2880 as about 2 days and 10000 as about 7 days. Beyond 10080 minutes the day count is replaced.
// Among the 2880-minute cases, 25000 plays adds a third candidate and 10000 does not.
TEST_F(ShioriTest, ClosingTalkByUptime) {
  struct Case {
    int16_t mode;
    int16_t hour;
    int32_t uptime;
    int32_t plays;
    std::deque<double> randoms;
    const char16_t* want;
    int candidates;
  } cases[] = {
      {0, 10, -1, 0, {}, uR"(\t\h\s[4]間違って起動しましたか？\w4\w8\n\n申し訳ありません。\w4\w8\-)", 0},
      {0, 10, 0, 0, {}, u"間違って起動しましたか", 0},
      {0, 10, 1, 0, {}, uR"(\t\h\s[4]早いですね‥‥。\w4\w8\-)", 0},
      {0, 10, 2, 0, {}, uR"(\t\h\s[4]また、\w4早い終了ですね‥‥。\w4\w8\-)", 0},
      {0, 10, 45, 0, {0.0}, uR"(\t\h\s[6]それでは、\w8終了しますね。\w4\w8\u今回の起動時間は、\w8\s[15]\C 45分\Cや。\w4\w8\-)", 3},
      {0, 10, 3, 0, {0.5}, uR"(\t\h\s[6]それでは、\w8終了します。\w4\w8\n\s[5]さようなら♪\w4\w8\uほな、\w8またな。\w4\w8\-)", 3},
      {0, 10, 59, 0, {0.9}, u"失礼します", 3},
      // an hour to a day: by talk mode and hour, else the two plain farewells
      {1, 2, 90, 0, {}, u"こんな時間までですか‥‥\\w8\\w8\\uおやすみや", 1},
      {1, 7, 90, 0, {}, u"いってらっしゃい", 1},
      {1, 21, 90, 0, {}, u"今日は早めに上がるんですね", 1},
      {1, 15, 150, 0, {0.9}, uR"(\t\h\s[6]それでは、\w8終了します。\w4\w8\n今回の起動時間は\C２時間\Cでした。\w4\w8\uほな、\w8またな。\w4\w8\h\s[5]\u\s[11]\_s\n\nえんい～。\w4\w8\-)", 2},
      {2, 23, 600, 0, {0.0}, u"気を付けて帰ってくださいね", 2},
      {2, 12, 600, 0, {}, u"お昼ご飯ですか", 1},
      {2, 17, 1440, 0, {0.9}, uR"(\t\h\s[6]それでは、\w8終了します。\w4\w8\uほな、\w8またな。\w4\8\h\s[5]\_s\n\nおつかれさまでした\_s\h♪\u。\w4\w8\-)", 2},
      {2, 8, 600, 0, {0.0, 0.0}, u"さようなら♪", 2},
      {0, 2, 1440, 0, {0.9}, u"今回の起動時間は\\C２４時間\\C", 2},
      // a day and more
      {1, 10, 1441, 0, {}, u"丸\\w8１日\\w4以上", 0},
      {1, 10, 1800, 0, {}, u"丸\\w8１日\\w4以上", 0},
      {1, 10, 2300, 0, {}, u"丸\\w8１日\\w4以上", 0},
      {1, 10, 2880, 0, {0.0}, uR"(\t\h\s[4]‥‥\w8おつかれさまでした。\w4\w8\n\n今回の起動時間は、\w4\B約\w8２\w8日\B\w8でした。\w4\w8\uおいおい。\w4\w8\-)", 2},
      {1, 10, 2880, 10000, {0.9}, u"約\\w8２\\w8日", 2},
      {1, 10, 2880, 25000, {0.9}, uR"(\h\s[4]それでは、\w4終了します‥‥。\w8\w8\u\s[15]ちなみに。\w8\w8\nいままで再生したSSTP数は\C　２万\Cや。\w8\w8\h\n\nお疲れ様でした。\w4\w8\-)", 3},
      {1, 10, 10000, 0, {}, u"約\\w8７\\w8日", 2},
      {1, 10, 10081, 0, {}, u"１週間くらいまでは数えてたけどね", 2},
  };
  for (const auto& c : cases) {
    mdlShiori::SetTalkmode(c.mode);
    randoms = c.randoms;
    // ClosingTalk clears and refills the same candidate list that BootTalk used, so the count
    // checked below belongs only to this call.
    const QString talk = mdlShiori::ClosingTalk(c.hour, c.uptime, c.plays);
    const QString want = u(c.want);
    const auto label = ::testing::Message() << "mode " << c.mode << " hour " << c.hour << " uptime " << c.uptime;
    if (want.startsWith(u'\\')) EXPECT_EQ(talk, want) << label;
    else EXPECT_TRUE(talk.contains(want)) << label << " got " << talk.toStdString();
    // Every closing talk ends with \- rather than the \e that ends the other talks.
    EXPECT_TRUE(talk.endsWith(QLatin1String("\\-"))) << label;
    EXPECT_EQ(mdlShiori::TalkCandidates().size(), c.candidates) << label;
  }
}

// HourTalk has separate candidate sets for hour 0, hour 12 and all other hours. The hour 0 and
// noon candidates are matched here, where the other tests only check contains().
TEST_F(ShioriTest, TimeSignalsAndMenuCall) {
  struct Case {
    int16_t hour;
    double random;
    const char16_t* want;
  } cases[] = {
      {0, 0.0, uR"(\t\h\s[6]日付が変わりました。\w4\w8\n\n\s[0]%month月%day日\w8です。\e)"},
      {0, 0.5, uR"(\t\h\s[0]%month月%day日になりました。\e)"},
      {12, 0.0, uR"(\t\h\s[6]お昼です。\e)"},
      {12, 0.9, uR"(\t\h\s[0]Pelorinが正午をお知らせします。\e)"},
      {13, 0.0, uR"(\t\h\s[6]%hour時をお知らせします。\e)"},
      {1, 0.5, uR"(\t\h\s[0]%hour時になりました。\e)"},
  };
  for (const auto& c : cases) {
    randoms = {c.random};
    EXPECT_EQ(mdlShiori::HourTalk(c.hour), u(c.want)) << c.hour;
  }

  // PreHourTalk receives the current hour and names the next one in some candidates: 10 announces
  // 11, and 23 wraps to 0.
  struct PreCase {
    int16_t hour;
    double random;
    const char16_t* want;
  } pre[] = {
      {10, 0.0, uR"(\t\h\s[0]\C１１時、５分前\Cをお知らせします。\e)"},
      {23, 0.0, uR"(\t\h\s[0]\C０時、５分前\Cをお知らせします。\e)"},
      {9, 0.5, uR"(\t\h\s[6]%hour時\C５５\C分です。\e)"},
      {9, 0.9, uR"(\t\h\s[6]もうすぐ\C１０時\Cです。\e)"},
  };
  for (const auto& c : pre) {
    randoms = {c.random};
    EXPECT_EQ(mdlShiori::PreHourTalk(c.hour), u(c.want)) << c.hour;
  }

  // The first of the three menu-call candidates is picked by 0.0, and every candidate has to end
  // with \M.
  randoms = {0.0};
  EXPECT_EQ(mdlShiori::MenuCallTalk(), u(uR"(\t\h\s[6]ただいまの時刻は、%hour時%minute分です。\w8\n\n\s[0]何か御用でしょうか？\M)"));
  EXPECT_EQ(mdlShiori::TalkCandidates().size(), 3);
  for (const QString& talk : mdlShiori::TalkCandidates()) EXPECT_TRUE(talk.endsWith(QLatin1String("\\M")));
}

// FirstBootTalk draws no random. Each fragment is searched from where the previous one was found,
// so the fragments must appear in this order, and the single \e shows it is one script rather than
// several joined together.
TEST_F(ShioriTest, FirstBootTalkIsOneScriptInItsOrder) {
  const QString talk = mdlShiori::FirstBootTalk();
  EXPECT_TRUE(talk.startsWith(u(uR"(\t\u\s[10]\h\s[6]こんにちは。\w8\w8\n\s[0]この度は、)")));
  EXPECT_TRUE(talk.endsWith(u(uR"(\s[5]併せてお願いしますね。\e)")));
  const char16_t* parts[] = {u"誠にありがとうございます。\\w8\\w8\\w8\\w8\\c\\w8私はPelorinのナビゲータ",
                             u"や。\\w8\\w8\\h\\n\\n\\s[4]それは名前なの？",
                             u"\\n\\n‥‥\\w8\\s[9]ともかく",
                             u"よろしくお願いしますね？\\w8\\w8\\w8\\w8\\c\\u\\c\\h\\s[0]それでは、",
                             u"ええで。\\w8\\w8\\h\\n\\n\\s[6]また、"};
  qsizetype at = 0;
  for (const char16_t* p : parts) {
    const qsizetype found = talk.indexOf(u(p), at);
    ASSERT_GE(found, at) << QString::fromUtf16(p).toStdString();
    at = found;
  }
  EXPECT_EQ(talk.count(QLatin1String("\\e")), 1);
}
