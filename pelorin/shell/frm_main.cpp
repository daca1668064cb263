#include "frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include "pelorin/ghosts/fmo_publisher.h"
#include "pelorin/playback/play_state.h"
#include "pelorin/settings/settings.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/sstp/sstp_window.h"

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Pelorin"));
  resize(320, 160);
}

frmMain::~frmMain() { ShutdownViewer(); }

bool frmMain::InstallEndpoint(QString* error) {
  endpoint_.setHandler([](const platform::WindowMessage& m) { return mdlSSTP::SstpWndProc(m); });
  if (!endpoint_.isOpen()) {
    if (error) *error = endpoint_.error();
    return false;
  }
  mdlSSTP::MainFormHooks hooks;
  hooks.reloadFMOatSSP = [this] { reloadFMOatSSP(); };
  hooks.QuicklyEnd = [this] { QuicklyEnd(); };
  hooks.SetWindowPosiston = [this] { SetWindowPosiston(); };
  hooks.DilectQuiet = [this](bool quiet) { DilectQuiet(quiet); };
  mdlSSTP::SetMainFormHooks(std::move(hooks));
  mdlSSTP::HookSstpWindow(endpoint_.handle());
  return true;
}

void frmMain::reloadFMOatSSP() { mdlFMO::ReloadFMOatSSP(); }

void frmMain::QuicklyEnd() {
  mdlPlayState::SetQuietMode(false);
  mdlSSTP::PushOwnTalk(QStringLiteral("\\e\\-\\-"));
  mdlSSTP::SetRefuseSstp(true);
  if (ending_) return;
  ending_ = true;
  // Scripts are not played yet, so the quit talk cannot end the run; end it here. exit(),
  // not quit(): quit() first asks the windows to close, and closing is what led here.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void frmMain::SetWindowPosiston() {}

void frmMain::DilectQuiet(bool quiet) { mdlPlayState::SetQuietMode(quiet); }

void frmMain::ShutdownViewer() {
  if (shutDown_) return;
  shutDown_ = true;
  mdlSSTP::UnhookSstpWindow();
  endpoint_.close();
  mdlFMO::ShutdownFMO();
}

void frmMain::closeEvent(QCloseEvent* e) {
  // Closing winds the program down through its quit talk; the window goes with the run.
  if (!shutDown_ && !ending_) {
    e->ignore();
    QuicklyEnd();
    return;
  }
  e->accept();
}
