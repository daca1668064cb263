// A stand-in mascot program for the sstp-send tests. It opens one window per ghost, announces
// them in an FMO block, and answers every copy-data message of SSTP like a mascot program: a
// response sent back to the window named by the request's "HWnd:" line.
//
//   sstp_test_mascot [--fmo NAME] [--ghost NAME,KERO]... [--status "409 Conflict"]
//                    [--body LINE] [--silent] [--later]
//
// It prints "ready H1 H2 ..." once the entries are published, then one line per message:
//   copy <window> <sender> <dwData> <payload in hex>
// --silent never answers; --later answers after the message was handled instead of inside it.
// It ends when its standard input closes.
#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

void say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

QString optionValue(const QStringList& args, const QString& name, const QString& fallback) {
  const qsizetype i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

QStringList optionValues(const QStringList& args, const QString& name) {
  QStringList out;
  for (qsizetype i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) out << args[i + 1];
  return out;
}

int32_t requestWindow(const QByteArray& payload) {
  const qsizetype at = payload.indexOf("\r\nHWnd:");
  if (at < 0) return 0;
  qsizetype p = at + 7;
  while (p < payload.size() && payload[p] == ' ') ++p;
  int64_t v = 0;
  while (p < payload.size() && payload[p] >= '0' && payload[p] <= '9' && v < INT32_MAX) v = v * 10 + (payload[p++] - '0');
  return v <= INT32_MAX ? static_cast<int32_t>(v) : 0;
}

bool publish(platform::FmoBlock& block, const QString& fmo, const QString& lines) {
  platform::NamedMutex lock = platform::NamedMutex::lock(platform::fmoMutexName(fmo));
  if (!lock.isLocked()) return false;
  block = platform::FmoBlock::open(fmo, platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  return block.isOpen() && block.write(0, fmoText::encode(fmoText::decode(block.bytes()) + lines));
}

// Takes our lines out again, as a mascot program does when it ends.
void withdraw(platform::FmoBlock& block, const QString& fmo, const QString& lines) {
  platform::NamedMutex lock = platform::NamedMutex::lock(platform::fmoMutexName(fmo));
  if (!lock.isLocked() || !block.isOpen()) return;
  block.write(0, fmoText::encode(fmoText::decode(block.bytes()).remove(lines)));
  block.close();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString fmo = optionValue(args, QStringLiteral("--fmo"), QStringLiteral("Sakura"));
  QStringList ghosts = optionValues(args, QStringLiteral("--ghost"));
  if (ghosts.isEmpty()) ghosts << QStringLiteral("テスト,うにゅう");
  const QByteArray status = optionValue(args, QStringLiteral("--status"), QStringLiteral("200 OK")).toUtf8();
  const QString body = optionValue(args, QStringLiteral("--body"), QString());
  const bool silent = args.contains(QStringLiteral("--silent"));
  const bool later = args.contains(QStringLiteral("--later"));

  std::vector<std::unique_ptr<platform::WindowEndpoint>> windows;
  QString lines;
  QByteArray ready = "ready";
  for (const QString& ghost : ghosts) {
    auto w = std::make_unique<platform::WindowEndpoint>();
    if (!w->isOpen()) {
      say("failed " + w->error().toUtf8());
      return 1;
    }
    const platform::WindowHandle self = w->handle();
    w->setHandler([=](const platform::WindowMessage& m) -> int64_t {
      if (m.kind != platform::MessageKind::CopyData) return 0;
      say("copy " + QByteArray::number(self) + ' ' + QByteArray::number(m.wParam) + ' ' + QByteArray::number(m.dwData) + ' ' +
          m.payload.toHex());
      const int32_t client = requestWindow(m.payload);
      if (silent || client == 0) return 1;
      QString response = QStringLiteral("SSTP/1.4 ") + QString::fromUtf8(status) + QStringLiteral("\r\n");
      if (!body.isEmpty()) response += body + QStringLiteral("\r\n");
      response += QStringLiteral("\r\n");
      const QByteArray bytes = platform::toCp932(response) + '\0';
      auto answer = [client, self, bytes] { platform::sendCopyData(client, self, 9801, bytes); };
      if (later)
        QTimer::singleShot(0, answer);
      else
        answer();
      return 1;
    });
    const QString id = QStringLiteral("TESTMASCOT-%1").arg(self);
    lines += fmoText::entryLines(id, self, ghost.section(QLatin1Char(','), 0, 0), ghost.section(QLatin1Char(','), 1));
    ready += ' ' + QByteArray::number(self);
    windows.push_back(std::move(w));
  }
  platform::FmoBlock block;
  if (!publish(block, fmo, lines)) {
    say("failed to publish");
    return 1;
  }
  say(ready);

  auto* stdinWatch = new QSocketNotifier(0, QSocketNotifier::Read, &app);
  QObject::connect(stdinWatch, &QSocketNotifier::activated, [stdinWatch] {
    char buf[256];
    if (::read(0, buf, sizeof buf) <= 0) {
      stdinWatch->setEnabled(false);
      QCoreApplication::quit();
    }
  });
  const int code = QCoreApplication::exec();
  withdraw(block, fmo, lines);
  return code;
}
