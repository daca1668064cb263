// The session start entry: written and removed under a scratch XDG_CONFIG_HOME, with its
// command line read back by a real shell and the entry checked by the desktop's own validator.
#include "pelorin/shell/xdg_autostart.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "pelorin/shell/frm_main.h"
#include "platform/suite_folder.h"
#include "test_support.h"

namespace {

// Points XDG_CONFIG_HOME at a scratch folder for one test.
class ScratchConfig {
 public:
  ScratchConfig() : old_(qgetenv("XDG_CONFIG_HOME")), had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
  }
  ~ScratchConfig() {
    if (had_) qputenv("XDG_CONFIG_HOME", old_);
    else qunsetenv("XDG_CONFIG_HOME");
  }
  QString entry() const { return dir_.file(QStringLiteral("autostart/pelorin.desktop")); }

 private:
  testing_support::TempHome dir_;
  QByteArray old_;
  bool had_;
};

QString execLine(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
    if (line.startsWith(QStringLiteral("Exec="))) return line.mid(5);
  return {};
}

// The words a launcher hands the program: the string escapes and "%%" undone, then the quoting
// read by a shell, whose double-quote rules are the entry's.
QStringList launchedWords(QString exec) {
  QString unescaped;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    if (exec[i] == u'\\' && i + 1 < exec.size() && exec[i + 1] == u'\\') ++i;
    else if (exec[i] == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%') ++i;
    unescaped += exec[i];
  }
  QProcess sh;
  sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("for a in ") + unescaped + QStringLiteral("; do printf '%s\\0' \"$a\"; done")});
  if (!sh.waitForFinished(10000) || sh.exitCode() != 0) return {QStringLiteral("<sh failed>")};
  QStringList words = QString::fromUtf8(sh.readAllStandardOutput()).split(QChar(0));
  words.removeLast();
  return words;
}

TEST(XdgAutostart, WritesAnEntryThatStartsTheViewerWithItsFolder) {
  struct Case {
    QString home;
  };
  const Case cases[] = {
      {QString()},
      {QStringLiteral("/tmp/plain")},
      {QStringLiteral(u"/tmp/a folder/with \"quotes\" $HOME `x` \\back 100% 'single' ゴースト")},
  };
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home.toStdString());
    ScratchConfig config;
    EXPECT_EQ(autostart::EntryPath(), config.entry());
    EXPECT_FALSE(autostart::IsEnabled());
    QString error;
    ASSERT_TRUE(autostart::Enable(QStringLiteral("/usr/bin/pelorin"), c.home, &error)) << error.toStdString();
    EXPECT_TRUE(autostart::IsEnabled());
    QStringList expected{QStringLiteral("/usr/bin/pelorin")};
    if (!c.home.isEmpty()) expected << QStringLiteral("--home") << c.home;
    EXPECT_EQ(launchedWords(execLine(config.entry())), expected) << execLine(config.entry()).toStdString();
    if (!validator.isEmpty()) {
      QProcess v;
      v.start(validator, {config.entry()});
      ASSERT_TRUE(v.waitForFinished(10000));
      EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardOutput().toStdString();
    }
    ASSERT_TRUE(autostart::Disable(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(config.entry()));
    EXPECT_FALSE(autostart::IsEnabled());
    // Removing what is not there is no failure.
    EXPECT_TRUE(autostart::Disable(&error));
  }
}

TEST(XdgAutostart, FollowsTheConfigFolderRulesAndReportsWhatCannotBeWritten) {
  ScratchConfig config;
  // A relative XDG_CONFIG_HOME is not to be used.
  qputenv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(autostart::EntryPath(), QDir::homePath() + QStringLiteral("/.config/autostart/pelorin.desktop"));

  // A file where the autostart folder should be.
  testing_support::TempHome blocked;
  blocked.writeBytes(QStringLiteral("autostart"), "not a folder");
  qputenv("XDG_CONFIG_HOME", blocked.path().toLocal8Bit());
  QString error;
  EXPECT_FALSE(autostart::Enable(QStringLiteral("/usr/bin/pelorin"), QString(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(autostart::IsEnabled());

  // An entry the user hid is off.
  testing_support::TempHome hidden;
  hidden.writeBytes(QStringLiteral("autostart/pelorin.desktop"), "[Desktop Entry]\nType=Application\nHidden=true\n");
  qputenv("XDG_CONFIG_HOME", hidden.path().toLocal8Bit());
  EXPECT_FALSE(autostart::IsEnabled());
}

// The menu item after the viewer's own items: a click writes the entry with the --home the
// viewer was started with, the next removes it, and the mark follows the file.
TEST(XdgAutostart, TheMenuItemWritesAndRemovesTheEntry) {
  ScratchConfig config;
  testing_support::TempHome home;
  platform::setSuiteFolder(home.path());
  frmMain window;
  window.SetAutostartHome(home.path());
  const QList<QAction*> items = window.menu->actions();
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items.last(), window.mnuAutostart);
  EXPECT_GT(items.indexOf(window.mnuAutostart), items.indexOf(window.mnuEnd));
  EXPECT_TRUE(window.mnuAutostart->isCheckable());

  window.mnuAutostart->trigger();
  EXPECT_TRUE(window.mnuAutostart->isChecked());
  ASSERT_TRUE(QFile::exists(config.entry()));
  EXPECT_EQ(launchedWords(execLine(config.entry())),
            (QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--home"), QFileInfo(home.path()).absoluteFilePath()}));

  window.mnuAutostart->trigger();
  EXPECT_FALSE(window.mnuAutostart->isChecked());
  EXPECT_FALSE(QFile::exists(config.entry()));

  // Written behind the viewer's back: the menu shows it when it opens.
  ASSERT_TRUE(autostart::Enable(QStringLiteral("/usr/bin/pelorin"), QString(), nullptr));
  Q_EMIT window.menu->aboutToShow();
  EXPECT_TRUE(window.mnuAutostart->isChecked());
}

}  // namespace
