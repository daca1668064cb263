// The receiver window with real TCP clients on ports the test chose, a real FMO block and real
// window endpoints in a temporary runtime folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <QFile>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "ferrund/frm_receiver.h"
#include "ferrund/relay_server.h"
#include "ferrund/mdl_relay.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/message_frame.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"
#include "shared/message_box.h"
#include "shared/version.h"
#include "ferrund_test_support.h"
#include "test_support.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using mdlRelay::ListenerBox;
using platform_testing::RuntimeDir;
using platform_testing::spinUntil;

using ferrund_testing::freePort;

namespace {

// Writes an FMO block `name` with the entries and keeps it open, as a mascot program does.
platform::FmoBlock publish(const QString& name, const std::vector<FMOEntry>& entries) {
  // Each entry adds its own lines, so several entries may share one window handle and still appear
  // in FMO order.
  QString text;
  for (const FMOEntry& e : entries) text += fmoText::entryLines(e.Id, e.HWnd, e.Name, e.KeroName);
  // OrCreate reuses a block of this name if one is already open in the runtime folder.
  platform::FmoBlock b = platform::FmoBlock::open(name, platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  b.write(0, fmoText::encode(text));
  // The block goes back to the caller still open, so the entries stay readable for as long as the
  // caller holds it.
  return b;
}

// A TCP client of the relay that runs in this test's event loop.
class Client {
 public:
  // Connects to the loopback address only, and blocks in the event loop for up to five seconds
  // while the relay accepts or refuses.
  explicit Client(quint16 port) {
    socket_.connectToHost(QHostAddress::LocalHost, port);
    // A refused connection ends at once; only a taken one counts.
    spinUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState || socket_.state() == QAbstractSocket::UnconnectedState; }, 5000);
    // Recorded once here, so connected() keeps saying whether the relay took the connection even
    // after the relay has closed it.
    connected_ = socket_.state() == QAbstractSocket::ConnectedState;
  }
  bool connected() const { return connected_; }
  // flush hands the bytes to the system at once, so the relay can see them the next time the test
  // spins the event loop.
  void send(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
  }
  // What came back until the relay closed the connection.
  QByteArray reply(int timeoutMs = 5000) {
    spinUntil([&] { return socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    // Bytes that were buffered before the disconnect are still readable here.
    received_ += socket_.readAll();
    return received_;
  }
  bool closedByPeer() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
  // abort drops the connection at once without sending what is still queued, as a client that
  // vanishes does.
  void close() { socket_.abort(); }

 private:
  QTcpSocket socket_;
  QByteArray received_;
  bool connected_ = false;
};

// The one answer the relay gives to every request it takes in whole: a status line and the empty
// line.
const QByteArray kOk = "SSTP/1.4 200 OK\r\n\r\n";

// Each test gets a temporary runtime folder and a manual clock set to 9:05, so every log line
// starts with "9:5 ". It also gets a message box handler that records each box and takes its
// default answer.
class Receiver : public ::testing::Test {
 protected:
  void SetUp() override {
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes_.push_back(r);
      return r.defaultAnswer;
    });
    // The log writes hours and minutes without leading zeros, which is where "9:5" comes from.
    clock_.time = QDateTime(QDate(2024, 5, 1), QTime(9, 5));
    platform::setClock(&clock_);
  }
  // The window is destroyed first, while the input box, message box handler and clock it used are
  // still installed.
  void TearDown() override {
    form_.reset();
    frmReceiver::SetInputBox({});
    suiteBox::setHandler({});
    platform::setClock(nullptr);
  }

  // The window on three free ports, set the way the port dialog sets them.
  frmReceiver& load() {
    form_ = std::make_unique<frmReceiver>();
    for (int i = 0; i < mdlRelay::kListenerCount; ++i) {
      ports_[i] = freePort();
      form_->ChangePort(i, QString::number(ports_[i]));
    }
    EXPECT_TRUE(form_->Form_Load());
    return *form_;
  }

