#pragma once
// What Ferrund's tests share.
#include <QHostAddress>
#include <QTcpServer>

namespace ferrund_testing {

// A loopback port nothing listened on a moment ago.
inline quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace ferrund_testing
