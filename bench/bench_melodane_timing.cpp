// How late the lyric lines reach a mascot program: a lyrics file with a line every 250 ms for
// 60 s is played by the player engine (no window), a-cappella and then against a WAV file of the
// same length, and a receiving window in a second process notes when each SEND arrives. Lateness
// is the playback position at arrival (estimated from the player's own ticks) minus the line's time.
//
//   bench_melodane_timing [seconds]     (60 by default)
#include "melodane/song_player.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/media_command.h"
#include "platform/suite_folder.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"
#include "shared/sstp_client.h"
#include "shared/sstp_text.h"
#include "shared/textfile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <fcntl.h>
#include <unistd.h>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kStepMs = 250;

// The receiving window: serves until its pipe closes, then writes "tick script-number" lines.
int runReceiver(int handleOut, int stopIn, const char* logPath) {
  int argc = 1;
  char name[] = "receiver";
  char* argv[] = {name, nullptr};
  // The receiver builds its own application object. The parent creates its object only after the
  // fork, so the child holds no copy of it.
  QCoreApplication app(argc, argv);
  QFile log(QString::fromLocal8Bit(logPath));
  if (!log.open(QIODevice::WriteOnly)) return 1;
  // The arrival tick is read before the payload is decoded, so decoding time does not count as
  // lateness. For a Script header of "#12\e" the number logged is "12". A SEND without '#' is
  // logged as 0, and play() skips those entries.
  platform::WindowEndpoint endpoint([&](const platform::WindowMessage& m) -> int64_t {
    const uint32_t at = platform::clock().tickMs();
    const QString request = platform::fromCp932(m.payload);
    if (request.startsWith(QStringLiteral("SEND"))) {
      const QString script = mdlSSTP::GetHeaderValue(request, QStringLiteral("Script:"));
      const qsizetype hash = script.indexOf(u'#');
      const QString n = hash < 0 ? QStringLiteral("0") : script.mid(hash + 1).section(u'\\', 0, 0);
      // Each entry is flushed as it is written because the parent reads the file while this
      // process is still running.
      log.write(QByteArray::number(at) + ' ' + n.toLatin1() + '\n');
      log.flush();
    }
    return 1;
  });
  const int32_t h = endpoint.handle();
  // The parent blocks until these four bytes arrive, so nothing is played before the receiving
  // endpoint exists.
  if (::write(handleOut, &h, sizeof h) != sizeof h) return 1;
  ::close(handleOut);
  ::fcntl(stopIn, F_SETFL, ::fcntl(stopIn, F_GETFL) | O_NONBLOCK);
  // The stop pipe is non-blocking, so read() fails while the parent still holds the write end. It
  // returns 0 only once that end is closed, and it is checked every 50 ms.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    char c;
    if (::read(stopIn, &c, 1) == 0) app.quit();  // the parent closed its end
  });
  poll.start(50);
  return app.exec();
}

// Publishes one entry named "bench" with the receiver's handle in the shared "Sakura" block. The
// names match what play() passes to SetGhost.
void writeBlock(int32_t hwnd) {
  platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  b.write(0, fmoText::encode(QStringLiteral("bench.hwnd\x01%1\r\nbench.name\x01bench\r\nbench.keroname\x01kero\r\n").arg(hwnd)));
}

// Returns an 8 kHz, mono, 16-bit PCM WAV. For 60500 ms that is 484000 samples and a data chunk of
// 968000 bytes. The RIFF size is 36 + 968000, the 44-byte header less the first 8 bytes.
QByteArray waveFile(int ms) {
  const int rate = 8000;
  const quint32 samples = quint32(int64_t(rate) * ms / 1000);
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  s << quint32(36 + samples * 2);
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
  s.writeRawData("data", 4);
  s << quint32(samples * 2);
  // A sine tone of amplitude 3000, advancing 0.3 radians per sample.
  for (quint32 i = 0; i < samples; ++i) s << qint16(3000 * std::sin(i * 0.3));
  return out;
}

// Lateness in ms. earliest is negative when a line arrives before its time, and worstLine is the
// lyric number of the latest arrival.
struct Figures {
  size_t lines = 0;
  double median = 0, p95 = 0, worst = 0, earliest = 0;
  size_t over50 = 0;
  int worstLine = 0;
};

