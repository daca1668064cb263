/*
 * Exercises SstpWindow's window hook end to end through platform window endpoints. A main window
 * stands in for the viewer: its own procedure logs each message into events and returns 77. A
 * client window stores every answer it receives in responses. SetUp hooks the main window with
 * that procedure chained behind the hook and turns the hook's signals into event strings, so each
 * test can see what was answered, passed on, queued or swallowed. Requests arrive as synchronous
 * copy-data sends, normally as code page 932 bytes.
 */
#include "sstp_test_support.h"

#include <memory>

#include <QRandomGenerator>
#include <iterator>

#include "pelorin/sstp/charset.h"
#include "platform/codepage.h"
#include "shared/mdl_func.h"

using namespace mdlSSTP;
using platform::MessageKind;
using platform::WindowEndpoint;
using platform::WindowMessage;
using sstp_testing::request;

namespace {

// An answer as the receiving window sees it: code page 932 bytes plus a trailing NUL. This form is
// used whatever charset the request declared.
QByteArray answerBytes(const QString& text) {
  QByteArray b = platform::toCp932(text);
  b.append('\0');
  return b;
}

// Re-encodes text with iconv from UTF-8 into charset. A failed conversion fails the test but still
// returns whatever out holds.
QByteArray encode(const QString& text, const char* charset) {
  QByteArray out;
  EXPECT_TRUE(platform::iconvConvert("UTF-8", charset, text.toUtf8(), out)) << charset;
  return out;
}

// Mixes kanji, kana and ASCII, so a decode in the wrong charset visibly changes the Script value.
const QString kScript = QStringLiteral(u"\\h\\s[5]こんにちは、霧島キリです。\\n漢字とかなとABC。\\e");

class SstpEndpoint : public sstp_testing::SstpFixture {
 protected:
  // The client handler returns 1 for every answer. The endRequested event records HookedWindow at
  // the moment the signal fires, which lets the close test prove the unhook came first. Both
  // endpoints must be open before the hook is installed.
  void SetUp() override {
    SstpFixture::SetUp();
    main = std::make_unique<WindowEndpoint>();
    client = std::make_unique<WindowEndpoint>([this](const WindowMessage& m) {
      responses.push_back(m);
      return int64_t{1};
    });
    ASSERT_TRUE(main->isOpen()) << main->error().toStdString();
    ASSERT_TRUE(client->isOpen()) << client->error().toStdString();
    QObject::connect(&sstpWindow, &SstpWindow::fmoChanged, [this] { events.push_back(QStringLiteral("reload")); });
    QObject::connect(&sstpWindow, &SstpWindow::endRequested,
                     [this] { events.push_back(QStringLiteral("end hooked=%1").arg(sstpWindow.HookedWindow())); });
    QObject::connect(&sstpWindow, &SstpWindow::moved, [this] { events.push_back(QStringLiteral("position")); });
    QObject::connect(&sstpWindow, &SstpWindow::trayMouseDown,
                     [this](int32_t button) { events.push_back(QStringLiteral("tray %1").arg(button)); });
    ASSERT_TRUE(sstpWindow.HookSstpWindow(main->handle(), previous()));
    ASSERT_EQ(sstpWindow.HookedWindow(), main->handle());
  }
  // Unhooks while the main endpoint still exists, then drops client and main in that order.
  void TearDown() override {
    sstpWindow.UnhookSstpWindow();
    client.reset();
    main.reset();
    SstpFixture::TearDown();
  }

  // The main window's own procedure.
  platform::MessageHandler previous() {
    // Event strings have the form "previous kind/msg/wParam". Returning 77 tells a passed-on
    // message apart from the 0 or 1 the hook answers with itself.
    return [this](const WindowMessage& m) {
      events.push_back(QStringLiteral("previous %1/%2/%3").arg(static_cast<int>(m.kind)).arg(m.msg).arg(m.wParam));
      return int64_t{77};
    };
  }

