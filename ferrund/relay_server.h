#pragma once
// The relay engine: the three TCP listeners, every connection with its own buffer and limits,
// and the Direct SSTP sends. It says by signals what happened; the receiver form turns that into
// its log and captions and never touches a socket.
//
// A plain SSTP client gets "SSTP/1.4 200 OK" as soon as its request is whole and the script is
// relayed as a SEND. An HTTP client posts its request to /api/sstp/v1 and gets the mascot's own
// response (httpSstp). All connections of all listeners are served at once; requests are relayed
// in the order they complete, and a silent target holds the event loop only briefly per send.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ferrund/mdl_relay.h"
#include "platform/window_endpoint.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

class RelayServer : public QObject {
  Q_OBJECT
 public:
  // How long a send to the target may hold the event loop; the rest of its wait runs behind.
  static constexpr int kSendHoldMs = 100;
  // Posted requests that may await their mascot at the same time.
  static constexpr int kMaxWaitingHttp = 32;
  static constexpr int kLimitCheckMs = 200;

  // Without `bind` the listeners take the loopback addresses (127.0.0.1 and ::1) only; `own` is
  // the window that relayed requests name as theirs.
  RelayServer(platform::WindowHandle own, std::optional<QHostAddress> bind, QObject* parent = nullptr);
  ~RelayServer() override;

  // Listens on `port` (0: one the system picks); false, with the reason, when it cannot be
  // opened. Connections already taken go on.
  bool Listen(int i, quint16 port, QString* error = nullptr);
  void CloseListener(int i);
  bool IsListening(int i) const { return !listeners_[i].servers.empty(); }
  quint16 Port(int i) const { return listeners_[i].port; }
  // Open connections taken by listener i.
  int Connections(int i) const;

  void SetTarget(int32_t target) { target_ = target; }
  int32_t Target() const { return target_; }
  void SetAllowedOrigins(const QStringList& origins) { allowedOrigins_ = origins; }

 Q_SIGNALS:
  void Received(int i, const QString& peer);
  void Answered(int i, const QString& peer);
  void TimedOut(int i, const QString& peer);
  void TooLong(int i, const QString& peer);
  void Error(int i, int number, const QString& description);
  void Relayed(int32_t target);
  void NoTarget();
  void NoScript();
  // An HTTP request whose head came ("POST /api/sstp/v1"), and the status it was answered with.
  void HttpReceived(int i, const QString& peer, const QString& request);
  void HttpAnswered(int i, const QString& peer, int status);

 private:
  struct Connection;
  struct Listener {
    std::vector<QTcpServer*> servers;
    quint16 port = 0;
  };

  void takeConnections(int i, QTcpServer* server);
  void readFrom(Connection* c);
  void serveSstp(Connection* c);
  void serveHttp(Connection* c);
  void postToMascot(Connection* c);
  void answerHttp(Connection* c, int status, QByteArrayView body, QByteArrayView charset);
  void answerHttpError(Connection* c, int status, const QByteArray& sstpLine);
  void finish(Connection* c);
  void drop(Connection* c);
  void checkLimits();
  void relay(const mdlRelay::RelayFields& fields, const QByteArray& request);

  platform::WindowHandle own_;
  std::optional<QHostAddress> bind_;
  std::array<Listener, mdlRelay::kListenerCount> listeners_;
  std::map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
  int waitingHttp_ = 0;
  int32_t target_ = 0;
  QStringList allowedOrigins_;
  QTimer* limits_ = nullptr;
};
