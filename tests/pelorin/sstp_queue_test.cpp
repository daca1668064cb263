/*
 * Checks how DoScriptRequest turns SEND and NOTIFY requests into ScriptRequest records. A record
 * goes into a ring, counted by GetQueueCount and GetQueueBytes, or, for senders whose action flags
 * mark them time-critical, into a single slot that PopScriptRequest serves before the ring.
 * Records built from requests are also appended to the fixture's logged list; own talk is not.
 * Further tests cover SanitizeScript, the parsing of sender-action text, IfGhost/AsGhost binding
 * against the sample ghost table with the fixture's random value, the Quiet lock seen from the
 * script side, local scripts, and SendClientMessage delivery to a platform window endpoint.
 */
#include "sstp_test_support.h"

#include "platform/codepage.h"

using namespace mdlSSTP;
using sstp_testing::request;

namespace {

// 409 answers a full ring or a refusing viewer; 420 answers a window shut out by another's Quiet
// lock.
const QString kOKLine = QStringLiteral("SSTP/1.4 200 OK\r\n");
const QString kConflict = QStringLiteral("SSTP/1.4 409 Conflict\r\n");
const QString kRefuse = QStringLiteral("SSTP/1.4 420 Refuse\r\n");

// The default window 100 is non-zero, so scripts sent through here are sanitised.
QString sendScript(const QString& script, int hwnd = 100, const QString& sender = QStringLiteral("tester")) {
  return DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Sender: ") + sender, QStringLiteral("Script: ") + script,
                                  QStringLiteral("HWnd: ") + QString::number(hwnd)}));
}

class SstpQueue : public sstp_testing::SstpFixture {};

}  // namespace

// Worked byte count: "\h" 2 + "\s[5]" 5 + こんにちは 10 + appended "\e" 2 = 19 in code page 932; the
// IfGhost name is widened to the ghost's name pair and the Marker gains the "◆-" prefix.
TEST_F(SstpQueue, AcceptedRequestBecomesARecord) {
  loadSampleGhosts();
  // The last line needs no line end.
  const QString answer = DoScriptRequest(QStringLiteral(
      "NOTIFY SSTP/1.1\r\nSender: Melody\r\nIfGhost: 霧島キリ\r\nMarker: 歌詞\r\nHWnd: 4198401\r\nScript: \\h\\s[5]こんにちは"));
  EXPECT_EQ(answer, kOKLine);
  ASSERT_EQ(queue.GetQueueCount(), 1);
  ASSERT_EQ(logged.size(), 1u);
  ScriptRequest expected;
  expected.Sender = QStringLiteral("Melody");
  expected.Target = QStringLiteral("霧島キリ,ぽこ");
  expected.Script = QStringLiteral("\\h\\s[5]こんにちは\\e");
  expected.GhostNo = 2;
  expected.RecvTime = QStringLiteral("2024/03/09-7:05:03");
  expected.Marker = QStringLiteral("◆-歌詞");
  expected.ClientHWnd = 4198401;
  expected.ScriptBytes = 19;
  expected.FlashOK = true;
  EXPECT_EQ(logged[0], expected);
  EXPECT_EQ(queue.PopScriptRequest(), expected);
  EXPECT_EQ(queue.GetQueueCount(), 0);
}

// Neither the method nor the version number affects the record: both requests log identical
// records.
TEST_F(SstpQueue, NotifyAndSendAreAlike) {
  const QString headers = QStringLiteral("Sender: s\r\nScript: \\h hello\\e\r\nHWnd: 7\r\n");
  EXPECT_EQ(DoScriptRequest(QStringLiteral("NOTIFY SSTP/1.0\r\n") + headers), kOKLine);
  EXPECT_EQ(DoScriptRequest(QStringLiteral("SEND SSTP/9.9\r\n") + headers), kOKLine);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], logged[1]);
}