  // A window of this process in the FMO that keeps what it is sent.
  void startTarget(const QString& fmoName = QStringLiteral("Sakura")) {
    // Only copy-data messages with dwData 9801 are kept as relayed requests; every message is
    // answered with 1.
    target_ = std::make_unique<platform::WindowEndpoint>([this](const platform::WindowMessage& m) -> int64_t {
      if (m.kind == platform::MessageKind::CopyData && m.dwData == 9801) relayed_.push_back(m.payload);
      return 1;
    });
    // The id begins with "PELORIN-", which the window labels as "Pelorin.".
    block_ = publish(fmoName, {{QStringLiteral("PELORIN-test"), target_->handle(), QStringLiteral("さくら"), QStringLiteral("うにゅう")}});
  }

  // Opens one connection per call and returns all that came back before the relay closed it.
  QByteArray request(int listener, const QByteArray& bytes) {
    Client c(ports_[listener]);
    EXPECT_TRUE(c.connected());
    c.send(bytes);
    return c.reply();
  }

  // Counts matches in the whole log, so tests compare a count with the one taken before they act.
  int logCount(const QString& text) const { return static_cast<int>(form_->LogText().count(text)); }

  // Members are destroyed in reverse order, so the runtime folder outlives the endpoint, block and
  // window that live in it.
  RuntimeDir runtime_;
  platform::ManualClock clock_;
  std::unique_ptr<platform::WindowEndpoint> target_;
  platform::FmoBlock block_;
  std::unique_ptr<frmReceiver> form_;
  // Zero until load() picks the ports.
  quint16 ports_[mdlRelay::kListenerCount] = {};
  std::vector<QByteArray> relayed_;
  std::vector<suiteBox::Request> boxes_;
};

// Only listeners 0 and 1 start on. The log begins with the version line, the rule and the start
// line, each ended by CRLF.
TEST_F(Receiver, StartsWithItsLogAndTwoListeners) {
  startTarget();
  frmReceiver& f = load();
  EXPECT_EQ(f.LogText(), QStringLiteral("Ferrund Ver.%1.%2\r\n￣￣￣￣￣￣￣￣￣￣￣￣￣￣￣￣\r\n9:5 [**]:起動.\r\n").arg(suiteVersion::Major()).arg(suiteVersion::Minor()));
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Ferrund"));
  EXPECT_FALSE(f.windowIcon().isNull());
  for (int i = 0; i < 3; ++i) {
    const bool on = i < 2;
    EXPECT_EQ(f.Listening(i), on) << i;
    EXPECT_EQ(f.chkSckInfo[i]->text(), mdlRelay::ListenerCaption(i, ports_[i], on)) << i;
    EXPECT_EQ(f.Box(i), on ? ListenerBox::On : ListenerBox::Off) << i;
  }
  EXPECT_TRUE(f.LogShown());
  EXPECT_EQ(f.RelayTargetHandle(), target_->handle());
  EXPECT_EQ(f.lblPLname->text(), QStringLiteral("Pelorin."));
  EXPECT_EQ(f.lblPLGhost->text(), QStringLiteral("さくら,うにゅう"));
  // The log box sits inside its frame shape, inset by 5 on the left, 2 at the top, 1 on the right
  // and 2 at the bottom.
  EXPECT_EQ(f.txtLog->geometry(), f.ShapeLog->geometry().adjusted(5, 2, -1, -2));
  // The third listener is off, so its port takes nobody.
  Client third(ports_[2]);
  EXPECT_FALSE(third.connected());
}

