/*
 * Runs the relay's window. It owns a RelayServer given the window endpoint's handle, turns each
 * server signal into a log line, and drives the server's listeners and Direct SSTP target from the
 * controls. Nothing listens until Form_Load: it checks the endpoint, points the SSTP client at
 * this window and FMO name, fills the target list, then calls ApplyListener for each listener. The
 * settings boxes and the log box share one area, and cmdShowLog swaps them. Log lines collect in
 * log_ and logPending_ and reach the text box through a single-shot timer.
 */
#include "frm_receiver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "ferrund/ferrund_icon.h"
#include "ferrund/http_sstp.h"
#include "ferrund/relay_server.h"
#include "platform/clock.h"
#include "shared/elided_label.h"
#include "shared/fonts.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "shared/sstp_text.h"
#include "shared/text.h"
#include "shared/version.h"

namespace {

using mdlRelay::ListenerBox;

// Delay before queued log text is drawn; every line appended within it reaches the text box in one
// redraw.
constexpr int kLogShowMs = 50;

// A box whose grayed state only the program sets; a click turns it on or off.
class ListenerCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // A click moves only between On and Off: Off becomes On, On becomes Off, and a Grayed box (set
  // by ApplyListener after a failed open) becomes Off. A user click never produces Grayed.
  void nextCheckState() override { setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked); }
};

// One hook shared by every frmReceiver and set through SetInputBox; while it is empty, both
// dialogs use QInputDialog.
frmReceiver::InputBox& inputBox() {
  static frmReceiver::InputBox box;
  return box;
}

}  // namespace

void frmReceiver::SetInputBox(InputBox box) { inputBox() = std::move(box); }

// Controls are built first because setCaption and SetBox below reach into chkSckInfo. The boxes
// start with listeners 0 and 1 On and 2 Off, but only as check states; sockets open later, in
// Form_Load, through ApplyListener.
frmReceiver::frmReceiver(std::optional<QHostAddress> bind, QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < mdlRelay::kListenerCount; ++i) ListenerPorts[i] = mdlRelay::kDefaultPorts[i];
  fmoName_ = QString::fromUtf16(mdlRelay::kDefaultFMOName);
  buildControls();
  server = new RelayServer(endpoint_.handle(), std::move(bind), this);
  connect(server, &RelayServer::Received, this, [this](int i, const QString& peer) { AppendRelayLog(mdlRelay::ReceivedLine(i, peer)); });
  connect(server, &RelayServer::Answered, this, [this](int i, const QString& peer) { AppendRelayLog(mdlRelay::AnsweredLine(i, peer)); });
  connect(server, &RelayServer::TimedOut, this, [this](int i, const QString& peer) { AppendRelayLog(mdlRelay::TimedOutLine(i, peer)); });
  connect(server, &RelayServer::TooLong, this, [this](int i, const QString& peer) { AppendRelayLog(mdlRelay::TooLongLine(i, peer)); });
  connect(server, &RelayServer::Relayed, this, [this](int32_t target) { AppendRelayLog(mdlRelay::RelayedLine(target)); });
  connect(server, &RelayServer::NoTarget, this, [this] { AppendRelayLog(mdlRelay::NoTargetLine()); });
  connect(server, &RelayServer::NoScript, this, [this] { AppendRelayLog(mdlRelay::NoScriptLine()); });
  connect(server, &RelayServer::HttpReceived, this,
          [this](int i, const QString& peer, const QString& request) { AppendRelayLog(httpSstp::ReceivedLine(i, peer, request)); });
  connect(server, &RelayServer::HttpAnswered, this,
          [this](int i, const QString& peer, int status) { AppendRelayLog(httpSstp::AnsweredLine(i, peer, status)); });
  connect(server, &RelayServer::Error, this, &frmReceiver::server_Error);
  for (int i = 0; i < mdlRelay::kListenerCount; ++i) setCaption(i, false);
  SetBox(0, ListenerBox::On);
  SetBox(1, ListenerBox::On);
  SetBox(2, ListenerBox::Off);
}

