#pragma once
// Pelorin's main window: the Direct SSTP endpoint lives on it, and other programs find it
// through the FMO entries it publishes.
#include <QWidget>

#include "platform/window_endpoint.h"

class frmMain : public QWidget {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Opens the endpoint and puts the SSTP procedure in front of it; false when no endpoint
  // can be opened (the reason in `error`).
  bool InstallEndpoint(QString* error);
  platform::WindowHandle Handle() const { return endpoint_.handle(); }

  // Operations other programs reach through the endpoint.
  void reloadFMOatSSP();
  void QuicklyEnd();
  void SetWindowPosiston();
  void DilectQuiet(bool quiet);

  // The end of the run: endpoint, FMO entries and settings, in that order.
  void ShutdownViewer();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  platform::WindowEndpoint endpoint_;
  bool ending_ = false;
  bool shutDown_ = false;
};
