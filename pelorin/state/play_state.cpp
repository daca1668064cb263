/*
 * Keeps the playback's reported state in one module-wide record; the setters overwrite it and
 * ResetPlayState restores the defaults.
 */
#include "play_state.h"

namespace mdlPlayState {
namespace {

// The names are packed at a fixed width of five characters per state, padded with spaces.
constexpr char16_t kStateNames[] = u"STARTREADYOPEN RUN  WAIT CLOSE";
constexpr char16_t kSpeedNames[] = u"またりおそいふつうはやいほんきまっは";

struct State {
  int16_t playState = kStart;
  // Index 2 is the message speed at start.
  int16_t msgSpeed = 2;
  bool quiet = false;
  bool timeCritical = false;
  bool boost = false;
};
State g_state;

}  // namespace

int16_t PlayState() { return g_state.playState; }
void SetPlayState(int16_t state) { g_state.playState = state; }

QString PlayStateName(int state) {
  if (state < 0 || state > 5) return QString();
  // State 3 takes mid(15, 5), which gives "RUN  ".
  return QString::fromUtf16(kStateNames).mid(5 * state, 5);
}

int16_t MsgSpeedIndex() { return g_state.msgSpeed; }
void SetMsgSpeedIndex(int16_t index) { g_state.msgSpeed = index; }

QString MsgSpeedName(int index) {
  if (index < 0 || index > 5) return QString();
  // Each speed name is three characters, e.g. index 2 takes mid(6, 3).
  return QString::fromUtf16(kSpeedNames).mid(3 * index, 3);
}

bool QuietMode() { return g_state.quiet; }
void SetQuietMode(bool on) { g_state.quiet = on; }

bool TimeCritical() { return g_state.timeCritical; }
void SetTimeCritical(bool on) { g_state.timeCritical = on; }

bool BoostThisScript() { return g_state.boost; }
void SetBoostThisScript(bool on) { g_state.boost = on; }

void ResetPlayState() { g_state = State{}; }

}  // namespace mdlPlayState
