/*
 * Plays script requests from the queue. MainTick, called repeatedly and counting 50 ms per call
 * off the after-wait, runs the play state machine: Ready to Open when a script is pending, Open
 * pops it into StartScript, which sets Run, EndScript sets Wait, then Close and back to Ready.
 * While in Run, TalkTimerTick calls PlayTick when the due time NextDue has passed; PlayTick reads
 * tokens, ApplyToken interprets each tag, and the text it returns is written to the balloons.
 * State lives in st_ and in the shared surface, balloon and play-state modules, which the ticks
 * and tag handlers change in turn.
 */
#include "playback.h"

#include <QTime>

#include <cmath>
#include <limits>

#include "pelorin/ghosts/fmo_publisher.h"
#include "pelorin/ghosts/ghost_registry.h"
#include "pelorin/playback/balloon.h"
#include "pelorin/playback/surface.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/state/play_state.h"
#include "pelorin/state/settings.h"
#include "pelorin/talk/biorhythm.h"
#include "platform/clock.h"
#include "shared/ghost_def.h"
#include "shared/mdl_func.h"
#include "shared/picture_box.h"
#include "shared/text.h"

namespace mdlPlayback {
namespace {

// A window that shows nothing, so that the engine runs before (and without) one.
class NoWindow final : public PlaybackWindow {
 public:
  // Tracks only whether the view is shown, so PlayTick's show-first step works without a real
  // window.
  bool ViewHidden() const override { return hidden; }
  void ShowView(bool shown) override { hidden = !shown; }
  bool hidden = true;
};

// Halves to the nearest integer, ties to the even neighbour.
int32_t halveToEven(int32_t v) {
  // Worked: 5 gives 2, 7 gives 4, -5 gives -2, -7 gives -4, since C++ division truncates toward
  // zero before the odd quotient is stepped away from zero.
  const int32_t q = v / 2;
  if (v % 2 == 0) return q;
  return (q % 2 == 0) ? q : q + (v > 0 ? 1 : -1);
}

void refreshBalloons() {
  mdlBalloon::RefreshBalloon(0);
  mdlBalloon::RefreshBalloon(1);
}

void setSurface(int side, int n) {
  mdlSurface::State().Surface[side] = static_cast<int16_t>(n);
  mdlSurface::ShowSurface(side);
}

void showSurfaces() {
  mdlSurface::ShowSurface(0);
  mdlSurface::ShowSurface(1);
}

// Ghosts 0 and 1 share slot 0; any other ghost loads its sheet from its surface file path and uses
// the slot that load returns.
int sheetSlotFor(int ghost) {
  if (ghost == 0 || ghost == 1) return 0;
  return mdlSurface::LoadSurfaceSheet(mdlGhost::GetGhost(ghost).SurfaceFilePath);
}

// The tag pair turns the text's highlight colour on and then off again.
QString highlighted(const QString& s) { return QStringLiteral("\\C") + s + QStringLiteral("\\C"); }

}  // namespace

// The engine owns a NoWindow only when no window is given; a given window is not owned.
PlaybackEngine::PlaybackEngine(PlaybackWindow* window, QObject* parent)
    : QObject(parent), noWindow_(window ? nullptr : std::make_unique<NoWindow>()), window_(window ? window : noWindow_.get()) {}

PlaybackEngine::~PlaybackEngine() = default;

// Sync mode makes surface and style tags act on both sides, whatever the scope.
bool PlaybackEngine::actsOnSakura() const { return st_.SyncMode || st_.Scope == 0; }
bool PlaybackEngine::actsOnUnyu() const { return st_.SyncMode || st_.Scope == 1; }

// Returns the writer's cost, which PlayTick takes off the tick budget. Scroll pacing pushes the
// due time back, and drawn characters restart the blink cycle with the cursor visible.
int PlaybackEngine::write(int side, const QString& text) {
  const int cost = mdlBalloon::BalloonWriter(side, text);
  const mdlBalloon::Pacing p = mdlBalloon::TakePacing();
  DelayPlayback(p.ScrollDelayMs);
  if (p.CharactersDrawn > 0) st_.BlinkCounter = 0;
  return cost;
}

void PlaybackEngine::setTextColour(int side) {
  const bool on = mdlBalloon::State(side).ColorFlag;
  mdlBalloon::SetTextColor(side, on ? window_->HighlightColor() : window_->SideTextColor(side));
}

void PlaybackEngine::syncBalloonModes() {
  mdlBalloon::SetQuickMode(st_.QuickMode);
  mdlBalloon::SetFastForward(st_.FastForward);
}

void PlaybackEngine::setTalkTimer(bool on) {
  st_.TalkTimerOn = on;
  Q_EMIT talkTimerChanged(on);
}

// The counter cycles 0 to 4 and the cursor shows for 0 to 2, so it is visible on three calls out
// of five.
void PlaybackEngine::advanceBlink() {
  st_.BlinkCounter = static_cast<int16_t>((st_.BlinkCounter + 1) % 5);
  mdlBalloon::SetCursor(st_.Scope, st_.BlinkCounter <= 2);
}

// E.g. ghost text "a,b" with marker "X" gives " a & b - X "; without a marker the header is "
// Pelorin ".
QString PlaybackEngine::headerFor(const QString& ghostText) const {
  if (st_.MarkerText.isEmpty()) return QStringLiteral(" Pelorin ");
  QString g = ghostText;
  g.replace(QLatin1Char(','), QStringLiteral(" & "));
  return QStringLiteral(" ") + g + QStringLiteral(" - ") + st_.MarkerText + QStringLiteral(" ");
}

// --- pace ------------------------------------------------------------------------------------

Pace PaceFor(int id) {
  // Each id gives a wait unit in ms and characters per step; only id 5 sets the flag, and unknown
  // ids pace as id 2.
  switch (id) {
    case 0: return {60, 1, false};
    case 1: return {60, 2, false};
    case 2: return {50, 2, false};
    case 3: return {40, 2, false};
    case 4: return {40, 3, false};
    case 5: return {40, 2, true};
    default: return {50, 2, false};
  }
}

int32_t AfterWaitFor(int id) {
  static constexpr int32_t kWaits[] = {10, 1000, 2000, 3000, 5000, 8000};
  // Out-of-range ids wait 2000 ms, the same as id 2.
  return (id >= 0 && id <= 5) ? kWaits[id] : 2000;
}

void PlaybackEngine::ApplyPace(int msgSpeedId, int waitAfterSstpId) {
  const Pace p = PaceFor(msgSpeedId);
  st_.WaitUnitMs = p.WaitUnitMs;
  st_.CharsPerStep = p.CharsPerStep;
  st_.AfterWaitMs = AfterWaitFor(waitAfterSstpId);
  // The stored index is clamped the same way; StartScript turns fast-forward on when it is 5.
  mdlPlayState::SetMsgSpeedIndex(static_cast<int16_t>(msgSpeedId >= 0 && msgSpeedId <= 5 ? msgSpeedId : 2));
}

// The tick counter wraps after 49.7 days; comparing by difference keeps the pace across it.
void PlaybackEngine::DelayPlayback(int32_t ms) {
  if (ms > 0) st_.NextDue += static_cast<uint32_t>(ms);
}

// Due now, so the next tick after this one plays at once.
void PlaybackEngine::ResetPlayClock() { st_.NextDue = platform::clock().tickMs(); }

void PlaybackEngine::LimitPlayLag(int32_t ms) {
  const uint32_t now = platform::clock().tickMs();
  // Snaps the due time to now when it lags by more than ms, dropping the backlog. E.g. now 10000,
  // ms 50 and due 9900 give 50 > 0, so due becomes 10000. The unsigned difference cast to int32
  // keeps this right across the wrap.
  if (static_cast<int32_t>(now - static_cast<uint32_t>(ms) - st_.NextDue) > 0) st_.NextDue = now;
}

// Strictly after the due time; equal to it is not yet due.
bool PlaybackEngine::PlayDue() const { return static_cast<int32_t>(platform::clock().tickMs() - st_.NextDue) > 0; }

// --- the main tick ---------------------------------------------------------------------------

void PlaybackEngine::UpdateQueueDisplay() {
  // The footer and count signals fire only when something changed, so they can be sent on every
  // tick.
  const mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
  const int n = queue_.GetQueueCount();
  auto& st = st_;
  if (s.UseSSTPBuffer) {
    auto footer = [&] {
      // The byte count is right-aligned in five characters.
      const QString bytes = (QStringLiteral("     ") + QString::number(st.QueueBytesShown)).right(5);
      Q_EMIT footerChanged(QString::number(n) + QStringLiteral(" Items -") + bytes + QStringLiteral(" Byte"));
    };
    if (s.ShowLeftByte) {
      if (n != st.QueueCountShown) {
        st.QueueCountShown = n;
        st.QueueBytesTarget = queue_.GetQueueBytes();
        // A shrinking target is shown at once; a growing one creeps up over later ticks.
        if (st.QueueBytesTarget < st.QueueBytesShown) st.QueueBytesShown = st.QueueBytesTarget;
        footer();
        Q_EMIT queueCountChanged(n);
      }
      if (st.QueueBytesShown != st.QueueBytesTarget) {
        // Worked: shown 0 and target 1000 step by 200, then 160, 128 and so on, and snap to the
        // target once within 5.
        const qint64 diff = st.QueueBytesTarget - st.QueueBytesShown;
        // Rounded down, as the display has always crept up to its target.
        qint64 step = diff / 5;
        if (diff < 0 && diff % 5 != 0) --step;
        st.QueueBytesShown += step;
        if (std::abs(st.QueueBytesTarget - st.QueueBytesShown) < 5) st.QueueBytesShown = st.QueueBytesTarget;
        footer();
      }
    } else if (n != st.QueueCountShown) {
      st.QueueCountShown = n;
      Q_EMIT footerChanged(QString::number(n) + QStringLiteral(" Items"));
      Q_EMIT queueCountChanged(n);
    }
    // Boost starts when the count reaches both thresholds and ends only below OverBoostOut, so the
    // two thresholds give a band in which the state holds. The announcements are queued only when
    // OverBoostIn is above 7.
    if (s.UseOverBoost && n >= s.OverBoostIn && n >= s.OverBoostOut && !st.BoostActive) {
      st.BoostActive = true;
      if (s.OverBoostIn > 7)
        queue_.PushOwnTalk(QStringLiteral(u"\\t\\h\\s[7]\\u\\s[11]\\_s\\_q\\w8\\C\\Bオーバーブースト\\C開始ッ！\\w4\\_q"));
    }
    if (n < s.OverBoostOut && st.BoostActive) {
      st.BoostActive = false;
      if (s.OverBoostIn > 7)
        queue_.PushOwnTalk(QStringLiteral(u"\\t\\h\\s[6]\\Cオーバーブーストモード\\C解除。\\w6\\uよー\\w2そろー。"));
    }
  } else if (n != st.QueueCountShown) {
    st.QueueCountShown = n;
    Q_EMIT queueCountChanged(n);
  }
}

// The queue display updates even during a drag pause. Sequence sprites step before the re-entry
// check, so they keep animating while a call is under way.
void PlaybackEngine::MainTick() {
  auto& st = st_;
  UpdateQueueDisplay();
  if (st.DragPause) return;
  const mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
  if (s.UseSequentialSplite) {
    for (int side = 0; side < 2; ++side) {
      const mdlGhost::SequenceStep step = mdlGhost::NextSequenceSprite(side);
      if (step.stepped) {
        mdlSurface::State().SpriteIndex[side] = step.sprite;
        mdlSurface::DrawSurface(side);
      }
    }
  }
  // Returns at once if a call is already under way; the flag is cleared at the end of every path
  // through the switch.
  if (st.MainTickRunning) return;
  st.MainTickRunning = true;
  const bool quiet = mdlPlayState::QuietMode();
  switch (mdlPlayState::PlayState()) {
    case mdlPlayState::kReady:
      // A refresh the clock asked for waits for an idle moment.
      mdlFMO::PerformRequestedRefresh();
      // In quiet mode a ready engine waits until read-next is asked for.
      if (quiet && !st.ReadNextRequested) break;
      if (st.ReadNextRequested) {
        st.ReadNextRequested = false;
        Q_EMIT readNextTaken();
      }
      // A pending script moves to Open for the next tick; with none, the active design is dropped
      // once idle.
      if (queue_.HasPendingScript()) {
        window_->BringToTop();
        mdlPlayState::SetPlayState(mdlPlayState::kOpen);
      } else if (window_->ActiveDesignOn()) {
        window_->SwitchActiveDesign(false);
      }
      break;
    case mdlPlayState::kOpen:
      // StartScript sets Run; if it returns early for the quit script the state stays Open, and
      // the next tick pops again or goes back to Ready.
      if (queue_.HasPendingScript()) {
        StartScript(queue_.PopScriptRequest());
      } else {
        mdlPlayState::SetPlayState(mdlPlayState::kReady);
      }
      break;
    case mdlPlayState::kRun:
      // A new script cuts the running one short unless quiet mode or a time-critical script holds
      // it.
      if (queue_.HasPendingScript() && !quiet && !mdlPlayState::TimeCritical()) {
        EndScript();
        mdlPlayState::SetPlayState(mdlPlayState::kOpen);
        break;
      }
      if (s.ShowCurBlink) advanceBlink();
      break;
    case mdlPlayState::kWait: {
      // Each tick counts 50 ms off the wait; the cursor blinks while more than 1000 ms remain.
      st.AfterWaitLeft -= 50;
      if (st.AfterWaitLeft > 1000) advanceBlink();
      if (st.AfterWaitLeft < 0) st.AfterWaitLeft = 0;
      if (st.AfterWaitLeft > 0) {
        // A pending script may end the wait early unless the script was time critical or quiet
        // mode is on.
        if (!mdlPlayState::TimeCritical() && !quiet && queue_.HasPendingScript())
          mdlPlayState::SetPlayState(mdlPlayState::kOpen);
        break;
      }
      mdlGhost::ClearSequence(0);
      mdlGhost::ClearSequence(1);
      mdlPlayState::SetTimeCritical(false);
      mdlSSTP::SetRefuseSstp(false);
      // After the wait the window closes, unless full-window mode or boost with another script
      // pending goes straight back to Open.
      int16_t next = mdlPlayState::kClose;
      if (!quiet && (window_->FullWindowMode() || mdlPlayState::BoostThisScript()) && queue_.HasPendingScript())
        next = mdlPlayState::kOpen;
      mdlPlayState::SetPlayState(next);
      break;
    }
    case mdlPlayState::kClose:
      // Closing either hides the window, hides the view, or draws the end mark in balloon 0, then
      // returns to Ready.
      if (window_->HideAfterScript()) {
        window_->HideWindow(s.AnimeOnHide);
      } else if (s.HideViewOnUnhide) {
        window_->ShowView(false);
      } else {
        mdlBalloon::DrawEndMark(0);
      }
      mdlPlayState::SetPlayState(mdlPlayState::kReady);
      break;
    default:
      break;
  }
  Q_EMIT mainTickDone();
  st.MainTickRunning = false;
}

// --- the pacing tick -------------------------------------------------------------------------

void PlaybackEngine::TalkTimerTick() {
  auto& st = st_;
  // Plays only while running, not dragging, not inside a play tick, and once the due time has
  // passed.
  if (st.DragPause || mdlPlayState::PlayState() != mdlPlayState::kRun || st.PlayTickRunning || !PlayDue()) return;
  PlayTick();
}

void PlaybackEngine::PlayTick() {
  auto& st = st_;
  if (st.PlayTickRunning) return;
  if (st.CurrentScript.isEmpty()) return;
  // The guard clears the flag on every return below.
  st.PlayTickRunning = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{st.PlayTickRunning};
  // A hidden view is shown first and this tick reads nothing; playback resumes 50 ms later with an
  // empty budget.
  if (window_->ViewHidden()) {
    window_->ShowView(true);
    LimitPlayLag(50);
    DelayPlayback(50);
    st.TickBudget = 0;
    return;
  }
  // Budget model: each tick adds CharsPerStep (three times that under boost) and written text
  // costs budget. E.g. 2 chars per step with a 50 ms unit writes about two characters, then moves
  // the due time 50 ms on.
  st.TickBudget += st.CharsPerStep;
  if (mdlPlayState::BoostThisScript()) st.TickBudget += 2 * st.CharsPerStep;
  for (;;) {
    if (st.TickBudget <= 0) {
      DelayPlayback(st.WaitUnitMs);
      // With WaitOnSlow a late tick does not replay its backlog in a burst.
      if (mdlSettings::GetSettings().WaitOnSlow) LimitPlayLag(50);
      return;
    }
    // A double-click abort takes effect between tokens.
    if (st.AbortRequest) {
      SstpBreak();
      st.TickBudget = 0;
      return;
    }
    // A script that ended (or was replaced) inside a token has nothing left to read.
    if (st.CurrentScript.isEmpty()) return;
    // Reading advances ScriptPos past the token.
    const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(st.CurrentScript, st.ScriptPos);
    const TokenResult r = ApplyToken(t.tag, t.argument);
    if (!r.output.isEmpty()) {
      syncBalloonModes();
      int cost = 0;
      // In sync mode both balloons get the text, but only side 0's cost is charged.
      if (st.SyncMode) {
        cost = write(0, r.output);
        write(1, r.output);
      } else {
        cost = write(st.Scope, r.output);
      }
      st.TickBudget -= cost;
    }
    // Waits, script end and ghost changes end the tick even with budget left.
    if (r.endsTick) return;
  }
}

// An empty script stops PlayTick; the Wait state then counts AfterWaitLeft down in MainTick.
void PlaybackEngine::EndScript() {
  auto& st = st_;
  st.ScriptPos = 0;
  st.CurrentScript.clear();
  window_->SetDefaultPointers();
  setTalkTimer(false);
  mdlPlayState::SetPlayState(mdlPlayState::kWait);
}

void PlaybackEngine::SstpBreak() {
  auto& st = st_;
  refreshBalloons();
  write(0, QStringLiteral("\\c"));
  write(1, QStringLiteral("\\c"));
  // Resets to surfaces 6 and 10 and draws the message centred, e.g. 36 columns and 8 half lines
  // start it at column 9 and row 3.
  mdlSurface::State().Surface[0] = 6;
  mdlSurface::State().Surface[1] = 10;
  st.Scope = 0;
  showSurfaces();
  const mdlBalloon::BalloonState& b = mdlBalloon::State(0);
  mdlBalloon::SetBold(0, true);
  mdlBalloon::DrawBalloonText(0, QStringLiteral(u"ＳＳＴＰブレイク。"), (b.BalloonCols - 18) / 2,
                              (b.BalloonHalfLines - 2) / 2);
  mdlBalloon::SetBold(0, false);
  // A short after-wait of ten MainTick calls.
  st.AfterWaitLeft = 500;
  EndScript();
  if (mdlSettings::GetSettings().BreakAndQuiet && !mdlPlayState::QuietMode()) Q_EMIT quietRequested();
}

void PlaybackEngine::BalloonDoubleClick() {
  // While running, the abort is taken at the next token; otherwise the after-wait ends on the next
  // tick.
  if (mdlPlayState::PlayState() == mdlPlayState::kRun)
    st_.AbortRequest = true;
  else
    st_.AfterWaitLeft = 0;
}

void PlaybackEngine::SetFastForward(bool on) {
  st_.FastForward = on;
  syncBalloonModes();
}

// --- the tag interpreter ---------------------------------------------------------------------

TokenResult PlaybackEngine::endTickWith(int32_t wait) {
  // A zero budget makes PlayTick's loop stop and not read further.
  DelayPlayback(wait);
  st_.TickBudget = 0;
  return {QString(), true};
}

TokenResult PlaybackEngine::ghostChange(QString arg) {
  auto& st = st_;
  auto& sf = mdlSurface::State();
  window_->ShowView(false);
  window_->RepaintWindow();
  DelayPlayback(250);
  // An empty argument goes back to the ghost of the request. A name without a comma is first
  // turned into an id; for "*,*" the header shows the id of the ghost found. Index 0 falls back to
  // the main ghost when one is set.
  if (arg.isEmpty()) {
    sf.CurrentGhost = st.RequestGhost;
  } else {
    const bool wildcard = arg == QLatin1String("*,*");
    if (!arg.contains(QLatin1Char(','))) arg = mdlGhostRegistry::GhostIdForName(arg);
    sf.CurrentGhost = static_cast<int16_t>(mdlGhostRegistry::FindGhostById(arg));
    if (wildcard) arg = mdlGhost::GetGhost(sf.CurrentGhost).GhostId;
    const QString main = mdlSettings::MainGhost();
    if (sf.CurrentGhost == 0 && !main.isEmpty())
      sf.CurrentGhost = static_cast<int16_t>(mdlGhostRegistry::FindGhostById(main));
  }
  Q_EMIT headerChanged(headerFor(arg), QString());
  // The new ghost's sheet is loaded and both sides restart at surfaces 0 and 10 with cleared
  // balloons.
  sf.SurfaceSlot = sheetSlotFor(sf.CurrentGhost);
  sf.Surface[0] = 0;
  sf.Surface[1] = 10;
  write(0, QStringLiteral("\\c"));
  write(1, QStringLiteral("\\c"));
  showSurfaces();
  st.TickBudget = 0;
  return {QString(), true};
}

TokenResult PlaybackEngine::ApplyToken(const QString& tagIn, const QString& argument) {
  auto& st = st_;
  QString tag = tagIn;
  if (tag == QLatin1String("\\p")) {
    if (argument == QLatin1String("0"))
      tag = QStringLiteral("\\h");
    else if (argument == QLatin1String("1"))
      tag = QStringLiteral("\\u");
    else
      return {};
  }
  // An empty tag carries plain text, which is returned to be written.
  if (tag.isEmpty()) return {argument, false};
  // Non-numeric arguments read as 0.
  const int16_t n = mdlFunc::ToIntOr(argument, 0);

  // Ends the script after writing the closing control to the scoped side, or to both in sync mode.
  if (tag == QLatin1String("\\e")) {
    if (st.SyncMode) {
      write(0, QStringLiteral("\\on"));
      write(1, QStringLiteral("\\on"));
    } else {
      write(st.Scope, QStringLiteral("\\on"));
    }
    refreshBalloons();
    EndScript();
    return {QString(), true};
  }
  if (tag == QLatin1String("\\h") || tag == QLatin1String("\\0")) {
    // Switching to a side closes the other side's output first.
    write(1, QStringLiteral("\\off"));
    mdlBalloon::RefreshBalloon(1);
    st.Scope = 0;
    return {};
  }
  if (tag == QLatin1String("\\u") || tag == QLatin1String("\\1")) {
    write(0, QStringLiteral("\\off"));
    mdlBalloon::RefreshBalloon(0);
    st.Scope = 1;
    return {};
  }
  // These tags map to controls the balloon writer understands.
  if (tag == QLatin1String("\\c") || tag == QLatin1String("\\x")) return {QStringLiteral("\\c"), false};
  if (tag == QLatin1String("\\b")) return {argument == QLatin1String("-1") ? QStringLiteral("\\c") : QString(), false};
  if (tag == QLatin1String("\\n")) return {argument == QLatin1String("half") ? QStringLiteral("\\n2") : QStringLiteral("\\n"), false};
  if (tag == QLatin1String("\\w")) {
    refreshBalloons();
    if (argument.isEmpty() || argument == QLatin1String("0")) return {};
    // Worked: \w8 with a 50 ms unit waits 400 ms, 200 ms under boost and 100 ms with fast-forward
    // as well.
    int32_t wait = static_cast<int32_t>(n) * st.WaitUnitMs;
    if (mdlPlayState::BoostThisScript()) wait = halveToEven(wait);
    if (st.FastForward) wait = halveToEven(wait);
    return endTickWith(wait);
  }
  if (tag == QLatin1String("\\_w")) {
    refreshBalloons();
    if (argument.isEmpty() || argument == QLatin1String("0")) return {};
    // The argument is a time in ms; five or more characters give no delay but still end the tick.
    return endTickWith(argument.size() < 5 ? n : 0);
  }
  if (tag == QLatin1String("\\s_")) {
    refreshBalloons();
    if (actsOnSakura()) setSurface(0, n);
    // \s_ numbers side 1's surface 10 higher, so \s_3 gives 3 and 13.
    if (actsOnUnyu()) setSurface(1, n + 10);
    return {};
  }
  if (tag == QLatin1String("\\s")) {
    refreshBalloons();
    // An argument longer than four characters sets surface -1.
    const int16_t v = argument.size() > 4 ? int16_t(-1) : n;
    if (actsOnSakura()) setSurface(0, v);
    if (actsOnUnyu()) setSurface(1, v);
    return {};
  }
  if (tag == QLatin1String("\\_s")) {
    refreshBalloons();
    st.SyncMode = !st.SyncMode;
    return {};
  }
  if (tag == QLatin1String("\\_q")) {
    write(0, QStringLiteral("\\off"));
    write(1, QStringLiteral("\\off"));
    // A zero budget ends the current tick when quick mode toggles.
    st.TickBudget = 0;
    st.QuickMode = !st.QuickMode;
    syncBalloonModes();
    return {};
  }
  if (tag == QLatin1String("\\t")) {
    mdlPlayState::SetTimeCritical(true);
    // Without the SSTP buffer, a time-critical script also refuses new requests.
    if (!mdlSettings::GetSettings().UseSSTPBuffer) mdlSSTP::SetRefuseSstp(true);
    return {};
  }
  if (tag == QLatin1String("\\m")) {
    const QString a = text::trimBlanks(argument);
    // A failed send returns marker text to print in place of the tag.
    if (!a.isEmpty() && !mdlSSTP::SendClientMessage(st.ClientHWnd, a)) return {QStringLiteral(u"\\m[失敗]"), false};
    return {};
  }
  if (tag == QLatin1String("\\%")) return {QStringLiteral("%"), false};
  if (tag == QLatin1String("\\\\")) return {QStringLiteral("\\"), false};
  if (tag == QLatin1String("\\[")) return {QStringLiteral("["), false};
  if (tag == QLatin1String("\\M")) {
    window_->RepaintWindow();
    // A 2 ms after-wait ends on the next MainTick; the clock reset keeps the next script from
    // starting late.
    st.AfterWaitLeft = 2;
    Q_EMIT menuRequested();
    EndScript();
    ResetPlayClock();
    return {QString(), true};
  }
  if (tag == QLatin1String("\\q")) {
    // "title,id" shows [title] and reports id; without a comma both are the whole argument.
    const mdlFunc::SplitResult sp = mdlFunc::SplitAtFirst(argument, QStringLiteral(","));
    const QString title = sp.found ? sp.left : argument;
    const QString id = sp.found ? sp.right : argument;
    Q_EMIT urlSeen(id);
    return {QStringLiteral("[") + title + QStringLiteral("]"), false};
  }
  if (tag == QLatin1String("\\URL")) {
    const QString a = text::trimBlanks(argument);
    Q_EMIT urlSeen(a);
    return {QStringLiteral("[") + a + QStringLiteral("]"), false};
  }
  if (tag == QLatin1String("\\_a")) {
    // Toggles link colour and underline on the scoped side only.
    auto& b = mdlBalloon::State(st.Scope);
    b.ColorFlag = !b.ColorFlag;
    setTextColour(st.Scope);
    b.UnderlineFlag = !b.UnderlineFlag;
    if (!argument.isEmpty()) Q_EMIT urlSeen(argument);
    return {};
  }
  if (tag == QLatin1String("\\-")) {
    Q_EMIT quitRequested();
    return {QString(), true};
  }
  if (tag == QLatin1String("\\C")) {
    if (actsOnSakura()) mdlBalloon::State(0).ColorFlag = !mdlBalloon::State(0).ColorFlag;
    if (actsOnUnyu()) mdlBalloon::State(1).ColorFlag = !mdlBalloon::State(1).ColorFlag;
    // Both sides are recoloured, since sync mode may have flipped either flag.
    setTextColour(0);
    setTextColour(1);
    return {};
  }
  if (tag == QLatin1String("\\U")) {
    if (actsOnSakura()) mdlBalloon::State(0).UnderlineFlag = !mdlBalloon::State(0).UnderlineFlag;
    if (actsOnUnyu()) mdlBalloon::State(1).UnderlineFlag = !mdlBalloon::State(1).UnderlineFlag;
    return {};
  }
  if (tag == QLatin1String("\\B")) {
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? !actsOnSakura() : !actsOnUnyu()) continue;
      auto& b = mdlBalloon::State(side);
      b.BoldFlag = !b.BoldFlag;
      mdlBalloon::SetBold(side, b.BoldFlag);
    }
    return {};
  }
  if (tag == QLatin1String("\\G")) return ghostChange(argument);
  if (tag == QLatin1String("\\R")) {
    mdlBalloon::DrawBalloonText(st.Scope, QStringLiteral(u"　"), 0, 0);
    // Arguments of three or more characters give the birthday; shorter ones use the settings.
    const QDate birthday = argument.size() >= 3 ? mdlFunc::ToDateOr(argument) : mdlSettings::GetSettings().UserBirthday;
    if (PictureBox* pic = mdlBalloon::Picture(st.Scope))
      mdlBiorhythm::DrawBiorhythmGraph(*pic, birthday, platform::clock().now().date());
    // The returned text goes to the balloon writer as output, not back through this interpreter.
    return {QStringLiteral("\\e"), false};
  }
  // Unknown tags do nothing.
  return {};
}