// "\e" is appended unless the script already ends in an unescaped "\e"; an escaped backslash
// followed by e does not count.
TEST_F(SstpQueue, ScriptEndings) {
  struct Case {
    QString script;
    QString stored;
  } cases[] = {
      {QStringLiteral("abc"), QStringLiteral("abc\\e")},
      {QStringLiteral("abc\\e"), QStringLiteral("abc\\e")},
      {QStringLiteral("abc\\\\e"), QStringLiteral("abc\\\\e\\e")},  // an escaped backslash and a plain e
      {QStringLiteral("\\e"), QStringLiteral("\\e")},
      {QStringLiteral("e"), QStringLiteral("e\\e")},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(sendScript(c.script), kOKLine);
    EXPECT_EQ(queue.PopScriptRequest().Script, c.stored) << c.script.toStdString();
  }
}

// Header names are case-sensitive, so "script:" counts as missing; all four requests get 200 yet
// leave no record and no log entry.
TEST_F(SstpQueue, EmptyOrMissingScriptIsAnsweredButNotQueued) {
  const QString requests[] = {
      request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: "), QStringLiteral("HWnd: 3")}),
      request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("script: \\h lower case\\e"), QStringLiteral("HWnd: 3")}),
      request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("HWnd: 3")}),
      request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: \t \t"), QStringLiteral("HWnd: 3")}),  // only tabs: nothing once cleaned
  };
  for (const QString& r : requests) EXPECT_EQ(DoScriptRequest(r), kOKLine) << r.toStdString();
  EXPECT_FALSE(queue.HasPendingScript());
  EXPECT_TRUE(logged.empty());
}

// Only the first Script header is used; a second one is ignored.
TEST_F(SstpQueue, OnlyTheFirstScriptLineCounts) {
  EXPECT_EQ(DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: one"), QStringLiteral("Script: two")})), kOKLine);
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("one\\e"));
}

// Without a Marker header the Sender is used unchanged; the second request has a Marker but no
// Sender.
TEST_F(SstpQueue, MarkerFallsBackToSender) {
  EXPECT_EQ(sendScript(QStringLiteral("x"), 1, QStringLiteral("ABC")), kOKLine);
  EXPECT_EQ(DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: x"), QStringLiteral("Marker: M")})), kOKLine);
  EXPECT_EQ(queue.PopScriptRequest().Marker, QStringLiteral("ABC"));
  EXPECT_EQ(queue.PopScriptRequest().Marker, QStringLiteral("◆-M"));
}

// A refused request is neither queued nor logged, and clearing the flag restores normal answers at
// once.
TEST_F(SstpQueue, RefusingLeavesNoTrace) {
  SetRefuseSstp(true);
  EXPECT_EQ(sendScript(QStringLiteral("x")), kConflict);
  EXPECT_FALSE(queue.HasPendingScript());
  EXPECT_TRUE(logged.empty());
  SetRefuseSstp(false);
  EXPECT_EQ(sendScript(QStringLiteral("x")), kOKLine);
}

// With the buffer on the ring takes 32 records; the 33rd is refused and not logged, and one pop
// frees exactly one place.
TEST_F(SstpQueue, RingWithBufferHoldsThirtyTwo) {
  queue.SetUseSstpBuffer(true);
  for (int i = 1; i <= 32; ++i) ASSERT_EQ(sendScript(QStringLiteral("n%1").arg(i)), kOKLine) << i;
  EXPECT_EQ(queue.GetQueueCount(), 32);
  EXPECT_EQ(sendScript(QStringLiteral("n33")), kConflict);
  EXPECT_EQ(logged.size(), 32u);
  EXPECT_EQ(queue.GetQueueCount(), 32);
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("n1\\e"));
  EXPECT_EQ(sendScript(QStringLiteral("n33")), kOKLine);
  EXPECT_EQ(sendScript(QStringLiteral("n34")), kConflict);
  for (int i = 2; i <= 33; ++i) ASSERT_EQ(queue.PopScriptRequest().Script, QStringLiteral("n%1\\e").arg(i));
  EXPECT_FALSE(queue.HasPendingScript());
  EXPECT_EQ(queue.PopScriptRequest(), ScriptRequest{});
}

// With the buffer off the ring takes one record at a time.
TEST_F(SstpQueue, RingWithoutBufferHoldsOne) {
  queue.SetUseSstpBuffer(false);
  EXPECT_EQ(sendScript(QStringLiteral("first")), kOKLine);
  EXPECT_EQ(sendScript(QStringLiteral("second")), kConflict);
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("first\\e"));
  EXPECT_EQ(sendScript(QStringLiteral("third")), kOKLine);
  EXPECT_EQ(logged.size(), 2u);
}

