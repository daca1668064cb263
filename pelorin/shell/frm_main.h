#pragma once
// Pelorin's main window: the view with the two surfaces and balloons that scripts play in, the
// Direct SSTP endpoint, and the design and position of the window.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "pelorin/playback/design.h"
#include "pelorin/playback/playback.h"
#include "pelorin/playback/window_position.h"
#include "pelorin/shell/link_menu.h"
#include "pelorin/sstp/sstp_window.h"
#include "pelorin/state/script_queue.h"
#include "pelorin/state/settings.h"
#include "platform/window_endpoint.h"
#include "shared/picture_box.h"

class frmSelGhost;
class frmSetting;
class GhostListWatch;

class frmMain : public QWidget, public mdlPlayback::PlaybackWindow {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Opens the endpoint and puts the SSTP procedure in front of it; false when no endpoint
  // can be opened (the reason in `error`).
  bool InstallEndpoint(QString* error);
  platform::WindowHandle Handle() const { return endpoint_.handle(); }

  // The engine that plays scripts in the view, and what keeps the window's place.
  mdlPlayback::PlaybackEngine& Engine() { return engine_; }
  mdlWindowPos::WindowPlacer& Placer() { return placer_; }

  // The start-up of the viewer once its settings are read: menus, tray, ghost list, design,
  // position, endpoint and boot talk, then the timers; false (with the reason) when no other
  // program could reach it. The settings stay the caller's and are saved by ShutdownViewer.
  bool Form_Load(mdlSettings::StartupSettings* startup, QString* error = nullptr);

  // Operations other programs reach through the endpoint.
  void reloadFMOatSSP();
  void QuicklyEnd();
  void SetWindowPosiston();
  void DilectQuiet(bool quiet);

  // The end of the run: endpoint, FMO entries and settings, in that order.
  void ShutdownViewer();
  bool IsShutDown() const { return shutDown_; }

  // The design and the window's place.
  void ApplyDesign();
  void ApplyColours();
  void SetInitialFonts();
  void SetWindowPosition(int32_t left, int32_t top);
  void ResizeWindow();
  void SwitchActiveDesign(bool on) override;
  void SlideWindow(bool show, bool animate) override;
  void Dodge();
  bool ActiveDesignOn() const override { return activeDesignOn_; }
  bool FullWindowMode() const override;
  bool SlidAway() const override;
  const mdlDesign::WindowDesign& Design() const { return design_; }
  const mdlDesign::Palette& Colours() const { return mdlDesign::CurrentPalette(); }

  // Menu handlers of the design menus and full-window mode.
  void mnuDesignPreset_Click(int index);
  void mnuDesignCol_Click(int index);
  void mnuDesignHRow_Click(int index);
  void mnuDesignURow_Click(int index);
  void mnuDesignFont_Click(int index);
  void mnuDesignFontOrg_Click();
  void mnuDesignSuf_Click(int index);
  void mnuDesignWideMode_Click(int index);
  void mnuDesignMoveBar_Click(int index);
  void mnuFullSizeMode_Click();

  // Controls.
  PictureBox* picView = nullptr;
  PictureBox* picSuf[2] = {};
  PictureBox* picBal[2] = {};
  PictureBox* picMovebar[2] = {};
  PictureBox* picBack = nullptr;
  PictureBox* picLogo[3] = {};
  // The window's own drawing (its border).
  PictureBox* picWindow = nullptr;
  QLabel* lblHeader = nullptr;
  QLabel* lblFooter = nullptr;
  ShapeBox* ShapeView = nullptr;
  QTimer* timeMainTimer = nullptr;
  QTimer* timeTalkTimer = nullptr;
  QPushButton* cmdClick = nullptr;
  QSystemTrayIcon* trayIcon = nullptr;

  // The popup menu.
  QMenu* menu = nullptr;
  QAction* mnuCancel = nullptr;
  QAction* mnuPlayBack = nullptr;
  QAction* mnuSendFromClipB = nullptr;
  QMenu* mnuURLs = nullptr;
  QAction* mnuURL[4] = {};
  QAction* mnuReadNextItem = nullptr;
  QMenu* mnuFunc = nullptr;
  QAction* mnuLog = nullptr;
  QAction* mnuRun_PLGC = nullptr;
  QAction* mnuReload = nullptr;
  QAction* mnuBafBreak = nullptr;
  QAction* mnuBiorhythm = nullptr;
  QAction* mnuVersion = nullptr;
  QAction* mnuRun_Font = nullptr;
  QAction* mnuRun_Rec = nullptr;
  QAction* mnuRun_XXX = nullptr;
  QMenu* mnuSet = nullptr;
  QMenu* mnuSpeedTpc = nullptr;
  QAction* mnuSpeed[6] = {};
  QMenu* mnuAfterWaitTpc = nullptr;
  QAction* mnuAfterWait[6] = {};
  QMenu* mnuAction = nullptr;
  QAction* mnuHide[2] = {};
  QMenu* mnuDesign = nullptr;
  QMenu* mnuDesignPresetTpc = nullptr;
  QAction* mnuDesignPreset[6] = {};
  QMenu* mnuDesignColTpc = nullptr;
  QAction* mnuDesignCol[4] = {};
  QMenu* mnuDesignHRowTpc = nullptr;
  QAction* mnuDesignHRow[8] = {};
  QMenu* mnuDesignURowTpc = nullptr;
  QAction* mnuDesignURow[5] = {};
  QMenu* mnuDesignFontTpc = nullptr;
  QAction* mnuDesignFont[4] = {};
  QAction* mnuDesignFontOrg = nullptr;
  QMenu* mnuDesignSufTpc = nullptr;
  QAction* mnuDesignSuf[5] = {};
  QMenu* mnuDesignWideModeTpc = nullptr;
  QAction* mnuDesignWideMode[2] = {};
  QMenu* mnuDesignMoveBarTpc = nullptr;
  QAction* mnuDesignMoveBar[2] = {};
  QAction* mnuFullSizeMode = nullptr;
  QAction* mnuMainGhost = nullptr;
  QAction* mnuCallDialog = nullptr;
  QMenu* mnuSURLs = nullptr;
  QAction* mnuQuiet = nullptr;
  QAction* mnuEnd = nullptr;
  // Beyond the viewer's own items: whether the desktop session starts the viewer.
  QAction* mnuAutostart = nullptr;

