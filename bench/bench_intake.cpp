// How fast a running Pelorin takes requests: SENDs with a 200-byte script from a client window
// of this process, each counted once its response has come back, beside the bare socket
// exchange of the transport benchmark in the same run; a full ring answering 409; and what
// the intake costs inside the process.
//
// The viewer is the real executable beside this program, started in a temporary home (with the
// sample ghost list) and runtime folder. The accepted SENDs carry the sender "【確認】", whose
// default sender action puts them in the time-critical slot, which always accepts and changes
// nothing else of the record; the 409 run first starts a long time-critical script, which the
// playback does not interrupt, so that the ring it then fills stays full.
#include <benchmark/benchmark.h>

#include "bench/transport_bench.h"
#include "pelorin/state/settings.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/sstp/sstp_window.h"
#include "platform/codepage.h"
#include "platform/window_endpoint.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/sstp_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace transport_bench;
namespace fs = std::filesystem;

constexpr int kScriptBytes = 200;
const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures";

std::string g_folder;
platform::WindowHandle g_viewer = 0;

// "\h\s[0]" and Japanese text, padded to exactly kScriptBytes in Shift_JIS, "\e" included.
QString script200() {
  QString s = QStringLiteral("\\h\\s[0]こんにちは、霧島キリです。今日もいい天気ですね。\\w9\\n\\u\\s[10]せやな。\\h\\s[5]");
  const QString end = QStringLiteral("\\e");
  while (platform::cp932Width(s) + platform::cp932Width(end) + 2 <= kScriptBytes) s += QStringLiteral("あ");
  while (platform::cp932Width(s) + platform::cp932Width(end) < kScriptBytes) s += QLatin1Char('.');
  return s + end;
}

QString sendRequest(const QString& sender, int32_t hwnd, const QString& script = script200()) {
  return QStringLiteral("SEND SSTP/1.4\r\nSender: %1\r\nIfGhost: 霧島キリ,ぽこ\r\nScript: %2\r\nHWnd: %3\r\nCharset: Shift_JIS\r\n\r\n")
      .arg(sender, script)
      .arg(hwnd);
}

const QString kTimeCriticalSender = QStringLiteral("【確認】bench");
const QString kPlainSender = QStringLiteral("bench");

// A client window of this process that keeps the last response it received.
struct Client {
  int64_t responses = 0;
  QByteArray last;
  platform::WindowEndpoint endpoint{[this](const platform::WindowMessage& m) -> int64_t {
    if (m.kind == platform::MessageKind::CopyData && m.dwData == mdlSSTP::kSstpDwData) {
      ++responses;
      last = m.payload;
    }
    return 1;
  }};

  // Sends one request; the status line of its response, empty when none came back.
  QByteArray exchange(const QByteArray& request) {
    const int64_t before = responses;
    const auto result = platform::sendCopyData(g_viewer, endpoint.handle(), mdlSSTP::kSstpDwData, request);
    return result && responses == before + 1 ? last.left(last.indexOf('\r')) : QByteArray();
  }
};

// SENDs through the transport, each of which must come back answered `expected`.
void sendsAnswered(benchmark::State& state, const QString& sender, const QByteArray& expected) {
  Client client;
  const QByteArray request = platform::toCp932(sendRequest(sender, client.endpoint.handle()));
  int64_t answered = 0;
  for (auto _ : state) {
    const QByteArray status = client.exchange(request);
    if (status != expected) {
      state.SkipWithError(("answered \"" + status.toStdString() + "\"").c_str());
      break;
    }
    ++answered;
  }
  state.counters[kRateCounter] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(request.size()) + "-byte requests");
}

void BM_PelorinAcceptsSend(benchmark::State& state) { sendsAnswered(state, kTimeCriticalSender, "SSTP/1.4 200 OK"); }
BENCHMARK(BM_PelorinAcceptsSend)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

void BM_DirectSstpBareSockets(benchmark::State& state) { runBareExchange(state, g_folder); }
BENCHMARK(BM_DirectSstpBareSockets)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

void BM_PelorinFullRingAnswers409(benchmark::State& state) {
  {
    Client filler;
    // Minutes of text at the normal pace: it plays while the ring fills and the run goes on.
    const QString hold = QStringLiteral("\\t") + QString(4000, QChar(u'あ'));
    filler.exchange(platform::toCp932(sendRequest(QStringLiteral("hold"), filler.endpoint.handle(), hold)));
    QThread::msleep(300);
    const QByteArray request = platform::toCp932(sendRequest(kPlainSender, filler.endpoint.handle()));
    for (int i = 0; i < mdlSSTP::kRingSize && filler.exchange(request) == "SSTP/1.4 200 OK"; ++i) {
    }
    const QByteArray getQueue = "EXECUTE SSTP/1.4\r\nCommand: GetQueue\r\nHWnd: " + QByteArray::number(filler.endpoint.handle()) + "\r\n\r\n";
    if (filler.exchange(getQueue) != "SSTP/1.4 200 OK") {
      state.SkipWithError("no answer to GetQueue");
      return;
    }
    state.counters["waiting"] = filler.last.split('\r').value(1).trimmed().toInt();
  }
  sendsAnswered(state, kPlainSender, "SSTP/1.4 409 Conflict");
}
BENCHMARK(BM_PelorinFullRingAnswers409)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// --- inside this process ----------------------------------------------------------------------