// --- the start of a script -------------------------------------------------------------------

int FindInitialSurface(const QString& script, int side) {
  // -2 means no surface was found at the start, -1 a hidden surface or a ghost change. Only the
  // first 24 characters are read, and tokens are read until pos 20. Scripts of nine characters or
  // fewer give -2.
  if (script.size() <= 9) return -2;
  const QString head = script.left(24);
  int current = 0;
  bool sync = false;
  int32_t pos = 0;
  while (pos < 20) {
    const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(head, pos);
    const QString& tag = t.tag;
    if (tag == QLatin1String("\\h") || tag == QLatin1String("\\0")) {
      current = 0;
    } else if (tag == QLatin1String("\\u") || tag == QLatin1String("\\1")) {
      current = 1;
    } else if (tag == QLatin1String("\\_s")) {
      sync = !sync;
    } else if (tag == QLatin1String("\\_q") || tag == QLatin1String("\\t") || tag == QLatin1String("\\c")) {
    } else if (tag == QLatin1String("\\s_")) {
      if (current == side || sync) return mdlFunc::ToIntOr(t.argument, 0) + (current == 1 ? 10 : 0);
      return -2;
    } else if (tag == QLatin1String("\\s")) {
      if (current == side || sync) return t.argument.size() > 4 ? -1 : static_cast<int>(text::leadingNumber(t.argument));
      return -2;
    } else if (tag == QLatin1String("\\G")) {
      return -1;
    } else {
      return -2;
    }
  }
  return -2;
}