// Every case is answered with kOk, relayed or not, so a case is done only when its log line
// appears. A relayed request always starts with "SEND SSTP/1.4", wraps Sender in "[-" and "-]",
// adds HWnd just before Charset and drops other headers such as Command.
TEST_F(Receiver, RelaysTheRequestBytesUnchanged) {
  startTarget();
  load();
  struct Case {
    const char* name;
    QByteArray received;
    QByteArray relayed;  // empty: nothing relayed
    const char* logged;
  } cases[] = {
      {"Shift_JIS", "SEND SSTP/1.4\r\nSender: tcp\r\nScript: " + platform::toCp932(u"\\hこんにちは表示\\e") + "\r\nCharset: Shift_JIS\r\n\r\n",
       "SEND SSTP/1.4\r\nSender: [-tcp-]\r\nScript: " + platform::toCp932(u"\\hこんにちは表示\\e") + "\r\nHWnd: %H\r\nCharset: Shift_JIS\r\n\r\n",
       "[DS]:送信["},
      {"UTF-8", "NOTIFY SSTP/1.1\r\nIfGhost: さくら,うにゅう\r\nScript: \\h表示ですよ\\e\r\nCharset: UTF-8\r\n\r\n",
       "SEND SSTP/1.4\r\nIfGhost: さくら,うにゅう\r\nScript: \\h表示ですよ\\e\r\nHWnd: %H\r\nCharset: UTF-8\r\n\r\n", "[DS]:送信["},
      {"EXECUTE with a script", "EXECUTE SSTP/1.4\r\nCommand: GetName\r\nScript: x\r\n\r\n", "SEND SSTP/1.4\r\nScript: x\r\nHWnd: %H\r\nCharset: \r\n\r\n",
       "[DS]:送信["},
      {"EXECUTE without a script", "EXECUTE SSTP/1.4\r\nCommand: GetName\r\n\r\n", "", "[DS]:スクリプト無し"},
      {"no space after the colon", "SEND SSTP/1.4\r\nScript:x\r\n\r\n", "", "[DS]:スクリプト無し"},
  };
  for (const Case& c : cases) {
    relayed_.clear();
    // The same log text occurs in several cases, so the count before each case is the baseline.
    const int before = logCount(QString::fromUtf8(c.logged));
    EXPECT_EQ(request(0, c.received), kOk) << c.name;
    ASSERT_TRUE(spinUntil([&] { return logCount(QString::fromUtf8(c.logged)) > before; })) << c.name;
    if (c.relayed.isEmpty()) {
      EXPECT_TRUE(relayed_.empty()) << c.name;
    } else {
      ASSERT_EQ(relayed_.size(), 1u) << c.name;
      // The HWnd added is the receiver window's own handle, not the target's, so it is filled in
      // only after load.
      EXPECT_EQ(relayed_[0], QByteArray(c.relayed).replace("%H", QByteArray::number(form_->Handle()))) << c.name;
    }
  }
  // Only the three relayed cases log the target's handle; the other two log the missing script.
  EXPECT_EQ(logCount(QStringLiteral("[DS]:送信[") + QString::number(target_->handle()) + QStringLiteral("]")), 3);
}

// The first piece lacks the empty line, so the relay logs a receive yet keeps the connection open.
// Each piece is logged as a receive, two in all, and the whole request is answered only once.
TEST_F(Receiver, ARequestInTwoSegments) {
  startTarget();
  load();
  Client c(ports_[1]);
  ASSERT_TRUE(c.connected());
  c.send("SEND SSTP/1.4\r\nScript: two parts\r\n");
  ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("[#1]:受信[127.0.0.1]")) == 1; }));
  EXPECT_FALSE(c.closedByPeer());
  c.send("Charset: UTF-8\r\n\r\n");
  EXPECT_EQ(c.reply(), kOk);
  ASSERT_TRUE(spinUntil([&] { return relayed_.size() == 1; }));
  EXPECT_EQ(logCount(QStringLiteral("[#1]:受信[127.0.0.1]")), 2);
  EXPECT_EQ(logCount(QStringLiteral("[#1]:応答[127.0.0.1]")), 1);
  EXPECT_TRUE(relayed_[0].contains("\r\nScript: two parts\r\n"));
  // Listening again for the next client.
  EXPECT_EQ(request(1, "SEND SSTP/1.4\r\nScript: again\r\n\r\n"), kOk);
  ASSERT_TRUE(spinUntil([&] { return relayed_.size() == 2; }));
}

// A client that leaves midway must not leave its Sender, IfGhost or script for the next client on
// the same listener.
TEST_F(Receiver, AClientGoneHalfWayLeavesNothingForTheNext) {
  startTarget();
  load();
  {
    Client gone(ports_[0]);
    ASSERT_TRUE(gone.connected());
    gone.send("SEND SSTP/1.4\r\nSender: first\r\nIfGhost: other,ghost\r\nScript: first's");
    ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("[#0]:受信")) == 1; }));
    gone.close();
  }
  // The caption ends in "[○]" while the listener stays open, and no connection is held any more.
  ASSERT_TRUE(spinUntil([&] { return form_->chkSckInfo[0]->text().endsWith(QStringLiteral("[○]")) && form_->server->Connections(0) == 0; }));
  EXPECT_EQ(request(0, "SEND SSTP/1.4\r\nScript: second\r\n\r\n"), kOk);
  ASSERT_TRUE(spinUntil([&] { return relayed_.size() == 1; }));
  // Neither Sender nor IfGhost is there, and Charset is empty because the second client sent none.
  EXPECT_EQ(relayed_[0], "SEND SSTP/1.4\r\nScript: second\r\nHWnd: " + QByteArray::number(form_->Handle()) + "\r\nCharset: \r\n\r\n");
}

