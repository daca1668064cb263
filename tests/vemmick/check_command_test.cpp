/*
 * Tests the check command in two ways: in-process through mdlCheckCommand, and as a separate
 * vemmick process started from the test binary folder. Each test writes definition files into a
 * temporary home, built from kCheckedGood by removing one line or renaming its sheet, together
 * with plain white sheets. It then compares the printed report and the exit code. A report prints
 * each path on its own line, followed by that file's findings, each starting with a space and a
 * bracketed severity.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTextStream>

#include "platform/platform_support.h"
#include "test_support.h"
#include "vemmick/check_command.h"

using testing_support::TempHome;

namespace {

// TEST_BIN_DIR is a string literal joined to the program name, so the tests run the vemmick built
// beside them.
const QString kVemmick = QStringLiteral(TEST_BIN_DIR "/vemmick");
// With a 576 by 64 sheet, this definition gives no findings at all; the process test expects only
// its path to be printed.
const QString kCheckedGood = QStringLiteral(
    "PLG3:Pelorin-Ghost for Ver.3\nsakura=さくら\nunyu=うにゅう\ncraftman=作者\nupdate=2003/07/09\nsurfacefile=good.png\n"
    "surface=0-11:*\n");

// This helper returns void, so a failed ASSERT_TRUE ends only this helper; the calling test goes
// on and fails later on the missing sheet.
void writeWhiteSheet(const TempHome& home, const QString& name, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  ASSERT_TRUE(img.save(home.file(name)));
}

platform_testing::ProcessRun vemmick(const QStringList& args) { return platform_testing::runProcess(kVemmick, args); }

}  // namespace

// As asserted here, a loaded file maps its worst level to an exit code: -1, 2 and 3 give kClean, 1
// gives kWarnings and 0 gives kErrors. A file that did not load gives kErrors whatever the level.
TEST(CheckCommand, ExitCodeOfTheWorstFinding) {
  using namespace mdlCheckCommand;
  EXPECT_EQ(ExitCodeFor(true, -1), kClean);
  EXPECT_EQ(ExitCodeFor(true, 3), kClean);
  EXPECT_EQ(ExitCodeFor(true, 2), kClean);
  EXPECT_EQ(ExitCodeFor(true, 1), kWarnings);
  EXPECT_EQ(ExitCodeFor(true, 0), kErrors);
  EXPECT_EQ(ExitCodeFor(false, -1), kErrors);
}

TEST(CheckCommand, PrintsEachPathAndItsReport) {
  TempHome home;
  // 576 by 64 is 12 sprites in one row, by the same reckoning as the 96 by 128 sheet below, so
  // they exactly cover surfaces 0 to 11.
  writeWhiteSheet(home, QStringLiteral("good.png"), 576, 64);
  const QString good = home.write(QStringLiteral("good.txt"), kCheckedGood);
  // A sheet 96 wide and 128 high holds 4 sprites; surfaces 4 to 11 point past them.
  writeWhiteSheet(home, QStringLiteral("small.png"), 96, 128);
  const QString small = home.write(QStringLiteral("small.txt"), QString(kCheckedGood).replace(QStringLiteral("good.png"), QStringLiteral("small.png")));
  QString text;
  QTextStream out(&text);
  // The result is the worst over all files: the warnings from small outrank the clean good.
  EXPECT_EQ(mdlCheckCommand::CheckFiles({good, small}, out), mdlCheckCommand::kWarnings);
  QString expected = good + QStringLiteral("\n") + small + QStringLiteral("\n");
  for (int sprite = 4; sprite <= 11; ++sprite)
    expected += QStringLiteral(" [警　告]:存在しないスプライトIDです。SpriteID=%1。\n").arg(sprite);
  EXPECT_EQ(text.toStdString(), expected.toStdString());
}

TEST(CheckCommand, RunsAsAProcessOnGoodAndBadFiles) {
  TempHome home;
  writeWhiteSheet(home, QStringLiteral("good.png"), 576, 64);
  const QString good = home.write(QStringLiteral("good.txt"), kCheckedGood);
  // Each sheet shares its definition's name, so that only the finding under test is reported.
  writeWhiteSheet(home, QStringLiteral("bad.png"), 576, 64);
  writeWhiteSheet(home, QStringLiteral("warned.png"), 576, 64);
  // Dropping the sakura line is an error that also stops the load; dropping craftman in warned
  // gives only a warning.
  const QString bad = home.write(QStringLiteral("bad.txt"), QString(kCheckedGood)
                                                               .replace(QStringLiteral("sakura=さくら\n"), QString())
                                                               .replace(QStringLiteral("good.png"), QStringLiteral("bad.png")));
  const QString warned = home.write(QStringLiteral("warned.txt"), QString(kCheckedGood)
                                                                     .replace(QStringLiteral("craftman=作者\n"), QString())
                                                                     .replace(QStringLiteral("good.png"), QStringLiteral("warned.png")));
  const QString kiri = testing_support::fixture(QStringLiteral("ghosts/kiri/kiri.txt"));

  platform_testing::ProcessRun r = vemmick({QStringLiteral("--check"), good});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(QString::fromUtf8(r.out), good + QStringLiteral("\n"));

  r = vemmick({QStringLiteral("--check"), warned});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(QString::fromUtf8(r.out), warned + QStringLiteral("\n [警　告]:ゴースト制作者の名前がありません\n"));

  // Checking goes on past a failing file: the missing file is still reported as an error under its
  // own path, and the exit code is the worst, 2.
  r = vemmick({QStringLiteral("--check"), good, bad, home.file(QStringLiteral("missing.txt"))});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(QString::fromUtf8(r.out), good + QStringLiteral("\n") + bad +
                                          QStringLiteral("\n [エラー]:\\h側の名前がありません\n [エラー]:エラーが発生しロードできませんでした。\n") +
                                          home.file(QStringLiteral("missing.txt")) + QStringLiteral("\n [エラー]:ファイルがありません\n"));

  // The sample ghost: a short date and a bracketed item that reads as surface 0 again.
  r = vemmick({QStringLiteral("--home"), home.path(), QStringLiteral("--check"), kiri});
  // Only the one warning line is looked for; the sample's other output is not compared.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral(" [警　告]:キー[update]の値がYYYY/MM/DDの10文字の文字列ではありません\n")));
}

// A missing file argument and an unknown option both count as wrong use and exit with 2, the same
// code as errors.
TEST(CheckCommand, HelpAndWrongUse) {
  platform_testing::ProcessRun r = vemmick({QStringLiteral("--help")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains("--check"));
  r = vemmick({QStringLiteral("--check")});
  EXPECT_EQ(r.exitCode, 2);
  r = vemmick({QStringLiteral("--bogus")});
  EXPECT_EQ(r.exitCode, 2);
}
