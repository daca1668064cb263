// A second process for the platform tests. It reports on standard output, one line per event,
// and ends when its standard input closes (or when killed).
//
//   serve [--count N] [--nested N] [--sleep-ms MS] [--frame-limit MS]
//       opens N endpoints and prints "handles H1 H2 ...". For every message it prints a line:
//         copy <endpoint> <sender> <dwData> <size> <first 40 bytes>
//         registered <endpoint> <name> <wParam>
//         plain <endpoint> <msg> <wParam> <lParam>
//       A copy-data handler sends N nested copy-data messages "nested-i:<payload>" back to the
//       sender window (printing "nested-result i <result or none>") and returns the payload
//       size; a plain message returns wParam + lParam and, when msg is 1234, first sends a
//       plain message (4321, 7, 8) to the window in wParam and prints its result.
//   lock NAME [HOLD_MS]       takes the named mutex (prints "locked"/"busy"/"failed"); with
//                             HOLD_MS lets go after that time and prints "released"
//   hold-block NAME           opens or creates the FMO block and prints "held"
//   write-block NAME TEXT     opens or creates the block, writes TEXT at byte 4 and NUL after it
//   read-block NAME           prints "text <text at byte 4>" or "missing"
// Blocks are empty as block_rule.h says.
#include "block_rule.h"
#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "platform/window_endpoint.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Ends the program when standard input closes.
void quitOnStdinClose() {
  auto* n = new QSocketNotifier(0, QSocketNotifier::Read);
  QObject::connect(n, &QSocketNotifier::activated, [n] {
    char buf[256];
    if (::read(0, buf, sizeof buf) <= 0) {
      n->setEnabled(false);
      QCoreApplication::quit();
    }
  });
}

int optionValue(const QStringList& args, const QString& name, int fallback) {
  const qsizetype i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

int serve(const QStringList& args) {
  const int count = optionValue(args, QStringLiteral("--count"), 1);
  const int nested = optionValue(args, QStringLiteral("--nested"), 0);
  const int sleepMs = optionValue(args, QStringLiteral("--sleep-ms"), 0);
  platform::setMessageLimits(0, optionValue(args, QStringLiteral("--frame-limit"), 0));
  std::vector<std::unique_ptr<platform::WindowEndpoint>> endpoints;
  QByteArray line = "handles";
  for (int i = 0; i < count; ++i) {
    auto ep = std::make_unique<platform::WindowEndpoint>();
    if (!ep->isOpen()) {
      say("failed " + ep->error().toUtf8());
      return 1;
    }
    const platform::WindowHandle self = ep->handle();
    ep->setHandler([self, nested, sleepMs](const platform::WindowMessage& m) -> int64_t {
      if (sleepMs > 0) ::usleep(static_cast<useconds_t>(sleepMs) * 1000);
      switch (m.kind) {
        case platform::MessageKind::CopyData: {
          say("copy " + QByteArray::number(self) + ' ' + QByteArray::number(m.wParam) + ' ' + QByteArray::number(m.dwData) + ' ' +
              QByteArray::number(m.payload.size()) + ' ' + m.payload.left(40));
          for (int k = 1; k <= nested; ++k) {
            const auto r = platform::sendCopyData(m.wParam, self, 9801, "nested-" + QByteArray::number(k) + ':' + m.payload.left(40));
            say("nested-result " + QByteArray::number(k) + ' ' + (r ? QByteArray::number(*r) : QByteArray("none")));
          }
          return m.payload.size();
        }
        case platform::MessageKind::Registered:
          say("registered " + QByteArray::number(self) + ' ' + m.payload + ' ' + QByteArray::number(m.wParam));
          return 0;
        case platform::MessageKind::Plain:
          say("plain " + QByteArray::number(self) + ' ' + QByteArray::number(m.msg) + ' ' + QByteArray::number(m.wParam) + ' ' +
              QByteArray::number(m.lParam));
          if (m.msg == 1234) {
            const auto r = platform::sendWindowMessage(m.wParam, platform::plainMessage(4321, 7, 8));
            say("inner-result " + (r ? QByteArray::number(*r) : QByteArray("none")));
          }
          return static_cast<int64_t>(m.wParam) + m.lParam;
      }
      return 0;
    });
    line += ' ' + QByteArray::number(self);
    endpoints.push_back(std::move(ep));
  }
  say(line);
  quitOnStdinClose();
  return QCoreApplication::exec();
}

int lock(const QStringList& args) {
  if (args.size() < 3) return 2;
  platform::NamedMutex m = platform::NamedMutex::lock(args[2], 0);
  say(m.isLocked() ? "locked" : m.state() == platform::MutexState::Busy ? "busy" : "failed");
  if (args.size() > 3) {
    QTimer::singleShot(args[3].toInt(), [&m] {
      m.unlock();
      say("released");
    });
  }
  quitOnStdinClose();
  return QCoreApplication::exec();
}

int holdBlock(const QStringList& args, const QByteArray& text, bool write) {
  if (args.size() < 3) return 2;
  QString error;
  platform::FmoBlock b = platform::FmoBlock::open(args[2], platform::FmoBlock::Open::OrCreate, platform_testing::emptyText, &error);
  if (!b.isOpen()) {
    say("failed " + error.toUtf8());
    return 1;
  }
  if (write) b.write(platform_testing::kTextAt, text + '\0');
  say(write ? "written" : "held");
  quitOnStdinClose();
  return QCoreApplication::exec();
}

int readBlock(const QStringList& args) {
  if (args.size() < 3) return 2;
  const auto bytes = platform::readFmoBlock(args[2], platform_testing::emptyText);
  if (!bytes) {
    say("missing");
    return 0;
  }
  say("text " + QByteArray(bytes->constData() + platform_testing::kTextAt));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString command = args.value(1);
  if (command == QLatin1String("serve")) return serve(args);
  if (command == QLatin1String("lock")) return lock(args);
  if (command == QLatin1String("hold-block")) return holdBlock(args, {}, false);
  if (command == QLatin1String("write-block")) return holdBlock(args, args.value(3).toUtf8(), true);
  if (command == QLatin1String("read-block")) return readBlock(args);
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