frmReceiver::~frmReceiver() = default;

void frmReceiver::buildControls() {
  setWindowTitle(QStringLiteral("Ferrund"));
  setWindowIcon(QIcon(QPixmap::fromImage(FerrundIconImage(64))));
  setFixedSize(320, 238);

  // The two group boxes and ShapeLog cover the same area; ShowLogView shows one side and hides the
  // other.
  fraSocket = new QGroupBox(QStringLiteral("SocketSSTP(受信)"), this);
  fraSocket->setGeometry(6, 4, 308, 112);
  for (int i = 0; i < mdlRelay::kListenerCount; ++i) {
    chkSckInfo[i] = new ListenerCheckBox(fraSocket);
    chkSckInfo[i]->setGeometry(12, 24 + i * 28, 216, 24);
    connect(chkSckInfo[i], &QCheckBox::clicked, this, [this, i] { chkSckInfo_Click(i); });
    cmdChgPort[i] = new QPushButton(QStringLiteral("設定"), fraSocket);
    cmdChgPort[i]->setGeometry(236, 24 + i * 28, 60, 24);
    connect(cmdChgPort[i], &QPushButton::clicked, this, [this, i] { cmdChgPort_Click(i); });
  }

  fraDirect = new QGroupBox(QStringLiteral("DirectSSTP(送信)"), this);
  fraDirect->setGeometry(6, 120, 308, 80);
  Label1 = new QLabel(QStringLiteral("送信先Hwnd："), fraDirect);
  Label1->setGeometry(12, 24, 84, 24);
  cmbPL = new QComboBox(fraDirect);
  cmbPL->setGeometry(96, 24, 104, 24);
  // activated fires only on a user's choice, not when RefreshTargets sets the index, so
  // RefreshTargets calls SelectTarget itself.
  connect(cmbPL, &QComboBox::activated, this, &frmReceiver::cmbPL_Click);
  cmdPLRef = new QPushButton(QStringLiteral("更新"), fraDirect);
  cmdPLRef->setGeometry(204, 24, 44, 24);
  connect(cmdPLRef, &QPushButton::clicked, this, &frmReceiver::cmdPLRef_Click);
  Command2 = new QPushButton(QStringLiteral("設定"), fraDirect);
  Command2->setGeometry(252, 24, 44, 24);
  connect(Command2, &QPushButton::clicked, this, &frmReceiver::Command2_Click);
  // The program name is one of a few fixed ones: its label is as wide as the longest (the
  // generic server tool's) needs in this font, and the ghost label takes the rest of the row.
  lblPLname = new QLabel(fraDirect);
  const mdlRelay::RelayTarget unknownProgram;
  // A default RelayTarget yields the labels for an unknown program. Its name, measured in this
  // label's font plus 8 pixels and never under 100, sets the width of the name column. With a
  // 120-pixel column, the ghost label starts at 132 and is 168 wide.
  const int nameWidth = std::max(100, lblPLname->fontMetrics().horizontalAdvance(mdlRelay::LabelsOf(&unknownProgram).name) + 8);
  lblPLname->setGeometry(12, 50, nameWidth, 22);
  // Ghost names are as long as their authors made them: a long one is shortened, whole in the tip.
  lblPLGhost = new ElidedLabel(fraDirect, Qt::ElideRight);
  lblPLGhost->setGeometry(12 + nameWidth, 50, 300 - 12 - nameWidth, 22);

  ShapeLog = new QFrame(this);
  ShapeLog->setFrameShape(QFrame::Box);
  ShapeLog->setGeometry(6, 4, 308, 196);
  txtLog = new QPlainTextEdit(this);
  txtLog->setReadOnly(true);
  txtLog->setFont(QFont(QString::fromUtf16(kGothicFont), 9));
  txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);

  cmdShowLog = new QPushButton(QStringLiteral("切替"), this);
  cmdShowLog->setGeometry(6, 206, 64, 26);
  connect(cmdShowLog, &QPushButton::clicked, this, &frmReceiver::cmdShowLog_Click);

  timerLogShow = new QTimer(this);
  timerLogShow->setSingleShot(true);
  timerLogShow->setInterval(kLogShowMs);
  connect(timerLogShow, &QTimer::timeout, this, &frmReceiver::ShowPendingLog);
}