QString ExpandScriptVariables(const mdlSSTP::ScriptRequest& r, const QString& userName) {
  QString s = r.Script;
  // Tabs are removed so that tab can hold escaped "\%" while the variables are replaced, and the
  // escapes come back at the end.
  s.remove(QLatin1Char('\t'));
  s.replace(QStringLiteral("\\%"), QStringLiteral("\t"));
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(mdlGhostRegistry::FindGhostById(r.Target));
  QString self, kero;
  if (r.Target != QLatin1String("(N/A)")) {
    self = mdlSurface::GhostIdPart(r.Target, 0);
    kero = mdlSurface::GhostIdPart(r.Target, 1);
  } else {
    self = QStringLiteral(u"さくら");
    kero = QStringLiteral(u"うにゅう");
  }
  if (!self.isEmpty()) s.replace(QStringLiteral("%selfname"), highlighted(self));
  if (!kero.isEmpty()) s.replace(QStringLiteral("%keroname"), highlighted(kero));
  QString user;
  // The caller passes an empty name when the ghost has its own, so the ghost's name is used then.
  if (!userName.isEmpty())
    user = highlighted(userName);
  else if (!g.UserName.isEmpty())
    user = highlighted(g.UserName);
  else
    user = QStringLiteral(u"\\Cユーザーさん\\C");
  s.replace(QStringLiteral("%username"), user);

  // The receive time is split at '-'; the left part is read as a date and the right as H:m:s.
  const mdlFunc::SplitResult parts = mdlFunc::SplitAtDelimiter(r.RecvTime, QLatin1Char('-'));
  const std::optional<QDate> date = text::readDate(parts.left);
  const QTime time = QTime::fromString(text::trimBlanks(parts.right), QStringLiteral("H:m:s"));
  // Without a readable time the escaped percent signs still come back.
  if (!date || !time.isValid()) return s.replace(QLatin1Char('\t'), QStringLiteral("\\%"));
  s.replace(QStringLiteral("%month"), highlighted(text::fullWidthDigits(date->month())));
  s.replace(QStringLiteral("%day"), highlighted(text::fullWidthDigits(date->day())));
  s.replace(QStringLiteral("%hour"), highlighted(text::fullWidthDigits(time.hour())));
  s.replace(QStringLiteral("%minute"), highlighted(text::fullWidthDigits(time.minute())));
  s.replace(QStringLiteral("%second"), highlighted(text::fullWidthDigits(time.second())));
  s.replace(QLatin1Char('\t'), QStringLiteral("\\%"));
  return s;
}

