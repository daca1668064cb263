#pragma once
// The engine that plays scripts in the main window: the two timers' ticks, the state machine
// from READY to CLOSE, the pacing clock, the tag interpreter and the start of a script. It
// draws through the balloon and surface modules and asks the window for everything else.
#include <QColor>
#include <QDate>
#include <QString>
#include <cstdint>

#include "pelorin/sstp/mdl_sstp.h"

class PictureBox;

namespace mdlPlayback {

// What the playback needs from the window it plays in.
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
  // The header label's caption, and its tooltip unless that is null.
  virtual void SetHeader(const QString& /*caption*/, const QString& /*tooltip*/) {}
  virtual void SetFooter(const QString&) {}
  // The quiet-mode item names how many scripts wait.
  virtual void SetQuietCaption(int /*queueCount*/) {}
  // The frame and label colours of over-boost, or back to the design's.
  virtual void SetBoostFrame(bool) {}
  // The heartbeat pulse on the flash panel, shown and hidden again.
  virtual void Flash() {}
  // Effects the window decides the meaning of: "\M" asks for the main menu (shown over the
  // balloons, returning when it is closed), "\-" and the quit script end the program, a break
  // with BreakAndQuiet asks for quiet mode as the menu item sets it.
  virtual void MenuRequested() {}
  virtual void QuitRequested() {}
  virtual void QuietRequested() {}
  virtual void RememberUrl(const QString&) {}
  // Timed talks and time signals, after every main tick.
  virtual void ClockCheck() {}
  virtual void SetTalkTimer(bool) {}
  // Busy pointer on the sakura surface (fast-forward) or the program's own.
  virtual void SetSurfacePointer(bool /*busy*/) {}
  virtual void SetDefaultPointers() {}
  // A script starts: `replay` when it is the replay the user asked for (RequestReplay).
  virtual void ScriptStarting(bool /*replay*/) {}
  // The read-next request of quiet mode was taken by a script that now plays.
  virtual void ReadNextTaken() {}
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

PlaybackRecord& State();
void SetWindow(PlaybackWindow* window);
// Everything as at program start (tests); the window stays.
void ResetPlayback();

// Message speed and after-script wait from their menu IDs.
struct Pace {
  int32_t WaitUnitMs;
  int16_t CharsPerStep;
  bool fastForward;
};
Pace PaceFor(int msgSpeedId);
int32_t AfterWaitFor(int waitAfterSstpId);
// Takes the window record's speed and wait.
void ApplyPace(int msgSpeedId, int waitAfterSstpId);

// The pacing clock.
void DelayPlayback(int32_t ms);
void ResetPlayClock();
void LimitPlayLag(int32_t ms);
// True when the clock has passed the time before which no step runs.
bool PlayDue();

void MainTick();
// The pacing timer's handler: runs PlayTick when the guards let it.
void TalkTimerTick();
void PlayTick();
void EndScript();
void SstpBreak();
void UpdateQueueDisplay();

// One token's effect; the output text for the balloon, and whether the tick ends here.
struct TokenResult {
  QString output;
  bool endsTick = false;
};
TokenResult ApplyToken(const QString& tag, const QString& argument);

void StartScript(const mdlSSTP::ScriptRequest& request);
QString ExpandScriptVariables(const mdlSSTP::ScriptRequest& request, const QString& userName);
int FindInitialSurface(const QString& script, int side);

// The next script to start is a replay from the log (its menu item shows a check until then).
void RequestReplay(bool on);
// In quiet mode, lets one queued script play (cleared when one starts or quiet mode changes).
void RequestReadNext(bool on);

// Double click on the sakura balloon.
void BalloonDoubleClick();
// Text costs nothing and waits are halved while it is on.
void SetFastForward(bool on);

}  // namespace mdlPlayback

namespace mdlPlayback {
// The heartbeat trace drawn and erased on the flash panel before a time-critical script.
void DrawFlashPulse(PictureBox& area);
}  // namespace mdlPlayback
