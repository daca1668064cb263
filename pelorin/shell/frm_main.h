#pragma once
// Pelorin's main window: the view with the two surfaces and balloons that scripts play in, the
// Direct SSTP endpoint, and the design and position of the window.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "pelorin/playback/design.h"
#include "pelorin/playback/playback.h"
#include "pelorin/settings/settings.h"
#include "platform/window_endpoint.h"
#include "shared/picture_box.h"

class frmMain : public QWidget, public mdlPlayback::PlaybackWindow {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Opens the endpoint and puts the SSTP procedure in front of it; false when no endpoint
  // can be opened (the reason in `error`).
  bool InstallEndpoint(QString* error);
  platform::WindowHandle Handle() const { return endpoint_.handle(); }

  // Lays the window out for the window record (kept by the caller, saved with the settings)
  // and starts the timers: from here on scripts play.
  void StartUp(mdlSettings::WindowRecord* window);

  // Operations other programs reach through the endpoint.
  void reloadFMOatSSP();
  void QuicklyEnd();
  void SetWindowPosiston();
  void DilectQuiet(bool quiet);

  // The end of the run: endpoint, FMO entries and settings, in that order.
  void ShutdownViewer() override;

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
  const mdlDesign::Palette& Colours() const { return palette_; }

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
  QMenu* menu = nullptr;
  QAction* mnuQuiet = nullptr;
  QAction* mnuReadNextItem = nullptr;
  QAction* mnuPlayBack = nullptr;
  QAction* mnuCancel = nullptr;
  QAction* mnuHide = nullptr;
  QAction* mnuFullSizeMode = nullptr;

  // The playback's view of the window.
  bool ViewHidden() const override;
  void ShowView(bool shown) override;
  void RepaintWindow() override;
  void BringToTop() override;
  void SetHeader(const QString& caption, const QString& tooltip) override;
  void SetFooter(const QString& text) override;
  void SetQuietCaption(const QString& caption) override;
  void SetBoostFrame(bool on) override;
  void Flash() override;
  void PopupMainMenu() override;
  void SwitchQuietOn() override;
  void SetTalkTimer(bool on) override;
  void SetSurfacePointer(bool busy) override;
  void SetDefaultPointers() override;
  bool PlayBackChecked() const override;
  void ClearPlayBackCheck() override;
  void ResetReplayMenu() override;
  bool ReadNextChecked() const override;
  void SetReadNextChecked(bool on) override;
  bool HideAfterScript() const override;
  void HideWindow(bool animate) override;
  QColor SideTextColor(int side) const override;
  QColor HighlightColor() const override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildControls();
  void applyLayout(const mdlDesign::DesignLayout& layout);
  void afterDesignMenu(bool twice);
  void placeLogo(int dx, int dy);
  void drawViewDecor();
  void drawFlashPulse();
  void placeFooter();
  QString programFolder() const;

  platform::WindowEndpoint endpoint_;
  mdlSettings::WindowRecord ownRecord_;
  mdlSettings::WindowRecord* record_ = &ownRecord_;
  mdlDesign::WindowDesign design_;
  mdlDesign::Palette palette_;
  mdlDesign::DesignLayout layout_;
  bool activeDesignOn_ = false;
  bool boostFrame_ = false;
  bool ending_ = false;
  bool shutDown_ = false;
};
