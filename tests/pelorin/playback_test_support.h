#pragma once
// What the playback and main window tests share: the intake fixture plus both timers run by
// hand on the manual clock.
#include <QCoreApplication>
#include <functional>

#include "pelorin/state/play_state.h"
#include "pelorin/playback/playback.h"
#include "sstp_test_support.h"

namespace playback_testing {

class PlaybackFixture : public sstp_testing::SstpFixture {
 protected:
  // The engine the timers drive.
  virtual mdlPlayback::PlaybackEngine& engine() = 0;

  void settings(const std::function<void(mdlSettings::SettingsRecord&)>& change) {
    mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
    change(s);
    mdlSettings::ApplySettings(s);
  }

  // Runs both timers for `ms` of clock time: the pacing timer every 5 ms, the main one every 40.
  void run(int ms) {
    for (int t = 0; t < ms; t += 5) {
      clock.advance(5);
      engine().TalkTimerTick();
      if (++ticks % 8 == 0) engine().MainTick();
    }
    QCoreApplication::processEvents();
  }
  // Runs until the state is reached; false when it is not within `limit` ms.
  bool runUntil(int16_t state, int limit = 30000) {
    for (int t = 0; t < limit; t += 5) {
      if (mdlPlayState::PlayState() == state) return true;
      run(5);
    }
    return mdlPlayState::PlayState() == state;
  }

  int ticks = 0;
};

}  // namespace playback_testing
