/*
 * Tests the SSTP client that reads the program entries announced in a named shared block and sends
 * requests to their windows. The entries are parsed from the block's CR LF lines of the form key,
 * byte 0x01, value, and are then kept as a 1-based list read back with GetFMOEntryCount and
 * GetFMOEntry. Send calls need a successful ReadFMOEntries first, because they pick their target
 * window from that list. The client's state is global: the options, the block name and the own
 * window set here carry over between calls, so each fixture resets them. The delivery tests run
 * real window endpoints in this process and record each copy-data message they get.
 */
#include "shared/sstp_client.h"

#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace mdlSstpClient;

namespace mdlSstpClient {
// gtest looks up PrintTo by argument-dependent lookup, so it must sit in the entry's namespace to
// print entries readably in failed comparisons.
void PrintTo(const FMOEntry& e, std::ostream* os) {
  *os << "{" << e.Id.toStdString() << ", " << e.HWnd << ", " << e.Name.toStdString() << ", " << e.KeroName.toStdString() << "}";
}
}  // namespace mdlSstpClient

namespace {

// The option sets the song player, the checker and the relay give their clients.
const ClientOptions kMelodane{1025, QStringLiteral("Melodane"), true, false};
const ClientOptions kVemmick{1045, QString(), false, true};
const ClientOptions kFerrund{};

// Writes `text` (code page 932 bytes) as the whole text of the block, NUL bytes after it.
void writeBlock(const QString& name, const QByteArray& text) {
  // A failed ASSERT here only leaves this helper, so the calling test carries on and fails on the
  // later comparisons.
  platform::FmoBlock b = platform::FmoBlock::open(name, platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  ASSERT_TRUE(b.isOpen());
  ASSERT_TRUE(b.write(0, fmoText::encodeBytes(text)));
}

QByteArray sjis(const QString& s) { return platform::toCp932(s); }

QByteArray entryLines(const QString& id, const QString& hwnd, const QString& name, const QString& kero) {
  // Each entry is three lines, hwnd, name and keroname, all ending in CR LF, which the parser
  // needs to see a line at all.
  return sjis(id + ".hwnd\x01" + hwnd + "\r\n" + id + ".name\x01" + name + "\r\n" + id + ".keroname\x01" + kero + "\r\n");
}

std::vector<FMOEntry> readAll() {
  std::vector<FMOEntry> out;
  // Entries are numbered from 1, so the loop runs to the count inclusive.
  for (int i = 1; i <= GetFMOEntryCount(); ++i) out.push_back(GetFMOEntry(i));
  return out;
}

class SstpClient : public ::testing::Test {
 protected:
  // An empty block name selects the default block, "Sakura", as ReadsTheNamedBlock shows, and
  // window 0 leaves the client without a window of its own.
  void SetUp() override {
    SetClientOptions(kFerrund);
    SetClientFMOName(QString());
    SetClientWindow(0);
  }
  // The blocks live as files under its sakura() directory, as FailedReadEmptiesTheList checks, so
  // each test gets its own.
  platform_testing::RuntimeDir runtime_;
};

TEST_F(SstpClient, ParsesEntryTexts) {
  struct Case {
    const char* what;
    QByteArray text;
    std::vector<FMOEntry> expected;
  };
  // Only a ".hwnd" key starts an entry, and its id is the key less its last five characters. Name
  // and keroname are then found by the exact id, taking the first match, so in the duplicate case
  // both entries take "first" and "k1".
  const std::vector<Case> cases = {
      {"two programs in announcement order",
       entryLines("PELORIN-FileMapObject12340001", "1234", "さくら", "うにゅう") + entryLines("other", "99", "A", "B"),
       {{"PELORIN-FileMapObject12340001", 1234, "さくら", "うにゅう"}, {"other", 99, "A", "B"}}},
      {"a last line without CR LF is not seen", sjis("a.hwnd\x01" "1\r\nb.hwnd\x01" "2"), {{"a", 1, "", ""}}},
      {"capital key starts an entry, id is the key less five characters", sjis("Foo.HWND\x01" "7\r\nFoo.name\x01" "x\r\n"),
       {{"Foo", 7, "x", ""}}},
      {"two entries with one id both get the first names",
       entryLines("same", "1", "first", "k1") + entryLines("same", "2", "second", "k2"),
       {{"same", 1, "first", "k1"}, {"same", 2, "first", "k1"}}},
      {"names are compared exactly", sjis("x.hwnd\x01" "5\r\nX.name\x01" "upper\r\nx.NAME\x01" "caps\r\n"), {{"x", 5, "", ""}}},
      {"the text ends at its first NUL", sjis("a.hwnd\x01" "1\r\n") + QByteArray("\0b.hwnd\x01" "2\r\n", 11), {{"a", 1, "", ""}}},
      {"a text without CR LF is empty", sjis("a.hwnd\x01" "1"), {}},
      {"no separator: the whole line is the key", sjis("ab.hwnd\r\n"), {{"ab", 0, "", ""}}},
      {"spaces around the id go", sjis("  sp ace .hwnd\x01" "3\r\n  sp ace .name\x01" "n\r\n"), {{"sp ace", 3, "", ""}}},
      {"handle values read leniently",
       sjis("a.hwnd\x01" "12abc\r\nb.hwnd\x01" "abc\r\nc.hwnd\x01" "2.5\r\nd.hwnd\x01" "99999999999\r\ne.hwnd\x01" "-4\r\n"),
       {{"a", 12, "", ""}, {"b", 0, "", ""}, {"c", 2, "", ""}, {"d", 0, "", ""}, {"e", -4, "", ""}}},
      {"a name line without its entry is ignored", sjis("lonely.name\x01" "x\r\nz.hwnd\x01" "8\r\n"), {{"z", 8, "", ""}}},
      {"other keys of other programs stay out", sjis("a.hwnd\x01" "1\r\na.path\x01" "c:\\x\r\na.name\x01" "n\r\n"), {{"a", 1, "n", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBlock("Sakura", c.text);
    // ReadFMOEntries reports success only when at least one entry was found.
    EXPECT_EQ(ReadFMOEntries(), !c.expected.empty());
    EXPECT_EQ(readAll(), c.expected);
  }
}

TEST_F(SstpClient, InvalidBytesDoNotShiftTheText) {
  // A lead byte without its trail byte right before a line end and before the NUL.
  writeBlock("Sakura", QByteArray("a.hwnd\x01" "1\r\na.name\x01\x82\r\nb.hwnd\x01" "2\r\n\x82", 31));
  // The lone lead byte before CR LF becomes one character on its own, and the CR LF after it still
  // ends the line, so entry b is read. The lead byte before the end is dropped together with the
  // unfinished last line.
  ASSERT_TRUE(ReadFMOEntries());
  EXPECT_EQ(readAll(), (std::vector<FMOEntry>{{"a", 1, QString(QChar(0x30FB)), ""}, {"b", 2, "", ""}}));
}

TEST_F(SstpClient, LinesExaminedDependOnTheVariant) {
  QByteArray text;
  for (int i = 0; i < 1024; ++i) text += "filler\r\n";
  text += "line1025.hwnd\x01" "1\r\n";
  for (int i = 0; i < 19; ++i) text += "filler\r\n";
  text += "line1045.hwnd\x01" "2\r\n";
  text += "line1046.hwnd\x01" "3\r\n";
  writeBlock("Sakura", text);
  struct Case {
    ClientOptions options;
    int count;
  };
  for (const Case& c : {Case{kMelodane, 1}, Case{kFerrund, 1}, Case{kVemmick, 2}}) {
    SetClientOptions(c.options);
    EXPECT_TRUE(ReadFMOEntries());
    EXPECT_EQ(GetFMOEntryCount(), c.count);
  }
}

TEST_F(SstpClient, HoldsAtMost512Entries) {
  QByteArray text;
  // The 600 entries go past the limit, so only the first 512 are kept, in block order.
  for (int i = 1; i <= 600; ++i) text += "e" + QByteArray::number(i) + ".hwnd\x01" + QByteArray::number(i) + "\r\n";
  writeBlock("Sakura", text);
  ASSERT_TRUE(ReadFMOEntries());
  EXPECT_EQ(GetFMOEntryCount(), 512);
  EXPECT_EQ(GetFMOEntry(512).Id, "e512");
  // Index 0 and any index past the count give a default entry rather than failing.
  EXPECT_EQ(GetFMOEntry(513), FMOEntry());
  EXPECT_EQ(GetFMOEntry(0), FMOEntry());
}

TEST_F(SstpClient, FailedReadEmptiesTheList) {
  writeBlock("Sakura", entryLines("a", "1", "n", "k"));
  ASSERT_TRUE(ReadFMOEntries());
  // Reading a block that does not exist fails, clears the entries that an earlier read kept, and
  // must not create the block's file.
  SetClientFMOName("Missing");
  EXPECT_FALSE(ReadFMOEntries());
  EXPECT_EQ(GetFMOEntryCount(), 0);
  EXPECT_FALSE(QFile::exists(runtime_.sakura() + "/fmo/Missing"));  // a reader creates nothing

  // A block that exists but holds no entry also fails and leaves the list empty.
  writeBlock("Sakura", sjis("no entries here\r\n"));
  SetClientFMOName(QString());
  EXPECT_FALSE(ReadFMOEntries());
  EXPECT_EQ(GetFMOEntryCount(), 0);
}

TEST_F(SstpClient, ReadsTheNamedBlock) {
  writeBlock("Sakura", entryLines("default", "1", "n", "k"));
  // The block name is used as it is, non-ASCII and a space included.
  writeBlock("別の FMO", entryLines("other", "2", "n", "k"));
  SetClientFMOName("別の FMO");
  ASSERT_TRUE(ReadFMOEntries());
  EXPECT_EQ(GetFMOEntry(1).Id, "other");
  SetClientFMOName(QString());
  ASSERT_TRUE(ReadFMOEntries());
  EXPECT_EQ(GetFMOEntry(1).Id, "default");
}

// Two mascot windows announced in the block and the client's own window, all in this process.
class SstpClientDelivery : public SstpClient {
 protected:
  struct Received {
    platform::WindowHandle window;
    platform::WindowMessage message;
  };

  // Each mascot's handler records the handle it captured and the message, and returns 1 as its
  // answer.
  void SetUp() override {
    SstpClient::SetUp();
    for (auto& w : mascots_) {
      w = std::make_unique<platform::WindowEndpoint>();
      ASSERT_TRUE(w->isOpen()) << w->error().toStdString();
      const platform::WindowHandle self = w->handle();
      w->setHandler([this, self](const platform::WindowMessage& m) -> int64_t {
        received_.push_back({self, m});
        return 1;
      });
    }
    ASSERT_TRUE(client_.isOpen());
    // The own window's handle is what requests carry as wParam and in their HWnd header.
    SetClientWindow(client_.handle());
    writeBlock("Sakura", entryLines("first", QString::number(mascots_[0]->handle()), "さくら", "うにゅう") +
                             entryLines("second", QString::number(mascots_[1]->handle()), "まゆら", "ゆうき"));
    // Entry 1 is the first mascot, named さくら and うにゅう, and entry 2 is the second, まゆら and ゆうき.
    // Sends choose between them by these names.
    ASSERT_TRUE(ReadFMOEntries());
  }

  QString own() const { return QString::number(client_.handle()); }
  platform::WindowHandle mascot(int i) const { return mascots_[i]->handle(); }

  std::unique_ptr<platform::WindowEndpoint> mascots_[2];
  platform::WindowEndpoint client_;
  std::vector<Received> received_;
};

TEST_F(SstpClientDelivery, ScriptRequestsOfEachVariant) {
  struct Case {
    const char* what;
    ClientOptions options;
    QString script, ifGhost, sender, asGhost;
    int target;
    QString expected;  // "%1" stands for the own window
    QString sentScript;
  };
  // An IfGhost pair matching both names of an entry sends there. Without a match, entry 1 is the
  // target and its pair replaces IfGhost. A single name never matches. Empty Sender, IfGhost or
  // AsGhost are left out, AsGhost keeps its spaces, and X-Bottle-IfGhost takes AsGhost's first
  // name trimmed. Only kMelodane adds Marker.
  const std::vector<Case> cases = {
      {"Melodane with every header", kMelodane, "  \\h\\s[0]歌詞です  ", "まゆら,ゆうき", "Melodane", " 誰か , 何か", 1,
       "SEND SSTP/1.4\r\nSender: Melodane\r\nIfGhost: まゆら,ゆうき\r\nAsGhost:  誰か , 何か\r\nX-Bottle-IfGhost: 誰か\r\n"
       "Script: \\h\\s[0]歌詞です\\e\r\nHWnd: %1\r\nMarker: Melodane\r\nOption: notranslate\r\nCharset: Shift_JIS\r\n",
       "\\h\\s[0]歌詞です\\e"},
      {"Vemmick sends no marker", kVemmick, "\\s[10]\\e", "", "Vemmick", "", 0,
       "SEND SSTP/1.4\r\nSender: Vemmick\r\nScript: \\s[10]\\e\r\nHWnd: %1\r\nOption: notranslate\r\nCharset: Shift_JIS\r\n",
       "\\s[10]\\e"},
      {"an unmatched ghost is sent as entry 1's pair", kMelodane, "x", "*,*", "", "", 0,
       "SEND SSTP/1.4\r\nIfGhost: さくら,うにゅう\r\nScript: x\\e\r\nHWnd: %1\r\nMarker: Melodane\r\nOption: notranslate\r\n"
       "Charset: Shift_JIS\r\n",
       "x\\e"},
      {"a single name never matches", kVemmick, "\t", "まゆら", "", "", 0,
       "SEND SSTP/1.4\r\nIfGhost: さくら,うにゅう\r\nScript: \t\\e\r\nHWnd: %1\r\nOption: notranslate\r\nCharset: Shift_JIS\r\n",
       "\t\\e"},
      {"ghost names compare case-sensitively", kFerrund, "a", "さくら,うにゅう", "s", "AsOnly", 0,
       "SEND SSTP/1.4\r\nSender: s\r\nIfGhost: さくら,うにゅう\r\nAsGhost: AsOnly\r\nX-Bottle-IfGhost: AsOnly\r\nScript: a\\e\r\n"
       "HWnd: %1\r\nOption: notranslate\r\nCharset: Shift_JIS\r\n",
       "a\\e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetClientOptions(c.options);
    received_.clear();
    QString script = c.script;
    // The script is passed by reference and rewritten in place: surrounding spaces go, a tab
    // stays, and "\e" is appended.
    EXPECT_TRUE(SendScriptRequest(script, c.ifGhost, c.sender, c.asGhost));
    EXPECT_EQ(script, c.sentScript);
    ASSERT_EQ(received_.size(), 1u);
    const platform::WindowMessage& m = received_[0].message;
    EXPECT_EQ(received_[0].window, mascot(c.target));
    EXPECT_EQ(m.kind, platform::MessageKind::CopyData);
    EXPECT_EQ(m.dwData, 9801u);
    EXPECT_EQ(m.wParam, client_.handle());
    // The payload is code page 932, and it ends with a NUL only for option sets whose closingNul
    // is true, here kVemmick.
    QByteArray bytes = platform::toCp932(QString(c.expected).arg(own()));
    if (c.options.closingNul) bytes += '\0';
    EXPECT_EQ(m.payload, bytes);
  }
}

TEST_F(SstpClientDelivery, MelodaneSummarisesWhatItSent) {
  SetClientOptions(kMelodane);
  // These 40 characters are cut in the summary to their first 30 followed by " …".
  QString script = "0123456789012345678901234567890123456789";
  ASSERT_TRUE(SendScriptRequest(script, "", "Melodane", "A,B"));
  const QString spaces(8, QChar(0x3000));
  // The request line in the summary is followed by eight QChar(0x3000) and the target window's
  // handle, and the lines after it are the sent headers.
  EXPECT_EQ(LastRequestSummary(), "SEND SSTP/1.4 " + spaces + "-> to " + QString::number(mascot(0)) +
                                      "\r\nSender: Melodane\r\nAsGhost: A,B\r\nX-Bottle-IfGhost: A\r\n"
                                      "Script: 012345678901234567890123456789 …\r\nHWnd: " +
                                      own() + "\r\nMarker: Melodane\r\nOption: notranslate\r\nCharset: Shift_JIS\r\n");

  // The quiet request's summary has no Sender line, because the sender given is empty.
  ASSERT_TRUE(SendQuietRequest("まゆら", ""));
  EXPECT_EQ(LastRequestSummary(), "EXECUTE SSTP/1.3" + spaces + "-> to " + QString::number(mascot(1)) +
                                      "\r\nCommand: Quiet\r\nHWnd: " + own() + "\r\nCharset: Shift_JIS\r\n");

  // Nothing sent: the summary stays.
  QString empty;
  // A send that fails leaves the previous summary in place, so it still starts with EXECUTE.
  EXPECT_FALSE(SendScriptRequest(empty, "", "x", ""));
  EXPECT_TRUE(LastRequestSummary().startsWith("EXECUTE"));

  SetClientOptions(kVemmick);
  script = "x";
  // Under kVemmick a successful send does not replace the summary either.
  ASSERT_TRUE(SendScriptRequest(script, "", "Vemmick", ""));
  EXPECT_TRUE(LastRequestSummary().startsWith("EXECUTE"));
}

TEST_F(SstpClientDelivery, QuietRequestChoosesItsGhost) {
  SetClientOptions(kMelodane);
  struct Case {
    QString ghost;
    int target;
  };
  // A lone name matches an entry's first name, and a pair must match both names. "まゆら,うにゅう" mixes
  // the two entries and "ゆうき" is only a keroname, so both fall back to entry 1. The payload
  // carries no IfGhost in any case.
  for (const Case& c : {Case{"", 0}, Case{"まゆら", 1}, Case{"まゆら,ゆうき", 1}, Case{"まゆら,うにゅう", 0}, Case{"ゆうき", 0}}) {
    SCOPED_TRACE(c.ghost.toStdString());
    received_.clear();
    ASSERT_TRUE(SendQuietRequest(c.ghost, "Melodane"));
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].window, mascot(c.target));
    EXPECT_EQ(received_[0].message.payload,
              platform::toCp932("EXECUTE SSTP/1.3\r\nSender: Melodane\r\nCommand: Quiet\r\nHWnd: " + own() + "\r\nCharset: Shift_JIS\r\n"));
  }
}

TEST_F(SstpClientDelivery, NothingIsSentWithoutScriptOrEntries) {
  SetClientOptions(kMelodane);
  QString empty;
  // An empty script sends nothing and the string is not given the "\e" ending.
  EXPECT_FALSE(SendScriptRequest(empty, "", "s", ""));
  EXPECT_EQ(empty, "");

  // The failed read empties the entries, so every kind of send below fails without delivering and
  // leaves the script untouched.
  SetClientFMOName("Missing");
  EXPECT_FALSE(ReadFMOEntries());
  QString script = "hello";
  EXPECT_FALSE(SendScriptRequest(script, "", "s", ""));
  EXPECT_EQ(script, "hello");
  EXPECT_FALSE(SendQuietRequest("", "s"));
  EXPECT_FALSE(SendDirectSstp(0, "SEND SSTP/1.4\r\n"));
  EXPECT_TRUE(received_.empty());
}

TEST_F(SstpClientDelivery, DeliveryPayloadPerVariant) {
  const QString text = "EXECUTE SSTP/1.4\r\nHWnd: 1\r\n日本\r\n";
  struct Case {
    ClientOptions options;
    QByteArray tail;
  };
  // A direct send passes the text through unchanged apart from the code page 932 encoding and the
  // variant's closing NUL.
  for (const Case& c : {Case{kMelodane, ""}, Case{kFerrund, ""}, Case{kVemmick, QByteArray(1, '\0')}}) {
    SetClientOptions(c.options);
    received_.clear();
    EXPECT_TRUE(SendDirectSstp(mascot(1), text));
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].message.payload, platform::toCp932(text) + c.tail);
    EXPECT_EQ(received_[0].message.dwData, 9801u);
  }
  // A window that has gone: the send still counts as made.
  const platform::WindowHandle gone = mascot(1);
  // Once the endpoint is destroyed, its handle no longer leads to a window, yet the send is still
  // reported as made.
  mascots_[1].reset();
  EXPECT_TRUE(SendDirectSstp(gone, text));
}

}  // namespace