// 160 records pass through the ring; bytes per round for round 10 are "あ10\e" 2+2+2 plus "b\e" 3,
// making 9.
TEST_F(SstpQueue, RingWrapsAroundAndCountsBytes) {
  // Head and tail pass slot 32 several times; figures stay right.
  for (int round = 0; round < 80; ++round) {
    ASSERT_EQ(sendScript(QStringLiteral("あ%1").arg(round)), kOKLine);
    ASSERT_EQ(sendScript(QStringLiteral("b")), kOKLine);
    EXPECT_EQ(queue.GetQueueCount(), 2);
    const qint64 bytes = 2 + QString::number(round).size() + 2 + 3;
    EXPECT_EQ(queue.GetQueueBytes(), bytes);
    ASSERT_EQ(queue.PopScriptRequest().Script, QStringLiteral("あ%1\\e").arg(round));
    ASSERT_EQ(queue.PopScriptRequest().Script, QStringLiteral("b\\e"));
    EXPECT_EQ(queue.GetQueueBytes(), 0);
  }
  // After equal pushes and pops head meets tail at the total push count modulo the ring size.
  EXPECT_EQ(queue.RingHead(), queue.RingTail());
  EXPECT_EQ(queue.RingHead(), (80 * 2) % kRingSize);
}

TEST_F(SstpQueue, ScriptBytesCountCodePage932) {
  // ｱ is one byte, é lies outside the page and counts two, 😀 is one character of two.
  ASSERT_EQ(sendScript(QStringLiteral(u"aあｱé😀")), kOKLine);
  // Worked total: a 1, あ 2, ｱ 1, é 2, 😀 2, then "\e" 2, making 10.
  EXPECT_EQ(queue.PopScriptRequest().ScriptBytes, 1 + 2 + 1 + 2 + 2 + 2);
}

TEST_F(SstpQueue, TimeCriticalSlotIsOverwrittenAndPlayedFirst) {
  // In the default table 【確認】 carries 10000000, whose first digit marks a sender as time-critical.
  LoadSenderActions(QString::fromUtf16(mdlSettings::kDefaultSenderActions));
  ASSERT_EQ(sendScript(QStringLiteral("queued")), kOKLine);
  ASSERT_EQ(sendScript(QStringLiteral("urgent one"), 100, QStringLiteral("【確認】1")), kOKLine);
  // The second time-critical record replaces the first in the single slot.
  ASSERT_EQ(sendScript(QStringLiteral("urgent two"), 100, QStringLiteral("【確認】2")), kOKLine);
  EXPECT_EQ(logged.size(), 3u);  // both time-critical requests are logged
  EXPECT_EQ(queue.GetQueueCount(), 1);  // the slot is not counted
  EXPECT_EQ(queue.TimeCriticalSlot().Script, QStringLiteral("urgent two\\e"));
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("urgent two\\e"));
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("queued\\e"));
  EXPECT_FALSE(queue.HasPendingScript());
}

// The one-place ring is full, yet the urgent record still goes into the slot and is popped first.
TEST_F(SstpQueue, TimeCriticalGoesInEvenWhenTheRingIsFull) {
  LoadSenderActions(QStringLiteral("Urgent:10000000"));
  queue.SetUseSstpBuffer(false);
  ASSERT_EQ(sendScript(QStringLiteral("waiting")), kOKLine);
  EXPECT_EQ(sendScript(QStringLiteral("now"), 1, QStringLiteral("Urgent")), kOKLine);
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("now\\e"));
}

// BreakSstpQueue clears the ring and its byte total but leaves the time-critical slot, which here
// holds own talk.
TEST_F(SstpQueue, BreakDropsTheRingOnly) {
  ASSERT_EQ(sendScript(QStringLiteral("a")), kOKLine);
  ASSERT_EQ(sendScript(QStringLiteral("b")), kOKLine);
  queue.PushOwnTalk(QStringLiteral("own"));
  queue.BreakSstpQueue();
  EXPECT_EQ(queue.GetQueueCount(), 0);
  EXPECT_EQ(queue.GetQueueBytes(), 0);
  EXPECT_TRUE(queue.HasPendingScript());
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("own\\e"));
  EXPECT_FALSE(queue.HasPendingScript());
  ASSERT_EQ(sendScript(QStringLiteral("c")), kOKLine);
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("c\\e"));
}

