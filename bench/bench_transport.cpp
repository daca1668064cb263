// Round trips of the Direct SSTP pattern between two processes: a synchronous copy-data send of
// a 1 KB request whose handler sends a nested 50-byte copy-data message back to the sender
// before it replies. Once through the window-message layer (endpoints, frames, event loop),
// once written directly on Unix sockets (a fresh connection per message, no framing, no event
// loop), which is the limit of the design. Also the time to read a full FMO block.
//
// The receiving sides run in child processes: this same program started with --layer-server
// or --bare-server.
#include <benchmark/benchmark.h>

#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "platform/window_endpoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRequestBytes = 1024;
constexpr int kNestedBytes = 50;
constexpr const char* kRateCounter = "round_trips/s";

platform::WindowHandle g_layerServer = 0;
std::string g_bareServerPath;
std::string g_bareClientPath;

sockaddr_un addressOf(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1));
  return addr;
}

bool writeExact(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool readExact(int fd, char* p, size_t n) {
  while (n > 0) {
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

int listenAt(const std::string& path) {
  ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un addr = addressOf(path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0) return -1;
  return fd;
}

int connectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un addr = addressOf(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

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

int runBareServer(const std::string& folder) {
  const std::string serverPath = folder + "/bare-server.sock";
  const std::string clientPath = folder + "/bare-client.sock";
  const int listenFd = listenAt(serverPath);
  if (listenFd < 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  char request[kRequestBytes];
  const std::string nested(kNestedBytes, 'n');
  const int64_t result = 1;
  char ack[8];
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {0, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      char buf[64];
      if (::read(0, buf, sizeof buf) <= 0) return 0;
    }
    if (!fds[0].revents) continue;
    const int conn = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) continue;
    if (readExact(conn, request, sizeof request)) {
      const int back = connectTo(clientPath);
      if (back >= 0) {
        writeExact(back, nested.data(), nested.size());
        readExact(back, ack, sizeof ack);
        ::close(back);
      }
      writeExact(conn, reinterpret_cast<const char*>(&result), sizeof result);
    }
    ::close(conn);
  }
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

void BM_DirectSstpBareSockets(benchmark::State& state) {
  const int own = listenAt(g_bareClientPath);
  if (own < 0) {
    state.SkipWithError("no listening socket");
    return;
  }
  const std::string request(kRequestBytes, 'q');
  const int64_t ackValue = 1;
  char nested[kNestedBytes];
  int64_t result = 0;
  for (auto _ : state) {
    const int fd = connectTo(g_bareServerPath);
    bool ok = fd >= 0 && writeExact(fd, request.data(), request.size());
    const int in = ok ? ::accept4(own, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ok = in >= 0 && readExact(in, nested, sizeof nested) && writeExact(in, reinterpret_cast<const char*>(&ackValue), sizeof ackValue);
    if (in >= 0) ::close(in);
    ok = ok && readExact(fd, reinterpret_cast<char*>(&result), sizeof result);
    if (fd >= 0) ::close(fd);
    if (!ok) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  ::close(own);
  state.counters[kRateCounter] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectSstpBareSockets)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

QByteArray fullBlockText() {
  QByteArray text;
  for (int i = 0; text.size() < platform::kFmoBlockSize - 4 - 64; ++i)
    text += "PELORIN-FileMapObject0001" + QByteArray::number(i).rightJustified(4, '0') + ".name\x01" "ghost\r\n";
  text.resize(platform::kFmoBlockSize - 4, 'x');
  return text;
}

// A viewer keeps the block open and full, as while it runs.
platform::FmoBlock& viewerBlock() {
  static platform::FmoBlock block = [] {
    platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate);
    b.write(4, fullBlockText());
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
    const auto bytes = platform::readFmoBlock(QStringLiteral("Sakura"));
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
    const auto bytes = platform::readFmoBlock(QStringLiteral("Sakura"));
    if (!lock.isLocked() || !bytes) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(bytes->constData());
  }
}
BENCHMARK(BM_ReadFmoBlockUnderMutex)->Unit(benchmark::kMicrosecond);

// Keeps the round-trip rates so that the ratio can be told at the end.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find(kRateCounter);
      if (it != r.counters.end() && !r.error_occurred) rates[r.run_name.function_name] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

struct Child {
  pid_t pid = -1;
  int input = -1;   // its standard input; closing it ends the child
  int output = -1;  // its standard output
};

Child spawnSelf(const std::vector<std::string>& args) {
  Child c;
  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return c;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  std::vector<char*> argv;
  std::string self = "/proc/self/exe";
  argv.push_back(self.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&c.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  c.input = toChild[1];
  c.output = fromChild[0];
  return c;
}

std::string readLine(int fd) {
  std::string line;
  char ch;
  while (::read(fd, &ch, 1) == 1 && ch != '\n') line += ch;
  return line;
}

void stop(Child& c) {
  if (c.pid <= 0) return;
  ::close(c.input);
  ::close(c.output);
  int status = 0;
  ::waitpid(c.pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--layer-server") == 0) return runLayerServer(argc, argv);
  if (argc > 2 && std::strcmp(argv[1], "--bare-server") == 0) return runBareServer(argv[2]);

  char folder[] = "/tmp/bench-transport-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  g_bareServerPath = std::string(folder) + "/bare-server.sock";
  g_bareClientPath = std::string(folder) + "/bare-client.sock";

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
