#pragma once
// Melodane's player window: the transport bar, the panels (playlist, click recorder, options,
// lyrics window, running text) and the 10 ms timer that sends each lyric line when it is due.
#include "melodane/mdl_player.h"
#include "platform/window_endpoint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class frmDirOpt;

// The time bar: 300 units wide whatever its pixel width; reports presses in those units.
class TimeBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kUnits = mdlPlayer::kBarUnits;
  explicit TimeBar(QWidget* parent = nullptr);
  // End of the played part in bar units; negative hides it.
  void setLineEnd(double units);
  double lineEnd() const { return lineEnd_; }
  int unitsAt(int x) const;

 Q_SIGNALS:
  void pressed(int units);
  void moved(int units);
  void released(int units);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  double lineEnd_ = -1;
};

// The click recorder's pad: left click marks, right or double click adds a wait.
class ClickPad : public QFrame {
  Q_OBJECT
 public:
  using QFrame::QFrame;
 Q_SIGNALS:
  void leftClicked();
  void rightClicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class frmMain : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kVersionMajor = 1;
  static constexpr int kVersionMinor = 0;
  static constexpr int kCompactTwips = 1020;
  static constexpr int kExpandedTwips = 4035;

  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Start-up: ghost list, playlist, settings; a song on the command line starts playing.
  void Form_Load(const QString& commandLine = {});
  // The end: media device closed, playlist and settings written.
  void Form_Unload();

  bool LoadSong(const QString& path);
  void cmdPlayStop_Click();
  void timerMain_Timer();
  void chkPause_Click();
  void cmdPW_Click();
  void cmdFF_Click();
  void cmdFileSelect_Click();
  void cmdGhostRefresh_Click();
  void cmdAddList_Click();
  void cmdDelList_Click();
  void cmdUpList_Click();
  void cmdDownList_Click();
  void listPlayList_Click();
  void checkOpen_Click();
  void optView_Click(int index);
  void hscLocalOffset_Change();
  void cmdSetDir_Click();
  // The time bar, in bar units.
  void picTimeBar_MouseDown(int x);
  void picTimeBar_MouseMove(int x);
  void picTimeBar_MouseUp(int x);
  // The click recorder.
  void RecordMark();
  void RecordWait();
  void RecordReturn();
  void cmdCopy_Click();
  void cmdClear_Click();
  // Files dropped on the window.
  bool DropFiles(const QStringList& paths);
  void ShowLyricsWindow();

  // Moves playback to `position` as a release on the time bar does.
  void SeekTo(int32_t position) { seekTo(position); }
  // Selects entry `index` (0-based) as the program does, which loads it.
  void SelectEntry(int index);

  // State the tests and the desktop controls read.
  bool Playing() const { return timerMain->isActive(); }
  bool Paused() const { return chkPause->isChecked(); }
  QString SongPath() const { return songPath_; }
  int32_t Position() const { return position_; }
  int32_t Length() const { return length_; }
  bool ACappella() const { return aCappella_; }
  QStringList Playlist() const { return playlist_; }
  QString TitleText() const { return titleText_; }
  QString RunningText() const { return runningText_; }
  platform::WindowHandle Handle() const { return endpoint_.handle(); }
  // Pauses or resumes as the pause box does.
  void SetPaused(bool paused);
  // Compact or expanded window.
  void SetExpanded(bool expanded);

  // Where the file dialog and the random order come from (tests replace them).
  std::function<QString(const QString& title, const QString& folder, const QStringList& filters)> chooseFile;
  std::function<double()> uniform;

  // Controls.
  QPushButton* cmdFileSelect = nullptr;
  QPushButton* cmdPlayStop = nullptr;
  QPushButton* cmdPW = nullptr;
  QPushButton* cmdFF = nullptr;
  QPushButton* chkPause = nullptr;
  QPushButton* checkOpen = nullptr;
  TimeBar* picTimeBar = nullptr;
  QLabel* lblTime = nullptr;
  QLabel* lblFile = nullptr;
  QComboBox* cmbGhost = nullptr;
  QPushButton* cmdGhostRefresh = nullptr;
  QCheckBox* chackSakura = nullptr;
  std::array<QRadioButton*, 5> optView{};
  QFrame* framePL = nullptr;
  QFrame* frameRec = nullptr;
  QFrame* frameOpt = nullptr;
  QFrame* frameScriptList = nullptr;
  QFrame* frameSong = nullptr;
  QListWidget* listPlayList = nullptr;
  QPushButton* cmdAddList = nullptr;
  QPushButton* cmdDelList = nullptr;
  QPushButton* cmdUpList = nullptr;
  QPushButton* cmdDownList = nullptr;
  QCheckBox* chkPLRnd = nullptr;
  ClickPad* picRec = nullptr;
  QPlainTextEdit* txtRec = nullptr;
  QPushButton* cmdCR = nullptr;
  QPushButton* cmdCopy = nullptr;
  QPushButton* cmdClear = nullptr;
  QPushButton* cmdSetDir = nullptr;
  QCheckBox* chkQuiet = nullptr;
  QCheckBox* chkCngSurface = nullptr;
  QCheckBox* chkIfghostOnFile = nullptr;
  QGroupBox* frameOffset = nullptr;
  QScrollBar* hscLocalOffset = nullptr;
  QLabel* lblLocalOffset = nullptr;
  QCheckBox* chkShowSSTPDebug = nullptr;
  std::array<QLabel*, 7> lblScript{};
  QFrame* shapeCur = nullptr;
  QLabel* lblCount = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblVersion = nullptr;
  std::array<QFrame*, 2> lineSep{};
  QTimer* timerMain = nullptr;

 Q_SIGNALS:
  // Playing, paused or stopped changed, or another song was loaded.
  void playerChanged();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void buildControls();
  void fillGhostList();
  void stopPlayback();
  void startPlayback();
  void resume();
  void endOfSong();
  void chooseNextEntry();
  void redisplayPlaylist(int shift);
  void deselectPlaylist();
  void setMark(const QString& mark);
  void refreshCaption();
  void sendLine(int index);
  void appendRec(const QString& s, bool newLine);
  void seekTo(int32_t position);
  int32_t barPosition(int x) const;
  int32_t now() const;

  platform::WindowEndpoint endpoint_;
  frmDirOpt* dirOpt_ = nullptr;

  QString songPath_;
  QString lyricsPath_;
  bool aCappella_ = false;
  bool midi_ = false;
  bool lyricsLoaded_ = false;
  int32_t length_ = 0;
  int32_t position_ = 0;
  uint32_t clockStart_ = 0;
  bool seeking_ = false;
  QString titleText_;
  QString titleMark_;
  QString lengthText_;
  int previousEntry_ = -1;
  QString previousPath_;
  QString runningText_;
  int shownCount_ = 0;
  QString lastGhost_;
  int32_t lastMark_ = 0;
  QStringList playlist_;
  QString startFolder_;
  bool inTick_ = false;
  bool redisplaying_ = false;
};
