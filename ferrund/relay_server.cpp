/*
 * Serves the relay's TCP side. Each listener holds one QTcpServer per address, and every accepted
 * socket gets a Connection record in connections_. readFrom passes a connection's bytes to
 * serveSstp or serveHttp, by the protocol its first line shows. A plain SSTP request gets the
 * fixed reply at once and is then sent to target_. An HTTP post gets a window of its own and is
 * answered when the mascot replies to that window, or with an error. One timer, running only while
 * connections exist, enforces the time limits. Every way out ends in finish, which erases the
 * record and closes the socket.
 */
#include "relay_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "ferrund/http_sstp.h"
#include "platform/clock.h"
#include "platform/message_frame.h"
#include "shared/sstp_text.h"

namespace {

// A reply that the peer never takes does not keep a closed connection alive for long.
constexpr int kLingerMs = 5000;
// Every complete plain SSTP request gets this same reply, whatever the target makes of it.
const QByteArray kReply = "SSTP/1.4 200 OK\r\n\r\n";

QString peerText(const QHostAddress& a) {
  bool v4 = false;
  const quint32 ip = a.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip).toString() : a.toString();
}

// The largest body whose Direct SSTP request still fits one window message.
constexpr qsizetype kMaxHttpBody = static_cast<qsizetype>(platform::kMaxMessagePayload) - 32;

}  // namespace

// The state of one accepted socket. It is owned by connections_ and destroyed in finish; the
// socket itself is deleted separately.
struct RelayServer::Connection {
  QTcpSocket* socket = nullptr;
  int listener = 0;
  QString peer;
  uint32_t acceptedAt = 0;
  QByteArray buffer;
  // Kept three bytes short of the end, so an empty line split across reads is still found. With
  // 100 bytes ending in CR LF CR, the next search starts at 97.
  qsizetype scanned = 0;  // where the search for the empty line goes on
  httpSstp::Protocol protocol = httpSstp::Protocol::Undecided;
  bool headRead = false;
  httpSstp::Head head;
  qsizetype bodyLength = 0;
  // A posted request awaiting its mascot's response, at the window it named for it.
  bool waiting = false;
  uint32_t waitSince = 0;
  // Its handle is the HWnd written into the Direct request. It lives until finish destroys the
  // record.
  std::unique_ptr<platform::WindowEndpoint> replyWindow;
  QByteArray charset;
};

RelayServer::RelayServer(platform::WindowHandle own, std::optional<QHostAddress> bind, QObject* parent)
    : QObject(parent), own_(own), bind_(std::move(bind)) {
  limits_ = new QTimer(this);
  limits_->setInterval(kLimitCheckMs);
  connect(limits_, &QTimer::timeout, this, &RelayServer::checkLimits);
}

RelayServer::~RelayServer() {
  while (!connections_.empty()) drop(connections_.begin()->second.get());
  for (int i = 0; i < mdlRelay::kListenerCount; ++i) CloseListener(i);
}

