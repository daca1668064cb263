#pragma once
// One TCP listener of the relay as the receiver form drives it: listen on a port, take one
// connection at a time, read what arrives, answer, close; events for a connection request, data
// arrival, the peer's close and errors.
//
// A busy listener keeps its port and lets further clients wait instead of refusing them; they
// are taken one after the other.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

class SckSSTP : public QObject {
  Q_OBJECT
 public:
  // Without `bind` the listener takes the loopback addresses (127.0.0.1 and ::1) only.
  SckSSTP(int index, std::optional<QHostAddress> bind, QObject* parent = nullptr);
  ~SckSSTP() override;

  int Index() const { return index_; }

  // Listens on `port` (a listener already on it just takes clients again); false, with the
  // reason, when the port cannot be opened.
  bool Listen(quint16 port, QString* error = nullptr);
  void CloseListener();
  bool IsListening() const;
  quint16 LocalPort() const { return port_; }

  // Takes the next waiting client; the listener takes no other until the connection is closed.
  bool Accept();
  bool Connected() const { return !conn_.isNull(); }
  QByteArray GetData();
  // Written at once, so that the bytes leave even when the connection is closed right after.
  void SendData(const QByteArray& bytes);
  // The peer's address as the log shows it.
  QString RemoteHostIP() const { return peer_; }
  // Lets the connection go; what was sent is still delivered.
  void CloseConnection();

 Q_SIGNALS:
  void ConnectionRequest(int index);
  void DataArrival(int index, qint64 bytes);
  void Close(int index);
  void Error(int index, int number, const QString& description);

 private:
  void newConnection();
  void tellWaitingClient();

  int index_;
  std::optional<QHostAddress> bind_;
  std::vector<QTcpServer*> servers_;
  quint16 port_ = 0;
  QPointer<QTcpSocket> conn_;
  QString peer_;
};
