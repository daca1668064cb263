#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/codepage.h"

namespace testing_support {

TempHome::TempHome() : dir_(QDir::tempPath() + QStringLiteral("/pelorin-test-XXXXXX")) {}

QString TempHome::write(const QString& name, const QString& text) const {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return writeBytes(name, platform::toCp932(t));
}

QString TempHome::writeBytes(const QString& name, const QByteArray& bytes) const {
  const QString p = file(name);
  QDir().mkpath(QFileInfo(p).absolutePath());
  QFile f(p);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return p;
}

QByteArray TempHome::readBytes(const QString& name) const {
  QFile f(file(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TempHome::read(const QString& name) const { return platform::fromCp932(readBytes(name)); }

QString fixture(const QString& relative) { return QStringLiteral(TEST_FIXTURES_DIR "/") + relative; }

QString outputPath(const QString& name) {
  QDir().mkpath(QStringLiteral(TEST_OUTPUT_DIR));
  return QStringLiteral(TEST_OUTPUT_DIR "/") + name;
}

}  // namespace testing_support
