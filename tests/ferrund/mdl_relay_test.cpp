/*
 * Tests the relay's pure helpers, with no sockets or windows: header line splitting, how received
 * headers become the relayed SEND request, how pieces gather up to the byte limit, port entry
 * reading, building the list of targets from FMO entries, and the log texts with their size cap.
 * Each test feeds fixed inputs and compares the exact bytes or strings that come out.
 */
#include <gtest/gtest.h>

#include "ferrund/mdl_relay.h"

namespace {

using namespace mdlRelay;

// The split is at the first colon followed by a space, and key and value are trimmed of spaces
// only. For "  Sender :  a: b  " the key "Sender " trims to "Sender" and the value "  a: b  " to
// "a: b". With no such colon, found is false, the key is empty and the value is the trimmed line.
TEST(SplitHeaderLine, SplitsAtTheFirstColonAndSpace) {
  struct Case {
    QByteArray line;
    bool found;
    QByteArray key, value;
  } cases[] = {
      {"Script: \\h\\s[0]hi", true, "Script", "\\h\\s[0]hi"},
      {"  Sender :  a: b  ", true, "Sender", "a: b"},
      {"Script:\\h", false, "", "Script:\\h"},  // no space after the colon
      {"  SEND SSTP/1.4 ", false, "", "SEND SSTP/1.4"},
      {"Sender: ", true, "Sender", ""},
      {"IfGhost: \t x", true, "IfGhost", "\t x"},  // only spaces are trimmed
  };
  for (const Case& c : cases) {
    const HeaderLine h = SplitHeaderLine(c.line);
    EXPECT_EQ(h.found, c.found) << c.line.constData();
    EXPECT_EQ(h.key, c.key) << c.line.constData();
    EXPECT_EQ(h.value, c.value) << c.line.constData();
  }
}

// Only Script, Sender, IfGhost and Charset are read, with case kept, and a later line wins. The
// client's HWnd gives way to the handle passed in, here 4242. An empty Sender still becomes "[--]"
// and a missing Charset is written empty; with no script nothing is built.
TEST(RelayRequest, BuildsTheSendOfTheReceivedHeaders) {
  struct Case {
    const char* name;
    QByteArray received;
    bool hasScript;
    QByteArray relayed;
  } cases[] = {
      {"plain", "SEND SSTP/1.4\r\nSender: cl\r\nIfGhost: a,b\r\nScript: \\h\\e\r\nCharset: UTF-8\r\n\r\n", true,
       "SEND SSTP/1.4\r\nSender: [-cl-]\r\nIfGhost: a,b\r\nScript: \\h\\e\r\nHWnd: 4242\r\nCharset: UTF-8\r\n\r\n"},
      {"empty sender and no charset", "NOTIFY SSTP/1.1\r\nSender: \r\nScript: x\r\n\r\n", true,
       "SEND SSTP/1.4\r\nSender: [--]\r\nScript: x\r\nHWnd: 4242\r\nCharset: \r\n\r\n"},
      {"execute with a script", "EXECUTE SSTP/1.0\r\nCommand: GetName\r\nScript: y\r\n\r\n", true,
       "SEND SSTP/1.4\r\nScript: y\r\nHWnd: 4242\r\nCharset: \r\n\r\n"},
      {"later lines win, other keys and cases ignored", "SEND SSTP/1.4\r\nScript: one\r\nscript: low\r\nScript: two\r\nHWnd: 7\r\n\r\n", true,
       "SEND SSTP/1.4\r\nScript: two\r\nHWnd: 4242\r\nCharset: \r\n\r\n"},
      {"no space after the colon", "SEND SSTP/1.4\r\nScript:x\r\n\r\n", false, ""},
      {"execute without a script", "EXECUTE SSTP/1.4\r\nCommand: GetVersion\r\n\r\n", false, ""},
  };
  for (const Case& c : cases) {
    const RelayFields f = ReadRelayFields(c.received);
    EXPECT_EQ(f.hasScript, c.hasScript) << c.name;
    if (c.hasScript) {
      EXPECT_EQ(BuildRelayRequest(f, 4242), c.relayed) << c.name;
    }
  }
}

TEST(RelayRequest, ScriptBytesStayAsTheyCame) {
  // Shift_JIS with a 0x5C trail byte, UTF-8, EUC-JP and bytes that are no text at all.
  const QByteArray scripts[] = {"\x95\x5c\x8e\xa6\\e", "\xe3\x81\x82\xe3\x81\x84\\e", "\xa4\xa2\xa4\xa4", QByteArray("\x01\xff\x80 x", 5)};
  for (const QByteArray& s : scripts) {
    const RelayFields f = ReadRelayFields("SEND SSTP/1.4\r\nScript: " + s + "\r\nCharset: X\r\n\r\n");
    EXPECT_EQ(f.script, s);
    EXPECT_TRUE(BuildRelayRequest(f, 1).contains("\r\nScript: " + s + "\r\n"));
  }
}

// All 256 byte values, NUL, CR and LF included, pass through as they are, and a negative handle is
// written as "-5".
TEST(RelayRequest, EveryByteOfTheValuesPassesUnchanged) {
  QByteArray every(256, '\0');
  for (int i = 0; i < 256; ++i) every[i] = static_cast<char>(i);
  RelayFields f;
  f.sender = "[-" + every + "-]";
  f.ifGhost = every;
  f.script = every;
  f.charset = every;
  f.hasScript = true;
  EXPECT_EQ(BuildRelayRequest(f, -5), "SEND SSTP/1.4\r\nSender: [-" + every + "-]\r\nIfGhost: " + every + "\r\nScript: " + every +
                                          "\r\nHWnd: -5\r\nCharset: " + every + "\r\n\r\n");
}

// Only CRLF CRLF ends a request; a bare LF does not, and bytes after the empty line do not undo
// completion.
TEST(RelayRequest, CompleteOnlyWithTheEmptyLine) {
  EXPECT_FALSE(RequestComplete("SEND SSTP/1.4\r\nScript: x\r\n"));
  EXPECT_FALSE(RequestComplete("SEND SSTP/1.4\r\n\n\r\n"));
  EXPECT_TRUE(RequestComplete("SEND SSTP/1.4\r\nScript: x\r\n\r\n"));
  EXPECT_TRUE(RequestComplete("\r\n\r\ntrailing"));
}

// The empty line may arrive split across pieces; a client that never sends it is cut off at the
// byte limit, not before.
TEST(RelayRequest, CollectedPieceByPieceUpToTheByteLimit) {
  QByteArray buffer;
  // The terminator is split over three pieces; the buffer keeps their concatenation.
  EXPECT_EQ(CollectRequest(buffer, "SEND SSTP/1.4\r\nScript: x\r"), Collected::Waiting);
  EXPECT_EQ(CollectRequest(buffer, "\n\r"), Collected::Waiting);
  EXPECT_EQ(CollectRequest(buffer, "\n"), Collected::Complete);
  EXPECT_EQ(buffer, QByteArray("SEND SSTP/1.4\r\nScript: x\r\n\r\n"));

  buffer.clear();
  // The filler plus the four-byte empty line is exactly the limit, so it is still taken as
  // complete.
  const QByteArray filler(kRequestByteLimit - 4, 'a');
  EXPECT_EQ(CollectRequest(buffer, filler), Collected::Waiting);
  EXPECT_EQ(CollectRequest(buffer, "\r\n\r\n"), Collected::Complete) << "exactly at the limit";
  // Chopping one byte leaves the limit minus one, ending "\r\n\r"; adding "\nx" makes the limit
  // plus one. The size check wins even though the empty line is now there.
  buffer.chop(1);
  EXPECT_EQ(CollectRequest(buffer, "\nx"), Collected::TooLong);
}

TEST(Listener, CaptionShowsPortAndState) {
  EXPECT_EQ(ListenerCaption(0, 9801, true), QStringLiteral("[#0]-[Port:9801]-[○]"));
  EXPECT_EQ(ListenerCaption(2, 11000, false), QStringLiteral("[#2]-[Port:11000]-[×]"));
}

// Leading digits are read and trailing text is dropped, so " 8080x" gives 8080. Text with no
// number reads as 0 and so counts as too low, while a number beyond the integer range is
// NotANumber.
TEST(Listener, PortEntry) {
  struct Case {
    std::optional<QString> answer;
    PortEntry::Kind kind;
    int32_t port;
  } cases[] = {
      {std::nullopt, PortEntry::Unchanged, 0},
      {QString(), PortEntry::Unchanged, 0},
      {QStringLiteral("   "), PortEntry::Unchanged, 0},
      {QStringLiteral("1023"), PortEntry::TooLow, 0},
      {QStringLiteral("1024"), PortEntry::Accepted, 1024},
      {QStringLiteral("65535"), PortEntry::Accepted, 65535},
      {QStringLiteral("65536"), PortEntry::TooHigh, 0},
      {QStringLiteral("abc"), PortEntry::TooLow, 0},
      {QStringLiteral(" 8080x"), PortEntry::Accepted, 8080},
      {QStringLiteral("2000.5"), PortEntry::Accepted, 2000},  // halves to the even neighbour
      {QStringLiteral("-5"), PortEntry::TooLow, 0},
      {QStringLiteral("99999999999"), PortEntry::NotANumber, 0},
  };
  for (const Case& c : cases) {
    const PortEntry e = ReadPortEntry(c.answer);
    EXPECT_EQ(e.kind, c.kind) << c.answer.value_or(QStringLiteral("(cancel)")).toStdString();
    EXPECT_EQ(e.port, c.port) << c.answer.value_or(QStringLiteral("(cancel)")).toStdString();
  }
}

FMOEntry entry(const char* id, int32_t hwnd, const char* name, const char* kero) {
  return {QString::fromUtf8(id), hwnd, QString::fromUtf8(name), QString::fromUtf8(kero)};
}

// Entries are grouped by window handle in first-seen order, and each group counts its ghosts and
// keeps the first entry's ghost names and id. Window 11 thus counts 2, and window 55 comes fifth
// and is dropped.
TEST(RelayTargets, FourWindowsAtMostInFmoOrder) {
  const std::vector<FMOEntry> entries = {
      entry("PELORIN-1", 11, "さくら", "うにゅう"), entry("ssp-a", 22, "A", "a"),     entry("PELORIN-2", 11, "まゆら", "け"),
      entry("EzB", 33, "B", "b"),                  entry("sssb", 44, "C", "c"),      entry("five", 55, "D", "d"),
      entry("ssp-b", 22, "E", "e"),
  };
  const std::vector<RelayTarget> t = BuildRelayTargets(entries);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], (RelayTarget{11, QStringLiteral("さくら,うにゅう"), 2, QStringLiteral("PELORIN-1")}));
  EXPECT_EQ(t[1], (RelayTarget{22, QStringLiteral("A,a"), 2, QStringLiteral("ssp-a")}));
  EXPECT_EQ(t[2].HWnd, 33);
  EXPECT_EQ(t[3].HWnd, 44);
  EXPECT_TRUE(BuildRelayTargets({}).empty());
}

