// The relay server on a port the system chose, with real TCP clients speaking HTTP, and a mascot
// window of this process that answers every request at the window it names.
#include <gtest/gtest.h>

#include <QTcpSocket>

#include <memory>
#include <optional>
#include <vector>

#include "ferrund/http_sstp.h"
#include "ferrund/relay_server.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "test_support.h"

using platform_testing::RuntimeDir;
using platform_testing::spinUntil;

namespace {

// What came back on one connection until the server closed it.
QByteArray exchange(quint16 port, const QByteArray& bytes, int timeoutMs = 8000) {
  // Opens a real TCP connection to the loopback port. If ConnectedState is not reached within five
  // seconds, the caller gets a marker text instead of a reply; parse then finds no status line and
  // reports status 0, so every status check fails visibly.
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  if (!spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }, 5000)) return "(no connection)";
  s.write(bytes);
  s.flush();
  QByteArray got;
  // Keeps reading until the server closes the connection or the timeout passes. Every reply
  // carries Connection: close, so the close marks the end of the reply. The read after the loop
  // picks up bytes that arrived together with the close.
  spinUntil(
      [&] {
        got += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState;
      },
      timeoutMs);
  return got + s.readAll();
}

// Builds a minimal HTTP/1.1 POST whose Content-Length is the body's byte count; a 5-byte body such
// as "hello" gives Content-Length: 5. Extra headers are inserted between Host and Content-Length,
// and each must end in CRLF.
QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = {}, const QByteArray& path = httpSstp::kPath) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
         body;
}

struct Reply {
  int status = 0;
  QByteArray head;
  QByteArray body;
};
// Splits a raw reply at its first blank line. The status is the three digits after "HTTP/1.1 "
// (offset 9 to 11), the head keeps its last CRLF, and the body starts after the four-byte
// separator. A reply not starting with HTTP/1.1, or lacking the blank line, gives status 0 with an
// empty head and body.
Reply parse(const QByteArray& raw) {
  Reply r;
  const qsizetype end = raw.indexOf("\r\n\r\n");
  if (!raw.startsWith("HTTP/1.1 ") || end < 0) return r;
  r.status = raw.mid(9, 3).toInt();
  r.head = raw.left(end + 2);
  r.body = raw.mid(end + 4);
  return r;
}

// The mascot's answer. The mascot sends it in code page 932 with one more CRLF and a NUL. The
// expected bodies below are this text converted to the request's charset, followed by that extra
// CRLF and without the NUL.
const QString kAnswerText = QStringLiteral("SSTP/1.4 200 OK\r\nさくら,うにゅう\r\n");

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    // A manual clock installed for the whole process. The timeout tests move it forward with
    // advance instead of waiting on real time.
    clock_.time = QDateTime(QDate(2024, 5, 1), QTime(9, 5));
    platform::setClock(&clock_);
    // Answers as a viewer does: the response, in code page 932 with its NUL, to the named window.
    mascot_ = std::make_unique<platform::WindowEndpoint>([this](const platform::WindowMessage& m) -> int64_t {
      // Only copy-data messages carrying dwData 9801 are taken as requests. Anything else is
      // acknowledged with 1 and otherwise ignored.
      if (m.kind != platform::MessageKind::CopyData || m.dwData != 9801) return 1;
      received_.push_back(m.payload);
      // The reply address comes from the request's HWnd header: the digits from 8 bytes past the
      // preceding CRLF up to the next CRLF, so "\r\nHWnd: 42\r\n" gives 42. Without that header,
      // or with answer_ false, the request is recorded but never answered; the timeout test relies
      // on this.
      const qsizetype at = m.payload.indexOf("\r\nHWnd: ");
      if (at < 0 || !answer_) return 1;
      const int32_t to = m.payload.mid(at + 8, m.payload.indexOf("\r\n", at + 8) - at - 8).toInt();
      // The answer is posted from a zero-delay timer, so it reaches the server after this handler
      // has returned rather than during the call that delivered the request.
      const QByteArray bytes = platform::toCp932(kAnswerText + QStringLiteral("\r\n")) + '\0';
      QTimer::singleShot(0, [to, bytes, from = mascot_->handle()] { platform::postWindowMessage(to, platform::copyDataMessage(from, 9801, bytes)); });
      return 1;
    });
    // The server is given this test's own window. The first test checks that this handle never
    // appears as the HWnd of anything forwarded to the mascot.
    server_ = std::make_unique<RelayServer>(own_.handle(), std::nullopt);
    // The listener is asked for port 0, so the system picks a free port. Port(0) then reports the
    // chosen number, and a zero there would mean nothing is listening.
    ASSERT_TRUE(server_->Listen(0, 0));
    port_ = server_->Port(0);
    ASSERT_NE(port_, 0);
    server_->SetTarget(mascot_->handle());
    // Records the HTTP status the server reports for each request it has answered.
    QObject::connect(server_.get(), &RelayServer::HttpAnswered, [this](int, const QString&, int status) { answered_.push_back(status); });
  }
  void TearDown() override {
    // The server is destroyed before the global clock is uninstalled, so it is gone before the
    // clock it was built with disappears.
    server_.reset();
    platform::setClock(nullptr);
  }

  RuntimeDir runtime_;
  platform::ManualClock clock_;
  platform::WindowEndpoint own_;
  std::unique_ptr<platform::WindowEndpoint> mascot_;
  std::unique_ptr<RelayServer> server_;
  quint16 port_ = 0;
  // Whether the mascot replies. Setting it to false leaves a forwarded request waiting.
  bool answer_ = true;
  // Every payload the mascot accepted, in arrival order.
  std::vector<QByteArray> received_;
  std::vector<int> answered_;
};

