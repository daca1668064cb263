#pragma once
// Ferrund's window: the three TCP listeners with their ports, the Direct SSTP target chosen from
// the FMO, and the log of everything relayed. The relay server does the work; the window sets its
// listeners and target and writes what it reports to the log.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ferrund/mdl_relay.h"
#include "platform/window_endpoint.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class RelayServer;

class frmReceiver : public QWidget {
  Q_OBJECT
 public:
  // Listeners bind to `bind`, or to the loopback addresses without it.
  explicit frmReceiver(std::optional<QHostAddress> bind = std::nullopt, QWidget* parent = nullptr);
  ~frmReceiver() override;

  // Opens the window's endpoint, reads the FMO, opens the listeners and starts the log; false
  // (with the reason) when no endpoint can be opened, since viewers answer only a window.
  bool Form_Load(QString* error = nullptr);

  // The ports of the listeners before the window loads: those named listen (0: a port the
  // system picks), the others stay off.
  void SetListenerPorts(const std::vector<int32_t>& ports);
  void SetAllowedOrigins(const QStringList& origins);

  void ApplyListener(int i);
  void RefreshTargets();
  void SelectTarget(int k);
  void AppendRelayLog(const QString& text, bool noTime = false);
  // Brings the text box up to the log at once (it follows on its own shortly after).
  void ShowPendingLog();

  // The answers of the two dialogs; nothing for a cancelled one.
  void ChangePort(int i, const std::optional<QString>& answer);
  void ChangeFMOName(const std::optional<QString>& answer);
  void ShowLogView(bool show);

  // How the dialogs ask; tests answer in place of a person.
  using InputBox = std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& initial)>;
  static void SetInputBox(InputBox box);

  platform::WindowHandle Handle() const { return endpoint_.handle(); }
  int32_t ListenerPort(int i) const { return ListenerPorts[i]; }
  bool Listening(int i) const;
  mdlRelay::ListenerBox Box(int i) const;
  void SetBox(int i, mdlRelay::ListenerBox box);
  const QString& LogText() const { return log_; }
  int32_t RelayTargetHandle() const { return RelayTarget; }
  const std::vector<mdlRelay::RelayTarget>& Targets() const { return RelayTargets; }
  QString FMOName() const { return fmoName_; }
  bool LogShown() const { return logShown_; }

  // Controls, named as the window's design names them.
  std::array<QCheckBox*, mdlRelay::kListenerCount> chkSckInfo{};
  std::array<QPushButton*, mdlRelay::kListenerCount> cmdChgPort{};
  RelayServer* server = nullptr;
  QGroupBox* fraSocket = nullptr;
  QGroupBox* fraDirect = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* cmbPL = nullptr;
  QPushButton* cmdPLRef = nullptr;
  QPushButton* Command2 = nullptr;
  QLabel* lblPLname = nullptr;
  QLabel* lblPLGhost = nullptr;
  QFrame* ShapeLog = nullptr;
  QPlainTextEdit* txtLog = nullptr;
  QPushButton* cmdShowLog = nullptr;
  QTimer* timerLogShow = nullptr;

 Q_SIGNALS:
  // A listener opened on `port`, or could not open `port` for `reason`.
  void ListenerOpened(int i, int port);
  void ListenerFailed(int i, int port, const QString& reason);

 private Q_SLOTS:
  void chkSckInfo_Click(int i);
  void cmdChgPort_Click(int i);
  void cmbPL_Click(int index);
  void cmdPLRef_Click();
  void Command2_Click();
  void cmdShowLog_Click();
  void server_Error(int i, int number, const QString& description);

 private:
  void buildControls();
  void setCaption(int i, bool listening);

  std::array<int32_t, mdlRelay::kListenerCount> ListenerPorts{};
  std::vector<mdlRelay::RelayTarget> RelayTargets;
  int32_t RelayTarget = 0;
  QString fmoName_;
  bool logShown_ = true;
  QString log_;
  QString logPending_;
  bool logReset_ = false;
  platform::WindowEndpoint endpoint_;
};