// The program name comes from the id; where several rows match, the last one wins, and matching
// keeps case, so "pelorin" gets the generic name. A count above one shows the first ghost in
// brackets and count − 1 others.
TEST(RelayTargets, LabelsNameTheProgramAndCountGhosts) {
  struct Case {
    QString id;
    int count;
    QString name, ghost;
  } cases[] = {
      {QStringLiteral("PELORIN-FileMapObject"), 1, QStringLiteral("Pelorin."), QStringLiteral("さくら,うにゅう")},
      {QStringLiteral("EzB0001"), 2, QStringLiteral("Ez-Bottler."), QStringLiteral("[さくら,うにゅう] 他1人")},
      {QStringLiteral("ssp_fmo_header"), 3, QStringLiteral("SSP."), QStringLiteral("[さくら,うにゅう] 他2人")},
      {QStringLiteral("sssb"), 1, QStringLiteral("SSSB."), QStringLiteral("さくら,うにゅう")},
      {QStringLiteral("PELORIN-ssp"), 1, QStringLiteral("SSP."), QStringLiteral("さくら,うにゅう")},  // the last row that matches
      {QStringLiteral("pelorin"), 1, QStringLiteral("[SSTP Server Tool]"), QStringLiteral("さくら,うにゅう")},
  };
  for (const Case& c : cases) {
    const RelayTarget t{5, QStringLiteral("さくら,うにゅう"), c.count, c.id};
    const TargetLabels l = LabelsOf(&t);
    EXPECT_EQ(l.name, c.name) << c.id.toStdString();
    EXPECT_EQ(l.ghost, c.ghost) << c.id.toStdString();
  }
  const TargetLabels none = LabelsOf(nullptr);
  EXPECT_EQ(none.name, QStringLiteral(" --- "));
  EXPECT_EQ(none.ghost, QStringLiteral("(ゴーストが存在しません)"));
}