namespace {

// A quick section that holds a line break: some "\_q" followed by "\n" before the next "\_q".
bool hasQuickLineBreak(const QString& script) {
  qsizetype at = script.indexOf(QStringLiteral("\\_q"));
  while (at >= 0) {
    const qsizetype next = script.indexOf(QStringLiteral("\\_q"), at + 3);
    const qsizetype nl = script.indexOf(QStringLiteral("\\n"), at + 3);
    // For the last \_q, any later \n counts.
    if (nl >= 0 && (next < 0 || nl < next)) return true;
    at = next;
  }
  return false;
}

QString cleanMarker(const QString& marker) {
  QString m = text::trimBlanks(marker);
  // E.g. "SSTP Bottle/1.0/x" is cut at the second slash and becomes "Btl.：1.0".
  if (m.contains(QStringLiteral("Bottle"))) {
    const qsizetype first = m.indexOf(QLatin1Char('/'));
    const qsizetype second = first < 0 ? -1 : m.indexOf(QLatin1Char('/'), first + 1);
    if (second >= 0) m.truncate(second);
    m.replace(QStringLiteral("SSTP Bottle"), QStringLiteral("Btl."));
    m.replace(QLatin1Char('/'), QStringLiteral(u"："));
  }
  m.replace(QStringLiteral("SexyFont Plug-in 2000"), QStringLiteral("SexyFont."));
  return m;
}

}  // namespace