  // Menu handlers.
  void mnuCancel_Click();
  void mnuPlayBack_Click();
  void mnuSendFromClipB_Click();
  void mnuURL_Click(int index);
  void mnuReadNextItem_Click();
  void mnuLog_Click();
  void mnuRun_PLGC_Click();
  void mnuReload_Click();
  void mnuBafBreak_Click();
  void mnuBiorhythm_Click();
  void mnuVersion_Click();
  void mnuRun_Font_Click();
  void mnuRun_Rec_Click();
  void mnuRun_XXX_Click();
  void mnuSpeed_Click(int index);
  void mnuAfterWait_Click(int index);
  void mnuHide_Click(int index);
  void mnuMainGhost_Click();
  void mnuCallDialog_Click();
  void mnuQuiet_Click();
  void mnuEnd_Click();
  void mnuAutostart_Click();
  // The --home the session's start keeps; empty when the viewer was started without one.
  void SetAutostartHome(const QString& home) { autostartHome_ = home; }
  // Check marks, captions and visibility of the menus from the window record and settings.
  void ApplyMenuSettings();
  // The reaction to a click on the ghost: a talk, the menu, or hurrying a script that offers it.
  void SurfaceClick(bool menuWanted);
  // The settings-dependent set-up again: FMO, link menu, sender actions, talk mode.
  void ReloadSetting();
  void AddTrayIcon();
  void RemoveTrayIcon();
  // The window background's click: the next script in quiet mode, else as a click on the ghost.
  void BackgroundClick(Qt::MouseButton button);

  // The playback's view of the window.
  bool ViewHidden() const override;
  void ShowView(bool shown) override;
  void RepaintWindow() override;
  void BringToTop() override;
  void Flash() override;
  void SetSurfacePointer(bool busy) override;
  void SetDefaultPointers() override;
  bool HideAfterScript() const override;
  void HideWindow(bool animate) override;
  QColor SideTextColor(int side) const override;
  QColor HighlightColor() const override;

  // What the window makes of the playback's reports.
  void SetHeader(const QString& caption, const QString& tooltip);
  void SetFooter(const QString& text);
  // In quiet mode the quiet item names how many scripts wait.
  void SetQuietCaption(int queueCount);
  void SetBoostFrame(bool on);
  void MenuRequested();
  void QuitRequested();
  void QuietRequested();
  void SetTalkTimer(bool on);
  void ScriptStarting(bool replay);
  void ReadNextTaken();
  void ClockCheck();
  void RememberUrl(const QString& address);
  // A ghost list another program changed is reloaded as the reload item does, once no script plays.
  void ReloadChangedList();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  QString autostartHome_;
  void buildControls();
  void buildMenu();
  void hideMissingCompanions();
  void bootTalk(int32_t hoursSinceSave);
  void saveSettings();
  void runCompanion(mdlLinks::Companion which);
  void connectMouse();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void applyLayout(const mdlDesign::DesignLayout& layout);
  void afterDesignMenu(bool twice);
  void placeLogo(int dx, int dy);
  void applyFrameStyle();
  void drawViewDecor();
  void drawFlashPulse();
  void placeFooter();
  QString programFolder() const;
  // Hands what the engine and the endpoint report to the window's operations.
  void connectReports();

  // The window as the placer moves it.
  class Placement;

  platform::WindowEndpoint endpoint_;
  mdlSSTP::SstpWindow sstp_;
  mdlSSTP::ScriptQueue& queue_ = mdlSSTP::scriptQueue();
  mdlPlayback::PlaybackEngine engine_{this};
  std::unique_ptr<Placement> placement_;
  mdlWindowPos::WindowPlacer placer_;
  mdlSettings::WindowRecord ownRecord_;
  mdlSettings::StartupSettings* startup_ = nullptr;
  mdlSettings::WindowRecord* record_ = &ownRecord_;
  mdlDesign::WindowDesign design_;
  mdlDesign::DesignLayout layout_;
  bool activeDesignOn_ = false;
  bool boostFrame_ = false;
  mdlLinks::UrlMenu urlMenu_;
  mdlLinks::LinkMenu linkMenu_;
  frmSelGhost* selGhostDialog_ = nullptr;
  frmSetting* settingDialog_ = nullptr;
  int replayCount_ = 0;
  // The replay item back to its first entry, unchecked.
  void ResetReplayMenu();
  int fmoUpdates_ = 0;
  QPoint dragOffset_;
  bool dragging_ = false;
  bool ending_ = false;
  bool shutDown_ = false;
  GhostListWatch* listWatch_ = nullptr;
  bool listChanged_ = false;
};