TEST_F(SstpQueue, SlotOperations) {
  // Empty own talk puts nothing in the slot.
  queue.PushOwnTalk(QString());
  EXPECT_FALSE(queue.HasPendingScript());

  queue.PushOwnTalk(QStringLiteral("\\e\\-\\-"));  // the quit talk is never sanitised
  ScriptRequest own;
  own.Target = QStringLiteral("ＰＬたん,うにゅうモドキ");
  own.Script = QStringLiteral("\\e\\-\\-\\e");
  // Own talk targets the built-in ghost pair as ghost 1, gets "\e" appended and is not logged.
  own.GhostNo = 1;
  own.RecvTime = QStringLiteral("2024/03/09-7:05:03");
  EXPECT_EQ(queue.TimeCriticalSlot(), own);
  EXPECT_TRUE(logged.empty());

  // Clearing resets the slot to a default-constructed record.
  queue.ClearTimeCritical();
  EXPECT_FALSE(queue.HasPendingScript());
  EXPECT_EQ(queue.TimeCriticalSlot(), ScriptRequest{});

  ScriptRequest replay = own;
  replay.Sender = QStringLiteral("old");
  replay.ClientHWnd = 9;
  // An empty replay record is ignored; a non-empty one is popped back exactly as pushed.
  queue.PushReplay(ScriptRequest{});
  EXPECT_FALSE(queue.HasPendingScript());
  queue.PushReplay(replay);
  EXPECT_EQ(queue.PopScriptRequest(), replay);
  EXPECT_FALSE(queue.HasPendingScript());

  // Refusing does not stop the viewer's own talk.
  SetRefuseSstp(true);
  queue.PushOwnTalk(QStringLiteral("bye"));
  EXPECT_TRUE(queue.HasPendingScript());
}

// Sanitising escapes the "\-" and "\M" tags by doubling their backslash, leaves lowercase tags and
// already-escaped backslashes alone, removes tabs, CR and LF, and trims spaces.
TEST_F(SstpQueue, SanitizeScript) {
  struct Case {
    QString in;
    QString out;
  } cases[] = {
      {QStringLiteral("a\\-b"), QStringLiteral("a\\\\-b")},
      {QStringLiteral("\\M"), QStringLiteral("\\\\M")},
      {QStringLiteral("\\e\\-\\-"), QStringLiteral("\\e\\\\-\\\\-")},
      {QStringLiteral("a\\\\b"), QStringLiteral("a\\\\b")},        // escaped backslashes stay
      {QStringLiteral("a\\\\-b"), QStringLiteral("a\\\\-b")},      // "\\" then "-": no quit tag
      {QStringLiteral("\\\\\\-"), QStringLiteral("\\\\\\\\-")},    // "\\" then "\-"
      {QStringLiteral("\\\\"), QStringLiteral("\\\\")},            // at the very end, after trimming
      {QStringLiteral("\\m\\n"), QStringLiteral("\\m\\n")},
      {QStringLiteral("  a\tb\r\nc  "), QStringLiteral("abc")},
      {QStringLiteral(" \t x \t "), QStringLiteral("x")},         // trimmed again after each step
      {QStringLiteral("　全角　"), QStringLiteral("　全角　")},    // only U+0020 is trimmed
  };
  // Worked trim: " \t x \t " loses its outer spaces to "\t x \t", then its tabs to " x ", then is
  // trimmed again to "x".
  for (const Case& c : cases) EXPECT_EQ(SanitizeScript(c.in), c.out) << c.in.toStdString();
}

TEST_F(SstpQueue, OnlyWindowedScriptsAreSanitised) {
  // A script with a window has its quit tag escaped; the same script without HWnd is queued
  // untouched.
  ASSERT_EQ(sendScript(QStringLiteral("\\h\\-quit"), 55), kOKLine);
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("\\h\\\\-quit\\e"));
  // Without a window the request comes from inside the viewer (and is cleaned there).
  ASSERT_EQ(DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: \\h\\-quit")})), kOKLine);
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("\\h\\-quit\\e"));
}

