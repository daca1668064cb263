// The real tablino executable writing pages without a window.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "platform/suite_folder.h"
#include "shared/message_box.h"
#include "tablino/frm_main.h"
#include "tablino/render_command.h"
#include "test_support.h"

using testing_support::fixture;
using testing_support::TempHome;

namespace {

// Outcome of one run of the executable; exitCode stays -1 when the process did not exit normally.
struct ProcessRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Starts the built tablino with args, waits up to 30 seconds, and reads both output streams as
// UTF-8.
ProcessRun tablino(const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A window would be a fault: without a display this stays offscreen only when asked.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(TEST_BIN_DIR "/tablino"), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  ProcessRun r;
  // A crash reads as -1, which keeps it apart from the 0, 1 and 2 that the tests expect.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Empty parts are dropped, so a trailing line feed adds no empty entry.
QStringList lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}  // namespace

TEST(RenderCommand, WritesA4PagesOfBlocksIntoTheSuiteFolderByDefault) {
  TempHome home;
  // Only --render and a definition are given: the default mode and A4 size apply, and pages go
  // into the --home folder.
  const ProcessRun r = tablino({QStringLiteral("--home"), home.path(), QStringLiteral("--render"), fixture(QStringLiteral("ghosts/kiri/kiri.txt"))});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Standard output lists the written pages, one path per line.
  ASSERT_EQ(lines(r.out), QStringList{home.file(QStringLiteral("surfaceSheet1.bmp"))});
  const QImage page(home.file(QStringLiteral("surfaceSheet1.bmp")), "BMP");
  EXPECT_EQ(page.size(), QSize(502, 10 * 66 + 45));
}

TEST(RenderCommand, TakesModeSizeAndOutputFolder) {
  TempHome home;
  // A wide table: single surfaces 0..119 give twelve rows, three card pages.
  home.write(QStringLiteral("g/many.txt"), QStringLiteral("PLG3\nsakura=多い,unyu=う\nsurfacefile=many.png\n0-119:0\n"));
  QImage sheet(48, 64, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  sheet.save(home.file(QStringLiteral("g/many.png")), "PNG");
  // This folder is not there before the run; the command makes it and writes the pages into it.
  const QString out = home.file(QStringLiteral("pages/new"));
  const ProcessRun r = tablino({QStringLiteral("--home"), home.path(), QStringLiteral("--render"), home.file(QStringLiteral("g/many.txt")),
                         QStringLiteral("--mode"), QStringLiteral("single"), QStringLiteral("--size"), QStringLiteral("card"),
                         QStringLiteral("--out"), out});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(lines(r.out), (QStringList{out + QStringLiteral("/surfaceCard1.bmp"), out + QStringLiteral("/surfaceCard2.bmp"),
                                       out + QStringLiteral("/surfaceCard3.bmp")}));
  for (const QString& p : lines(r.out)) EXPECT_EQ(QImage(p, "BMP").size(), QSize(502, 4 * 66 + 45)) << p.toStdString();
  // With --out given, nothing lands in the home folder.
  EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("surfaceCard1.bmp"))));
}

TEST(RenderCommand, ARejectedDefinitionExitsTwoWithTheReport) {
  TempHome home;
  // No sakura name and no author line give one error and one warning.
  const QString path = home.write(QStringLiteral("bad.txt"), QStringLiteral("PLG3\nunyu=うに\n0:0\n10:10\n"));
  const ProcessRun r = tablino({QStringLiteral("--home"), home.path(), QStringLiteral("--render"), path});
  // A rejected definition exits with 2 and prints nothing on standard output.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.isEmpty());
  const QStringList report = lines(r.err);
  EXPECT_TRUE(report.contains(QStringLiteral(" [エラー]:\\h側の名前がありません")));
  EXPECT_TRUE(report.contains(QStringLiteral(" [警　告]:ゴースト制作者の名前がありません")));
  EXPECT_EQ(report.last(), QStringLiteral(" [エラー]:エラーが発生しロードできませんでした。"));
  // The report's lines end in a bare line feed, even though the definition file itself uses CR LF.
  EXPECT_FALSE(r.err.contains(QLatin1Char('\r')));
  EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("surfaceSheet1.bmp"))));
}

