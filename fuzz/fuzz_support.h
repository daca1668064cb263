#pragma once
// What the file-reading targets share: one temporary home for the whole run, the input written
// there as a file (bytes as they came, so that the readers meet every code page 932 oddity),
// and a loud stop when an invariant breaks.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// Control characters written out as <xx>, so that a detail prints whole.
inline QString visible(const QString& s) {
  QString out;
  for (QChar c : s)
    out += c.unicode() < 0x20 ? QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
  return out;
}

[[noreturn]] inline void fail(const char* what, const QString& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s\n%s\n", what, qPrintable(visible(detail)));
  std::abort();
}

inline void check(bool holds, const char* what, const QString& detail = {}) {
  if (!holds) fail(what, detail);
}

// The application object and the home folder, made once; the folder ends in "/".
inline QString home(int* argc = nullptr, char*** argv = nullptr) {
  static int fallbackArgc = 1;
  static char name[] = "fuzz";
  static char* fallbackArgv[] = {name, nullptr};
  static QCoreApplication app(argc ? *argc : fallbackArgc, argv ? *argv : fallbackArgv);
  // In memory where there is such a folder: every save syncs its file, which on a disk would
  // slow the fuzzer down to a few inputs a second.
  static QTemporaryDir dir((QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
                           QStringLiteral("/pelorin-fuzz-XXXXXX"));
  if (!dir.isValid()) fail("no temporary folder");
  return dir.path() + QLatin1Char('/');
}

// Writes the bytes to `name` in the home folder, replacing what the last input left there.
inline QString writeInput(const QString& name, const uint8_t* data, size_t size) {
  const QString path = home() + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("cannot write the input file", path);
  if (size && f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
    fail("cannot write the input file", path);
  return path;
}

// Copies a fixture into the home folder (making its folders), once at start-up.
inline void copyFixture(const QString& relative, const QString& to) {
  const QString target = home() + to;
  QDir().mkpath(target.left(target.lastIndexOf(QLatin1Char('/'))));
  QFile::remove(target);
  if (!QFile::copy(QStringLiteral(FUZZ_FIXTURES_DIR "/") + relative, target)) fail("cannot copy a fixture", relative);
}

}  // namespace fuzzing