// Hours and minutes carry no leading zeros; a true flag writes the line bare, with no time.
TEST(RelayLog, TimePrefixWithoutLeadingZeros) {
  const QDateTime fivePastNine(QDate(2024, 1, 1), QTime(9, 5, 7));
  EXPECT_EQ(LogLine(StartLine(), false, fivePastNine), QStringLiteral("9:5 [**]:起動."));
  EXPECT_EQ(LogLine(VersionLine(1, 0), true, fivePastNine), QStringLiteral("Ferrund Ver.1.0"));
  EXPECT_EQ(LogLine(NoTargetLine(), false, QDateTime(QDate(2024, 1, 1), QTime(23, 59))), QStringLiteral("23:59 [DS]:送信不能"));
  EXPECT_EQ(RuleLine(), QStringLiteral("￣￣￣￣￣￣￣￣￣￣￣￣￣￣￣￣"));
}

TEST(RelayLog, LineTexts) {
  EXPECT_EQ(PortOpenFailedLine(1), QStringLiteral("[#1]:ポートオープン失敗."));
  EXPECT_EQ(BadPortLine(2), QStringLiteral("#2:ポート番号不正"));
  EXPECT_EQ(ReceivedLine(0, QStringLiteral("127.0.0.1")), QStringLiteral("[#0]:受信[127.0.0.1]"));
  EXPECT_EQ(AnsweredLine(0, QStringLiteral("::1")), QStringLiteral("[#0]:応答[::1]"));
  EXPECT_EQ(ErrorLine(1, 7, QStringLiteral("gone")), QStringLiteral("[#1]:エラー[7:gone]"));
  EXPECT_EQ(RelayedLine(25601), QStringLiteral("[DS]:送信[25601]"));
  EXPECT_EQ(NoScriptLine(), QStringLiteral("[DS]:スクリプト無し"));
}

// Lines are added while the log stays within kMaxLogChars. The line that would pass it makes
// AppendToLog return true and leaves the log holding only that line.
TEST(RelayLog, AFullLogStartsAgainWithItsNewestLine) {
  const QString line = QStringLiteral("12:0 [DS]:送信不能\r\n");
  QString log;
  while (log.size() + line.size() <= kMaxLogChars) EXPECT_FALSE(AppendToLog(log, line));
  EXPECT_GT(log.size(), kMaxLogChars - line.size());
  EXPECT_EQ(log.count(line), log.size() / line.size());
  EXPECT_TRUE(AppendToLog(log, line));
  EXPECT_EQ(log, line);
}

}  // namespace
