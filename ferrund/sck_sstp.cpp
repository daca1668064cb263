/*
 * Runs one listener that a caller drives one connection at a time. Listen opens a QTcpServer per
 * address (the bound one, or both loopbacks). While no connection is held, newConnection signals
 * ConnectionRequest, and Accept then takes one waiting socket as conn_. Data, the peer's close and
 * errors come out as signals tagged with index_. CloseConnection lets the socket go and announces
 * again any client that queued meanwhile.
 */
#include "sck_sstp.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A reply that the peer never takes does not keep a closed connection alive for long.
constexpr int kLingerMs = 5000;

QString peerText(const QHostAddress& a) {
  bool v4 = false;
  const quint32 ip = a.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip).toString() : a.toString();
}

}  // namespace

SckSSTP::SckSSTP(int index, std::optional<QHostAddress> bind, QObject* parent) : QObject(parent), index_(index), bind_(std::move(bind)) {}

SckSSTP::~SckSSTP() {
  CloseConnection();
  CloseListener();
}

bool SckSSTP::Listen(quint16 port, QString* error) {
  // Listening again on the same port keeps the servers; any other port closes them first.
  if (IsListening() && port_ == port) return true;
  CloseListener();
  const std::vector<QHostAddress> addresses =
      bind_ ? std::vector<QHostAddress>{*bind_} : std::vector<QHostAddress>{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
  for (const QHostAddress& address : addresses) {
    auto* server = new QTcpServer(this);
    // One waiting client is taken from the backlog at a time; the others wait there.
    server->setMaxPendingConnections(1);
    if (!server->listen(address, port)) {
      // A desktop without IPv6 still has its IPv4 loopback.
      const bool optional = !bind_ && address.protocol() == QAbstractSocket::IPv6Protocol &&
                            server->serverError() != QAbstractSocket::AddressInUseError && !servers_.empty();
      // An IPv6 failure is passed over only when IPv4 already listens and the port is not in use;
      // any other failure closes every server opened so far.
      if (!optional) {
        if (error) *error = server->errorString();
        delete server;
        CloseListener();
        return false;
      }
      delete server;
      continue;
    }
    connect(server, &QTcpServer::newConnection, this, &SckSSTP::newConnection);
    connect(server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) {
      auto* s = qobject_cast<QTcpServer*>(sender());
      Q_EMIT Error(index_, static_cast<int>(e), s ? s->errorString() : QString());
    });
    servers_.push_back(server);
  }
  // The requested port is kept, so a port of 0 stays 0 here rather than the one the system picked.
  port_ = port;
  return true;
}

void SckSSTP::CloseListener() {
  for (QTcpServer* s : servers_) {
    // Signals are cut first, so a server being closed announces nothing more.
    s->disconnect(this);
    s->close();
    s->deleteLater();
  }
  servers_.clear();
}

bool SckSSTP::IsListening() const { return !servers_.empty(); }

void SckSSTP::tellWaitingClient() {
  // A client that came while the listener was busy is already waiting; tell about it again.
  for (QTcpServer* s : servers_) {
    if (s->hasPendingConnections()) {
      // The notice is deferred to the event loop, and the check skips it if a client was accepted
      // in the meantime.
      QTimer::singleShot(0, this, [this] {
        if (!Connected()) newConnection();
      });
      return;
    }
  }
}

void SckSSTP::newConnection() {
  // While a connection is held, new clients stay in the backlog until CloseConnection calls
  // tellWaitingClient.
  if (Connected()) return;
  for (QTcpServer* s : servers_) {
    if (s->hasPendingConnections()) {
      Q_EMIT ConnectionRequest(index_);
      return;
    }
  }
}

bool SckSSTP::Accept() {
  if (Connected()) return false;
  QTcpSocket* socket = nullptr;
  for (QTcpServer* s : servers_) {
    if (s->hasPendingConnections()) {
      socket = s->nextPendingConnection();
      if (socket) break;
    }
  }
  if (!socket) return false;
  // The socket starts as a child of its server; reparenting keeps it alive when CloseListener
  // deletes that server.
  socket->setParent(this);
  conn_ = socket;
  peer_ = peerText(socket->peerAddress());
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Q_EMIT DataArrival(index_, socket->bytesAvailable()); });
  connect(socket, &QTcpSocket::disconnected, this, [this] { Q_EMIT Close(index_); });
  connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError e) {
    // The peer's close is the close event, not an error.
    if (e == QAbstractSocket::RemoteHostClosedError) return;
    Q_EMIT Error(index_, static_cast<int>(e), socket->errorString());
  });
  // What came before the connection was taken, and a client already gone, are told now.
  if (socket->bytesAvailable() > 0 || socket->state() == QAbstractSocket::UnconnectedState) {
    // Deferred so that the caller sees Accept return true before these events arrive.
    QTimer::singleShot(0, this, [this, socket] {
      if (conn_ != socket) return;
      if (socket->bytesAvailable() > 0) Q_EMIT DataArrival(index_, socket->bytesAvailable());
      // A DataArrival handler may close the connection, so conn_ is checked again before Close is
      // sent.
      if (conn_ == socket && socket->state() == QAbstractSocket::UnconnectedState) Q_EMIT Close(index_);
    });
  }
  return true;
}

QByteArray SckSSTP::GetData() { return conn_ ? conn_->readAll() : QByteArray(); }

void SckSSTP::SendData(const QByteArray& bytes) {
  if (!conn_) return;
  conn_->write(bytes);
  conn_->flush();
}

void SckSSTP::CloseConnection() {
  QTcpSocket* socket = conn_.data();
  // conn_ is cleared first so Connected() is already false when tellWaitingClient runs.
  conn_.clear();
  if (!socket) return;
  socket->disconnect(this);
  // Once detached, the socket deletes itself when the peer disconnects, or is aborted after
  // kLingerMs, whichever comes first.
  socket->setParent(nullptr);
  if (socket->state() == QAbstractSocket::UnconnectedState) {
    socket->deleteLater();
  } else {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    socket->disconnectFromHost();
  }
  tellWaitingClient();
}
