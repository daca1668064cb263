// Requests per second through Ferrund: TCP clients send SEND requests, one connection after
// another, to the receiver window running in a child process; it answers each and relays it as
// Direct SSTP to a test window (another child) found in the FMO. Beside it, in the same run, the
// Direct SSTP rate of the platform layer to that same window, the relay on three ports at once,
// and HTTP posts that wait for the test window's response. Ferrund's processor time is asked
// of the child before and after each single-client run.
//
// The children are this same program started with --target or --relay PORT PORT PORT.
#include <benchmark/benchmark.h>

#include "bench/transport_bench.h"
#include "ferrund/frm_receiver.h"
#include "platform/fmo_block.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>

#include <atomic>
#include <map>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using namespace transport_bench;

const QByteArray kRequest =
    "SEND SSTP/1.4\r\nSender: bench\r\nIfGhost: さくら,うにゅう\r\nScript: \\h\\s[0]こんにちは、ベンチマークです。\\e\r\nCharset: UTF-8\r\n\r\n";

platform::WindowHandle g_target = 0;
int g_ports[3] = {};

long long processorTimeUs() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  return static_cast<long long>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000000 + use.ru_utime.tv_usec + use.ru_stime.tv_usec;
}

// Ends the child's event loop when the parent closes its standard input; each line the parent
// writes asks for the processor time used so far.
void quitWithInput(QSocketNotifier& input) {
  QObject::connect(&input, &QSocketNotifier::activated, [] {
    char buf[64];
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n <= 0) {
      QCoreApplication::quit();
      return;
    }
    for (ssize_t k = 0; k < n; ++k) {
      if (buf[k] != '\n') continue;
      std::printf("%lld\n", processorTimeUs());
      std::fflush(stdout);
    }
  });
}

// --- the children -----------------------------------------------------------------------------

int runTarget(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  long received = 0;
  platform::WindowHandle own = 0;
  platform::WindowEndpoint endpoint([&](const platform::WindowMessage& m) -> int64_t {
    if (m.kind != platform::MessageKind::CopyData || m.dwData != 9801) return 1;
    ++received;
    // EXECUTE is answered as a viewer answers it, at the window the request names.
    if (m.payload.startsWith("EXECUTE")) {
      const qsizetype at = m.payload.indexOf("\r\nHWnd: ");
      if (at >= 0) {
        const int32_t to = m.payload.mid(at + 8, m.payload.indexOf("\r\n", at + 8) - at - 8).toInt();
        platform::sendCopyDataHolding(to, own, 9801, QByteArray("SSTP/1.4 200 OK\r\nbench\r\n\r\n\0", 27), 100);
      }
    }
    return 1;
  });
  own = endpoint.handle();
  if (!endpoint.isOpen()) return 1;
  std::printf("%d\n", endpoint.handle());
  std::fflush(stdout);
  QSocketNotifier input(0, QSocketNotifier::Read);
  quitWithInput(input);
  const int code = app.exec();
  std::printf("%ld\n", received);
  std::fflush(stdout);
  return code;
}

int runRelay(int argc, char** argv) {
  QApplication app(argc, argv);
  frmReceiver form;
  for (int i = 0; i < 3; ++i) form.ChangePort(i, QString::fromLatin1(argv[2 + i]));
  form.SetBox(2, mdlRelay::ListenerBox::On);
  if (!form.Form_Load() || form.RelayTargetHandle() == 0) return 1;
  for (int i = 0; i < 3; ++i)
    if (!form.Listening(i)) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  QSocketNotifier input(0, QSocketNotifier::Read);
  quitWithInput(input);
  const int code = app.exec();
  // The processor time the relay took, for the cost of one request.
  std::printf("%lld\n", processorTimeUs());
  std::fflush(stdout);
  return code;
}

// --- the clients ------------------------------------------------------------------------------