void PlaybackEngine::announcePlayCount(int32_t count) {
  if (!mdlSettings::GetSettings().TalkOnTime) return;
  // Only these exact counts are announced.
  switch (count) {
    case 1000:
      queue_.PushOwnTalk(QStringLiteral(u"\\t\\h\\s[5]起動してからの総再生数が\\C1,000\\Cを超えました！\\e"));
      break;
    case 10000:
      queue_.PushOwnTalk(QStringLiteral(u"\\t\\h\\s[5]起動してからの総再生数が\\C10,000\\Cを超えました！\\e"));
      break;
    case 100000:
      queue_.PushOwnTalk(QStringLiteral(
          u"\\t\\h\\s[4]起動してからの総再生数が\\C100,000\\Cを超えました‥\\w8\\n‥‥‥‥\\w8倒れそうです。\\w4\\w8\\uしっかりな。\\e"));
      break;
    default:
      break;
  }
}

void PlaybackEngine::RequestReplay(bool on) { st_.ReplayRequested = on; }
void PlaybackEngine::RequestReadNext(bool on) { st_.ReadNextRequested = on; }

void PlaybackEngine::StartScript(const mdlSSTP::ScriptRequest& r) {
  auto& st = st_;
  auto& sf = mdlSurface::State();
  const mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
  // The quit script exits before any state is touched.
  if (r.Script == QLatin1String("\\e\\-\\-\\e")) {
    Q_EMIT quitRequested();
    return;
  }
  // Pacing starts from now.
  ResetPlayClock();
  Q_EMIT scriptStarting(st.ReplayRequested);
  st.ReplayRequested = false;
  window_->ShowView(false);
  window_->RepaintWindow();

  st.RequestGhost = r.GhostNo;
  sf.CurrentGhost = r.GhostNo;
  sf.GhostMissing = r.GhostMissing;
  st.ClientHWnd = r.ClientHWnd;
  QString ghostText = r.Target.isEmpty() ? QStringLiteral("(N/A)") : r.Target;
  if (ghostText == QLatin1String("*") || ghostText == QLatin1String("*,*")) ghostText = mdlGhost::GetGhost(sf.CurrentGhost).GhostId;
  sf.GhostText = ghostText;

  const bool ghostHasUser = !mdlGhost::GetGhost(sf.CurrentGhost).UserName.isEmpty();
  st.CurrentScript = ExpandScriptVariables(r, ghostHasUser ? QString() : s.Username);
  st.ScriptPos = 0;
  sf.SurfaceSlot = sheetSlotFor(sf.CurrentGhost);

  st.MarkerText = cleanMarker(r.Marker);
  QString tooltip;
  if (!st.MarkerText.isEmpty()) {
    QString g = ghostText;
    g.replace(QLatin1Char(','), QStringLiteral(u" ＆ "));
    tooltip = QStringLiteral(" ") + g + QStringLiteral(" - ") + r.Sender + QStringLiteral(" -") + text::plainNumber(r.ScriptBytes) + QStringLiteral("Byte");
  } else {
    tooltip = QStringLiteral(" Pelorin  -") + text::plainNumber(r.ScriptBytes) + QStringLiteral("Byte");
  }
  Q_EMIT headerChanged(headerFor(ghostText), tooltip);

  // Active design is used unless settings or the request forbid it, and is asked for by the
  // request, a long script or a quick section with a line break.
  const bool wantActive = !s.NoUseActiveDesign && !r.NoActiveDesign &&
                          (r.UseActiveDesign || (s.UseActiveDesignOnLongSSTP && r.ScriptBytes >= s.BorderActiveDesignOnLongSSTP) ||
                           (s.UseActiveDesignOnAA && hasQuickLineBreak(st.CurrentScript)));
  window_->SwitchActiveDesign(wantActive);

  const bool critical = r.Script.startsWith(QLatin1String("\\t")) || s.AlwaysTimeCritical;
  mdlPlayState::SetTimeCritical(critical);
  if (critical && !s.UseSSTPBuffer) mdlSSTP::SetRefuseSstp(true);
  // A script ending with "\-\e" refuses further SSTP requests.
  if (r.Script.endsWith(QLatin1String("\\-\\e"))) mdlSSTP::SetRefuseSstp(true);

  // Quick and fast-forward are off while the balloons are cleared below.
  st.QuickMode = false;
  st.FastForward = false;
  syncBalloonModes();
  const bool sameSender = r.Sender == st.LastSender;
  for (int side = 0; side < 2; ++side) {
    // The same sender with NoBalloonClear continues under the old text instead of clearing it.
    write(side, (sameSender && r.NoBalloonClear) ? QStringLiteral("\\n3") : QStringLiteral("\\c"));
    const int f = FindInitialSurface(r.Script, side);
    if (f == -2) {
      // With no surface at the script's start, sides reset to 0 and 10 unless the same sender
      // asked to keep them.
      if (!sameSender || !r.KeepSurface) sf.Surface[side] = side == 0 ? 0 : 10;
    } else {
      sf.Surface[side] = static_cast<int16_t>(f);
    }
    mdlSurface::ShowSurface(side);
    auto& b = mdlBalloon::State(side);
    b.ColorFlag = false;
    b.UnderlineFlag = false;
    b.BoldFlag = r.BoldScript;
    mdlBalloon::SetBold(side, r.BoldScript);
    mdlBalloon::SetTextColor(side, window_->SideTextColor(side));
  }

  st.Scope = 0;
  st.SyncMode = false;
  st.QuickMode = false;
  st.AfterWaitLeft = st.AfterWaitMs;
  st.TickBudget = 0;
  // Speed index 5 plays the whole script fast-forwarded.
  st.FastForward = mdlPlayState::MsgSpeedIndex() == 5;
  syncBalloonModes();
  window_->SetSurfacePointer(st.FastForward);
  st.AbortRequest = false;
  st.LastSender = r.Sender;

  if (st.BoostActive != mdlPlayState::BoostThisScript()) {
    mdlPlayState::SetBoostThisScript(st.BoostActive);
    Q_EMIT boostChanged(st.BoostActive);
    // A change into boost cuts the after-wait to a third, e.g. 3000 to 1000 ms.
    if (st.BoostActive) st.AfterWaitLeft /= 3;
  }
  if (window_->SlidAway()) window_->SlideWindow(true, s.AnimeOnHide);
  if (st.CurrentScript.startsWith(QLatin1String("\\t")) && r.FlashOK && s.FlashBeforeSSTP) {
    // The flash pushes the first token back 300 ms.
    DelayPlayback(300);
    window_->Flash();
  }
  if (s.WaitOnSlow) LimitPlayLag(200);
  mdlPlayState::SetPlayState(mdlPlayState::kRun);

  ++st.PlayCount;
  announcePlayCount(st.PlayCount);
  setTalkTimer(true);
}

}  // namespace mdlPlayback