// The log file is shared by every run, so only what was appended after its current size belongs to
// this run.
Figures play(const QString& song, int seconds, const QString& logPath) {
  const qint64 logStart = QFileInfo(logPath).size();
  SongPlayer player;
  // Appended in time order, which keeps the list sorted by system tick for the search below.
  std::vector<std::pair<uint32_t, int32_t>> ticks;  // (system tick, playback position) as each timer run reads it
  QObject::connect(&player, &SongPlayer::positionChanged, [&](int32_t position) { ticks.emplace_back(platform::clock().tickMs(), position); });
  mdlSstpClient::ReadFMOEntries();
  player.SetGhost(QStringLiteral("bench,kero"));
  player.LoadSong(song);
  player.Play();
  QElapsedTimer guard;
  guard.start();
  while (player.Playing() && guard.elapsed() < (seconds + 20) * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  player.Close();
  QCoreApplication::processEvents();

  QFile log(logPath);
  log.open(QIODevice::ReadOnly);
  log.seek(logStart);
  std::vector<double> late;
  std::vector<int> lineOf;
  for (const QByteArray& line : log.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 2) continue;
    const uint32_t at = parts[0].toUInt();
    const int n = parts[1].toInt();
    if (n <= 0) continue;  // the reset entry
    // The last tick at or before the arrival, moved on at the rate of the clock.
    auto it = std::upper_bound(ticks.begin(), ticks.end(), at, [](uint32_t a, const auto& t) { return a < t.first; });
    // Arrivals before the first recorded tick have no position to estimate from, so they are
    // dropped.
    if (it == ticks.begin()) continue;
    --it;
    // The unsigned difference cannot wrap because the chosen tick is at or before the arrival.
    const double position = it->second + double(at - it->first);
    late.push_back(position - double(n) * kStepMs);
    lineOf.push_back(n);
  }
  Figures f;
  for (size_t i = 0; i < late.size(); ++i) {
    if (late[i] > 50) ++f.over50;
    // The worstLine == 0 test makes the first entry set the worst value even when it is negative.
    if (f.worstLine == 0 || late[i] > f.worst) {
      f.worst = late[i];
      f.worstLine = lineOf[i];
    }
  }
  f.lines = late.size();
  if (late.empty()) return f;
  std::sort(late.begin(), late.end());
  // For an even count this takes the upper middle: with 240 lines it is index 120.
  f.median = late[late.size() / 2];
  // 240 × 95 / 100 gives index 228. The min keeps the index inside a very short list, where a
  // single line gives index 0.
  f.p95 = late[std::min(late.size() - 1, late.size() * 95 / 100)];
  f.worst = late.back();
  f.earliest = late.front();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs are at least 2 seconds long; a non-numeric argument gives 0 from atoi and so 2.
  const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
  QTemporaryDir runtime;
  // Set before the fork so both processes inherit it and use the same temporary directory for
  // their endpoints.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  const QByteArray logPath = QFile::encodeName(runtime.path() + QStringLiteral("/arrivals.txt"));

  // The handle pipe carries the receiver's handle to the parent. Closing the stop pipe's write end
  // tells the receiver to quit.
  int handlePipe[2], stopPipe[2];
  if (::pipe(handlePipe) != 0 || ::pipe(stopPipe) != 0) return 1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(handlePipe[0]);
    ::close(stopPipe[1]);
    ::_exit(runReceiver(handlePipe[1], stopPipe[0], logPath.constData()));
  }
  ::close(handlePipe[1]);
  ::close(stopPipe[0]);
  int32_t receiver = 0;
  if (::read(handlePipe[0], &receiver, sizeof receiver) != sizeof receiver) return 1;

  QCoreApplication app(argc, argv);
  QTemporaryDir home;
  platform::setSuiteFolder(home.path() + u'/');
  writeBlock(receiver);

  QString lyrics = QStringLiteral("@TITLE=timing\r\n");
  for (int n = 1; n * kStepMs <= seconds * 1000; ++n)
    lyrics += QStringLiteral("[%1:%2.%3]#%4\r\n")
                  .arg(n * kStepMs / 60000, 2, 10, QLatin1Char('0'))
                  .arg(n * kStepMs / 1000 % 60, 2, 10, QLatin1Char('0'))
                  .arg(n * kStepMs % 1000 / 10, 2, 10, QLatin1Char('0'))
                  .arg(n);
  const QString dir = home.path() + u'/';
  text::writeTextFile(dir + QStringLiteral("acappella.txt"), lyrics);
  // The audio runs 500 ms past the last lyric line, and the same lyrics are written beside it
  // under the same base name.
  text::writeBytesFile(dir + QStringLiteral("audio.wav"), waveFile(seconds * 1000 + 500));
  text::writeTextFile(dir + QStringLiteral("audio.txt"), lyrics);

  const QString log = QString::fromLocal8Bit(logPath);
  const auto report = [](const char* what, const Figures& f) {
    std::printf("%-11s lines %4zu  median %6.1f ms  p95 %6.1f ms  worst %6.1f ms (line %d)  over 50 ms: %zu  earliest %6.1f ms\n", what,
                f.lines, f.median, f.p95, f.worst, f.worstLine, f.over50, f.earliest);
  };
  // The two runs go one after the other and read their arrivals from the same log, each from its
  // own starting size.
  report("a-cappella", play(dir + QStringLiteral("acappella.txt"), seconds, log));
  report("audio (wav)", play(dir + QStringLiteral("audio.wav"), seconds, log));
  std::printf("goals: a-cappella median < 15 ms, worst < 50 ms; audio median < 30 ms\n");

  ::close(stopPipe[1]);
  // With the stop pipe's write end closed above, the receiver sees end of file and quits; waiting
  // reaps it.
  int status = 0;
  ::waitpid(child, &status, 0);
  return 0;
}
