/*
 * Shared setup for the player tests. SetUp points the suite folder at a temporary home and writes
 * FMO entries naming both in-process mascot windows. It also installs a manual clock and routes
 * message boxes into a list, answering each with its default. TearDown removes the clock and box
 * handler and closes all media. Tests move song time with at() and inspect what each mascot
 * received.
 */
#pragma once
// What the player's tests share: two mascot windows announced in the FMO block, a manual
// clock, a temporary home, the song player that sends to them, and a short tone to play.
#include "melodane/mdl_setting.h"
#include "melodane/song_player.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/media_command.h"
#include "platform/platform_support.h"
#include "platform/suite_folder.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"
#include "shared/message_box.h"
#include "shared/sstp_text.h"
#include "test_support.h"

#include <QDataStream>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace melodane_testing {

// A mascot program's window in this process: it keeps every request it receives.
struct Mascot {
  Mascot()
      : endpoint([this](const platform::WindowMessage& m) -> int64_t {
          received.push_back(platform::fromCp932(m.payload));
          return 1;
        }) {}
  platform::WindowEndpoint endpoint;
  std::vector<QString> received;
};

inline void writeBlock(const QByteArray& text) {
  // Opens the shared block, creating it if absent, and overwrites it from offset 0 with the given
  // entry text.
  platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  ASSERT_TRUE(b.isOpen());
  ASSERT_TRUE(b.write(0, fmoText::encodeBytes(text)));
}

// One entry is three CRLF-terminated lines with key and value split by \x01, for example id "kiri"
// gives a "kiri.hwnd" line holding the window handle; the result is CP932, as the block holds it.
inline QByteArray entryLines(const QString& id, int hwnd, const QString& name, const QString& kero) {
  return platform::toCp932(id + ".hwnd\x01" + QString::number(hwnd) + "\r\n" + id + ".name\x01" + name + "\r\n" + id + ".keroname\x01" + kero +
                           "\r\n");
}

// The colon is appended to the header name before lookup.
inline QString header(const QString& request, const char* name) { return mdlSSTP::GetHeaderValue(request, QLatin1String(name) + u':'); }
inline QString firstLine(const QString& request) { return request.section(QStringLiteral("\r\n"), 0, 0); }

inline QByteArray waveFile(int ms) {
  const int rate = 8000;
  // 8000 samples per second, mono 16-bit: 1500 ms gives 12000 samples and 24000 data bytes.
  const quint32 samples = rate * ms / 1000;
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
  // data bytes.
  s << quint32(36 + samples * 2);
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
  s.writeRawData("data", 4);
  s << quint32(samples * 2);
  for (quint32 i = 0; i < samples; ++i) s << qint16(5000 * std::sin(i * 0.2));
  return out;
}

// Lines at 1, 2, 2.5 and 20 s. The \G tag sends the second line to the もち子 window, and the 20 s
// line makes the a-cappella song 30000 ms long in the tests.
inline const QString kLyrics = QStringLiteral(
    "@TITLE=テストの歌\n"
    "[00:01]一行目\n"
    "[00:02]\\G[もち子,だいふく]二行目\\s[5]\n"
    "[00:02.50]三行目\n"
    "[00:20]最後\n");

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setSuiteFolder(home.path());
    mdlSetting::SetFolders({});
    writeBlock(entryLines("kiri", kiri.endpoint.handle(), "霧島キリ", "ぽこ") + entryLines("mochi", mochi.endpoint.handle(), "もち子", "だいふく"));
    // Starts the clock at the same value as `start`, so at(ms) measures from the moment SetUp
    // installed it.
    clock.tick = 100000;
    platform::setClock(&clock);
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes << r.text;
      return r.defaultAnswer;
    });
  }
  void TearDown() override {
    platform::setClock(nullptr);
    suiteBox::setHandler({});
    platform::mediaCommand(QStringLiteral("close all"));
  }
  // Moves the manual clock to `ms` after the start and lets the player's timer run once.
  void at(int32_t ms) {
    // Relative to `start`, which tests move after a seek so that `ms` keeps meaning the song
    // position.
    clock.tick = start + static_cast<uint32_t>(ms);
    player.timerMain_Timer();
  }
  size_t sends() {
    size_t n = 0;
    // Counts SEND requests to both mascots; EXECUTE requests such as the quiet command are left
    // out.
    for (const QString& r : all()) n += firstLine(r).startsWith(QStringLiteral("SEND")) ? 1 : 0;
    return n;
  }
  std::vector<QString> all() {
    std::vector<QString> out = kiri.received;
    out.insert(out.end(), mochi.received.begin(), mochi.received.end());
    return out;
  }

  // Members are built in declaration order and destroyed in reverse, so the runtime folder and
  // home exist before the mascot endpoints and the player and outlive them.
  platform_testing::RuntimeDir runtime;
  testing_support::TempHome home;
  platform::ManualClock clock;
  uint32_t start = 100000;
  Mascot kiri, mochi;
  QStringList boxes;
  SongPlayer player;
};

}  // namespace melodane_testing