TEST_F(SstpQueue, SendLocalScript) {
  loadSampleGhosts();
  // The local script is trimmed, its CR LF becomes a "\n" tag and "\-" is escaped; sender and
  // ghost are trimmed and the ghost name is widened to its pair.
  SendLocalScript(QStringLiteral("  line one\r\nline \\- two  "), QStringLiteral(" クリップボード\r\n "), QStringLiteral(" もち子 "));
  ASSERT_EQ(logged.size(), 1u);
  const ScriptRequest r = queue.PopScriptRequest();
  EXPECT_EQ(r.Script, QStringLiteral("line one\\nline \\\\- two\\e"));
  EXPECT_EQ(r.Sender, QStringLiteral("クリップボード"));
  EXPECT_EQ(r.Target, QStringLiteral("もち子,だいふく"));
  EXPECT_EQ(r.GhostNo, 3);
  EXPECT_EQ(r.ClientHWnd, 0);
  EXPECT_TRUE(r.FlashOK);

  // A script of spaces alone queues nothing.
  SendLocalScript(QStringLiteral("   "), QStringLiteral("x"), QString());
  EXPECT_FALSE(queue.HasPendingScript());
  // A lone line break is a "\n" tag, and so no empty script.
  SendLocalScript(QStringLiteral(" \r\n "), QStringLiteral("x"), QString());
  EXPECT_EQ(queue.PopScriptRequest().Script, QStringLiteral("\\n\\e"));

  // A line break cannot be smuggled into the request as a header of its own.
  SendLocalScript(QStringLiteral("x"), QStringLiteral("a\r\r\n\nIfGhost: 霧島キリ"), QStringLiteral("もち子"));
  const ScriptRequest s = queue.PopScriptRequest();
  EXPECT_EQ(s.Target, QStringLiteral("もち子,だいふく"));
  EXPECT_EQ(s.Sender, QStringLiteral("aIfGhost: 霧島キリ"));
}

TEST_F(SstpQueue, LocalScriptRequestText) {
  // The request text has Sender, IfGhost and Script lines, each ending in CR LF; the ghost name is
  // not widened at this stage.
  EXPECT_EQ(LocalScriptRequest(QStringLiteral(" \\h\r\nhi "), QStringLiteral(" (Clock)\r\n"), QStringLiteral(u"もち子")),
            QStringLiteral(u"SEND SSTP/1.4\r\nSender: (Clock)\r\nIfGhost: もち子\r\nScript: \\h\\nhi\r\n"));
  // Empty sender and ghost keep their lines.
  EXPECT_EQ(LocalScriptRequest(QStringLiteral("x"), QString(), QString()), QStringLiteral("SEND SSTP/1.4\r\nSender: \r\nIfGhost: \r\nScript: x\r\n"));
  // A script that trims to nothing yields an empty request text.
  EXPECT_EQ(LocalScriptRequest(QStringLiteral(" "), QStringLiteral("x"), QString()), QString());
}

// Entries are separated by "||" as name:flags; names are trimmed and five-digit flags are padded
// to eight with zeros, so "Five:10000" becomes "10000000".
TEST_F(SstpQueue, LoadSenderActions) {
  struct Case {
    QString text;
    std::vector<SenderAction> table;
  } cases[] = {
      {QString::fromUtf16(mdlSettings::kDefaultSenderActions),
       {{QStringLiteral("【確認】"), QStringLiteral("10000000")},
        {QStringLiteral("SexyFont"), QStringLiteral("11100000")},
        {QStringLiteral("Melodane"), QStringLiteral("11001000")}}},
      {QStringLiteral("Five:10000"), {{QStringLiteral("Five"), QStringLiteral("10000000")}}},
      {QStringLiteral("   :10000"), {{QString(), QStringLiteral("10000000")}}},
      {QStringLiteral("  a b  :00000011"), {{QStringLiteral("a b"), QStringLiteral("00000011")}}},
      // Too short, six or seven digits, a colon in neither place: skipped.
      {QStringLiteral("x:12345678||y:123456||z:1234567||ab:1000||:10000||nocolon12345"), {{QStringLiteral("x"), QStringLiteral("12345678")}}},
      {QStringLiteral("a:10000||||b:1"), {{QStringLiteral("a"), QStringLiteral("10000000")}}},
      {QString(), {}},
  };
  // Each load replaces the table, so an empty text leaves no entries.
  for (const Case& c : cases) {
    LoadSenderActions(c.text);
    EXPECT_EQ(SenderActionTable(), c.table) << c.text.toStdString();
    EXPECT_EQ(SenderActionCount(), static_cast<int>(c.table.size()));
  }
}