  // What a client does: a synchronous copy-data send from its own window.
  std::optional<int64_t> deliver(const QByteArray& bytes, const WindowEndpoint* from = nullptr) {
    // Sends from the client's window unless from names another one. The result is the main
    // window's reply to the copy-data message.
    return platform::sendCopyData(main->handle(), (from ? from : client.get())->handle(), kSstpDwData, bytes);
  }
  std::optional<int64_t> deliverText(const QString& text) { return deliver(platform::toCp932(text)); }
  std::optional<int64_t> message(const WindowMessage& m) { return platform::sendWindowMessage(main->handle(), m); }
  // Names the window that should receive the answer; by default this is the client.
  QString hwndLine(const WindowEndpoint* w = nullptr) const { return QStringLiteral("HWnd: %1").arg((w ? w : client.get())->handle()); }

  sstp_testing::RuntimeDir runtime;
  SstpWindow sstpWindow;
  std::unique_ptr<WindowEndpoint> main;
  std::unique_ptr<WindowEndpoint> client;
  std::vector<WindowMessage> responses;
  std::vector<QString> events;
};

}  // namespace

// Methods and EXECUTE commands are matched case-sensitively: "send" and "getname" get 501, and
// GIVE is not implemented. Only SEND and NOTIFY queue a script. Without a numeric, non-zero HWnd
// line the request gets no answer and is not queued at all. The sender's call itself always
// returns 1.
TEST_F(SstpEndpoint, AnswersTheWindowInTheRequest) {
  struct Case {
    QString text;
    QString answer;  // empty: dropped without an answer
    int queued;
  } cases[] = {
      {request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Sender: a"), QStringLiteral("Script: \\h hi"), hwndLine()}),
       QStringLiteral("SSTP/1.4 200 OK\r\n\r\n"), 1},
      {request({QStringLiteral("NOTIFY SSTP/1.1"), hwndLine(), QStringLiteral("Script: \\h hi")}), QStringLiteral("SSTP/1.4 200 OK\r\n\r\n"), 1},
      {request({QStringLiteral("send SSTP/1.4"), QStringLiteral("Script: \\h hi"), hwndLine()}),
       QStringLiteral("SSTP/1.4 501 Not Implemented\r\n\r\n"), 0},
      {request({QStringLiteral("GIVE SSTP/1.1"), hwndLine(), QStringLiteral("Sentence: x")}), QStringLiteral("SSTP/1.4 501 Not Implemented\r\n\r\n"), 0},
      {request({QStringLiteral("EXECUTE SSTP/1.3"), QStringLiteral("Command: GetName"), hwndLine()}),
       QStringLiteral("SSTP/1.4 200 OK\r\nＰＬたん\r\n\r\n"), 0},
      {request({QStringLiteral("EXECUTE SSTP/1.3"), QStringLiteral("Command: GetQueue"), hwndLine()}),
       QStringLiteral("SSTP/1.4 200 OK\r\n0\r\n0\r\n\r\n"), 0},
      {request({QStringLiteral("EXECUTE SSTP/1.3"), QStringLiteral("Command: getname"), hwndLine()}),
       QStringLiteral("SSTP/1.4 501 Not Implemented\r\n\r\n"), 0},
      {request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: \\h hi")}), QString(), 0},
      {request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: \\h hi"), QStringLiteral("HWnd: 0")}), QString(), 0},
      {request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: \\h hi"), QStringLiteral("HWnd: none")}), QString(), 0},
      {request({QStringLiteral("GIVE SSTP/1.1"), QStringLiteral("Sentence: x")}), QString(), 0},
      // The line needs its CR LF to be found.
      {QStringLiteral("SEND SSTP/1.4\r\nScript: \\h hi\r\n") + hwndLine(), QString(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    responses.clear();
    // Empties the queue so that queued counts only reflect the current case.
    queue.BreakSstpQueue();
    EXPECT_EQ(deliverText(c.text), std::optional<int64_t>(1));
    EXPECT_EQ(queue.GetQueueCount(), c.queued);
    if (c.answer.isEmpty()) {
      EXPECT_TRUE(responses.empty());
      continue;
    }
    // Exactly one answer arrives, as copy-data with dwData 9801 and wParam set to the main
    // window's handle.
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].kind, MessageKind::CopyData);
    EXPECT_EQ(responses[0].dwData, 9801u);
    EXPECT_EQ(responses[0].wParam, main->handle());
    EXPECT_EQ(responses[0].payload, answerBytes(c.answer));
  }
  // None of these requests raised a signal or reached the previous procedure.
  EXPECT_TRUE(events.empty());
}

// The answer goes to the window named in HWnd, not to the sending window. The logged payload drops
// its last byte and appends that byte's value, so the trailing "0" proves the NUL terminator.
TEST_F(SstpEndpoint, ResponseToAnotherWindowThanTheSender) {
  WindowEndpoint other([this](const WindowMessage& m) {
    events.push_back(QStringLiteral("other ") + QString::fromLatin1(m.payload.chopped(1)) + QString::number(m.payload.back()));
    return int64_t{1};
  });
  ASSERT_EQ(deliverText(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: x"), hwndLine(&other)})), 1);
  EXPECT_TRUE(responses.empty());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], QStringLiteral("other SSTP/1.4 200 OK\r\n\r\n0"));
  // A window that is gone loses its answer; the request itself counts.
  const int gone = other.handle();
  other.close();
  // After the other window is closed, the send still returns 1 and is queued alongside the first
  // request, which makes the count 2.
  EXPECT_EQ(deliverText(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: y"), QStringLiteral("HWnd: %1").arg(gone)})), 1);
  EXPECT_EQ(queue.GetQueueCount(), 2);
}

// Neither an empty payload nor a lone NUL produces an answer, a queued script or an event.
TEST_F(SstpEndpoint, EmptyCopyDataIsIgnored) {
  EXPECT_EQ(deliver(QByteArray()), std::optional<int64_t>(1));
  EXPECT_EQ(deliver(QByteArray(1, '\0')), std::optional<int64_t>(1));
  EXPECT_TRUE(responses.empty());
  EXPECT_FALSE(queue.HasPendingScript());
  EXPECT_TRUE(events.empty());
}

// Recognised names are UTF-8, EUC-JP, ISO-2022-JP and Shift_JIS, and they are matched exactly. A
// missing or unknown Charset falls back to code page 932. The Charset line is the last line, after
// Script and HWnd, so it must be found before the text is decoded.
TEST_F(SstpEndpoint, DecodesByCharset) {
  const QString expected = kScript;
  struct Case {
    const char* charset;  // nullptr: no Charset line
    const char* encoding;
    bool readable;
  } cases[] = {
      {"UTF-8", "UTF-8", true},         {"EUC-JP", "EUC-JP", true},    {"ISO-2022-JP", "ISO-2022-JP", true},
      {"Shift_JIS", "CP932", true},     {nullptr, "CP932", true},      {"x-unknown", "CP932", true},
      {"utf-8", "UTF-8", false},        {"euc-jp", "EUC-JP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset ? c.charset : "(none)");
    responses.clear();
    QStringList lines = {QStringLiteral("SEND SSTP/1.4"), QStringLiteral(u"Sender: 文字コード試験"), QStringLiteral("Script: ") + kScript, hwndLine()};
    if (c.charset) lines << QStringLiteral("Charset: ") + QString::fromLatin1(c.charset);
    const QByteArray bytes = encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), c.encoding);
    ASSERT_EQ(deliver(bytes), 1);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].payload, answerBytes(QStringLiteral("SSTP/1.4 200 OK\r\n\r\n")));  // always code page 932
    // Takes the request queued by this case; the readable branch then checks that both Script and
    // Sender survived decoding.
    const ScriptRequest r = queue.PopScriptRequest();
    if (c.readable) {
      EXPECT_EQ(r.Script, expected);
      EXPECT_EQ(r.Sender, QStringLiteral(u"文字コード試験"));
    } else {
      // A charset name in lower case is not recognised: the bytes are read as code page 932.
      EXPECT_NE(r.Sender, QStringLiteral(u"文字コード試験"));
      const QString asAnsi = mdlStrConv2Unicode::SjisToText(bytes);
      EXPECT_EQ(r.Sender, GetHeaderValue(asAnsi, QStringLiteral("Sender:")));
    }
  }
}

// A truncated trailing character makes the charset conversion fail. The request is then neither
// answered nor queued, and a failure notice is written into the time-critical slot instead, naming
// a stage with \C…\C.
TEST_F(SstpEndpoint, BrokenPayloadIsToldByATalkAndNotAnswered) {
  const QString text = request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: \\hあいう"), hwndLine()});
  struct Case {
    const char* charset;
    QByteArray tail;  // a cut character after the request
    const char16_t* talkMark;
  } cases[] = {
      {"EUC-JP", QByteArray("\xA4"), u"\\CJIS\\C"},  // the failed EUC stage fails the JIS stage as well
      {"ISO-2022-JP", QByteArray("\x1B$B\x30"), u"\\CJIS\\C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    // Emptying the slot first means TimeCriticalSlot can only hold the talk produced by this case.
    queue.ClearTimeCritical();
    const QByteArray bytes = encode(text + QStringLiteral("Charset: ") + QString::fromLatin1(c.charset) + QStringLiteral("\r\n"), c.charset) + c.tail;
    EXPECT_EQ(deliver(bytes), 1);
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(queue.GetQueueCount(), 0);
    const QString talk = queue.TimeCriticalSlot().Script;
    EXPECT_TRUE(talk.startsWith(QStringLiteral(u"\\t\\s[3]文字コード変換に失敗しました。"))) << talk.toStdString();
    EXPECT_TRUE(talk.contains(QString::fromUtf16(c.talkMark))) << talk.toStdString();
  }
}

// A Quiet command from the client also locks out other windows. A send from the second window
// 10000 clock units later is refused with 420, while one after 17000 units in total is accepted
// and resets QuietSince to 0. So the lock runs out somewhere between those two points.
TEST_F(SstpEndpoint, QuietLockAcrossWindows) {
  std::vector<QByteArray> answers;
  WindowEndpoint second([&answers](const WindowMessage& m) {
    answers.push_back(m.payload);
    return int64_t{1};
  });
  ASSERT_EQ(deliverText(request({QStringLiteral("EXECUTE SSTP/1.3"), QStringLiteral("Command: Quiet"), hwndLine(), QStringLiteral("Charset: Shift_JIS")})), 1);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].payload, answerBytes(QStringLiteral("SSTP/1.4 200 OK\r\n\r\n")));
  const QString send = request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: x"), hwndLine(&second)});
  clock.advance(10000);
  ASSERT_EQ(deliver(platform::toCp932(send), &second), 1);
  clock.advance(7000);
  ASSERT_EQ(deliver(platform::toCp932(send), &second), 1);
  EXPECT_EQ(answers, (std::vector<QByteArray>{answerBytes(QStringLiteral("SSTP/1.4 420 Refuse\r\n\r\n")),
                                                answerBytes(QStringLiteral("SSTP/1.4 200 OK\r\n\r\n"))}));
  EXPECT_EQ(QuietSince(), 0u);
}

// The registered message name is compared case-insensitively, since "SAKURA" is handled but
// "Sakura2" is not. For that name, wParam 1024 emits fmoChanged and any other wParam is swallowed;
// both return 0. Other names reach the previous procedure, which logs kind 2 and returns 77.
TEST_F(SstpEndpoint, SakuraBroadcast) {
  struct Case {
    QString name;
    int32_t wParam;
    int64_t result;
    std::vector<QString> events;
  } cases[] = {
      {QStringLiteral("Sakura"), 1024, 0, {QStringLiteral("reload")}},
      {QStringLiteral("Sakura"), 1025, 0, {}},  // swallowed, never passed on
      {QStringLiteral("Sakura"), 0, 0, {}},
      {QStringLiteral("SAKURA"), 1024, 0, {QStringLiteral("reload")}},
      {QStringLiteral("Sakura2"), 1024, 77, {QStringLiteral("previous 2/0/1024")}},
      {QStringLiteral("Other"), 1024, 77, {QStringLiteral("previous 2/0/1024")}},
  };
  for (const Case& c : cases) {
    events.clear();
    EXPECT_EQ(message(platform::registeredMessage(c.name, c.wParam)), c.result) << c.name.toStdString() << c.wParam;
    EXPECT_EQ(events, c.events) << c.name.toStdString() << c.wParam;
  }
}

// Only lParam 513 and 516 raise trayMouseDown, carrying that value. Every tray callback returns 0
// and none is passed to the previous procedure.
TEST_F(SstpEndpoint, TrayIconButtonDownOnly) {
  struct Case {
    int32_t lParam;
    std::vector<QString> events;
  } cases[] = {
      {513, {QStringLiteral("tray 513")}},
      {516, {QStringLiteral("tray 516")}},
      {514, {}},  // button up
      {515, {}},  // double click
      {512, {}},  // move
      {517, {}},
  };
  for (const Case& c : cases) {
    events.clear();
    EXPECT_EQ(message(platform::plainMessage(kTrayCallback, 0, c.lParam)), 0) << c.lParam;
    EXPECT_EQ(events, c.events) << c.lParam;
  }
}

TEST_F(SstpEndpoint, CloseAndSessionEndWindDownThroughTheQuitTalk) {
  struct Case {
    WindowMessage m;
    QString passed;
  } cases[] = {
      {platform::plainMessage(kWmSysCommand, kScClose, 0), QStringLiteral("previous 3/274/61536")},
      {platform::plainMessage(kWmQueryEndSession, 0, 0), QStringLiteral("previous 3/17/0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passed.toStdString());
    events.clear();
    // The previous case ended unhooked, so each case hooks again first.
    ASSERT_TRUE(sstpWindow.HookSstpWindow(main->handle(), previous()));
    EXPECT_EQ(message(c.m), 77);
    // Unhooked first, then the main form ends, then the window's own procedure gets the message.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("end hooked=0"), c.passed}));
    EXPECT_EQ(sstpWindow.HookedWindow(), 0);
    // From now on requests reach the window's own procedure only.
    events.clear();
    // Once unhooked, copy-data reaches only the previous procedure: kind 1 with wParam set to the
    // sender's handle. The send returns 77, and nothing is answered or queued.
    EXPECT_EQ(deliverText(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: x"), hwndLine()})), 77);
    EXPECT_EQ(events, std::vector<QString>{QStringLiteral("previous 1/0/%1").arg(client->handle())});
    EXPECT_TRUE(responses.empty());
    EXPECT_FALSE(queue.HasPendingScript());
  }
}

// A move command is passed on first and only then emits moved. Minimise and ordinary messages are
// simply passed on, and the hook stays in place.
TEST_F(SstpEndpoint, MovedWindowKeepsItsPosition) {
  EXPECT_EQ(message(platform::plainMessage(kWmSysCommand, kScMove, 0)), 77);
  EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("previous 3/274/61458"), QStringLiteral("position")}));
  events.clear();
  EXPECT_EQ(message(platform::plainMessage(kWmSysCommand, 61472, 0)), 77);  // minimise
  EXPECT_EQ(message(platform::plainMessage(0x0201, 1, 2)), 77);
  EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("previous 3/274/61472"), QStringLiteral("previous 3/513/1")}));
  EXPECT_EQ(sstpWindow.HookedWindow(), main->handle());
}

