#pragma once
// What the playback reports about itself to the outside: the state of the window, the message
// speed, quiet mode and the flags of the script now playing. The playback drives these; the
// server status reads them.
#include <QString>
#include <cstdint>

namespace mdlPlayState {

inline constexpr int16_t kStart = 0;
inline constexpr int16_t kReady = 1;
inline constexpr int16_t kOpen = 2;
inline constexpr int16_t kRun = 3;
inline constexpr int16_t kWait = 4;
inline constexpr int16_t kClose = 5;

int16_t PlayState();
void SetPlayState(int16_t state);
// Five characters, trailing spaces included ("RUN  "); empty outside 0..5.
QString PlayStateName(int state);

// Message speed index 0..5 (またり .. まっは).
int16_t MsgSpeedIndex();
void SetMsgSpeedIndex(int16_t index);
// Three characters; empty outside 0..5.
QString MsgSpeedName(int index);

// The user's quiet mode (the queue is held), not the Quiet lock of EXECUTE.
bool QuietMode();
void SetQuietMode(bool on);

// The script now playing must not be interrupted by a queued one.
bool TimeCritical();
void SetTimeCritical(bool on);

// Over-boost as it was when the script now playing started.
bool BoostThisScript();
void SetBoostThisScript(bool on);

// Back to the values before the window has started.
void ResetPlayState();

}  // namespace mdlPlayState