TEST_F(SstpQueue, SenderActionsMarkTheRecord) {
  loadSampleGhosts();
  // For a "*" target the value 0.6 selects the second of the two candidates.
  random = 0.6;  // of the candidates 1 (built-in) and 2 (霧島キリ), the second
  LoadSenderActions(QString::fromUtf16(mdlSettings::kDefaultSenderActions) + QStringLiteral("||Bold:00000010||Mix:00011100||Digits:9a0-0000"));
  struct Case {
    QString sender;
    bool timeCritical;
    QString target;
    bool keep, useActive, noActive, noClear, bold;
  } cases[] = {
      {QStringLiteral("SexyFont Plug-in 2000"), true, QStringLiteral("*,*"), true, false, false, false, false},
      {QStringLiteral("Melodane"), true, QStringLiteral("もち子,だいふく"), true, false, true, false, false},
      {QStringLiteral("【確認】テスト"), true, QStringLiteral("もち子,だいふく"), false, false, false, false, false},
      {QStringLiteral("sexyfont"), false, QStringLiteral("もち子,だいふく"), false, false, false, false, false},
      {QStringLiteral("Bold Mix"), false, QStringLiteral("もち子,だいふく"), false, true, true, true, true},  // matches add up
      {QStringLiteral("Digits"), true, QStringLiteral("もち子,だいふく"), false, false, false, false, false},
      {QStringLiteral("Nobody"), false, QStringLiteral("もち子,だいふく"), false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Slot and ring are emptied each round so counts reflect only this request.
    queue.ClearTimeCritical();
    queue.BreakSstpQueue();
    ASSERT_EQ(DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Sender: ") + c.sender,
                                       QStringLiteral("IfGhost: もち子"), QStringLiteral("Script: x"), QStringLiteral("HWnd: 5")})),
              QStringLiteral("SSTP/1.4 200 OK\r\n"));
    SCOPED_TRACE(c.sender.toStdString());
    // A time-critical record sits in the slot and leaves the ring count at 0.
    EXPECT_EQ(queue.TimeCriticalSlot().Script.isEmpty(), !c.timeCritical);
    EXPECT_EQ(queue.GetQueueCount(), c.timeCritical ? 0 : 1);
    const ScriptRequest r = queue.PopScriptRequest();
    EXPECT_EQ(r.Target, c.target);
    EXPECT_EQ(r.GhostNo, c.target == QLatin1String("*,*") ? 2 : 3);
    EXPECT_EQ(r.KeepSurface, c.keep);
    EXPECT_EQ(r.UseActiveDesign, c.useActive);
    EXPECT_EQ(r.NoActiveDesign, c.noActive);
    EXPECT_EQ(r.NoBalloonClear, c.noClear);
    EXPECT_EQ(r.BoldScript, c.bold);
    EXPECT_FALSE(r.GhostMissing);
  }
}

TEST_F(SstpQueue, EmptyNameMatchesEverySenderButAnEmptyOne) {
  // The blank name trims to an empty entry, which matches any non-empty sender.
  LoadSenderActions(QStringLiteral("   :10000"));
  ASSERT_EQ(sendScript(QStringLiteral("x"), 5, QStringLiteral("anyone")), kOKLine);
  EXPECT_EQ(queue.TimeCriticalSlot().Sender, QStringLiteral("anyone"));
  queue.ClearTimeCritical();
  // An empty sender is not matched and goes to the ring.
  ASSERT_EQ(sendScript(QStringLiteral("y"), 5, QString()), kOKLine);
  EXPECT_TRUE(queue.TimeCriticalSlot().Script.isEmpty());
  EXPECT_EQ(queue.GetQueueCount(), 1);
}

