#include "shared/app_start.h"

#include <gtest/gtest.h>

using suiteApp::Arguments;
using suiteApp::ParseResult;
using suiteApp::ProgramInfo;

namespace {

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
      {{"--home"}, ParseResult::Error},
      {{"--check=1"}, ParseResult::Error},
      {{"--unknown"}, ParseResult::Error},
      {{"a", "b"}, ParseResult::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ParseResult r = suiteApp::parseArguments(relayLike(), QStringList{QStringLiteral("tool")} + c.args);
    ASSERT_EQ(r.kind, c.kind);
    if (r.kind == ParseResult::Error) {
      EXPECT_FALSE(r.error.isEmpty());
    }
    if (r.kind != ParseResult::Run) continue;
    EXPECT_EQ(r.args.home, c.home);
    EXPECT_EQ(r.args.value(QStringLiteral("--bind")), c.bind);
    EXPECT_EQ(r.args.files.value(0), c.file);
    EXPECT_EQ(r.args.has(QStringLiteral("--check")), c.check);
  }
}

TEST(AppStart, ARepeatedOptionKeepsEveryValue) {
  const ParseResult r = suiteApp::parseArguments(
      relayLike(), {QStringLiteral("tool"), QStringLiteral("--bind"), QStringLiteral("a"), QStringLiteral("--bind=b"), QStringLiteral("--bind"), QStringLiteral("c")});
  ASSERT_EQ(r.kind, ParseResult::Run);
  EXPECT_EQ(r.args.all(QStringLiteral("--bind")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_EQ(r.args.value(QStringLiteral("--bind")), QStringLiteral("c"));
  EXPECT_TRUE(r.args.all(QStringLiteral("--other")).isEmpty());
}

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
