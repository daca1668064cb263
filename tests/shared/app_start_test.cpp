/*
 * Exercises the shared start-up helpers from suiteApp. It checks command-line parsing against a
 * sample program description, the usage and version texts, and the Qt translations loaded at
 * start-up. The parsing tests always put the program name "tool" first, because parseArguments is
 * given the whole argument list including it. The language test runs the separate start_probe
 * binary once per locale. It then compares the button texts that the probe prints, one per line.
 */
#include "shared/app_start.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "shared/version.h"
#include "test_support.h"

using suiteApp::Arguments;
using suiteApp::ParseResult;
using suiteApp::ProgramInfo;

namespace {

// One option that takes a value (--bind), one flag (--check) and at most one file. --home is not
// listed here, yet the cases accept it and read it back from args.home, so the parser handles it
// by itself.
ProgramInfo relayLike() {
  ProgramInfo info;
  info.name = QStringLiteral("Tool");
  info.command = QStringLiteral("tool");
  info.usage = QStringLiteral("tool [--home DIR] [--bind ADDRESS] [--check] [FILE]");
  info.valueOptions = {QStringLiteral("--bind")};
  info.flagOptions = {QStringLiteral("--check")};
  info.maxFiles = 1;
  return info;
}

}  // namespace

TEST(AppStart, ParsesTheCommandLine) {
  struct Case {
    QStringList args;
    ParseResult::Kind kind;
    QString home{}, bind{}, file{};
    bool check = false;
  };
  // Rules these rows pin down: "--" ends the options, so "--odd-name.txt" counts as a file. A lone
  // "-" is a file. An unknown option earlier on wins over a later --help. --version still wins
  // after other options and two files. Giving "=value" to a flag or to --version is an error.
  const Case cases[] = {
      {{}, ParseResult::Run},
      {{"--home", "/tmp/h"}, ParseResult::Run, "/tmp/h"},
      {{"--home=/tmp/h2", "a.txt"}, ParseResult::Run, "/tmp/h2", "", "a.txt"},
      {{"--bind", "0.0.0.0", "--check"}, ParseResult::Run, "", "0.0.0.0", "", true},
      {{"--bind=::1"}, ParseResult::Run, "", "::1"},
      {{"--", "--odd-name.txt"}, ParseResult::Run, "", "", "--odd-name.txt"},
      {{"-"}, ParseResult::Run, "", "", "-"},
      {{"--help"}, ParseResult::Help},
      {{"--bogus", "--help"}, ParseResult::Error},
      {{"-h"}, ParseResult::Help},
      {{"--version"}, ParseResult::Version},
      {{"--home", "/tmp/h", "--version", "a", "b"}, ParseResult::Version},
      {{"--version=2"}, ParseResult::Error},
      {{"--home"}, ParseResult::Error},
      {{"--check=1"}, ParseResult::Error},
      {{"--unknown"}, ParseResult::Error},
      {{"a", "b"}, ParseResult::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // parseArguments skips the first entry as the program name, so the case's own arguments follow
    // it.
    const ParseResult r = suiteApp::parseArguments(relayLike(), QStringList{QStringLiteral("tool")} + c.args);
    ASSERT_EQ(r.kind, c.kind);
    // Every error must carry a message, so the caller always has something to print.
    if (r.kind == ParseResult::Error) {
      EXPECT_FALSE(r.error.isEmpty());
    }
    // Only a Run result fills args; Help and Version carry nothing to compare.
    if (r.kind != ParseResult::Run) continue;
    EXPECT_EQ(r.args.home, c.home);
    EXPECT_EQ(r.args.value(QStringLiteral("--bind")), c.bind);
    // value(0) gives an empty QString when no file was given, which matches the case's default
    // empty file.
    EXPECT_EQ(r.args.files.value(0), c.file);
    EXPECT_EQ(r.args.has(QStringLiteral("--check")), c.check);
  }
}

// Both spellings, "--bind a" and "--bind=b", add to one list in command-line order. value()
// returns the last of them, here "c".
TEST(AppStart, ARepeatedOptionKeepsEveryValue) {
  const ParseResult r = suiteApp::parseArguments(
      relayLike(), {QStringLiteral("tool"), QStringLiteral("--bind"), QStringLiteral("a"), QStringLiteral("--bind=b"), QStringLiteral("--bind"), QStringLiteral("c")});
  ASSERT_EQ(r.kind, ParseResult::Run);
  EXPECT_EQ(r.args.all(QStringLiteral("--bind")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_EQ(r.args.value(QStringLiteral("--bind")), QStringLiteral("c"));
  EXPECT_TRUE(r.args.all(QStringLiteral("--other")).isEmpty());
}

// maxFiles 0 refuses even one file, and -1 lifts the limit: three files are kept in order.
TEST(AppStart, ProgramsWithoutFilesRefuseThem) {
  ProgramInfo info = relayLike();
  info.maxFiles = 0;
  EXPECT_EQ(suiteApp::parseArguments(info, {"tool", "x"}).kind, ParseResult::Error);
  info.maxFiles = -1;
  const ParseResult many = suiteApp::parseArguments(info, {"tool", "x", "y", "z"});
  ASSERT_EQ(many.kind, ParseResult::Run);
  EXPECT_EQ(many.args.files, (QStringList{"x", "y", "z"}));
}

TEST(AppStart, UsageNamesTheProgram) {
  EXPECT_EQ(suiteApp::usageText(relayLike()), QStringLiteral("Usage: tool [--home DIR] [--bind ADDRESS] [--check] [FILE]\n"));
}

TEST(AppStart, VersionIsTheProgramAndTheSuiteNumber) {
  // The suite number must be three dot-separated integers, built from Major, Minor and Revision.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(suiteVersion::Number()).hasMatch()) << suiteVersion::Number().toStdString();
  EXPECT_EQ(suiteVersion::Number(), QStringLiteral("%1.%2.%3").arg(suiteVersion::Major()).arg(suiteVersion::Minor()).arg(suiteVersion::Revision()));
  EXPECT_EQ(suiteApp::versionText(relayLike()), QStringLiteral("tool ") + suiteVersion::Number() + QLatin1Char('\n'));
}

// Qt's own buttons and dialogs follow the user's language from the shared start-up on.
TEST(AppStart, QtsOwnButtonsSpeakTheUsersLanguage) {
  struct Case {
    const char* lang;
    QStringList buttons;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", {QStringLiteral(u"はい"), QStringLiteral(u"いいえ"), QStringLiteral(u"キャンセル")}},
      {"C", {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")}},
  };
  // Each run gets a throw-away home and runtime folder, so nothing from the user's real setup is
  // read.
  testing_support::TempHome home, runtime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG in locale lookup. Removing them
    // leaves LANG alone to choose the language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
    // The offscreen platform lets the probe create Qt widgets without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TEST_BIN_DIR "/start_probe"), {QStringLiteral("--home"), home.path()});
    // The 30-second wait bounds a probe that hangs. A non-zero exit prints the probe's stderr to
    // explain it.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The probe prints one button text per line in the order of the case's list. Each line need
    // only contain the expected text, such as "&Yes" or its Japanese counterpart.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), c.buttons.size());
    for (int i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].contains(c.buttons[i])) << lines[i].toStdString();
  }
}
