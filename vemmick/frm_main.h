#pragma once
// Vemmick's main window: the loading buttons, the ghost's data, the labelled sheet with its
// frame, drag scrolling and surface test, and the report window.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <memory>

#include "platform/window_endpoint.h"
#include "shared/picture_box.h"
#include "shared/strict_checker.h"
#include "vemmick/new_ghost.h"
#include "vemmick/surface_sheet.h"

class frmErrmsg;

class frmMain : public QWidget {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Start-up: the window's handle goes to the SSTP client; a file named on the command line is
  // loaded at once.
  void Form_Load(const QString& commandLineFile);

  // Checks the definition and, when it loads, shows its data and draws its sheet.
  void LoadDefinition(const QString& path);
  void DrawSurfaceSheet();
  void ShowGhostData();
  void NewGhostCommand();

  // Input boxes of the new-definition command; tests answer them.
  void setInputAsker(mdlNewGhost::AskInput ask) { ask_ = std::move(ask); }

  // What is loaded, for the report window and the tests.
  const QString& CurrentFile() const { return currentFile_; }
  const mdlChecker::CheckResult& Checked() const { return checked_; }
  const mdlSurfaceSheet::SheetView& Sheet() const { return sheet_; }
  QString ReportText() const;
  platform::WindowHandle handle() const { return endpoint_.handle(); }

  // Mouse on the sheet, in coordinates of picView.
  void picView_MouseDown(Qt::MouseButton button, int x, int y);
  void picView_MouseMove(Qt::MouseButtons buttons, int x, int y);
  void picView_MouseUp(Qt::MouseButton button, int x, int y);
  // Files dropped anywhere on the window.
  void DropFiles(const QStringList& paths);

  QPushButton* cmdLoad = nullptr;
  QPushButton* cmdReload = nullptr;
  QPushButton* cmdNew = nullptr;
  QPushButton* cmdModify = nullptr;
  QPushButton* cmdShowErr = nullptr;
  QPushButton* cmdEnd = nullptr;
  QPushButton* cmdSufReload = nullptr;
  QLabel* lblFileName = nullptr;
  QGroupBox* frameGhostData = nullptr;
  QLabel* lblGhostname = nullptr;
  std::array<QLabel*, 3> lblName{};
  QLabel* lblUserNameDef = nullptr;
  QLabel* lblSakura2 = nullptr;
  QLabel* lblCraftman = nullptr;
  QLabel* lblURL = nullptr;
  QLabel* lblUpdate = nullptr;
  QLabel* lblSurface = nullptr;
  QLabel* lblHpName = nullptr;
  QLabel* lblSakuraAct = nullptr;
  QLabel* lblSupport = nullptr;
  QLabel* lblInfo = nullptr;
  QWidget* picView = nullptr;
  PictureBox* picData = nullptr;
  std::array<QWidget*, 8> lineC{};
  QScrollBar* VScroll = nullptr;
  PictureBox* picBack = nullptr;  // the window's background, where the logo is drawn
  QImage picLogo;                 // two cells: the picture at (0, 0), its mask at (48, 0)
  frmErrmsg* errmsg = nullptr;

 public Q_SLOTS:
  void cmdLoad_Click();
  void cmdReload_Click();
  void cmdModify_Click();
  void cmdShowErr_Click();
  void cmdEnd_Click();
  void VScroll_Change(int value);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildControls();
  void layOutSheet();
  void updateErrorButton();
  void placeFrame(int x, int y);
  void drawLogo();
  void fitWindow();

  platform::WindowEndpoint endpoint_;
  QString currentFile_;
  mdlChecker::CheckResult checked_;
  mdlSurfaceSheet::SheetView sheet_;
  QString ghostPair_;
  mdlNewGhost::AskInput ask_;
  bool dragging_ = false;
  int dragValue_ = 0;
  int dragY_ = 0;
};
