// What playing text costs: one PlayTick that draws one full-width character (with and without
// the per-character refresh of ShowAsChar), and how far real playback on the window's own
// timers drifts from the nominal pace over a 200-character script at "ふつう".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "pelorin/playback/balloon.h"
#include "pelorin/state/play_state.h"
#include "pelorin/playback/playback.h"
#include "pelorin/playback/surface.h"
#include "pelorin/state/settings.h"
#include "pelorin/shell/frm_main.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "platform/clock.h"
#include "platform/suite_folder.h"
#include "shared/fonts.h"
#include "shared/ghost_def.h"

namespace {

void useShowAsChar(bool on) {
  mdlSettings::SettingsRecord s = mdlSettings::SettingsDefaults();
  s.ShowAsChar = on;
  mdlSettings::ApplySettings(s);
}

void BM_PlayTickFullWidthChar(benchmark::State& state) {
  useShowAsChar(state.range(0) != 0);
  platform::ManualClock clock;
  platform::setClock(&clock);
  QTemporaryDir home;
  platform::setSuiteFolder(home.path() + QLatin1Char('/'));
  {
    frmMain window;
    mdlSettings::StartupSettings startup;
    startup.window = mdlSettings::WindowDefaults();
    startup.hoursSinceSave = 0;
    window.Form_Load(&startup);
    mdlSSTP::scriptQueue().ClearTimeCritical();
    QCoreApplication::processEvents();
    window.ShowView(true);
    const QString script = QString(4000, QChar(u'あ'));
    auto& st = window.Engine().State();
    st.CurrentScript = script;
    st.ScriptPos = 0;
    mdlPlayState::SetPlayState(mdlPlayState::kRun);
    int64_t chars = 0;
    for (auto _ : state) {
      if (st.ScriptPos > 3900) st.ScriptPos = 0;
      st.TickBudget = 0;
      window.Engine().PlayTick();
      ++chars;
    }
    state.SetItemsProcessed(chars);
    state.counters["us_per_char"] = benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    st.CurrentScript.clear();
    mdlPlayState::SetPlayState(mdlPlayState::kReady);
  }
  platform::setClock(nullptr);
  useShowAsChar(false);
}
BENCHMARK(BM_PlayTickFullWidthChar)->Arg(0)->Arg(1)->ArgName("ShowAsChar")->Unit(benchmark::kMicrosecond);

const QString kDriftScript = QString(200, QChar(u'あ'));

// Plays the script in a fresh window and returns the milliseconds from its first character to
// its end; `step` moves time on by 5 ms (a manual clock) or waits for the real timers, given the
// window's engine.
template <typename Step>
qint64 playOnce(const std::function<qint64()>& now, Step step) {
  frmMain window;
  mdlSettings::StartupSettings startup;
  startup.window = mdlSettings::WindowDefaults();
  startup.window.MsgSpeedID = 2;
  startup.hoursSinceSave = 0;
  window.Form_Load(&startup);
  mdlSSTP::scriptQueue().ClearTimeCritical();
  mdlSSTP::scriptQueue().PushOwnTalk(kDriftScript);
  const qint64 begin = now();
  qint64 firstChar = -1;
  while (mdlPlayState::PlayState() != mdlPlayState::kWait && now() - begin < 60000) {
    step(window.Engine());
    if (firstChar < 0 && mdlBalloon::State(0).column > 0) firstChar = now();
  }
  const qint64 took = now() - firstChar;
  window.ShutdownViewer();
  mdlPlayState::SetPlayState(mdlPlayState::kStart);
  return took;
}

// The nominal time is what the pacing clock asks for (scroll pauses included), played on a
// manual clock tick by tick; the real run uses the window's own timers.
void BM_PlaybackDrift(benchmark::State& state) {
  useShowAsChar(false);
  QTemporaryDir home;
  platform::setSuiteFolder(home.path() + QLatin1Char('/'));
  platform::ManualClock manual;
  platform::setClock(&manual);
  int ticks = 0;
  const qint64 nominal = playOnce([&] { return static_cast<qint64>(manual.tick); }, [&](mdlPlayback::PlaybackEngine& engine) {
    manual.advance(5);
    engine.TalkTimerTick();
    if (++ticks % 8 == 0) engine.MainTick();
  });
  platform::setClock(nullptr);
  double worst = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const qint64 took = playOnce([&] { return clock.elapsed(); },
                                 [](mdlPlayback::PlaybackEngine&) { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5); });
    worst = std::max(worst, std::abs(static_cast<double>(took - nominal)) / static_cast<double>(nominal) * 100.0);
    state.SetIterationTime(static_cast<double>(took) / 1000.0);
  }
  state.counters["nominal_ms"] = static_cast<double>(nominal);
  state.counters["drift_pct"] = worst;
}
BENCHMARK(BM_PlaybackDrift)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The windows of this benchmark publish themselves; keep that away from the desktop's own.
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QApplication app(argc, argv);
  registerFontSubstitutions();
  mdlGhost::SetGhostTableOptions({});
  mdlGhost::ResetGhostTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