// Without an open endpoint it returns at once, so the listeners stay closed and the log stays
// empty.
bool frmReceiver::Form_Load(QString* error) {
  if (!endpoint_.isOpen()) {
    if (error) *error = endpoint_.error();
    return false;
  }
  mdlSstpClient::SetClientOptions({});
  mdlSstpClient::SetClientWindow(endpoint_.handle());
  mdlSstpClient::SetClientFMOName(fmoName_);
  RefreshTargets();

  log_.clear();
  logPending_.clear();
  logReset_ = true;
  AppendRelayLog(mdlRelay::VersionLine(suiteVersion::Major(), suiteVersion::Minor()), true);
  AppendRelayLog(mdlRelay::RuleLine(), true);
  for (int i = 0; i < mdlRelay::kListenerCount; ++i) ApplyListener(i);

  const QRect r = ShapeLog->geometry();
  txtLog->setGeometry(r.x() + 5, r.y() + 2, r.width() - 6, r.height() - 4);
  ShowLogView(true);
  AppendRelayLog(mdlRelay::StartLine());
  return true;
}

// --- listeners --------------------------------------------------------------------------------

bool frmReceiver::Listening(int i) const { return server->IsListening(i); }

// Only the first ports.size() listeners take a port and turn On; the rest keep their old port and
// turn Off. With {9801}, listener 0 gets 9801 and listeners 1 and 2 are Off. Entries past
// kListenerCount are ignored, and nothing opens here.
void frmReceiver::SetListenerPorts(const std::vector<int32_t>& ports) {
  for (int i = 0; i < mdlRelay::kListenerCount; ++i) {
    const bool named = i < static_cast<int>(ports.size());
    if (named) ListenerPorts[i] = ports[i];
    SetBox(i, named ? ListenerBox::On : ListenerBox::Off);
    setCaption(i, false);
  }
}

void frmReceiver::SetAllowedOrigins(const QStringList& origins) { server->SetAllowedOrigins(origins); }

ListenerBox frmReceiver::Box(int i) const {
  switch (chkSckInfo[i]->checkState()) {
    case Qt::Checked: return ListenerBox::On;
    case Qt::PartiallyChecked: return ListenerBox::Grayed;
    default: return ListenerBox::Off;
  }
}