namespace mdlPlayback {

void DrawFlashPulse(PictureBox& area) {
  auto h = [](int j) {
    switch (j) {
      case 12:
      case 14: return 1;
      case 13: return 2;
      case 16: return -1;
      default: return 0;
    }
  };
  // One segment unit is a twentieth of the width and the baseline sits at three fifths of the
  // height. h lifts points 12 to 16 into a blip; e.g. width 200 gives u 10, and the peak at j 13
  // is 20 pixels above the baseline.
  const int u = static_cast<int>(std::lrint(area.scaleWidth() / 20.0));
  const int b = static_cast<int>(std::lrint(area.scaleHeight() * 3 / 5.0));
  platform::Clock& clock = platform::clock();
  clock.pause(25);
  const QColor colours[2] = {QColor(128, 255, 128), area.backColor()};
  // The pulse is drawn in green, then drawn again in the background colour to erase it, refreshing
  // after every second segment.
  for (const QColor& c : colours) {
    int drawn = 0;
    for (int j = -2; j <= 22; ++j) {
      area.line(j * u, b - h(j) * u, (j - 1) * u, b - h(j - 1) * u, c);
      if (++drawn % 2 == 0) {
        area.refresh();
        clock.pause(8);
      }
    }
  }
  clock.pause(10);
}

}  // namespace mdlPlayback