// Five clients hold unfinished requests on one port. One millisecond short of the limit none is
// cut and a sixth is served at once; the last millisecond brings the clock exactly to the limit,
// which cuts all five.
TEST_F(Receiver, SlowClientsDelayNoOtherAndAreClosedAtTheLimit) {
  startTarget();
  load();
  // Clients that send a little and then nothing, as a byte-a-second sender does.
  std::vector<std::unique_ptr<Client>> slow;
  for (int k = 0; k < 5; ++k) {
    slow.push_back(std::make_unique<Client>(ports_[0]));
    ASSERT_TRUE(slow.back()->connected());
    slow.back()->send("SEND SSTP/1.4\r\nScript: never ends");
  }
  ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("[#0]:受信")) == 5; }));
  // With a manual clock, only these advances move time for the relay; the real seconds the test
  // takes do not.
  clock_.advance(mdlRelay::kRequestTimeLimitMs - 1);
  // The next client is served at once, on the same port, while all five still hold theirs.
  Client next(ports_[0]);
  ASSERT_TRUE(next.connected());
  next.send("SEND SSTP/1.4\r\nScript: waited\r\n\r\n");
  EXPECT_EQ(next.reply(), kOk);
  ASSERT_TRUE(spinUntil([&] { return relayed_.size() == 1; }));
  EXPECT_TRUE(relayed_[0].startsWith("SEND SSTP/1.4\r\nScript: waited\r\n"));
  // Connections counts the five held clients; the served one is already closed.
  EXPECT_EQ(form_->server->Connections(0), 5);
  for (const auto& c : slow) EXPECT_FALSE(c->closedByPeer());
  clock_.advance(1);
  for (const auto& c : slow) {
    // Cut clients get no answer at all, not even the status line.
    EXPECT_EQ(c->reply(), QByteArray());
    EXPECT_TRUE(c->closedByPeer());
  }
  EXPECT_EQ(logCount(QStringLiteral("9:5 [#0]:時間切れ[127.0.0.1]")), 5);
  EXPECT_EQ(form_->server->Connections(0), 0);
  // None of the five partial requests is relayed when it is cut.
  EXPECT_EQ(relayed_.size(), 1u);
}

// The second client begins later but finishes first, so its request goes out first.
TEST_F(Receiver, RequestsAreRelayedInTheOrderTheyComplete) {
  startTarget();
  load();
  Client first(ports_[0]), second(ports_[1]);
  ASSERT_TRUE(first.connected() && second.connected());
  first.send("SEND SSTP/1.4\r\nScript: first begun");
  ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("[#0]:受信")) == 1; }));
  second.send("SEND SSTP/1.4\r\nScript: second\r\n\r\n");
  EXPECT_EQ(second.reply(), kOk);
  // These bytes end the first request: the pending header line plus the empty line.
  first.send("\r\n\r\n");
  EXPECT_EQ(first.reply(), kOk);
  ASSERT_TRUE(spinUntil([&] { return relayed_.size() == 2; }));
  EXPECT_TRUE(relayed_[0].contains("Script: second\r\n"));
  EXPECT_TRUE(relayed_[1].contains("Script: first begun\r\n"));
}

// A window that takes connections and never reads them: a mascot program that hangs.
class SilentWindow {
 public:
  explicit SilentWindow(int32_t handle) : handle_(handle) {
    // A socket file left at that path would make bind fail, so it is removed first.
    path_ = QFile::encodeName(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/sakura/wnd/") + QString::number(handle));
    ::unlink(path_.constData());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
    // The backlog of 16 lets connections queue even though none is accepted.
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 16) == 0;
  }
  ~SilentWindow() {
    ::close(fd_);
    ::unlink(path_.constData());
  }
  bool ok() const { return ok_; }
  int32_t handle() const { return handle_; }