void frmReceiver::SetBox(int i, ListenerBox box) {
  chkSckInfo[i]->setCheckState(box == ListenerBox::On ? Qt::Checked : box == ListenerBox::Grayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void frmReceiver::setCaption(int i, bool listening) { chkSckInfo[i]->setText(mdlRelay::ListenerCaption(i, ListenerPorts[i], listening)); }

// A listener opens when its port is within 0..65535 and its box is On or Grayed, so a Grayed box
// tries again. Any other case closes it.
void frmReceiver::ApplyListener(int i) {
  // Port 0 asks the system for a free port; the one it gave is kept and shown from then on.
  if (ListenerPorts[i] >= 0 && ListenerPorts[i] <= 65535 && Box(i) != ListenerBox::Off) {
    QString why;
    const int32_t asked = ListenerPorts[i];
    // If the listener is already open on the asked port, a successful Listen does not send
    // ListenerOpened a second time. After a 0 was replaced by the given port, this compares
    // against that port.
    const bool was = server->IsListening(i) && server->Port(i) == asked;
    if (server->Listen(i, static_cast<quint16>(asked), &why)) {
      ListenerPorts[i] = server->Port(i);
      setCaption(i, true);
      if (!was) Q_EMIT ListenerOpened(i, ListenerPorts[i]);
      return;
    }
    AppendRelayLog(mdlRelay::PortOpenFailedLine(i));
    server->CloseListener(i);
    setCaption(i, false);
    SetBox(i, ListenerBox::Grayed);
    Q_EMIT ListenerFailed(i, asked, why);
    return;
  }
  server->CloseListener(i);
  setCaption(i, false);
}

// By the time clicked fires, nextCheckState has already changed the box, so ApplyListener acts on
// the new state.
void frmReceiver::chkSckInfo_Click(int i) { ApplyListener(i); }

void frmReceiver::cmdChgPort_Click(int i) {
  const QString title = QStringLiteral("受信ポート指定");
  const QString prompt = QStringLiteral("ポート番号？");
  const QString initial = QString::number(ListenerPorts[i]);
  std::optional<QString> answer;
  if (inputBox()) {
    answer = inputBox()(title, prompt, initial);
  } else {
    bool ok = false;
    const QString t = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, initial, &ok);
    if (ok) answer = t;
  }
  ChangePort(i, answer);
}

// ReadPortEntry picks the case. An accepted port is stored and applied at once, which opens, moves
// or closes the listener as its box says. Too low or too high shows a warning first; those cases
// and a non-number are then logged as a bad port. Unchanged returns with no log line.
void frmReceiver::ChangePort(int i, const std::optional<QString>& answer) {
  const mdlRelay::PortEntry e = mdlRelay::ReadPortEntry(answer);
  const QString title = QStringLiteral("受信ポート指定");
  switch (e.kind) {
    case mdlRelay::PortEntry::Unchanged: return;
    case mdlRelay::PortEntry::Accepted:
      ListenerPorts[i] = e.port;
      ApplyListener(i);
      return;
    case mdlRelay::PortEntry::TooLow: suiteBox::message(QStringLiteral("1024以上の値を設定してください。"), suiteBox::Icon::Warning, title); break;
    case mdlRelay::PortEntry::TooHigh: suiteBox::message(QStringLiteral("65535以下の値を設定してください。"), suiteBox::Icon::Warning, title); break;
    case mdlRelay::PortEntry::NotANumber: break;
  }
  AppendRelayLog(mdlRelay::BadPortLine(i));
}

// --- what the server reports ------------------------------------------------------------------

void frmReceiver::server_Error(int i, int number, const QString& description) {
  // After logging, a listener whose box is On is reopened through ApplyListener, which grays the
  // box if that fails. A Grayed or Off listener is only closed.
  AppendRelayLog(mdlRelay::ErrorLine(i, number, description));
  if (Box(i) == ListenerBox::On) {
    ApplyListener(i);
  } else {
    server->CloseListener(i);
    setCaption(i, false);
  }
}

// --- relay targets ----------------------------------------------------------------------------

void frmReceiver::RefreshTargets() {
  // If ReadFMOEntries fails, the list stays empty and the target is cleared; FMO entries are
  // numbered from 1.
  std::vector<FMOEntry> entries;
  if (mdlSstpClient::ReadFMOEntries())
    for (int e = 1; e <= mdlSstpClient::GetFMOEntryCount(); ++e) entries.push_back(mdlSstpClient::GetFMOEntry(e));
  RelayTargets = mdlRelay::BuildRelayTargets(entries);
  cmbPL->clear();
  for (const mdlRelay::RelayTarget& t : RelayTargets) cmbPL->addItem(QString::number(t.HWnd));
  if (RelayTargets.empty()) {
    cmbPL->setCurrentIndex(-1);
    // Combo items follow RelayTargets' order, and SelectTarget counts from 1. So -1 clears the
    // target and 1 picks the first item, which the combo shows at index 0.
    SelectTarget(-1);
  } else {
    cmbPL->setCurrentIndex(0);
    SelectTarget(1);
  }
}

// Any k outside 1..size gives handle 0 and the labels LabelsOf returns for no target. The handle
// goes to the server on every call, even when it has not changed.
void frmReceiver::SelectTarget(int k) {
  const bool valid = k >= 1 && k <= static_cast<int>(RelayTargets.size());
  const mdlRelay::RelayTarget* target = valid ? &RelayTargets[k - 1] : nullptr;
  RelayTarget = target ? target->HWnd : 0;
  server->SetTarget(RelayTarget);
  const mdlRelay::TargetLabels l = mdlRelay::LabelsOf(target);
  lblPLname->setText(l.name);
  lblPLGhost->setText(l.ghost);
  lblPLGhost->setToolTip(l.ghost);
}

void frmReceiver::cmbPL_Click(int index) { SelectTarget(index + 1); }

void frmReceiver::cmdPLRef_Click() { RefreshTargets(); }

void frmReceiver::Command2_Click() {
  const QString title = QStringLiteral("送信先取得用FMO名指定");
  const QString prompt = QStringLiteral("FMO名？");
  std::optional<QString> answer;
  if (inputBox()) {
    answer = inputBox()(title, prompt, fmoName_);
  } else {
    bool ok = false;
    const QString t = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, fmoName_, &ok);
    if (ok) answer = t;
  }
  ChangeFMOName(answer);
}