TEST_F(Server, AnswersEveryKindOfHttpRequest) {
  server_->SetAllowedOrigins({QStringLiteral("https://good.example/")});
  // A SEND that names its own HWnd 77, which the server must replace before the mascot sees it,
  // and asks for a UTF-8 answer.
  const QByteArray send = "SEND SSTP/1.4\r\nSender: web\r\nScript: \\h\\s[0]やあ\\e\r\nHWnd: 77\r\nCharset: UTF-8\r\n\r\n";
  // Each case gives the expected HTTP status and body, plus a fragment the head must contain and
  // one it must not. An empty fragment skips that check.
  struct Case {
    const char* name;
    QByteArray request;
    int status;
    QByteArray body;       // expected body
    QByteArray inHead;     // expected in the head
    QByteArray notInHead;  // never in the head
  } cases[] = {
      {"utf-8", post(send), 200, kAnswerText.toUtf8() + "\r\n", "Content-Type: text/plain; charset=UTF-8\r\n", "Access-Control"},
      {"euc-jp", post("NOTIFY SSTP/1.1\r\nScript: x\r\nCharset: EUC-JP\r\n\r\n"), 200, "SSTP/1.4 200 OK\r\n\xa4\xb5\xa4\xaf\xa4\xe9,\xa4\xa6\xa4\xcb\xa4\xe5\xa4\xa6\r\n\r\n",
       "charset=EUC-JP", ""},
      {"no charset", post("EXECUTE SSTP/1.4\r\nCommand: GetName\r\n"), 200, platform::toCp932(kAnswerText) + "\r\n", "charset=Shift_JIS", ""},
      {"bare LF lines", post("EXECUTE SSTP/1.4\nCommand: GetName\nCharset: UTF-8\n\n"), 200, kAnswerText.toUtf8() + "\r\n", "", ""},
      {"local page", post(send, "Origin: http://localhost:8000\r\n"), 200, kAnswerText.toUtf8() + "\r\n",
       "Access-Control-Allow-Origin: http://localhost:8000\r\n", ""},
      {"file page", post(send, "Origin: null\r\n"), 200, kAnswerText.toUtf8() + "\r\n", "Access-Control-Allow-Origin: null\r\n", ""},
      {"allowed page", post(send, "Origin: https://good.example\r\n"), 200, kAnswerText.toUtf8() + "\r\n",
       "Access-Control-Allow-Origin: https://good.example\r\n", ""},
      {"foreign page", post(send, "Origin: https://evil.example\r\n"), 403, "SSTP/1.4 420 Refuse\r\n\r\n", "", "Access-Control"},
      {"preflight", "OPTIONS /api/sstp/v1 HTTP/1.1\r\nOrigin: http://127.0.0.1:3000\r\nAccess-Control-Request-Method: POST\r\n"
                    "Access-Control-Request-Headers: content-type\r\n\r\n",
       204, "", "Access-Control-Allow-Methods: POST, OPTIONS\r\nAccess-Control-Allow-Headers: content-type\r\n", "Content-Length"},
      {"foreign preflight", "OPTIONS /api/sstp/v1 HTTP/1.1\r\nOrigin: http://evil.example\r\n\r\n", 403, "SSTP/1.4 420 Refuse\r\n\r\n", "", "Access-Control"},
      {"wrong method", "GET /api/sstp/v1 HTTP/1.1\r\n\r\n", 405, "SSTP/1.4 501 Not Implemented\r\n\r\n", "Allow: POST, OPTIONS\r\n", ""},
      {"wrong path", post(send, {}, "/api/sstp/v2"), 404, "SSTP/1.4 404 Not Found\r\n\r\n", "", ""},
      {"no length", "POST /api/sstp/v1 HTTP/1.1\r\n\r\n" + send, 411, "SSTP/1.4 400 Bad Request\r\n\r\n", "", ""},
      {"chunked", "POST /api/sstp/v1 HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", 411, "SSTP/1.4 400 Bad Request\r\n\r\n", "", ""},
      {"too long", "POST /api/sstp/v1 HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n", 413, "SSTP/1.4 400 Bad Request\r\n\r\n", "", ""},
      {"huge length", "POST /api/sstp/v1 HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 413, "SSTP/1.4 400 Bad Request\r\n\r\n", "", ""},
      {"bad length", "POST /api/sstp/v1 HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400, "SSTP/1.4 400 Bad Request\r\n\r\n", "", ""},
      {"no sstp", post("hello"), 400, "SSTP/1.4 400 Bad Request\r\n\r\n", "", ""},
      {"bad head", "POST /api/sstp/v1 HTTP/1.1\r\nno colon here\r\n\r\n", 400, "SSTP/1.4 400 Bad Request\r\n\r\n", "", ""},
  };
  // Each case uses a fresh connection, since every reply closes its own. Even refusals at the HTTP
  // level carry an SSTP status as the body: a foreign origin gets HTTP 403 with "SSTP/1.4 420
  // Refuse", a wrong method gets 405 with 501 Not Implemented, and a request lacking a usable
  // length gets 411 with 400 Bad Request.
  for (const Case& c : cases) {
    // Cleared each round, so the count below concerns only this case's request.
    received_.clear();
    const Reply r = parse(exchange(port_, c.request));
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.body, c.body) << c.name;
    // Every reply, served or refused, tells the client the connection ends.
    EXPECT_TRUE(r.head.contains("Connection: close\r\n")) << c.name;
    if (!c.inHead.isEmpty()) {
      EXPECT_TRUE(r.head.contains(c.inHead)) << c.name << "\n" << r.head.constData();
    }
    if (!c.notInHead.isEmpty()) {
      EXPECT_FALSE(r.head.contains(c.notInHead)) << c.name << "\n" << r.head.constData();
    }
    // Only a served post reaches the mascot, and never with the client's window.
    EXPECT_EQ(received_.size(), c.status == 200 ? 1u : 0u) << c.name;
    // In each forwarded message the client's HWnd 77 must be gone, this test's own window must not
    // be named as HWnd either, and the message must end with the blank line that closes an SSTP
    // head.
    for (const QByteArray& m : received_) {
      EXPECT_FALSE(m.contains("HWnd: 77")) << c.name;
      EXPECT_TRUE(m.endsWith("\r\n\r\n")) << c.name;
      EXPECT_FALSE(m.contains("HWnd: " + QByteArray::number(own_.handle()) + "\r\n")) << c.name;
    }
  }
}

TEST_F(Server, WithoutAMascotOrItsAnswerTheClientLearnsIt) {
  // Target 0 means there is no mascot; the client gets HTTP 503 with an SSTP 404 body.
  server_->SetTarget(0);
  Reply r = parse(exchange(port_, post("SEND SSTP/1.4\r\nScript: x\r\n\r\n")));
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.body, "SSTP/1.4 404 Not Found\r\n\r\n");

  server_->SetTarget(mascot_->handle());
  // From here the mascot records requests but does not reply, so this first client's request stays
  // open.
  answer_ = false;
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port_);
  ASSERT_TRUE(spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
  s.write(post("SEND SSTP/1.4\r\nScript: x\r\n\r\n"));
  // Waiting until the mascot holds the request makes sure the server is already waiting for an
  // answer before the clock moves.
  ASSERT_TRUE(spinUntil([&] { return received_.size() == 1; }));
  // Meanwhile another client is served.
  answer_ = true;
  // A second client is answered normally while the first is still pending, so one waiting request
  // does not hold up the others.
  EXPECT_EQ(parse(exchange(port_, post("SEND SSTP/1.4\r\nScript: y\r\n\r\n"))).status, 200);
  // The first client is still connected, because no time has yet passed on the manual clock.
  EXPECT_EQ(s.state(), QAbstractSocket::ConnectedState);
  // Moving the clock by exactly the response wait ends the first request's wait. That client then
  // gets HTTP 504 with an SSTP 408 body, and its connection closes.
  clock_.advance(httpSstp::kResponseWaitMs);
  QByteArray got;
  spinUntil([&] {
    got += s.readAll();
    return s.state() == QAbstractSocket::UnconnectedState;
  });
  r = parse(got + s.readAll());
  EXPECT_EQ(r.status, 504);
  EXPECT_EQ(r.body, "SSTP/1.4 408 Request Timeout\r\n\r\n");
}

