#pragma once
// Melodane's player window: the transport bar, the panels (playlist, click recorder, options,
// lyrics window, running text) over the song player, whose state it shows.
#include "melodane/mdl_player.h"
#include "melodane/song_player.h"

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
  static constexpr int kCompactTwips = 1020;
  static constexpr int kExpandedTwips = 4035;

  // The window drives `player` and shows what it reports; the player outlives the window.
  explicit frmMain(SongPlayer& player, QWidget* parent = nullptr);
  ~frmMain() override;

  // Start-up: ghost list, playlist, settings; a song on the command line starts playing.
  void Form_Load(const QString& commandLine = {});
  // The end: media device closed, playlist and settings written.
  void Form_Unload();

  void cmdPlayStop_Click();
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

  QString TitleText() const { return titleText_; }
  QString RunningText() const { return runningText_; }
  // Compact or expanded window.
  void SetExpanded(bool expanded);

  // Where the file dialog comes from (tests replace it).
  std::function<QString(const QString& title, const QString& folder, const QStringList& filters)> chooseFile;

  // Controls.
  QPushButton* cmdFileSelect = nullptr;
  QPushButton* cmdPlayStop = nullptr;
  QPushButton* cmdPW = nullptr;
  QPushButton* cmdFF = nullptr;
  QPushButton* chkPause = nullptr;
  QPushButton* checkOpen = nullptr;
  TimeBar* picTimeBar = nullptr;
  QLabel* lblTime = nullptr;
  // Why the loaded song cannot sound, in one line over the time bar; hidden when it can.
  QLabel* lblMediaError = nullptr;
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

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void buildControls();
  void connectPlayer();
  void fillGhostList();
  void setMark(const QString& mark);
  void refreshCaption();
  void appendRec(const QString& s, bool newLine);
  // What the player reports, shown.
  void showState(SongPlayer::State state);
  void showSong();
  void showPosition(int32_t position);
  void showSeek(int32_t position);
  void showLine(const QString& script);
  void showQuiet();
  void showPlaylist();
  void showCurrentEntry(int entry);

  SongPlayer& player_;
  frmDirOpt* dirOpt_ = nullptr;

  SongPlayer::State shownState_ = SongPlayer::State::Stopped;
  bool seeking_ = false;
  QString titleText_;
  QString titleMark_;
  QString lengthText_;
  QString runningText_;
  int shownCount_ = 0;
  int32_t lastMark_ = 0;
  QString startFolder_;
};