// A cancelled dialog, or an answer that is blank once spaces are trimmed, leaves the name as it
// was. A new name goes to the client, and the target list is read again under it.
void frmReceiver::ChangeFMOName(const std::optional<QString>& answer) {
  if (!answer) return;
  const QString name = text::trimSpaces(*answer);
  if (name.isEmpty()) return;
  fmoName_ = name;
  mdlSstpClient::SetClientFMOName(name);
  RefreshTargets();
}

// --- views and log ----------------------------------------------------------------------------

void frmReceiver::ShowLogView(bool show) {
  // Only the flag is kept; the text box keeps its content while hidden.
  logShown_ = show;
  fraSocket->setVisible(!show);
  fraDirect->setVisible(!show);
  ShapeLog->setVisible(show);
  txtLog->setVisible(show);
}

void frmReceiver::cmdShowLog_Click() { ShowLogView(!logShown_); }

// Each line gets a timestamp unless noTime is set, and ends in CRLF inside log_. When AppendToLog
// returns true, queued text is dropped and the next redraw rebuilds the whole box from log_.
// Otherwise the line waits in logPending_ to be appended.
void frmReceiver::AppendRelayLog(const QString& text, bool noTime) {
  const QString line = mdlRelay::LogLine(text, noTime, platform::clock().now()) + QStringLiteral("\r\n");
  if (mdlRelay::AppendToLog(log_, line)) {
    logPending_.clear();
    logReset_ = true;
  } else {
    logPending_ += line;
  }
  // A busy relay logs faster than a text box redraws; it catches up a moment later.
  if (!timerLogShow->isActive()) timerLogShow->start();
}

// Stopping the timer lets a direct call stand in for the pending one. The box receives LF line
// ends, either all of log_ after a reset or just the pending text, then scrolls to the bottom.
void frmReceiver::ShowPendingLog() {
  timerLogShow->stop();
  const auto shown = [](QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
  if (logReset_) {
    txtLog->setPlainText(shown(log_));
  } else if (!logPending_.isEmpty()) {
    // insertPlainText writes at the cursor, which a click in the box may have moved, so the cursor
    // goes to the end first.
    txtLog->moveCursor(QTextCursor::End);
    txtLog->insertPlainText(shown(logPending_));
  }
  logReset_ = false;
  logPending_.clear();
  txtLog->moveCursor(QTextCursor::End);
  txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
}