bool RelayServer::Listen(int i, quint16 port, QString* error) {
  Listener& l = listeners_[i];
  // Returns true without reopening when the listener already listens on the same port, or when it
  // is asked for port 0 and listens on any port.
  if (IsListening(i) && (port == 0 || l.port == port)) return true;
  CloseListener(i);
  const std::vector<QHostAddress> addresses =
      bind_ ? std::vector<QHostAddress>{*bind_} : std::vector<QHostAddress>{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
  quint16 chosen = port;
  for (const QHostAddress& address : addresses) {
    auto* server = new QTcpServer(this);
    if (!server->listen(address, chosen)) {
      // A desktop without IPv6 still has its IPv4 loopback, and a port the system chose for
      // IPv4 may be taken on IPv6.
      const bool optional = !bind_ && address.protocol() == QAbstractSocket::IPv6Protocol && !l.servers.empty() &&
                            (port == 0 || server->serverError() != QAbstractSocket::AddressInUseError);
      // An explicit port already taken on IPv6 fails the whole listener.
      if (!optional) {
        if (error) *error = server->errorString();
        delete server;
        CloseListener(i);
        return false;
      }
      delete server;
      continue;
    }
    // The port the first server got is reused for the next address, so port 0 gives one port on
    // both. If IPv4 picks 50123, IPv6 then asks for 50123.
    chosen = server->serverPort();
    connect(server, &QTcpServer::newConnection, this, [this, i, server] { takeConnections(i, server); });
    connect(server, &QTcpServer::acceptError, this, [this, i, server](QAbstractSocket::SocketError e) {
      Q_EMIT Error(i, static_cast<int>(e), server->errorString());
    });
    l.servers.push_back(server);
  }
  l.port = chosen;
  return true;
}

void RelayServer::CloseListener(int i) {
  for (QTcpServer* s : listeners_[i].servers) {
    s->disconnect(this);
    s->close();
    s->deleteLater();
  }
  listeners_[i].servers.clear();
}

int RelayServer::Connections(int i) const {
  int n = 0;
  for (const auto& [socket, c] : connections_)
    if (c->listener == i) ++n;
  return n;
}

void RelayServer::takeConnections(int i, QTcpServer* server) {
  while (QTcpSocket* socket = server->nextPendingConnection()) {
    // Accepted sockets start as children of their server. Taking them over keeps live connections
    // alive when CloseListener deletes that server.
    socket->setParent(this);
    auto owned = std::make_unique<Connection>();
    Connection* c = owned.get();
    c->socket = socket;
    c->listener = i;
    c->peer = peerText(socket->peerAddress());
    c->acceptedAt = platform::clock().tickMs();
    connections_.emplace(socket, std::move(owned));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      if (auto it = connections_.find(socket); it != connections_.end()) readFrom(it->second.get());
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      if (auto it = connections_.find(socket); it != connections_.end()) drop(it->second.get());
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError e) {
      // The peer's close is no error.
      if (e == QAbstractSocket::RemoteHostClosedError) return;
      auto it = connections_.find(socket);
      if (it == connections_.end()) return;
      // The listener and error text are taken before drop destroys the record. The socket itself
      // lasts until deleteLater runs.
      const int listener = it->second->listener;
      const QString what = socket->errorString();
      drop(it->second.get());
      Q_EMIT Error(listener, static_cast<int>(e), what);
    });
    if (!limits_->isActive()) limits_->start();
    // Bytes or a disconnect may have come before these signals were connected, so both are handled
    // here. readFrom may already have finished the connection, hence the count check.
    if (socket->bytesAvailable() > 0) readFrom(c);
    if (connections_.count(socket) && socket->state() == QAbstractSocket::UnconnectedState) drop(c);
  }
}

void RelayServer::readFrom(Connection* c) {
  if (c->waiting) {
    // Whatever follows a posted request is no part of it.
    c->socket->readAll();
    return;
  }
  QByteArray data = c->socket->readAll();
  if (data.isEmpty()) return;
  Q_EMIT Received(c->listener, c->peer);
  if (c->buffer.isEmpty()) c->buffer = std::move(data);
  else c->buffer += data;
  // The protocol is decided only once. While it is still Undecided the first line is incomplete,
  // so the buffer holds no empty line either, and serveSstp just waits.
  if (c->protocol == httpSstp::Protocol::Undecided) c->protocol = httpSstp::DetectProtocol(c->buffer);
  if (c->protocol == httpSstp::Protocol::Http) {
    serveHttp(c);
  } else {
    serveSstp(c);
  }
}