// Writes `request` over a fresh connection and reads until the peer closes; nothing when the
// connection or the write failed.
std::optional<std::string> exchange(int port, const QByteArray& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && writeExact(fd, request.constData(), request.size());
  std::string reply;
  char buf[512];
  while (ok) {
    const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    reply.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return reply;
}

// One request; true when the whole 200 reply came before the close.
bool tcpRequest(int port) {
  const std::optional<std::string> reply = exchange(port, kRequest);
  return reply && *reply == "SSTP/1.4 200 OK\r\n\r\n";
}

const QByteArray kHttpBody = "EXECUTE SSTP/1.4\r\nSender: bench\r\nCommand: GetName\r\nCharset: UTF-8\r\n\r\n";
const QByteArray kHttpRequest = "POST /api/sstp/v1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: " +
                                QByteArray::number(kHttpBody.size()) + "\r\n\r\n" + kHttpBody;

// One HTTP post; true when the test window's response came as the body.
bool httpRequest(int port) {
  const std::optional<std::string> reply = exchange(port, kHttpRequest);
  return reply && reply->rfind("HTTP/1.1 200 OK\r\n", 0) == 0 && reply->find("\r\n\r\nSSTP/1.4 200 OK\r\nbench\r\n") != std::string::npos;
}

std::atomic<long> g_relayed{0};
std::atomic<long> g_throughFerrund{0};
Child* g_relay = nullptr;
std::map<std::string, std::pair<long long, long>> g_cpu;  // run name -> processor time, requests

long long relayProcessorTimeUs() {
  if (!g_relay) return 0;
  // A pipe, where send() does not work.
  if (::write(g_relay->input, "\n", 1) != 1) return 0;
  return std::atoll(readLine(g_relay->output).c_str());
}

void BM_RelayOnePort(benchmark::State& state) {
  const long long before = relayProcessorTimeUs();
  for (auto _ : state) {
    if (!tcpRequest(g_ports[0])) {
      state.SkipWithError("no reply");
      break;
    }
  }
  auto& cpu = g_cpu["tcp"];
  cpu.first += relayProcessorTimeUs() - before;
  cpu.second += state.iterations();
  g_relayed += state.iterations();
  g_throughFerrund += state.iterations();
  state.counters[kRateCounter] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelayOnePort)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// Three clients at once, each on a port of its own; the rates of the threads add up.
void BM_RelayThreePorts(benchmark::State& state) {
  const int port = g_ports[state.thread_index() % 3];
  for (auto _ : state) {
    if (!tcpRequest(port)) {
      state.SkipWithError("no reply");
      break;
    }
  }
  g_relayed += state.iterations();
  g_throughFerrund += state.iterations();
  state.counters[kRateCounter] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RelayThreePorts)->Threads(3)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// HTTP posts of EXECUTE GetName: the test window's response comes back as the body.
void BM_HttpOnePort(benchmark::State& state) {
  const long long before = relayProcessorTimeUs();
  for (auto _ : state) {
    if (!httpRequest(g_ports[0])) {
      state.SkipWithError("no response");
      break;
    }
  }
  auto& cpu = g_cpu["http"];
  cpu.first += relayProcessorTimeUs() - before;
  cpu.second += state.iterations();
  g_relayed += state.iterations();
  g_throughFerrund += state.iterations();
  state.counters[kRateCounter] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HttpOnePort)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// The platform layer alone: the relayed request sent straight to the same window.
void BM_DirectSstpToTarget(benchmark::State& state) {
  platform::WindowEndpoint own;
  const QByteArray relayed = "SEND SSTP/1.4\r\nSender: [-bench-]\r\nIfGhost: さくら,うにゅう\r\nScript: \\h\\s[0]こんにちは、ベンチマークです。\\e\r\nHWnd: " +
                             QByteArray::number(own.handle()) + "\r\nCharset: UTF-8\r\n\r\n";
  for (auto _ : state) {
    if (!platform::sendCopyData(g_target, own.handle(), 9801, relayed)) {
      state.SkipWithError("send failed");
      break;
    }
  }
  g_relayed += state.iterations();
  state.counters[kRateCounter] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectSstpToTarget)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--target") == 0) return runTarget(argc, argv);
  if (argc > 4 && std::strcmp(argv[1], "--relay") == 0) return runRelay(argc, argv);

  char folder[] = "/tmp/bench-ferrund-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QCoreApplication app(argc, argv);
  Child target = spawnSelf({"--target"});
  g_target = std::atoi(readLine(target.output).c_str());
  if (g_target <= 0) {
    std::fprintf(stderr, "the test window did not start\n");
    return 1;
  }
  platform::FmoBlock block = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  block.write(0, fmoText::encode(fmoText::entryLines(QStringLiteral("PELORIN-bench"), g_target, QStringLiteral("さくら"), QStringLiteral("うにゅう"))));
  for (int& p : g_ports) p = freePort();
  Child relay = spawnSelf({"--relay", std::to_string(g_ports[0]), std::to_string(g_ports[1]), std::to_string(g_ports[2])});
  if (readLine(relay.output) != "ready") {
    std::fprintf(stderr, "ferrund did not start\n");
    return 1;
  }
  g_relay = &relay;

  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double one = reporter.rates["BM_RelayOnePort"];
  const double three = reporter.rates["BM_RelayThreePorts/real_time/threads:3"] > 0 ? reporter.rates["BM_RelayThreePorts/real_time/threads:3"]
                                                                                   : reporter.rates["BM_RelayThreePorts"];
  const double direct = reporter.rates["BM_DirectSstpToTarget"];
  const double http = reporter.rates["BM_HttpOnePort"];

  g_relay = nullptr;
  ::close(relay.input);
  relay.input = -1;
  const long long relayCpuUs = std::atoll(readLine(relay.output).c_str());
  stop(relay);
  ::close(target.input);
  target.input = -1;
  const long received = std::atol(readLine(target.output).c_str());
  stop(target);
  block.close();
  QDir(QString::fromLocal8Bit(folder)).removeRecursively();

  std::printf("\nrequests/s: relayed on one port %.0f, on three ports %.0f, Direct SSTP of the platform layer %.0f\n", one, three, direct);
  if (one > 0 && direct > 0) std::printf("relayed / direct: %.1f %% (goal: at least 50 %%)\n", 100.0 * one / direct);
  if (one > 0 && three > 0) std::printf("three ports / one port: %.2f (goal: at least 2)\n", three / one);
  std::printf("HTTP posts answered with the window's response: %.0f/s (%.1f %% of direct)\n", http, direct > 0 ? 100.0 * http / direct : 0.0);
  for (const auto& [what, cpu] : g_cpu)
    if (cpu.second > 0)
      std::printf("ferrund's processor time per %s request: %.1f us (goal for tcp: at most 60 us)\n", what.c_str(),
                  static_cast<double>(cpu.first) / static_cast<double>(cpu.second));
  if (g_throughFerrund > 0)
    std::printf("ferrund's processor time: %.0f us per request of every run (start-up included)\n", static_cast<double>(relayCpuUs) / g_throughFerrund);
  std::printf("the test window received %ld of %ld requests\n", received, g_relayed.load());
  for (const auto& [name, rate] : reporter.rates) std::printf("  %s: %.0f/s\n", name.c_str(), rate);
  return 0;
}
