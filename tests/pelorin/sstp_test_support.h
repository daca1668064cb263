#pragma once
// What the SSTP intake tests share: a clean intake, a clock that moves when told, the sample
// ghost table and a private runtime folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <vector>

#include <QObject>

#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/state/play_state.h"
#include "pelorin/state/script_queue.h"
#include "pelorin/state/settings.h"
#include "pelorin/sstp/sstp_window.h"
#include "platform/clock.h"
#include "platform/window_endpoint.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "test_support.h"

namespace sstp_testing {

inline const QString kCrLf = QStringLiteral("\r\n");

// Lines joined by CR LF, each one closed by it.
inline QString request(std::initializer_list<QString> lines) {
  QString out;
  for (const QString& l : lines) out += l + kCrLf;
  return out;
}

class SstpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mdlSSTP::ResetSstpState();
    mdlPlayState::ResetPlayState();
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
    mdlSettings::SetMainGhost(QString());
    mdlGhost::SetGhostTableOptions({});
    mdlGhost::ResetGhostTable();
    mdlGhost::SetRandomSource([this] { return random; });
    clock.tick = 500000;
    clock.time = QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3));
    platform::setClock(&clock);
    QObject::connect(&queue, &mdlSSTP::ScriptQueue::queued, &context, [this](const mdlSSTP::ScriptRequest& r) { logged.push_back(r); });
  }
  void TearDown() override {
    mdlSSTP::ResetSstpState();
    mdlGhost::SetRandomSource(nullptr);
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
    mdlSettings::SetMainGhost(QString());
    mdlPlayState::ResetPlayState();
    platform::setClock(nullptr);
  }

  // 0 fallback, 1 built-in, 2 霧島キリ/ぽこ (sakura2 キリ), 3 もち子/だいふく, 4 夜のキリ (disabled).
  void loadSampleGhosts() {
    mdlGhostList::SetErrorBox([this](const QString& text, const QString&) { boxes.push_back(text); });
    ASSERT_EQ(mdlGhostList::LoadGhostList(testing_support::fixture(QStringLiteral("ghost.txt"))), 4);
    ASSERT_TRUE(boxes.empty());
    ASSERT_EQ(mdlGhost::GetGhost(2).GhostId, QStringLiteral("霧島キリ,ぽこ"));
    ASSERT_EQ(mdlGhost::GetGhost(3).GhostId, QStringLiteral("もち子,だいふく"));
    ASSERT_FALSE(mdlGhost::GetGhost(4).Enabled);
  }

  mdlSSTP::ScriptQueue& queue = mdlSSTP::scriptQueue();
  // Receives the queue's announcements for as long as the test runs.
  QObject context;
  platform::ManualClock clock;
  double random = 0.0;
  // Every request the queue accepted, in order.
  std::vector<mdlSSTP::ScriptRequest> logged;
  std::vector<QString> boxes;
};

// Points XDG_RUNTIME_DIR at a fresh folder for as long as it lives.
class RuntimeDir {
 public:
  RuntimeDir() : old_(qgetenv("XDG_RUNTIME_DIR")), hadOld_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home_.path().chopped(1)));
  }
  ~RuntimeDir() {
    if (hadOld_)
      qputenv("XDG_RUNTIME_DIR", old_);
    else
      qunsetenv("XDG_RUNTIME_DIR");
  }

 private:
  testing_support::TempHome home_;
  QByteArray old_;
  bool hadOld_;
};

}  // namespace sstp_testing
