#pragma once
// The engine that plays scripts in the main window: the two timers' ticks, the state machine
// from READY to CLOSE, the pacing clock, the tag interpreter and the start of a script. It
// draws through the balloon and surface modules and its window's view, asks that view what it
// needs to know, and tells by signals what happened for the window to decide what it means.
#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "pelorin/state/script_queue.h"

class PictureBox;

namespace mdlPlayback {

// The view the playback draws on and what it asks of the window it plays in.
class PlaybackWindow {
 public:
  virtual ~PlaybackWindow() = default;
  // picView
  virtual bool ViewHidden() const = 0;
  virtual void ShowView(bool shown) = 0;
  virtual void RepaintWindow() {}
  // Topmost, without moving, sizing or activating the window.
  virtual void BringToTop() {}
  virtual bool ActiveDesignOn() const { return false; }
  virtual void SwitchActiveDesign(bool) {}
  virtual bool FullWindowMode() const { return false; }
  virtual bool SlidAway() const { return false; }
  virtual void SlideWindow(bool /*show*/, bool /*animate*/) {}
  // The heartbeat pulse on the flash panel, shown and hidden again.
  virtual void Flash() {}
  // Busy pointer on the sakura surface (fast-forward) or the program's own.
  virtual void SetSurfacePointer(bool /*busy*/) {}
  virtual void SetDefaultPointers() {}
  // Hidden after each script (the menu's choice).
  virtual bool HideAfterScript() const { return false; }
  // Hides picView and slides the window to its hidden position.
  virtual void HideWindow(bool /*animate*/) {}
  virtual QColor SideTextColor(int side) const { return side == 0 ? QColor(32, 15, 15) : QColor(15, 15, 32); }
  virtual QColor HighlightColor() const { return QColor(210, 32, 32); }
};

struct PlaybackRecord {
  QString CurrentScript;
  int32_t ScriptPos = 0;
  int16_t Scope = 0;
  bool SyncMode = false;
  bool QuickMode = false;
  bool FastForward = false;
  bool AbortRequest = false;
  int32_t TickBudget = 0;
  int32_t WaitUnitMs = 50;
  int16_t CharsPerStep = 2;
  int32_t AfterWaitMs = 2000;
  int32_t AfterWaitLeft = 0;
  uint32_t NextDue = 0;
  bool BoostActive = false;
  bool DragPause = false;
  int16_t BlinkCounter = 0;
  // The footer keeps the start-up credit until the queue count first changes.
  int QueueCountShown = 0;
  qint64 QueueBytesTarget = 0;
  qint64 QueueBytesShown = 0;
  bool MainTickRunning = false;
  bool PlayTickRunning = false;
  bool TalkTimerOn = false;
  int16_t RequestGhost = 0;
  QString MarkerText;
  int32_t ClientHWnd = 0;
  QString LastSender;
  int32_t PlayCount = 0;
  // What the user asked of the engine through the window's menu.
  bool ReplayRequested = false;
  bool ReadNextRequested = false;
};

// Message speed and after-script wait from their menu IDs.
struct Pace {
  int32_t WaitUnitMs;
  int16_t CharsPerStep;
  bool fastForward;
};
Pace PaceFor(int msgSpeedId);
int32_t AfterWaitFor(int waitAfterSstpId);

// One token's effect; the output text for the balloon, and whether the tick ends here.
struct TokenResult {
  QString output;
  bool endsTick = false;
};

QString ExpandScriptVariables(const mdlSSTP::ScriptRequest& request, const QString& userName);
int FindInitialSurface(const QString& script, int side);

// The heartbeat trace drawn and erased on the flash panel before a time-critical script.
void DrawFlashPulse(PictureBox& area);

class PlaybackEngine : public QObject {
  Q_OBJECT

 public:
  // Plays into `window`, which must outlive the engine; without one nothing is shown.
  explicit PlaybackEngine(PlaybackWindow* window = nullptr, QObject* parent = nullptr);
  ~PlaybackEngine() override;

  PlaybackRecord& State() { return st_; }
  const PlaybackRecord& State() const { return st_; }

  // Takes the window record's speed and wait.
  void ApplyPace(int msgSpeedId, int waitAfterSstpId);

  // The pacing clock.
  void DelayPlayback(int32_t ms);
  void ResetPlayClock();
  void LimitPlayLag(int32_t ms);
  // True when the clock has passed the time before which no step runs.
  bool PlayDue() const;

  void MainTick();
  // The pacing timer's handler: runs PlayTick when the guards let it.
  void TalkTimerTick();
  void PlayTick();
  void EndScript();
  void SstpBreak();
  void UpdateQueueDisplay();
  TokenResult ApplyToken(const QString& tag, const QString& argument);
  void StartScript(const mdlSSTP::ScriptRequest& request);

  // The next script to start is a replay from the log (its menu item shows a check until then).
  void RequestReplay(bool on);
  // In quiet mode, lets one queued script play (cleared when one starts or quiet mode changes).
  void RequestReadNext(bool on);

  // Double click on the sakura balloon.
  void BalloonDoubleClick();
  // Text costs nothing and waits are halved while it is on.
  void SetFastForward(bool on);

 Q_SIGNALS:
  // "\M" asks for the main menu (shown over the balloons, returning when it is closed).
  void menuRequested();
  // "\-" and the quit script end the program.
  void quitRequested();
  // A break with BreakAndQuiet asks for quiet mode as the menu item sets it.
  void quietRequested();
  // The header label's caption, and its tooltip unless that is null.
  void headerChanged(const QString& caption, const QString& tooltip);
  void footerChanged(const QString& text);
  // The number of waiting scripts shown changed (the quiet-mode item names it).
  void queueCountChanged(int count);
  // Over-boost starts or ends with the script now starting.
  void boostChanged(bool on);
  // An address a script named (its menu keeps the last few).
  void urlSeen(const QString& address);
  // A script starts: `replay` when it is the replay the user asked for (RequestReplay).
  void scriptStarting(bool replay);
  // The read-next request of quiet mode was taken by a script that now plays.
  void readNextTaken();
  // The pacing timer should run, or stop.
  void talkTimerChanged(bool on);
  // The end of every main tick: the time for timed talks and time signals.
  void mainTickDone();

 private:
  bool actsOnSakura() const;
  bool actsOnUnyu() const;
  // The balloon writer, with the scroll pauses and the cursor blink it asks for.
  int write(int side, const QString& text);
  void setTextColour(int side);
  void syncBalloonModes();
  void setTalkTimer(bool on);
  void advanceBlink();
  QString headerFor(const QString& ghostText) const;
  TokenResult endTickWith(int32_t wait);
  TokenResult ghostChange(QString arg);
  void announcePlayCount(int32_t count);

  std::unique_ptr<PlaybackWindow> noWindow_;
  PlaybackWindow* window_;
  mdlSSTP::ScriptQueue& queue_ = mdlSSTP::scriptQueue();
  PlaybackRecord st_;
};

}  // namespace mdlPlayback
