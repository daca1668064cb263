#pragma once
// Plain TCP for the tests that reach Ferrund's listeners: one request over a fresh connection,
// and a loopback port held so that Ferrund is shown not to need the default ones.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/platform_support.h"

namespace tcp_testing {

// One plain SSTP request; what came back until the close, or "(no connection)".
inline QByteArray tcpRequest(quint16 port, const QByteArray& request) {
  QTcpSocket tcp;
  tcp.connectToHost(QHostAddress::LocalHost, port);
  if (!platform_testing::spinUntil([&] { return tcp.state() == QAbstractSocket::ConnectedState; }, 5000)) return "(no connection)";
  tcp.write(request);
  QByteArray reply;
  platform_testing::spinUntil(
      [&] {
        reply += tcp.readAll();
        return tcp.state() == QAbstractSocket::UnconnectedState;
      },
      10000);
  return reply + tcp.readAll();
}

// Holds a loopback port for as long as it lives, when the port is free to take.
struct PortHolder {
  explicit PortHolder(quint16 port) { held = server.listen(QHostAddress::LocalHost, port); }
  QTcpServer server;
  bool held = false;
};

}  // namespace tcp_testing