 private:
  int32_t handle_;
  QByteArray path_;
  int fd_ = -1;
  bool ok_ = false;
};

// Each request to a window that never reads is still answered and logged at once. The lingering
// send count rises by three, one per request, because none of them is waited out before the reply
// goes to the client.
TEST_F(Receiver, ASilentTargetHoldsTheRelayOnlyBriefly) {
  // The runtime folder exists once an endpoint of ours is open.
  platform::WindowEndpoint own;
  // Handle 1 is the one the FMO entry below names as the target.
  SilentWindow silent(1);
  ASSERT_TRUE(silent.ok());
  block_ = publish(QStringLiteral("Sakura"), {{QStringLiteral("PELORIN-hung"), silent.handle(), QStringLiteral("さくら"), QStringLiteral("うにゅう")}});
  frmReceiver& f = load();
  ASSERT_EQ(f.RelayTargetHandle(), silent.handle());
  const int before = platform::lingeringSends();
  for (int k = 0; k < 3; ++k) {
    // k % 2 alternates between listeners 0 and 1.
    EXPECT_EQ(request(k % 2, "SEND SSTP/1.4\r\nScript: hello\r\n\r\n"), kOk) << k;
    ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("[DS]:送信[1]")) == k + 1; })) << k;
  }
  // Every send still awaits the target behind the event loop: none was waited out in front.
  EXPECT_EQ(platform::lingeringSends() - before, 3);
}

// The script length makes head, script and tail exactly kRequestByteLimit: the head is 22 bytes
// and the tail 4, so the script is the limit minus 26.
TEST_F(Receiver, TheLargestAcceptedRequestIsRelayedWhole) {
  startTarget();
  load();
  // The longest request line, sender, charset and handle the relay adds to what came.
  const QByteArray head = "X\r\nSender: s\r\nScript: ";
  const QByteArray tail = "\r\n\r\n";
  const QByteArray script(mdlRelay::kRequestByteLimit - head.size() - tail.size(), 'x');
  Client big(ports_[0]);
  ASSERT_TRUE(big.connected());
  big.send(head + script + tail);
  EXPECT_EQ(big.reply(10000), kOk);
  ASSERT_TRUE(spinUntil([&] { return relayed_.size() == 1; }));
  EXPECT_TRUE(relayed_[0].contains("\r\nScript: " + script + "\r\n"));
  // The relayed form adds a request line, a sender wrapper, HWnd and Charset, and must still fit
  // in one window message.
  EXPECT_LE(relayed_[0].size(), static_cast<qsizetype>(platform::kMaxMessagePayload));
  // One byte more is cut without an answer: a 200 would claim a delivery that cannot happen.
  Client over(ports_[0]);
  ASSERT_TRUE(over.connected());
  // One byte more than the limit.
  over.send(head + script + "x" + tail);
  EXPECT_EQ(over.reply(10000), QByteArray());
  EXPECT_EQ(logCount(QStringLiteral("[#0]:容量超過[127.0.0.1]")), 1);
  EXPECT_EQ(relayed_.size(), 1u);
}

// The cut logs no answer line, and the listener then serves the next client as usual.
TEST_F(Receiver, AnOversizedRequestIsCut) {
  startTarget();
  load();
  Client big(ports_[0]);
  ASSERT_TRUE(big.connected());
  big.send("SEND SSTP/1.4\r\nScript: " + QByteArray(mdlRelay::kRequestByteLimit, 'x') + "\r\n\r\n");
  EXPECT_EQ(big.reply(10000), QByteArray());
  EXPECT_EQ(logCount(QStringLiteral("[#0]:容量超過[127.0.0.1]")), 1);
  EXPECT_EQ(logCount(QStringLiteral("[#0]:応答")), 0);
  EXPECT_EQ(request(0, "SEND SSTP/1.4\r\nScript: small\r\n\r\n"), kOk);
  ASSERT_TRUE(spinUntil([&] { return relayed_.size() == 1; }));
  EXPECT_TRUE(relayed_[0].contains("\r\nScript: small\r\n"));
}