void RelayServer::serveSstp(Connection* c) {
  // A buffer over the limit is cut off without any reply, before the empty line is even looked
  // for.
  if (c->buffer.size() > mdlRelay::kRequestByteLimit) {
    Q_EMIT TooLong(c->listener, c->peer);
    drop(c);
    return;
  }
  const qsizetype end = c->buffer.indexOf("\r\n\r\n", c->scanned);
  if (end < 0) {
    c->scanned = std::max<qsizetype>(0, c->buffer.size() - 3);
    return;
  }
  const mdlRelay::RelayFields fields = mdlRelay::ReadRelayFields(c->buffer);
  QByteArray request;
  // Without a Script line no request is built. The client is still answered, and relay then
  // reports NoScript.
  if (fields.hasScript) {
    request = mdlRelay::BuildRelayRequest(fields, own_);
    // What cannot travel as one message is never answered as delivered.
    if (request.size() > static_cast<qsizetype>(platform::kMaxMessagePayload)) {
      Q_EMIT TooLong(c->listener, c->peer);
      drop(c);
      return;
    }
  }
  // The client learns at once that its request came; whether it can be relayed is ours.
  c->socket->write(kReply);
  c->socket->flush();
  Q_EMIT Answered(c->listener, c->peer);
  // finish comes before relay, so the client is released before the send holds for up to
  // kSendHoldMs.
  finish(c);
  relay(fields, request);
}

void RelayServer::relay(const mdlRelay::RelayFields& fields, const QByteArray& request) {
  if (!fields.hasScript) {
    Q_EMIT NoScript();
    return;
  }
  if (target_ == 0) {
    Q_EMIT NoTarget();
    return;
  }
  // A target that never answers holds us only briefly; its reply is awaited behind.
  const int32_t target = target_;
  (void)platform::sendCopyDataHolding(target, own_, mdlSSTP::kSstpDwData, request, kSendHoldMs);
  Q_EMIT Relayed(target);
}

void RelayServer::serveHttp(Connection* c) {
  if (!c->headRead) {
    const httpSstp::HeadStatus status = httpSstp::ReadHead(c->buffer, c->head);
    if (status == httpSstp::HeadStatus::Incomplete) return;
    if (status == httpSstp::HeadStatus::Invalid) {
      // The half-read head is cleared, so the error response is built without any of its headers.
      c->head = httpSstp::Head();
      const httpSstp::Answer a = httpSstp::BadRequest();
      answerHttpError(c, a.status, a.sstpLine);
      return;
    }
    c->headRead = true;
    Q_EMIT HttpReceived(c->listener, c->peer, QString::fromLatin1(c->head.method + ' ' + c->head.target));
    const httpSstp::Route route = httpSstp::RouteRequest(c->head, allowedOrigins_, kMaxHttpBody);
    if (!route.readBody) {
      answerHttpError(c, route.answer.status, route.answer.sstpLine);
      return;
    }
    c->bodyLength = route.contentLength;
    // curl asks before it sends a large body.
    if (c->head.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0 && c->buffer.size() - c->head.size < c->bodyLength)
      c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
  }
  if (c->buffer.size() - c->head.size < c->bodyLength) return;
  postToMascot(c);
}

// The checks run in this order: 400 for a body that is no SSTP, then 503 without a target. Next
// comes 503 when kMaxWaitingHttp requests already wait or no window opens, then 413 for a request
// too large. Nothing of the connection changes until all of them pass, so a refusal never touches
// waitingHttp_.
void RelayServer::postToMascot(Connection* c) {
  const QByteArrayView body = QByteArrayView(c->buffer).sliced(c->head.size, c->bodyLength);
  auto refuse = [&](const httpSstp::Answer& a) { answerHttpError(c, a.status, a.sstpLine); };
  if (!httpSstp::LooksLikeSstp(body)) return refuse(httpSstp::BadRequest());
  if (target_ == 0) return refuse(httpSstp::NoMascot());
  if (waitingHttp_ >= kMaxWaitingHttp) return refuse(httpSstp::TooBusy());
  // A window of its own for each request, so that every response finds the client it answers.
  QPointer<QTcpSocket> socket = c->socket;
  auto window = std::make_unique<platform::WindowEndpoint>();
  if (!window->isOpen()) return refuse(httpSstp::TooBusy());
  const platform::WindowHandle replyTo = window->handle();
  window->setHandler([this, socket, replyTo](const platform::WindowMessage& m) -> int64_t {
    if (m.kind != platform::MessageKind::CopyData || m.dwData != mdlSSTP::kSstpDwData) return 1;
    // Answered from the event loop: a response may come while our own send still waits.
    QTimer::singleShot(0, this, [this, socket, replyTo, bytes = m.payload] {
      if (!socket) return;
      auto it = connections_.find(socket.data());
      if (it == connections_.end()) return;
      Connection* c = it->second.get();
      // A response counts only for a connection that is still waiting on this very window;
      // anything else is ignored.
      if (!c->waiting || !c->replyWindow || c->replyWindow->handle() != replyTo) return;
      const QByteArray body = httpSstp::ResponseBody(bytes, c->charset);
      answerHttp(c, 200, body, c->charset);
    });
    return 1;
  });
  const QByteArray request = httpSstp::DirectRequest(body, replyTo);
  if (request.size() > static_cast<qsizetype>(platform::kMaxMessagePayload)) return refuse(httpSstp::TooLarge());
  c->charset = httpSstp::ResponseCharset(body);
  c->replyWindow = std::move(window);
  // The connection is marked waiting and counted before the send, so a response that comes during
  // the send is accepted. finish takes the count back.
  c->waiting = true;
  c->waitSince = platform::clock().tickMs();
  ++waitingHttp_;
  c->buffer = QByteArray();
  const int32_t target = target_;
  (void)platform::sendCopyDataHolding(target, replyTo, mdlSSTP::kSstpDwData, request, kSendHoldMs);
  Q_EMIT Relayed(target);
}