void loadSampleIntake() {
  mdlSSTP::ResetSstpState();
  mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
  mdlSSTP::LoadSenderActions(mdlSettings::GetSettings().SenderActions);
  mdlGhost::SetGhostTableOptions({});
  mdlGhost::ResetGhostTable();
  mdlGhostList::LoadGhostList(QString::fromStdString((kFixtures / "ghost.txt").string()));
}

void BM_DoScriptRequest(benchmark::State& state) {
  loadSampleIntake();
  if (mdlGhost::GhostCount() < 3) {
    state.SkipWithError("the sample ghost list did not load");
    return;
  }
  const QString request = sendRequest(kTimeCriticalSender, 4321);
  if (mdlSSTP::DoScriptRequest(request) != QStringLiteral("SSTP/1.4 200 OK\r\n") || mdlSSTP::scriptQueue().TimeCriticalSlot().GhostNo != 2 ||
      mdlSSTP::scriptQueue().TimeCriticalSlot().ScriptBytes != kScriptBytes) {
    state.SkipWithError("the request was not taken as expected");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(mdlSSTP::DoScriptRequest(request));
  mdlSSTP::ResetSstpState();
}
BENCHMARK(BM_DoScriptRequest)->Unit(benchmark::kMicrosecond);

// The same request from a sender without actions, refused by a full ring.
void BM_DoScriptRequestFullRing(benchmark::State& state) {
  loadSampleIntake();
  const QString request = sendRequest(kPlainSender, 4321);
  while (mdlSSTP::scriptQueue().GetQueueCount() < mdlSSTP::kRingSize - 1 && mdlSSTP::DoScriptRequest(request) == QStringLiteral("SSTP/1.4 200 OK\r\n")) {
  }
  if (mdlSSTP::DoScriptRequest(request) != QStringLiteral("SSTP/1.4 409 Conflict\r\n")) {
    state.SkipWithError("the ring did not fill");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(mdlSSTP::DoScriptRequest(request));
  mdlSSTP::ResetSstpState();
}
BENCHMARK(BM_DoScriptRequestFullRing)->Unit(benchmark::kMicrosecond);

// The whole intake short of the sockets: "Charset:", decoding, headers, dispatch.
void BM_AnswerCopyData(benchmark::State& state) {
  loadSampleIntake();
  const QByteArray bytes = platform::toCp932(sendRequest(kTimeCriticalSender, 4321));
  if (mdlSSTP::answerCopyData(bytes).response != QStringLiteral("SSTP/1.4 200 OK\r\n")) {
    state.SkipWithError("the request was not taken");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(mdlSSTP::answerCopyData(bytes));
  mdlSSTP::ResetSstpState();
}
BENCHMARK(BM_AnswerCopyData)->Unit(benchmark::kMicrosecond);

// --- the viewer -------------------------------------------------------------------------------

std::string besideThisProgram(const char* name) { return (fs::path(thisProgram()).parent_path() / name).string(); }

// Waits until the viewer announces its window in the FMO.
platform::WindowHandle viewerWindow(int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    if (mdlSstpClient::ReadFMOEntries() && mdlSstpClient::GetFMOEntry(1).HWnd != 0) return mdlSstpClient::GetFMOEntry(1).HWnd;
    ::usleep(20000);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--bare-server") == 0) return runBareServer(argv[2]);

  char folder[] = "/tmp/bench-intake-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  g_folder = folder;
  const fs::path runtime = fs::path(folder) / "runtime";
  const fs::path home = fs::path(folder) / "home";
  std::error_code ec;
  fs::create_directories(runtime, ec);
  fs::permissions(runtime, fs::perms::owner_all, ec);  // a runtime folder is private
  fs::copy(kFixtures / "ghost.txt", home / "ghost.txt", ec);
  fs::copy(kFixtures / "ghosts", home / "ghosts", fs::copy_options::recursive, ec);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QCoreApplication app(argc, argv);
  const std::string pelorin = besideThisProgram("pelorin");
  Child viewer = spawnProgram(pelorin, {"--home", home.string() + "/"});
  Child bare = spawnSelf({"--bare-server", folder});
  g_viewer = viewerWindow(10000);
  const bool bareReady = readLine(bare.output) == "ready";
  int code = 0;
  if (g_viewer == 0 || !bareReady) {
    std::fprintf(stderr, "%s\n", g_viewer == 0 ? ("the viewer did not start: " + pelorin).c_str() : "the bare server did not start");
    code = 1;
  } else {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double accepted = reporter.rates["BM_PelorinAcceptsSend"];
    const double bareRate = reporter.rates["BM_DirectSstpBareSockets"];
    const double refused = reporter.rates["BM_PelorinFullRingAnswers409"];
    if (accepted > 0 && bareRate > 0)
      std::printf("\nPelorin accepts %.0f SEND/s, bare sockets %.0f/s: %.1f %% of the bare rate (goal: at least 40 %%)\n", accepted, bareRate,
                  100.0 * accepted / bareRate);
    if (accepted > 0 && refused > 0)
      std::printf("A full ring answers %.0f SEND/s with 409: %.2f times the accepting rate (goal: at least 1)\n", refused, refused / accepted);
  }

  stop(viewer, true);
  stop(bare);
  fs::remove_all(folder, ec);
  return code;
}
