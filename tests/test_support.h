#pragma once
// Small helpers the tests share: temporary folders and file contents in code page 932.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A fresh folder that is removed after the test; `path()` ends in "/".
class TempHome {
 public:
  TempHome();
  QString path() const { return dir_.path() + QLatin1Char('/'); }
  QString file(const QString& name) const { return path() + name; }
  // Writes `text` in code page 932 (LF in it becomes CR LF) and returns the path.
  QString write(const QString& name, const QString& text) const;
  QString writeBytes(const QString& name, const QByteArray& bytes) const;
  QByteArray readBytes(const QString& name) const;
  // The file decoded from code page 932.
  QString read(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

QString fixture(const QString& relative);

// What a rerun of the running test printed and returned.
struct ChildRun {
  int exitCode = -1;
  QString output;
};

// True inside a rerun started by rerunThisTest.
bool inRerun();

// Runs the current test again in a new process of this test program with `changes` put into
// its environment (an empty value removes the variable): for what Qt reads only once, when
// the application starts, such as the language or the screen's scale.
ChildRun rerunThisTest(const QProcessEnvironment& changes);
QString outputPath(const QString& name);

}  // namespace testing_support
