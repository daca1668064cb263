#pragma once
// What the transport benchmarks share: the Direct SSTP exchange written directly on Unix sockets
// (a fresh connection per message, no framing, no event loop), which is the limit of the design;
// the child processes that serve the other side; and a reporter that keeps the rates.
//
// The bare server runs in a child process: the benchmark program started with --bare-server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace transport_bench {

// A 1 KB request whose handler sends a nested 50-byte message back to the sender before it
// replies, as a viewer answers a client.
inline constexpr int kRequestBytes = 1024;
inline constexpr int kNestedBytes = 50;
inline constexpr const char* kRateCounter = "round_trips/s";

inline sockaddr_un addressOf(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1));
  return addr;
}

inline bool writeExact(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

inline bool readExact(int fd, char* p, size_t n) {
  while (n > 0) {
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

inline int listenAt(const std::string& path) {
  ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un addr = addressOf(path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0) return -1;
  return fd;
}

inline int connectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un addr = addressOf(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// --- the bare exchange ------------------------------------------------------------------------

inline std::string bareServerPath(const std::string& folder) { return folder + "/bare-server.sock"; }
inline std::string bareClientPath(const std::string& folder) { return folder + "/bare-client.sock"; }

// The receiving side; says "ready" on its standard output and ends when its input closes.
inline int runBareServer(const std::string& folder) {
  const std::string serverPath = bareServerPath(folder);
  const std::string clientPath = bareClientPath(folder);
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

// The sending side, as a benchmark body against the server in `folder`.
inline void runBareExchange(benchmark::State& state, const std::string& folder) {
  const int own = listenAt(bareClientPath(folder));
  if (own < 0) {
    state.SkipWithError("no listening socket");
    return;
  }
  const std::string serverPath = bareServerPath(folder);
  const std::string request(kRequestBytes, 'q');
  const int64_t ackValue = 1;
  char nested[kNestedBytes];
  int64_t result = 0;
  for (auto _ : state) {
    const int fd = connectTo(serverPath);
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

// --- reporting --------------------------------------------------------------------------------

// Keeps each benchmark's rate counter so that ratios can be told at the end.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // With repetitions, the mean stands for them.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      auto it = r.counters.find(kRateCounter);
      if (it != r.counters.end() && !r.error_occurred) rates[r.run_name.function_name] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

// --- child processes --------------------------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int input = -1;   // its standard input; closing it ends a child that reads it
  int output = -1;  // its standard output
};

// Starts `program` with `args` and this process's environment.
inline Child spawnProgram(const std::string& program, const std::vector<std::string>& args) {
  Child c;
  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return c;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  std::vector<char*> argv;
  std::string self = program;
  argv.push_back(self.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  c.input = toChild[1];
  c.output = fromChild[0];
  return c;
}

inline std::string thisProgram() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("/proc/self/exe");
}

// This same program, started again with `args`.
inline Child spawnSelf(const std::vector<std::string>& args) { return spawnProgram(thisProgram(), args); }

inline std::string readLine(int fd) {
  std::string line;
  char ch;
  while (::read(fd, &ch, 1) == 1 && ch != '\n') line += ch;
  return line;
}

// Closes the child's input (and, with `terminate`, sends it SIGTERM), then waits for its end.
inline void stop(Child& c, bool terminate = false) {
  if (c.pid <= 0) return;
  if (terminate) ::kill(c.pid, SIGTERM);
  ::close(c.input);
  ::close(c.output);
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  c.pid = -1;
}

}  // namespace transport_bench