TEST_F(SstpQueue, TargetBinding) {
  loadSampleGhosts();
  struct Case {
    QStringList headers;
    QString mainGhost;
    QString target;
    int ghostNo;
    bool missing;
  } cases[] = {
      {{QStringLiteral("IfGhost: 霧島キリ")}, {}, QStringLiteral("霧島キリ,ぽこ"), 2, false},
      {{QStringLiteral("IfGhost: キリ")}, {}, QStringLiteral("キリ,ぽこ"), 2, false},  // sakura2 name
      {{QStringLiteral("IfGhost: 霧島キリ,ぽこ")}, {}, QStringLiteral("霧島キリ,ぽこ"), 2, false},
      {{QStringLiteral("IfGhost: キリ,ぽこ")}, {}, QStringLiteral("キリ,ぽこ"), 2, false},
      {{QStringLiteral("IfGhost: 霧島キリ"), QStringLiteral("AsGhost: もち子")}, {}, QStringLiteral("もち子,だいふく"), 3, false},
      {{QStringLiteral("IfGhost: 霧島キリ"), QStringLiteral("X-Bottle-IfGhost: もち子")}, {}, QStringLiteral("もち子,だいふく"), 3, false},
      {{QStringLiteral("AsGhost: "), QStringLiteral("X-Bottle-IfGhost: もち子"), QStringLiteral("IfGhost: 霧島キリ")}, {},
       QStringLiteral("もち子,だいふく"), 3, false},
      {{QStringLiteral("IfGhost: ＰＬたん")}, {}, QStringLiteral("ＰＬたん,うにゅうモドキ"), 1, false},
      {{QStringLiteral("IfGhost: *")}, {}, QStringLiteral("*,*"), 2, false},
      {{QStringLiteral("IfGhost: *,*")}, {}, QStringLiteral("*,*"), 2, false},
      {{QStringLiteral("IfGhost: 夜のキリ")}, {}, QStringLiteral("夜のキリ"), 0, true},  // disabled
      {{QStringLiteral("IfGhost: 誰か")}, {}, QStringLiteral("誰か"), 0, true},
      {{QStringLiteral("IfGhost: 誰か")}, QStringLiteral("もち子,だいふく"), QStringLiteral("誰か"), 3, true},
      {{QStringLiteral("IfGhost: 誰か,だれか")}, QStringLiteral("もち子,だいふく"), QStringLiteral("誰か,だれか"), 3, true},
      {{}, {}, QString(), 0, false},
      {{}, QStringLiteral("もち子,だいふく"), QString(), 3, false},
      {{}, QStringLiteral("いない,ゴースト"), QString(), 0, false},
      {{QStringLiteral("ifghost: 霧島キリ")}, {}, QString(), 0, false},
  };
  random = 0.6;
  for (const Case& c : cases) {
    mdlSettings::SetMainGhost(c.mainGhost);
    QStringList lines = {QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: x"), QStringLiteral("HWnd: 5")};
    lines += c.headers;
    ASSERT_EQ(DoScriptRequest(lines.join(QStringLiteral("\r\n"))), kOKLine);
    const ScriptRequest r = queue.PopScriptRequest();
    SCOPED_TRACE(c.headers.join(QStringLiteral(" | ")).toStdString() + " main " + c.mainGhost.toStdString());
    EXPECT_EQ(r.Target, c.target);
    EXPECT_EQ(r.GhostNo, c.ghostNo);
    EXPECT_EQ(r.GhostMissing, c.missing);
  }
}

TEST_F(SstpQueue, WildcardWithoutCompatibleGhostsDrawsTheBuiltInOne) {
  // Only the built-in ghost is in the table.
  random = 0.99;
  ASSERT_EQ(DoScriptRequest(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("IfGhost: *"), QStringLiteral("Script: x")})), kOKLine);
  EXPECT_EQ(queue.PopScriptRequest().GhostNo, 1);
}