TEST(RenderCommand, WrongCommandLinesExitTwoWithTheUsage) {
  TempHome home;
  const QString kiri = fixture(QStringLiteral("ghosts/kiri/kiri.txt"));
  // The cases are an unknown mode, an unknown size, a missing definition path and an unknown
  // option.
  const QStringList cases[] = {
      {QStringLiteral("--render"), kiri, QStringLiteral("--mode"), QStringLiteral("grid")},
      {QStringLiteral("--render"), kiri, QStringLiteral("--size"), QStringLiteral("a3")},
      {QStringLiteral("--render")},
      {QStringLiteral("--render"), kiri, QStringLiteral("--colour")},
  };
  for (const QStringList& c : cases) {
    const ProcessRun r = tablino(QStringList{QStringLiteral("--home"), home.path()} + c);
    EXPECT_EQ(r.exitCode, 2) << c.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Usage: "))) << c.join(' ').toStdString();
  }
}

TEST(RenderCommand, HelpDescribesRender) {
  const ProcessRun r = tablino({QStringLiteral("--help")});
  // Help goes to standard output with exit code 0 and names the options and some of their values.
  EXPECT_EQ(r.exitCode, 0);
  for (const char* word : {"--render", "--mode", "--size", "--out", "hybrid", "card"})
    EXPECT_TRUE(r.out.contains(QLatin1String(word))) << word;
}

TEST(RenderCommand, ASheetThatCannotBeReadExitsOne) {
  TempHome home;
  const QString path = home.write(QStringLiteral("t.txt"), QStringLiteral("PLG3\nsakura=a,unyu=b\nsurfacefile=t.png\n0:0\n10:10\n"));
  home.writeBytes(QStringLiteral("t.png"), QByteArray("not a picture"));
  const ProcessRun r = tablino({QStringLiteral("--home"), home.path(), QStringLiteral("--render"), path});
  // A sheet that exists but is not a picture exits with 1, apart from the 2 used for a rejected
  // definition or a bad command line.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.isEmpty());
}

TEST(RenderCommand, NamesModesAndSizes) {
  EXPECT_EQ(tablinoCommand::ModeNamed(QStringLiteral("hybrid")), mdlTable::DisplayMode::Hybrid);
  // Capitalised "Block" is not taken, so name matching heeds case.
  EXPECT_EQ(tablinoCommand::ModeNamed(QStringLiteral("Block")), std::nullopt);
  EXPECT_EQ(tablinoCommand::SizeNamed(QStringLiteral("one")), mdlPages::OutputSize::One);
}

TEST(RenderCommand, TheWindowStartsWithAFileAndEndsAtATerminationSignal) {
  TempHome home;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Unlike tablino(), this run must show a window, so it asks for the offscreen platform.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  // Without --render, a definition path opens the window with that table.
  p.start(QStringLiteral(TEST_BIN_DIR "/tablino"), {QStringLiteral("--home"), home.path(), fixture(QStringLiteral("ghosts/kiri/kiri.txt"))});
  ASSERT_TRUE(p.waitForStarted(5000));
  // Still running a moment later: the window is up with its table.
  EXPECT_FALSE(p.waitForFinished(3000));
  // terminate() sends the termination signal; the program must then end normally with code 0.
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

TEST(RenderCommand, WritesTheSamePagesAsTheWindowWithItsDefaults) {
  TempHome home;
  const QString kiri = fixture(QStringLiteral("ghosts/kiri/kiri.txt"));
  platform::setSuiteFolder(home.path());
  // Every message box gets its default answer, so the save runs with no person present.
  suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  {
    frmMain f;
    ASSERT_TRUE(f.LoadDefinition(kiri));
    // The window's save-and-print action writes its pages into the suite folder, which here is the
    // home folder.
    f.cmdSavePrint_Click();
  }
  // The handler is reset only after the window has been destroyed at the end of the block.
  suiteBox::setHandler({});
  const QString out = home.file(QStringLiteral("cli"));
  const ProcessRun r = tablino({QStringLiteral("--home"), home.path(), QStringLiteral("--render"), kiri, QStringLiteral("--out"), out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_EQ(lines(r.out), QStringList{out + QStringLiteral("/surfaceSheet1.bmp")});
  // The command's page must match the window's page byte for byte.
  EXPECT_EQ(home.readBytes(QStringLiteral("cli/surfaceSheet1.bmp")), home.readBytes(QStringLiteral("surfaceSheet1.bmp")));
}
