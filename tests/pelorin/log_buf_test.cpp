/*
 * Tests the ring log of outside script requests: how many records it keeps, which requests enter
 * it, reading and replaying older records, and the three text forms a record is shown in. Requests
 * enter through mdlSSTP::DoScriptRequest or SendLocalScript as in normal use, after
 * mdlLogBuf::Install in SetUp; send() empties the pending queue after each request so the queue
 * never fills. TearDown clears the log and restores the style and window flag. Expected text is
 * built from CRLF line ends, a separator with a fixed time text, and speaker labels that are each
 * 11 code-page bytes wide.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "pelorin/log/log_buf.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "platform/codepage.h"
#include "sstp_test_support.h"

using sstp_testing::request;

namespace {

// Keeps the literal's exact length, so table rows can hold any UTF-16 text.
QString operator""_q(const char16_t* s, size_t n) { return QString::fromUtf16(s, static_cast<qsizetype>(n)); }

const QString NL = QStringLiteral("\r\n");
const QString kDate = QStringLiteral("  2024/03/09-7:05:03");
// Separator before each record in script and talk forms: 21 box characters, the time text and one
// more box character.
const QString kSeparator = NL + QStringLiteral(u"─").repeated(21) + kDate + QStringLiteral(u"─");
// Labels used when no ghost names apply; kIndent starts continuation lines at the same width.
const QString kSakura = QStringLiteral(u"さくら　： ");
const QString kKero = QStringLiteral(u"うにゅう： ");
const QString kIndent = QStringLiteral(u" 　　　　　");

class LogBuf : public sstp_testing::SstpFixture {
 protected:
  void SetUp() override {
    SstpFixture::SetUp();
    mdlLogBuf::Install();
  }
  void TearDown() override {
    mdlLogBuf::ClearLog();
    mdlLogBuf::SetLogStyle(mdlLogBuf::kStyleTalk);
    mdlLogBuf::SetLogWindowOpen(false);
    SstpFixture::TearDown();
  }

  // A SEND from outside; the ring is emptied after it so that any number of requests fit.
  QString send(const QString& script, const QString& sender = QStringLiteral("tester"), const QString& ifGhost = QString()) {
    // IfGhost is added only when a non-null name is passed.
    QStringList lines{QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Sender: ") + sender, QStringLiteral("HWnd: 0")};
    if (!ifGhost.isNull()) lines << QStringLiteral("IfGhost: ") + ifGhost;
    lines << QStringLiteral("Script: ") + script;
    QString text;
    for (const QString& l : lines) text += l + NL;
    const QString answer = mdlSSTP::DoScriptRequest(text);
    while (queue.HasPendingScript()) queue.PopScriptRequest();
    return answer;
  }

  // The newest entry in talk form, without its separator line.
  QString talk(const QString& script, const QString& ifGhost = QString()) {
    // Fails the test unless the request is accepted, then formats the newest record and strips the
    // separator, so cases compare only the body.
    EXPECT_EQ(send(script, QStringLiteral("tester"), ifGhost), QStringLiteral("SSTP/1.4 200 OK\r\n"));
    const QString entry = mdlLogBuf::FormatRecord(*mdlLogBuf::OlderLogEntry(0), mdlLogBuf::kStyleTalk);
    EXPECT_TRUE(entry.startsWith(kSeparator)) << entry.toStdString();
    return entry.mid(kSeparator.size());
  }
};

TEST_F(LogBuf, FiftyOneRequestsDropTheFirst) {
  // The log keeps 50 records, numbered 1 for the oldest to 50 for the newest; the 51st send drops
  // script 1, so record 1 holds script 2.
  for (int i = 1; i <= 51; ++i) ASSERT_EQ(send(QStringLiteral("script %1").arg(i)), QStringLiteral("SSTP/1.4 200 OK\r\n"));
  EXPECT_EQ(mdlLogBuf::LogCount(), 50);
  // Each stored script gets \e appended.
  EXPECT_EQ(mdlLogBuf::LogEntry(1).Script, QStringLiteral("script 2\\e"));
  EXPECT_EQ(mdlLogBuf::LogEntry(49).Script, QStringLiteral("script 50\\e"));
  EXPECT_EQ(mdlLogBuf::LogEntry(50).Script, QStringLiteral("script 51\\e"));
  EXPECT_EQ(mdlLogBuf::LogEntry(50).Sender, QStringLiteral("tester"));
  // Numbers outside 1..50 give an empty request.
  EXPECT_EQ(mdlLogBuf::LogEntry(0), mdlSSTP::ScriptRequest{});
  EXPECT_EQ(mdlLogBuf::LogEntry(51), mdlSSTP::ScriptRequest{});

  // After clearing, every slot reads empty and the window text is empty.
  mdlLogBuf::ClearLog();
  EXPECT_EQ(mdlLogBuf::LogCount(), 0);
  for (int i = 1; i <= 50; ++i) EXPECT_TRUE(mdlLogBuf::LogEntry(i).Script.isEmpty());
  EXPECT_EQ(mdlLogBuf::BuildLogText().text, QString());
}

TEST_F(LogBuf, OnlyAcceptedOutsideRequestsAreLogged) {
  // The viewer's own talk is not logged, while a local script with a sender is.
  queue.PushOwnTalk(QStringLiteral(u"\\h\\s[0]時報です。"));
  EXPECT_EQ(mdlLogBuf::LogCount(), 0);

  mdlSSTP::SendLocalScript(QStringLiteral(u"\\h\\s[5]正午です。"), QStringLiteral("(Clock)"), QString());
  ASSERT_EQ(mdlLogBuf::LogCount(), 1);
  EXPECT_EQ(mdlLogBuf::LogEntry(1).Script, QStringLiteral(u"\\h\\s[5]正午です。\\e"));
  EXPECT_EQ(mdlLogBuf::LogEntry(1).Sender, QStringLiteral("(Clock)"));
  while (queue.HasPendingScript()) queue.PopScriptRequest();

  // Refused, empty and overflowing requests leave no trace.
  queue.SetUseSstpBuffer(false);
  EXPECT_EQ(mdlSSTP::DoScriptRequest(request({"SEND SSTP/1.4", "Script: first"})), QStringLiteral("SSTP/1.4 200 OK\r\n"));
  EXPECT_EQ(mdlSSTP::DoScriptRequest(request({"SEND SSTP/1.4", "Script: second"})), QStringLiteral("SSTP/1.4 409 Conflict\r\n"));
  EXPECT_EQ(mdlSSTP::DoScriptRequest(request({"SEND SSTP/1.4", "Script: "})), QStringLiteral("SSTP/1.4 200 OK\r\n"));
  mdlSSTP::SetRefuseSstp(true);
  EXPECT_EQ(mdlSSTP::DoScriptRequest(request({"SEND SSTP/1.4", "Script: third"})), QStringLiteral("SSTP/1.4 409 Conflict\r\n"));
  EXPECT_EQ(mdlLogBuf::LogCount(), 2);
  EXPECT_EQ(mdlLogBuf::LogEntry(2).Script, QStringLiteral("first\\e"));
}

TEST_F(LogBuf, NthOlderRecordAndReplay) {
  for (const char* s : {"one", "two", "three"}) send(QString::fromLatin1(s));
  struct Case {
    int n;
    const char* script;  // null: no such record
  } cases[] = {{0, "three\\e"}, {1, "two\\e"}, {2, "one\\e"}, {3, nullptr}, {4, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    // Cleared so that each case sees only its own replay.
    queue.ClearTimeCritical();
    const std::optional<mdlSSTP::ScriptRequest> older = mdlLogBuf::OlderLogEntry(c.n);
    const bool replayed = mdlLogBuf::ReplayLogEntry(c.n);
    EXPECT_EQ(replayed, c.script != nullptr) << c.n;
    EXPECT_EQ(older.has_value(), c.script != nullptr) << c.n;
    if (!c.script) {
      EXPECT_FALSE(queue.HasPendingScript()) << c.n;
      continue;
    }
    EXPECT_EQ(older->Script, QString::fromLatin1(c.script));
    // The whole record comes back.
    EXPECT_EQ(queue.TimeCriticalSlot(), *older) << c.n;
    EXPECT_EQ(queue.PopScriptRequest(), *older) << c.n;
  }
  // A replay is not logged again.
  mdlLogBuf::ReplayLogEntry(0);
  EXPECT_EQ(mdlLogBuf::LogCount(), 3);
}

TEST_F(LogBuf, ReplayWaitsBeforeTheRing) {
  // The replayed record is popped before a request that was already waiting.
  send(QStringLiteral("logged"));
  ASSERT_EQ(mdlSSTP::DoScriptRequest(request({"SEND SSTP/1.4", "Sender: x", "Script: waiting"})), QStringLiteral("SSTP/1.4 200 OK\r\n"));
  ASSERT_TRUE(mdlLogBuf::ReplayLogEntry(1));
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("logged\\e"));
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("waiting\\e"));
}

TEST_F(LogBuf, ScriptForm) {
  send(QStringLiteral(u"\\h\\s[0]こんにちは\\n%username\\u\\s[10]よう\\e"));
  mdlLogBuf::SetLogStyle(mdlLogBuf::kStyleScript);
  // Script form is the separator, two line ends, the script with \e appended and a line end;
  // record 2, 0 and 51 give empty text.
  EXPECT_EQ(mdlLogBuf::FormatLogEntry(1), kSeparator + NL + NL + QStringLiteral(u"\\h\\s[0]こんにちは\\n%username\\u\\s[10]よう\\e") + NL);
  EXPECT_EQ(mdlLogBuf::FormatLogEntry(2), QString());
  EXPECT_EQ(mdlLogBuf::FormatLogEntry(0), QString());
  EXPECT_EQ(mdlLogBuf::FormatLogEntry(51), QString());
}

TEST_F(LogBuf, TalkFormGivesOneLinePerSpeaker) {
  EXPECT_EQ(talk(QStringLiteral(u"\\h\\s[0]こんにちは\\u\\s[10]よう")),
            NL + kSakura + QStringLiteral(u"こんにちは") + NL + kKero + QStringLiteral(u"よう") + NL);
}

TEST_F(LogBuf, HeaderFormNamesDateSenderAndGhost) {
  // IfGhost * is stored as *,*.
  send(QStringLiteral(u"\\h\\s[0]だれでも"), QStringLiteral("SSTP Bottle/1.2"), QStringLiteral("*"));
  ASSERT_EQ(mdlLogBuf::LogEntry(1).Target, QStringLiteral("*,*"));
  mdlLogBuf::SetLogStyle(mdlLogBuf::kStyleTalkWithHeader);
  const QString rule = QStringLiteral(u"─").repeated(29);
  const QString star = QStringLiteral(u"＊　　　： ");
  // The header form boxes date, sender and ghost names; with both names * the talk uses the *
  // label.
  EXPECT_EQ(mdlLogBuf::FormatLogEntry(1), NL + QStringLiteral(u"　　┌") + rule + NL +
                                             QStringLiteral(u"　　│ Date   : 2024/03/09-7:05:03") + NL +
                                             QStringLiteral(u"　　│ Sender : SSTP Bottle/1.2") + NL +
                                             QStringLiteral(u"　　│ Ghost  : * & *") + NL + QStringLiteral(u"　　└") + rule +
                                             NL + star + QStringLiteral(u"だれでも") + NL);

  // Without sender and ghost their lines are left out.
  mdlSSTP::ScriptRequest bare = mdlLogBuf::LogEntry(1);
  bare.Sender.clear();
  bare.Target.clear();
  // A time text longer than the field keeps only its last 20 characters.
  bare.RecvTime = QStringLiteral("a-very-long-receive-time-text");
  EXPECT_EQ(mdlLogBuf::FormatRecord(bare, mdlLogBuf::kStyleTalkWithHeader),
            NL + QStringLiteral(u"　　┌") + rule + NL + QStringLiteral(u"　　│ Date   : ng-receive-time-text") + NL +
                QStringLiteral(u"　　└") + rule + NL + kSakura + QStringLiteral(u"だれでも") + NL);
}

TEST_F(LogBuf, StylesWrapAroundThree) {
  struct Case {
    int x;
    int16_t style;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 2}, {-1, 2}, {-3, 0}};
  for (const Case& c : cases) {
    mdlLogBuf::SetLogStyle(c.x);
    EXPECT_EQ(mdlLogBuf::LogStyle(), c.style) << c.x;
  }
}

TEST_F(LogBuf, Labels) {
  struct Case {
    QString sakura, kero, sakuraLabel, keroLabel, both;
  } cases[] = {
      {"", "", u"さくら　： "_q, u"うにゅう： "_q, u" さ ＆ う："_q},
      {u"霧島キリ"_q, u"ぽこ"_q, u"霧島キリ： "_q, u"ぽこ　　： "_q, u" 霧 ＆ ぽ："_q},
      {"*", "*", u"＊　　　： "_q, u"＊　　　： "_q, u" ＊ ＆ ＊："_q},
      {"ABCDEFG", u"ﾎﾟｺﾁｬﾝ"_q, u"ＡＢＣＤ： "_q, u"ポコチャ： "_q, u" Ａ ＆ ポ："_q},
      {u" a b "_q, u"ｰﾞ"_q, u"ａ　ｂ　： "_q, u"ー゛　　： "_q, u" ａ ＆ ー："_q},
      {u"さくら？"_q, u"？"_q, u"さくら？： "_q, u"？　　　： "_q, u" さ ＆ ？："_q},
  };
  for (const Case& c : cases) {
    const mdlLogBuf::TalkLabels L = mdlLogBuf::LabelsFor(c.sakura, c.kero);
    EXPECT_EQ(L.sakura, c.sakuraLabel) << c.sakura.toStdString();
    EXPECT_EQ(L.kero, c.keroLabel) << c.kero.toStdString();
    EXPECT_EQ(L.both, c.both) << c.sakura.toStdString();
    for (const QString& label : {L.sakura, L.kero, L.both, L.indent})
      EXPECT_EQ(platform::cp932Width(label), 11) << label.toStdString();
  }
}

TEST_F(LogBuf, TranscriptTags) {
  const QString S = kSakura, K = kKero, I = kIndent;
  const QString Y = QStringLiteral(u" さ ＆ う：");
  struct Case {
    QString script;
    QString expected;
  } cases[] = {
      // A script that opens on the kero side has no empty sakura line.
      {u"\\u\\s[10]やあ\\h\\s[0]うん"_q, NL + K + u"やあ"_q + NL + S + u"うん"_q + NL},
      {u"一行目\\n二行目\\n\\n三行目"_q, NL + S + u"一行目"_q + NL + I + u"二行目"_q + NL + I + u"三行目"_q + NL},
      {u"\\_s声をそろえて\\_sさくらだけ"_q, NL + Y + u"声をそろえて"_q + NL + S + u"さくらだけ"_q + NL},
      {u"グラフ\\R"_q, NL + S + u"グラフ"_q + NL + I + u" [バイオリズムグラフ]"_q + NL},
      {u"a\\\\b\\%c\\[d]"_q, NL + S + u"a\\b%c[d]"_q + NL},
      {u"%usernameさん\\w8\\s[3]\\Cこんにちは\\C\\URL[http://x]"_q, NL + S + u"ユーザーさんさんこんにちは"_q + NL},
      {u"\\%username"_q, NL + S + u"%username"_q + NL},
      {u"\\h\\u\\h\\u最後だけ"_q, NL + K + u"最後だけ"_q + NL},
      {u"\\u\\n\\n"_q, NL},
      {u"前\\e後"_q, NL + S + u"前"_q + NL},
  };
  for (const Case& c : cases) EXPECT_EQ(talk(c.script), c.expected) << c.script.toStdString();
}

TEST_F(LogBuf, TargetNames) {
  struct Case {
    QString ifGhost;
    QString firstLabel;
  } cases[] = {
      {u"霧島キリ,ぽこ"_q, u"霧島キリ： "_q},
      {u"まだいない"_q, u"まだいな： "_q},  // a single unknown name keeps its "？" past the 4th character
      {u"Ｘ"_q, u"Ｘ？　　： "_q},
  };
  for (const Case& c : cases)
    EXPECT_EQ(talk(QStringLiteral(u"はい"), c.ifGhost), NL + c.firstLabel + QStringLiteral(u"はい") + NL) << c.ifGhost.toStdString();
  // The kero side of a single name is "？".
  EXPECT_EQ(talk(QStringLiteral(u"\\uはい"), QStringLiteral(u"Ｘ")), NL + QStringLiteral(u"？　　　： はい") + NL);
}

TEST_F(LogBuf, LineBreaksAtFortyEightBytes) {
  // 24 full-width characters are exactly 48 bytes.
  const QString a24 = QStringLiteral(u"あ").repeated(24);
  const QString h47 = QStringLiteral("x").repeated(47);
  struct Case {
    QString script;
    QString expected;
  } cases[] = {
      {a24, NL + kSakura + a24 + NL},
      {a24 + u"い"_q, NL + kSakura + a24 + NL + kIndent + u"い"_q + NL},
      {a24 + u"。"_q, NL + kSakura + a24 + u"。"_q + NL},
      {a24 + u"」"_q, NL + kSakura + a24 + u"」"_q + NL},
      {a24 + u"!"_q, NL + kSakura + a24 + u"!"_q + NL},
      {a24 + u"！？"_q, NL + kSakura + a24 + u"！"_q + NL + kIndent + u"？"_q + NL},
      {a24 + u"!!!"_q, NL + kSakura + a24 + u"!!"_q + NL + kIndent + u"!"_q + NL},
      {h47 + u"あ"_q, NL + kSakura + h47 + NL + kIndent + u"あ"_q + NL},
      {h47 + u"。"_q, NL + kSakura + h47 + u"。"_q + NL},
      {h47 + u"yz"_q, NL + kSakura + h47 + u"y"_q + NL + kIndent + u"z"_q + NL},
      // A character outside the code page counts two bytes and is never split in two.
      {QStringLiteral("x").repeated(46) + u"😀😀"_q, NL + kSakura + QStringLiteral("x").repeated(46) + u"😀"_q + NL + kIndent + u"😀"_q + NL},
  };
  for (const Case& c : cases) EXPECT_EQ(talk(c.script), c.expected) << c.script.toStdString();
}

TEST_F(LogBuf, WindowTextJoinsEntriesOldestFirst) {
  send(QStringLiteral(u"いち"));
  send(QStringLiteral(u"に"));
  send(QStringLiteral(u"さん"));
  // In every style the window text is the formatted records joined oldest first, and NewestStart
  // is the offset where the newest begins.
  for (int style : {0, 1, 2}) {
    mdlLogBuf::SetLogStyle(style);
    const mdlLogBuf::LogText t = mdlLogBuf::BuildLogText();
    const QString first = mdlLogBuf::FormatLogEntry(1), second = mdlLogBuf::FormatLogEntry(2), third = mdlLogBuf::FormatLogEntry(3);
    EXPECT_EQ(t.text, first + second + third) << style;
    EXPECT_EQ(t.NewestStart, first.size() + second.size()) << style;
    EXPECT_TRUE(third.contains(QStringLiteral(u"さん"))) << style;
  }
}

TEST_F(LogBuf, OpenWindowIsRefreshedAfterEachAcceptedRequest) {
  int refreshed = 0;
  int countSeen = -1;
  // The signal fires only while the window is flagged open and only for requests that are logged,
  // so the viewer's own talk does not fire it.
  QObject::connect(&mdlLogBuf::notifier(), &mdlLogBuf::LogNotifier::refreshDue, &context, [&] {
    ++refreshed;
    countSeen = mdlLogBuf::LogCount();
  });
  send(QStringLiteral("closed"));
  EXPECT_EQ(refreshed, 0);
  mdlLogBuf::SetLogWindowOpen(true);
  send(QStringLiteral("open"));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(countSeen, 2);  // the new record is in before the window rebuilds
  queue.PushOwnTalk(QStringLiteral("own"));
  EXPECT_EQ(refreshed, 1);
}

}  // namespace