TEST_F(SstpEndpoint, HookingAndUnhooking) {
  // Already hooked: nothing changes, the first procedure stays.
  EXPECT_TRUE(sstpWindow.HookSstpWindow(client->handle(), [](const WindowMessage&) { return int64_t{5}; }));
  EXPECT_EQ(sstpWindow.HookedWindow(), main->handle());
  EXPECT_EQ(message(platform::plainMessage(0x0201, 0, 0)), 77);

  sstpWindow.UnhookSstpWindow();
  EXPECT_EQ(sstpWindow.HookedWindow(), 0);
  sstpWindow.UnhookSstpWindow();  // twice does no harm
  // With a handle that matches no window of this process the hook fails and stays off.
  EXPECT_FALSE(sstpWindow.HookSstpWindow(123456789));  // no window of this process
  EXPECT_EQ(sstpWindow.HookedWindow(), 0);

  // Without a procedure of its own the window answers as the transport does by default.
  ASSERT_TRUE(sstpWindow.HookSstpWindow(main->handle()));
  EXPECT_EQ(message(platform::plainMessage(0x0201, 0, 0)), 0);
  EXPECT_EQ(message(platform::plainMessage(kWmSysCommand, kScClose, 0)), 0);
  // Even a well-formed SEND gets only the transport's 1 here, with no answer and no queued script.
  EXPECT_EQ(deliverText(request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Script: x"), hwndLine()})), 1);
  EXPECT_TRUE(responses.empty());
  EXPECT_FALSE(queue.HasPendingScript());
}

// Feeds random requests straight into ReceiveCopyData, with the window unhooked. The fixed seed
// makes every run identical, and the default sender actions are loaded first.
TEST_F(SstpEndpoint, ArbitraryBytesNeverLetAClientQuitTheViewer) {
  sstpWindow.UnhookSstpWindow();
  const char* pieces[] = {"SEND SSTP/1.4", "NOTIFY SSTP/1.1", "EXECUTE SSTP/1.3", "Script: ", "Script: \\-", "Script: \\h\\\\\\-\\M\\", "Script: \\\\M\\-\\e\\-", "HWnd: 1", "\\\\", "\\-", "\\M", "\\e",
                          "HWnd: 1", "HWnd: 0", "HWnd: -1", "Charset: UTF-8", "Charset: EUC-JP", "Charset: ISO-2022-JP",
                          "Command: Quiet", "Command: GetServerStatus", "Sender: SexyFont", "IfGhost: *", "\r\n", "\r", "\n", "\x1B$B",
                          "\x1B(I", "\x8E", "\xF0\x9F\x98", "\x82\xA0", "\t", " ", ""};
  QRandomGenerator rng(20240309);
  LoadSenderActions(QString::fromUtf16(mdlSettings::kDefaultSenderActions));
  int windowed = 0;
  for (int round = 0; round < 10000; ++round) {
    // Mostly well begun, so that many requests get as far as the queue.
    QByteArray bytes = rng.bounded(4) ? QByteArray(pieces[rng.bounded(3)]) + "\r\n" : QByteArray();
    const int parts = rng.bounded(16);
    for (int i = 0; i < parts; ++i) {
      if (rng.bounded(4) == 0) {
        QByteArray noise(rng.bounded(1, 24), '\0');
        for (char& c : noise) c = static_cast<char>(rng.bounded(256));
        bytes += noise;
      } else {
        bytes += pieces[rng.bounded(static_cast<int>(std::size(pieces)))];
        if (rng.bounded(5)) bytes += "\r\n";
      }
    }
    ReceiveCopyData(bytes);
    clock.advance(rng.bounded(20000));
    // However much arrives, the queue never holds more than 32 requests, and one round in eight
    // empties it.
    ASSERT_LE(queue.GetQueueCount(), 32);
    if (rng.bounded(8) == 0) queue.BreakSstpQueue();
    while (queue.HasPendingScript()) {
      const ScriptRequest r = queue.PopScriptRequest();
      ASSERT_TRUE(r.Script.endsWith(QLatin1String("\\e")));
      // Only scripts whose ClientHWnd is positive are scanned token by token for \- and \M, until
      // pos reaches the end.
      if (r.ClientHWnd <= 0) continue;
      ++windowed;
      int32_t pos = 0;
      for (;;) {
        const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(r.Script, pos);
        ASSERT_NE(t.tag, QStringLiteral("\\-")) << r.Script.toStdString();
        ASSERT_NE(t.tag, QStringLiteral("\\M")) << r.Script.toStdString();
        if (pos >= r.Script.size()) break;
      }
    }
  }
  // Requires more than 100 scanned scripts, so that the token check really ran.
  EXPECT_GT(windowed, 100);
  // A huge script line is taken whole.
  const QByteArray huge = "SEND SSTP/1.4\r\nHWnd: 1\r\nScript: " + QByteArray(1000000, 'a') + "\r\n";
  ReceiveCopyData(huge);
  // The million-character script line is kept whole. The two extra characters match the \e that
  // every popped script ends with.
  EXPECT_EQ(queue.PopScriptRequest().Script.size(), 1000002);
}