TEST_F(SstpQueue, QuietLockHoldsOthersBackForSixteenSeconds) {
  const QString quietA = request({QStringLiteral("EXECUTE SSTP/1.3"), QStringLiteral("Command: Quiet"), QStringLiteral("HWnd: 1001")});
  struct Case {
    uint32_t startTick;  // where the tick counter stands when A takes the lock
    // Cases sit on both sides of the 16000 ms boundary: 16000 is still refused, 16001 accepted.
    uint32_t after;      // ms later B sends
    bool accepted;
  } cases[] = {
      {500000, 10000, false},
      {500000, 16000, false},
      {500000, 16001, true},
      {500000, 17000, true},
      {0xFFFFFFFFu - 5000, 10000, false},  // the tick counter wraps meanwhile
      {0xFFFFFFFFu - 5000, 17000, true},
      {0, 10000, false},  // a lock taken at tick 0 is still a lock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.startTick) + " + " + std::to_string(c.after));
    // The fixture clock is set directly so each case starts at its own tick.
    clock.tick = c.startTick;
    ASSERT_EQ(DoExecuteRequest(quietA), kOKLine);
    // The start tick is never stored as 0, since 0 means no lock; the tick-0 case checks this.
    EXPECT_NE(QuietSince(), 0u);
    EXPECT_EQ(QuietHolder(), 1001);
    // The holder itself and the viewer's own features are let through.
    EXPECT_EQ(sendScript(QStringLiteral("a"), 1001), kOKLine);
    SendLocalScript(QStringLiteral("own"), QString(), QString());
    // The sum wraps in 32 bits: 4294962295 + 17000 becomes 11999, and the elapsed time is still
    // read as 17000.
    clock.tick = c.startTick + c.after;
    EXPECT_EQ(sendScript(QStringLiteral("b"), 2002), c.accepted ? kOKLine : kRefuse);
    // An accepted request from another window also ends the lock.
    EXPECT_EQ(QuietSince() == 0, c.accepted);
    // The holder's script and the local script always enter; B's adds a third only when accepted.
    EXPECT_EQ(queue.GetQueueCount(), c.accepted ? 3 : 2);
    queue.BreakSstpQueue();
    // Any window may Restore, which clears the lock for the next case.
    DoExecuteRequest(request({QStringLiteral("EXECUTE SSTP/1.3"), QStringLiteral("Command: Restore"), QStringLiteral("HWnd: 3")}));
  }
  // Two records per case plus B's in the three accepted cases give 17.
  EXPECT_EQ(logged.size(), 2u * 7 + 3);
}

TEST_F(SstpQueue, SendClientMessage) {
  sstp_testing::RuntimeDir runtime;
  std::vector<platform::WindowMessage> got;
  // The endpoint records each message it receives, so the count shows whether anything was
  // delivered.
  platform::WindowEndpoint client([&](const platform::WindowMessage& m) {
    got.push_back(m);
    return int64_t{0};
  });
  ASSERT_TRUE(client.isOpen()) << client.error().toStdString();
  const int32_t h = client.handle();
  struct Case {
    int32_t hwnd;
    QString args;
    bool sent;
  } cases[] = {
      {h, QStringLiteral("1025,0,513"), true},  {h, QStringLiteral(" 274 , 61536 , 0 , extra"), true},
      {h, QStringLiteral("0,1,2"), false},      {h, QStringLiteral("abc,1,2"), false},
      {h, QStringLiteral("5,,2"), false},       {h, QStringLiteral("5,1,"), false},
      {h, QStringLiteral("5,1"), false},        {h, QString(), false},
      {0, QStringLiteral("5,1,2"), false},      {h, QStringLiteral("5,1,99999999999"), false},
      {987654, QStringLiteral("5,1,2"), false},  // no such window
  };
  for (const Case& c : cases) {
    got.clear();
    EXPECT_EQ(SendClientMessage(c.hwnd, c.args), c.sent) << c.args.toStdString();
    EXPECT_EQ(got.size(), c.sent ? 1u : 0u) << c.args.toStdString();
  }
  got.clear();
  // The three numbers arrive in order as a plain message.
  ASSERT_TRUE(SendClientMessage(h, QStringLiteral("1025,7,516")));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, platform::MessageKind::Plain);
  EXPECT_EQ(got[0].msg, 1025);
  EXPECT_EQ(got[0].wParam, 7);
  EXPECT_EQ(got[0].lParam, 516);
}