TEST_F(Server, AnUnfinishedHttpRequestIsAnsweredAtTheTimeLimit) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port_);
  ASSERT_TRUE(spinUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
  // The head promises 100 bytes but only four arrive, so the request can never be complete.
  s.write("POST /api/sstp/v1 HTTP/1.1\r\nContent-Length: 100\r\n\r\nSEND");
  // Waiting until the server counts this connection makes sure it is tracked before the clock
  // jumps to the request time limit.
  ASSERT_TRUE(spinUntil([&] { return server_->Connections(0) == 1; }));
  clock_.advance(mdlRelay::kRequestTimeLimitMs);
  QByteArray got;
  spinUntil([&] {
    got += s.readAll();
    return s.state() == QAbstractSocket::UnconnectedState;
  });
  // An unfinished request is answered with HTTP 408 and never reaches the mascot.
  EXPECT_EQ(parse(got + s.readAll()).status, 408);
  EXPECT_TRUE(received_.empty());
}

TEST(HttpSstp, WhichOriginsAreLocal) {
  struct Case {
    const char* origin;
    bool local;
  } cases[] = {
      {"null", true},
      {"file://", true},
      {"http://localhost", true},
      {"http://localhost:8080", true},
      {"https://127.0.0.1:3000", true},
      {"http://[::1]:9", true},
      {"HTTP://LOCALHOST", true},
      {"http://localhost.evil.example", false},
      {"http://127.0.0.1.evil.example", false},
      {"http://localhost:80@evil.example", false},
      {"https://example.org", false},
      {"ftp://localhost", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(httpSstp::LocalOrigin(c.origin), c.local) << c.origin;
}

TEST(HttpSstp, TheResponseGoesBackInTheRequestsCharsetWhenItCan) {
  // The mascot's answers as they arrive: code page 932 with a trailing NUL. The expected Shift_JIS
  // body is the same bytes without the NUL.
  const QByteArray mascot = platform::toCp932(u"SSTP/1.4 200 OK\r\nさくら\r\n\r\n") + '\0';
  const QByteArray circled = platform::toCp932(u"SSTP/1.4 200 OK\r\n①\r\n\r\n") + '\0';
  struct Case {
    QByteArray charset;
    QByteArray response;
    QByteArray body;
    QByteArray said;  // the charset the answer names
  } cases[] = {
      {"UTF-8", mascot, QStringLiteral("SSTP/1.4 200 OK\r\nさくら\r\n\r\n").toUtf8(), "UTF-8"},
      {"Shift_JIS", mascot, mascot.chopped(1), "Shift_JIS"},
      {"EUC-JP", mascot, "SSTP/1.4 200 OK\r\n\xa4\xb5\xa4\xaf\xa4\xe9\r\n\r\n", "EUC-JP"},
      // A character EUC-JP does not hold: the bytes stay as they came, and say so.
      {"EUC-JP", circled, circled.chopped(1), "Shift_JIS"},
  };
  for (const Case& c : cases) {
    // ResponseBody takes the charset by reference and rewrites it to the one the body is actually
    // in. When a character does not exist in the requested EUC-JP, the bytes stay in code page 932
    // and the charset becomes Shift_JIS.
    QByteArray charset = c.charset;
    EXPECT_EQ(httpSstp::ResponseBody(c.response, charset), c.body) << c.charset.constData();
    EXPECT_EQ(charset, c.said) << c.charset.constData();
  }
}

TEST(HttpSstp, TellsHttpFromSstp) {
  struct Case {
    QByteArray received;
    httpSstp::Protocol protocol;
  } cases[] = {
      {"POST /api/sstp/v1 HTTP/1.1\r\n", httpSstp::Protocol::Http},
      {"OPTIONS / HTTP/1.0\r\n", httpSstp::Protocol::Http},
      {"SEND SSTP/1.4\r\n", httpSstp::Protocol::Sstp},
      {"POST /api/sstp/v1 HTTP/1.1", httpSstp::Protocol::Undecided},
      {"", httpSstp::Protocol::Undecided},
  };
  // A full first line ending in an HTTP version is HTTP, and one like "SEND SSTP/1.4" is SSTP. A
  // line still missing its CRLF, or no bytes at all, stay Undecided.
  for (const Case& c : cases) EXPECT_EQ(httpSstp::DetectProtocol(c.received), c.protocol) << c.received.constData();
}

}  // namespace
