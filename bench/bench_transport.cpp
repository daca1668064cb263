// Round trips of the Direct SSTP pattern between two processes: a synchronous copy-data send of
// a 1 KB request whose handler sends a nested 50-byte copy-data message back to the sender
// before it replies. Once through the window-message layer (endpoints, frames, event loop),
// once written directly on Unix sockets (a fresh connection per message, no framing, no event
// loop), which is the limit of the design. Also the time to read a full FMO block.
//
// The receiving sides run in child processes: this same program started with --layer-server
// or --bare-server.
#include <benchmark/benchmark.h>

#include "bench/transport_bench.h"
#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using namespace transport_bench;

platform::WindowHandle g_layerServer = 0;
std::string g_folder;

// --- the receiving sides (child processes) ----------------------------------------------------

int runLayerServer(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray nested(kNestedBytes, 'n');
  platform::WindowEndpoint endpoint;
  if (!endpoint.isOpen()) return 1;
  const platform::WindowHandle self = endpoint.handle();
  endpoint.setHandler([&](const platform::WindowMessage& m) -> int64_t {
    if (m.kind == platform::MessageKind::CopyData) platform::sendCopyData(m.wParam, self, 9801, nested);
    return 1;
  });
  std::printf("%d\n", self);
  std::fflush(stdout);
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[64];
    if (::read(0, buf, sizeof buf) <= 0) QCoreApplication::quit();
  });
  return app.exec();
}

// --- the sending side -------------------------------------------------------------------------

void BM_DirectSstpThroughLayer(benchmark::State& state) {
  int64_t nestedSeen = 0;
  platform::WindowEndpoint own([&](const platform::WindowMessage& m) -> int64_t {
    if (m.kind == platform::MessageKind::CopyData && m.payload.size() == kNestedBytes) ++nestedSeen;
    return 1;
  });
  const QByteArray request(kRequestBytes, 'q');
  for (auto _ : state) {
    const auto r = platform::sendCopyData(g_layerServer, own.handle(), 9801, request);
    if (!r) {
      state.SkipWithError("send failed");
      break;
    }
  }
  if (nestedSeen != static_cast<int64_t>(state.iterations())) state.SkipWithError("a nested message went missing");
  state.counters[kRateCounter] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectSstpThroughLayer)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

void BM_DirectSstpBareSockets(benchmark::State& state) { runBareExchange(state, g_folder); }
BENCHMARK(BM_DirectSstpBareSockets)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// More than the block holds: the encoder cuts it, and the block has no NUL left.
QByteArray fullBlockText() {
  QByteArray text;
  for (int i = 0; text.size() < platform::kFmoBlockSize; ++i)
    text += "PELORIN-FileMapObject0001" + QByteArray::number(i).rightJustified(4, '0') + ".name\x01" "ghost\r\n";
  return text;
}

// A viewer keeps the block open and full, as while it runs.
platform::FmoBlock& viewerBlock() {
  static platform::FmoBlock block = [] {
    platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
    b.write(0, fmoText::encodeBytes(fullBlockText()));
    return b;
  }();
  return block;
}

void BM_ReadFmoBlock(benchmark::State& state) {
  if (!viewerBlock().isOpen()) {
    state.SkipWithError("no block");
    return;
  }
  for (auto _ : state) {
    const auto bytes = platform::readFmoBlock(QStringLiteral("Sakura"), fmoText::isEmptyBlock);
    if (!bytes || bytes->size() != platform::kFmoBlockSize) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(bytes->constData());
  }
  state.SetBytesProcessed(state.iterations() * platform::kFmoBlockSize);
}
BENCHMARK(BM_ReadFmoBlock)->Unit(benchmark::kMicrosecond);

// The way a reader really does it: under the block's mutex.
void BM_ReadFmoBlockUnderMutex(benchmark::State& state) {
  if (!viewerBlock().isOpen()) {
    state.SkipWithError("no block");
    return;
  }
  const QString mutexName = platform::fmoMutexName(QStringLiteral("Sakura"));
  for (auto _ : state) {
    platform::NamedMutex lock = platform::NamedMutex::lock(mutexName);
    const auto bytes = platform::readFmoBlock(QStringLiteral("Sakura"), fmoText::isEmptyBlock);
    if (!lock.isLocked() || !bytes) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(bytes->constData());
  }
}
BENCHMARK(BM_ReadFmoBlockUnderMutex)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--layer-server") == 0) return runLayerServer(argc, argv);
  if (argc > 2 && std::strcmp(argv[1], "--bare-server") == 0) return runBareServer(argv[2]);

  char folder[] = "/tmp/bench-transport-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  g_folder = folder;

  QCoreApplication app(argc, argv);
  Child layer = spawnSelf({"--layer-server"});
  Child bare = spawnSelf({"--bare-server", folder});
  g_layerServer = std::atoi(readLine(layer.output).c_str());
  const bool bareReady = readLine(bare.output) == "ready";
  if (g_layerServer <= 0 || !bareReady) {
    std::fprintf(stderr, "the receiving processes did not start\n");
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double layerRate = reporter.rates["BM_DirectSstpThroughLayer"];
  const double bareRate = reporter.rates["BM_DirectSstpBareSockets"];
  if (layerRate > 0 && bareRate > 0)
    std::printf("\nDirect SSTP round trips: layer %.0f/s, bare sockets %.0f/s, ratio %.1f %% (goal: at least 50 %%)\n", layerRate, bareRate,
                100.0 * layerRate / bareRate);

  viewerBlock().close();
  stop(layer);
  stop(bare);
  QDir(QString::fromLocal8Bit(folder)).removeRecursively();
  return 0;
}