void RelayServer::answerHttp(Connection* c, int status, QByteArrayView body, QByteArrayView charset) {
  c->socket->write(httpSstp::ResponseBytes(c->head, status, body, charset));
  c->socket->flush();
  Q_EMIT HttpAnswered(c->listener, c->peer, status);
  finish(c);
}

void RelayServer::answerHttpError(Connection* c, int status, const QByteArray& sstpLine) {
  c->socket->write(httpSstp::ErrorBytes(c->head, {status, sstpLine}));
  c->socket->flush();
  Q_EMIT HttpAnswered(c->listener, c->peer, status);
  finish(c);
}

void RelayServer::finish(Connection* c) {
  QTcpSocket* socket = c->socket;
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  if (c->waiting) --waitingHttp_;
  std::unique_ptr<Connection> gone = std::move(it->second);
  connections_.erase(it);
  socket->disconnect(this);
  if (socket->state() == QAbstractSocket::UnconnectedState) {
    socket->deleteLater();
  } else {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Closed gracefully: the socket is deleted when the peer disconnects, or aborted after
    // kLingerMs. With the socket as context, the timer never fires once the socket is gone.
    QTimer::singleShot(kLingerMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    socket->disconnectFromHost();
  }
  if (connections_.empty()) limits_->stop();
}

void RelayServer::drop(Connection* c) { finish(c); }

void RelayServer::checkLimits() {
  const uint32_t now = platform::clock().tickMs();
  // Late sockets are gathered first, because answering erases them from connections_ during the
  // walk.
  std::vector<QTcpSocket*> late;
  for (const auto& [socket, c] : connections_) {
    // Unsigned subtraction survives the tick counter wrapping: waitSince 0xFFFFFF00 and now 0x100
    // give 512 ms.
    if (c->waiting ? now - c->waitSince >= httpSstp::kResponseWaitMs : now - c->acceptedAt >= mdlRelay::kRequestTimeLimitMs)
      late.push_back(socket);
  }
  for (QTcpSocket* socket : late) {
    auto it = connections_.find(socket);
    if (it == connections_.end()) continue;
    Connection* c = it->second.get();
    // A waiting post gets 504 and no TimedOut signal. An HTTP request still arriving gets 408. A
    // plain SSTP or undecided connection is dropped unanswered.
    if (c->waiting) {
      const httpSstp::Answer a = httpSstp::NoResponse();
      answerHttpError(c, a.status, a.sstpLine);
    } else if (c->protocol == httpSstp::Protocol::Http) {
      Q_EMIT TimedOut(c->listener, c->peer);
      const httpSstp::Answer a = httpSstp::TimedOut();
      answerHttpError(c, a.status, a.sstpLine);
    } else {
      Q_EMIT TimedOut(c->listener, c->peer);
      drop(c);
    }
  }
}