// No FMO block is published, so there is no target: the list is empty, the labels show their
// placeholders, and every request is still answered with kOk and logged as not deliverable.
TEST_F(Receiver, WithoutAMascotProgramEveryRequestIsStillAnswered) {
  frmReceiver& f = load();
  EXPECT_EQ(f.RelayTargetHandle(), 0);
  EXPECT_EQ(f.cmbPL->count(), 0);
  EXPECT_EQ(f.lblPLname->text(), QStringLiteral(" --- "));
  EXPECT_EQ(f.lblPLGhost->text(), QStringLiteral("(ゴーストが存在しません)"));
  EXPECT_EQ(request(1, "SEND SSTP/1.4\r\nScript: x\r\n\r\n"), kOk);
  EXPECT_TRUE(spinUntil([&] { return logCount(QStringLiteral("9:5 [DS]:送信不能")) == 1; }));
}

// Five windows give five distinct handles, but the list holds four at most, in FMO order. The
// sixth entry reuses the second window's handle, so it adds no item and makes that window count
// two ghosts.
TEST_F(Receiver, FiveProgramsInTheFmo) {
  std::vector<std::unique_ptr<platform::WindowEndpoint>> windows;
  std::vector<FMOEntry> entries;
  const char* ids[] = {"PELORIN-a", "EzB-b", "ssp-c", "sssb-d", "other-e"};
  for (int k = 0; k < 5; ++k) {
    windows.push_back(std::make_unique<platform::WindowEndpoint>());
    entries.push_back({QString::fromLatin1(ids[k]), windows.back()->handle(), QStringLiteral("名%1").arg(k), QStringLiteral("相%1").arg(k)});
  }
  // A second ghost of the second window, after the fifth program.
  entries.push_back({QStringLiteral("EzB-b2"), windows[1]->handle(), QStringLiteral("次"), QStringLiteral("次相")});
  block_ = publish(QStringLiteral("Sakura"), entries);
  frmReceiver& f = load();
  ASSERT_EQ(f.cmbPL->count(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.cmbPL->itemText(k), QString::number(windows[k]->handle())) << k;
  EXPECT_EQ(f.cmbPL->currentIndex(), 0);
  // Activating an item picks its window as the relay target and updates both labels.
  Q_EMIT f.cmbPL->activated(1);
  EXPECT_EQ(f.RelayTargetHandle(), windows[1]->handle());
  EXPECT_EQ(f.lblPLname->text(), QStringLiteral("Ez-Bottler."));
  // A window with two ghosts shows its first ghost and "他1人", one other.
  EXPECT_EQ(f.lblPLGhost->text(), QStringLiteral("[名1,相1] 他1人"));
  Q_EMIT f.cmbPL->activated(3);
  EXPECT_EQ(f.lblPLname->text(), QStringLiteral("SSSB."));
  // The refresh button reads the FMO again and starts from the first window.
  f.cmdPLRef->click();
  EXPECT_EQ(f.RelayTargetHandle(), windows[0]->handle());
}

// Out-of-range or non-numeric entries show a warning box and log a rejection; a number too large
// to read is rejected without a box. Blank input and cancel change nothing and log nothing, and a
// valid free port moves the listener.
TEST_F(Receiver, PortDialog) {
  frmReceiver& f = load();
  const quint16 moved = freePort();
  struct Case {
    std::optional<QString> answer;
    QString box;  // empty: none
    bool rejected;
    int32_t port;  // 0: unchanged
  } cases[] = {
      {QStringLiteral("1023"), QStringLiteral("1024以上の値を設定してください。"), true, 0},
      {QStringLiteral("65536"), QStringLiteral("65535以下の値を設定してください。"), true, 0},
      {QStringLiteral("abc"), QStringLiteral("1024以上の値を設定してください。"), true, 0},
      {QStringLiteral("99999999999"), QString(), true, 0},
      {QStringLiteral("  "), QString(), false, 0},
      {std::nullopt, QString(), false, 0},
      {QString::number(moved), QString(), false, moved},
  };
  for (const Case& c : cases) {
    const std::string what = c.answer.value_or(QStringLiteral("(cancel)")).toStdString();
    boxes_.clear();
    QString asked;
    // The stub records the title, prompt and initial text that the dialog asks with, and answers
    // with the case's value.
    frmReceiver::SetInputBox([&](const QString& title, const QString& prompt, const QString& initial) {
      asked = title + QLatin1Char('|') + prompt + QLatin1Char('|') + initial;
      return c.answer;
    });
    const int32_t before = f.ListenerPort(0);
    const int rejectedBefore = logCount(QStringLiteral("9:5 #0:ポート番号不正"));
    f.cmdChgPort[0]->click();
    // The dialog always offers the current port of listener 0.
    EXPECT_EQ(asked, QStringLiteral("受信ポート指定|ポート番号？|") + QString::number(before)) << what;
    if (c.box.isEmpty()) {
      EXPECT_TRUE(boxes_.empty()) << what;
    } else {
      ASSERT_EQ(boxes_.size(), 1u) << what;
      EXPECT_EQ(boxes_[0].text, c.box) << what;
      EXPECT_EQ(boxes_[0].title, QStringLiteral("受信ポート指定")) << what;
      EXPECT_EQ(boxes_[0].icon, suiteBox::Icon::Warning) << what;
    }
    EXPECT_EQ(logCount(QStringLiteral("9:5 #0:ポート番号不正")), rejectedBefore + (c.rejected ? 1 : 0)) << what;
    EXPECT_EQ(f.ListenerPort(0), c.port ? c.port : before) << what;
  }
  // After the last case the listener has moved: the new port takes a client and the old one
  // refuses.
  EXPECT_EQ(f.chkSckInfo[0]->text(), mdlRelay::ListenerCaption(0, moved, true));
  Client atNew(moved);
  EXPECT_TRUE(atNew.connected());
  Client atOld(ports_[0]);
  EXPECT_FALSE(atOld.connected());
}

// A port held by another server makes the open fail: the failure is logged, the box turns gray and
// the caption shows off.
TEST_F(Receiver, APortInUseGraysItsBoxAndIsTriedAgain) {
  frmReceiver& f = load();
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  const quint16 taken = holder.serverPort();
  f.ChangePort(1, QString::number(taken));
  EXPECT_EQ(logCount(QStringLiteral("9:5 [#1]:ポートオープン失敗.")), 1);
  EXPECT_EQ(f.Box(1), ListenerBox::Grayed);
  EXPECT_EQ(f.chkSckInfo[1]->text(), mdlRelay::ListenerCaption(1, taken, false));
  EXPECT_FALSE(f.Listening(1));
  holder.close();
  // A grayed box still means "on": the next try opens the port.
  f.ApplyListener(1);
  EXPECT_TRUE(f.Listening(1));
  EXPECT_EQ(f.chkSckInfo[1]->text(), mdlRelay::ListenerCaption(1, taken, true));
  // A click turns it off.
  f.chkSckInfo[1]->click();
  EXPECT_EQ(f.Box(1), ListenerBox::Off);
  EXPECT_FALSE(f.Listening(1));
  EXPECT_EQ(f.chkSckInfo[1]->text(), mdlRelay::ListenerCaption(1, taken, false));
  f.chkSckInfo[2]->click();
  EXPECT_EQ(f.Box(2), ListenerBox::On);
  EXPECT_TRUE(f.Listening(2));
}

// After a socket error an On box listens again, while a Grayed box stays closed. The error and its
// code are logged in either case.
TEST_F(Receiver, ASocketErrorIsLoggedAndOnlyAnOnBoxListensAgain) {
  frmReceiver& f = load();
  Q_EMIT f.server->Error(0, 7, QStringLiteral("壊れた"));
  EXPECT_EQ(logCount(QStringLiteral("9:5 [#0]:エラー[7:壊れた]")), 1);
  EXPECT_TRUE(f.Listening(0));
  EXPECT_EQ(f.chkSckInfo[0]->text(), mdlRelay::ListenerCaption(0, ports_[0], true));
  f.SetBox(1, ListenerBox::Grayed);
  Q_EMIT f.server->Error(1, 1, QStringLiteral("x"));
  EXPECT_FALSE(f.Listening(1));
  EXPECT_EQ(f.chkSckInfo[1]->text(), mdlRelay::ListenerCaption(1, ports_[1], false));
  // The listener that stayed open still serves.
  EXPECT_EQ(request(0, "SEND SSTP/1.4\r\nScript: x\r\n\r\n"), kOk);
}

// The target sits under a name other than the default "Sakura", so at load there is none. The
// answer is trimmed before use, and a blank answer or cancel keeps the name set before.
TEST_F(Receiver, FmoNameDialog) {
  startTarget(QStringLiteral("Other/../FMO"));
  frmReceiver& f = load();
  EXPECT_EQ(f.RelayTargetHandle(), 0);
  QString asked;
  std::optional<QString> answer = QStringLiteral("  Other/../FMO ");
  frmReceiver::SetInputBox([&](const QString& title, const QString& prompt, const QString& initial) {
    asked = title + QLatin1Char('|') + prompt + QLatin1Char('|') + initial;
    return answer;
  });
  f.Command2->click();
  EXPECT_EQ(asked, QStringLiteral("送信先取得用FMO名指定|FMO名？|Sakura"));
  EXPECT_EQ(f.FMOName(), QStringLiteral("Other/../FMO"));
  EXPECT_EQ(f.RelayTargetHandle(), target_->handle());
  for (const std::optional<QString>& nothing : {std::optional<QString>(QStringLiteral("   ")), std::optional<QString>()}) {
    answer = nothing;
    f.Command2->click();
    EXPECT_EQ(f.FMOName(), QStringLiteral("Other/../FMO"));
  }
  EXPECT_EQ(request(0, "SEND SSTP/1.4\r\nScript: y\r\n\r\n"), kOk);
  EXPECT_TRUE(spinUntil([&] { return relayed_.size() == 1; }));
}

// ShowPendingLog brings the box up to date with the log, with CRLF shown as LF.
TEST_F(Receiver, TheTextBoxShowsTheLog) {
  frmReceiver& f = load();
  f.ShowPendingLog();
  EXPECT_EQ(f.txtLog->toPlainText(), QString(f.LogText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // A full log starts again with its newest line, in the box as well.
  while (f.LogText().size() < mdlRelay::kMaxLogChars - 100) f.AppendRelayLog(QStringLiteral("[DS]:送信不能"));
  f.AppendRelayLog(QString(200, QLatin1Char('x')));
  f.ShowPendingLog();
  EXPECT_EQ(f.LogText(), QStringLiteral("9:5 ") + QString(200, QLatin1Char('x')) + QStringLiteral("\r\n"));
  EXPECT_EQ(f.txtLog->toPlainText(), QStringLiteral("9:5 ") + QString(200, QLatin1Char('x')) + QStringLiteral("\n"));
  f.AppendRelayLog(QStringLiteral("[DS]:送信不能"));
  f.ShowPendingLog();
  EXPECT_EQ(f.txtLog->toPlainText(), QString(f.LogText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The log view shows the text box and hides the socket frame; the button switches to the settings
// view, which shows both frames, and back again.
TEST_F(Receiver, TwoViewsSavedAsPictures) {
  startTarget();
  frmReceiver& f = load();
  f.show();
  EXPECT_EQ(request(0, "SEND SSTP/1.4\r\nSender: 見本\r\nScript: \\h\\s[0]やあ\\e\r\n\r\n"), kOk);
  ASSERT_TRUE(spinUntil([&] { return relayed_.size() == 1; }));
  // The text box follows the log on its own.
  ASSERT_TRUE(spinUntil([&] { return f.txtLog->toPlainText().contains(QStringLiteral("9:5 [DS]:送信[")); }));
  EXPECT_TRUE(f.txtLog->isVisible());
  EXPECT_FALSE(f.fraSocket->isVisible());
  ASSERT_TRUE(f.grab().save(testing_support::outputPath(QStringLiteral("ferrund_log_view.png"))));
  f.cmdShowLog->click();
  EXPECT_FALSE(f.LogShown());
  EXPECT_FALSE(f.txtLog->isVisible());
  EXPECT_TRUE(f.fraSocket->isVisible());
  EXPECT_TRUE(f.fraDirect->isVisible());
  ASSERT_TRUE(f.grab().save(testing_support::outputPath(QStringLiteral("ferrund_settings_view.png"))));
  f.cmdShowLog->click();
  EXPECT_TRUE(f.LogShown());
}

}  // namespace
