/*
 * Drives the font window the way a user would. Each fixture opens it on a temporary home folder
 * holding a prepared myfont.txt, then changes sliders, lists, checks and buttons. The tests
 * compare the record, labels, missing-font notes, preview image and written file. Message boxes go
 * to a handler that records their text and gives the default answer, so tests can check what the
 * user would be told. The last two tests start the built program as its own process with the
 * offscreen platform.
 */
#include "glyphane/frm_plfont.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "platform/platform_support.h"
#include "platform/suite_folder.h"
#include "save_targets.h"
#include "shared/font_file.h"
#include "shared/fonts.h"
#include "shared/message_box.h"
#include "shared/picture_box.h"
#include "test_support.h"

using mdlPLfont::FontRecord;

namespace {

QByteArray fixtureBytes(const QString& name) {
  QFile f(QStringLiteral(GLYPHANE_FIXTURES_DIR "/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class GlyphaneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    registerFontSubstitutions();
    // Every message box goes to this handler, which records its text and returns the default
    // answer so no dialog waits for input. TearDown removes the handler, so a later test does not
    // inherit it.
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes << r.text;
      return r.defaultAnswer;
    });
  }
  void TearDown() override { suiteBox::setHandler({}); }

  // Given bytes become myfont.txt in the temporary home before the window exists, because
  // Form_Load reads the file. Without bytes, whatever file the test already put there is used.
  std::unique_ptr<frmPLfont> open(const QByteArray& file = {}) {
    if (!file.isEmpty()) home.writeBytes("myfont.txt", file);
    auto w = std::make_unique<frmPLfont>(home.path());
    w->Form_Load();
    w->show();
    return w;
  }
  // The eight value labels, in slider order.
  QStringList labels(frmPLfont& w) {
    QStringList l;
    for (QLabel* label : w.Label1) l << label->text();
    return l;
  }

  testing_support::TempHome home;
  QStringList boxes;
};

TEST_F(GlyphaneWindow, StartsFromTheFileWithItsFontsInTheLists) {
  auto w = open(fixtureBytes("every_key.txt"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Glyphane"));
  EXPECT_EQ(w->Combo1->currentText(), QString::fromUtf16(kMinchoFont));
  EXPECT_EQ(w->Combo2->currentText(), QString::fromUtf16(kGothicFont));
  EXPECT_EQ(w->Combo3->currentText(), QString::fromUtf16(kMinchoFont));
  EXPECT_GE(w->Combo1->findText(QString::fromUtf16(kPGothicFont)), 0);
  EXPECT_EQ(w->HScroll1[mdlPLfont::kSize]->value(), 12);
  EXPECT_EQ(w->HScroll1[mdlPLfont::kNarrowTop]->value(), 3);
  // Width 7 and height 8 show as 14 and 16, the full-width cell; the other labels show their
  // values as stored.
  EXPECT_EQ(labels(*w), (QStringList{"12", "14", "16", "0", "2", "11", "1", "3"}));
  EXPECT_TRUE(w->Check2->isChecked());
  EXPECT_EQ(w->Label_head->font().family(), QString::fromUtf16(kMinchoFont));
  // Setting the sliders from the file moved nothing back into the record.
  EXPECT_EQ(w->Font(), mdlPLfont::ReadFontFile(home.file("myfont.txt")).font);
  // The picture is saved to the test output folder for a person to look at; nothing compares it.
  w->grab().save(testing_support::outputPath("glyphane_window.png"));
}

// Mended: such a file used to be read as the defaults, and the next write put them over it.
TEST_F(GlyphaneWindow, AFileNamingFontsNotInstalledKeepsItsValues) {
  // A record naming two fonts that are not installed, with non-default values, written by the
  // tool's own writer together with one unknown line.
  FontRecord file = mdlPLfont::DefaultFont();
  file.FontName = QStringLiteral("No Such Font 4711");
  file.HeaderFontName = QStringLiteral("Another Missing Font");
  file.Size = 20;
  file.Width = 11;
  file.Height = 12;
  file.Left = 3;
  file.Top = -2;
  file.NarrowTop = 5;
  ASSERT_TRUE(mdlPLfont::WriteFontFile(home.file("myfont.txt"), file, {QStringLiteral("; kept")}));
  auto w = open();
  EXPECT_EQ(w->Font(), file);
  EXPECT_EQ(w->UnrecognisedLines(), QStringList{QStringLiteral("; kept")});
  EXPECT_EQ(w->Combo1->currentText(), file.FontName);
  EXPECT_EQ(w->Combo3->currentText(), file.HeaderFontName);
  // The narrow size shows the default 9, since it was left unset.
  EXPECT_EQ(labels(*w), (QStringList{"20", "22", "24", "3", "-2", "9", "0", "5"}));
  // The lists whose font is missing say so; the installed one does not.
  EXPECT_TRUE(w->lblNotInstalled[0]->isVisible());
  EXPECT_FALSE(w->lblNotInstalled[1]->isVisible());
  EXPECT_TRUE(w->lblNotInstalled[2]->isVisible());
  EXPECT_EQ(w->lblNotInstalled[0]->toolTip(), file.FontName);
  w->grab().save(testing_support::outputPath("glyphane_missing_fonts.png"));

  // One slider moved: the written file differs from the read one in that value only.
  w->HScroll1[mdlPLfont::kNarrowLeft]->setValue(4);
  w->Command3_Click();
  FontRecord expected = file;
  expected.NarrowLeft = 4;
  testing_support::TempHome other;
  ASSERT_TRUE(mdlPLfont::WriteFontFile(other.file("myfont.txt"), expected, {QStringLiteral("; kept")}));
  EXPECT_EQ(home.readBytes("myfont.txt"), other.readBytes("myfont.txt"));

  // A font that is installed, applied to the list, clears its note.
  w->Combo1->setEditText(QString::fromUtf16(kMinchoFont));
  w->Command1_Click();
  EXPECT_EQ(w->Font().FontName, QString::fromUtf16(kMinchoFont));
  EXPECT_EQ(w->Font().Size, 20);
  EXPECT_FALSE(w->lblNotInstalled[0]->isVisible());
  EXPECT_TRUE(w->lblNotInstalled[2]->isVisible());
}

TEST_F(GlyphaneWindow, AnUnreadableFileLeavesTheDefaults) {
  // A folder where the file should be cannot be read as one.
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("myfont.txt")));
  auto w = open();
  EXPECT_EQ(w->Font(), mdlPLfont::DefaultFont());
  for (QLabel* note : w->lblNotInstalled) EXPECT_FALSE(note->isVisible());
}

TEST_F(GlyphaneWindow, SizeSliderWithChangeAllSetsEveryValue) {
  auto w = open();
  // With Check3 ticked, moving the size slider derives every other value as ApplySliders does, and
  // the other sliders and the labels follow the record.
  w->Check3->setChecked(true);
  w->HScroll1[mdlPLfont::kSize]->setValue(12);
  const FontRecord& f = w->Font();
  EXPECT_EQ(f.Size, 12);
  EXPECT_EQ(f.NarrowSize, 12);
  EXPECT_EQ(f.Width, 7);
  EXPECT_EQ(f.Height, 8);
  EXPECT_EQ(f.Left, 0);
  EXPECT_EQ(f.Top, 1);
  EXPECT_EQ(f.NarrowLeft, 0);
  EXPECT_EQ(f.NarrowTop, 2);
  EXPECT_EQ(w->HScroll1[mdlPLfont::kWidth]->value(), 7);
  EXPECT_EQ(labels(*w), (QStringList{"12", "14", "16", "0", "1", "12", "0", "2"}));
  // The header label's font follows the new size.
  EXPECT_EQ(w->Label_head->font().pointSize(), 12);

  // Without it only the size moves.
  w->Check3->setChecked(false);
  // Unticked, the size moves alone, and the narrow size keeps the 12 set above.
  w->HScroll1[mdlPLfont::kSize]->setValue(20);
  EXPECT_EQ(w->Font().Size, 20);
  EXPECT_EQ(w->Font().Width, 7);
  EXPECT_EQ(w->Font().NarrowSize, 12);
}

TEST_F(GlyphaneWindow, WritingKeepsUnknownLinesAndTellsWhatToDo) {
  auto w = open(fixtureBytes("unrecognised.txt"));
  // A real click on Command3 writes the file and shows exactly one box. Its lines name the folder
  // written to and the settings to make in the viewer.
  QTest::mouseClick(w->Command3, Qt::LeftButton);
  EXPECT_EQ(home.readBytes("myfont.txt"), fixtureBytes("unrecognised_written.txt"));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].split(QLatin1Char('\n')),
            (QStringList{QStringLiteral("myfont.txtを次のフォルダに書き出しました。"), home.path(),
                         QStringLiteral("PLのデザインを[プリセット]-[オリジナル]にし、"),
                         QStringLiteral("[フォント]-[オリジナルフォント]を設定してください。"), QString(),
                         QStringLiteral("PLが起動中であればPLのフォント設定を再設定してください。")}));
}

TEST_F(GlyphaneWindow, WorksInTheSuiteFolderAndNamesItAfterWriting) {
  testing_support::TempHome suite;
  // With no home passed to the constructor, the window works in the suite folder set here. Writing
  // must leave the current folder without a myfont.txt.
  platform::setSuiteFolder(suite.path());
  suite.write("myfont.txt", QStringLiteral("P-L FontFile\nsize=14\n"));
  frmPLfont w;
  w.Form_Load();
  EXPECT_EQ(w.FontFilePath(), suite.file("myfont.txt"));
  EXPECT_EQ(w.Font().Size, 14);
  w.Command3_Click();
  EXPECT_EQ(mdlFont::ReadFontFile(suite.file("myfont.txt")).Size, 14);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].split(QLatin1Char('\n')).value(1), suite.path());
  EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("myfont.txt"))));
}

TEST_F(GlyphaneWindow, AFailedWriteSaysSo) {
  // A home that does not exist makes the write fail, and the single box must say the file cannot
  // be written.
  auto w = std::make_unique<frmPLfont>(QStringLiteral("/nonexistent-folder/"));
  w->Form_Load();
  w->Command3_Click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("書き出せません"))) << boxes[0].toStdString();
}

TEST_F(GlyphaneWindow, TheViewerReadsTheChangedFile) {
  auto w = open();
  w->Check3->setChecked(true);
  w->HScroll1[mdlPLfont::kSize]->setValue(14);
  w->Combo1->setEditText(QString::fromUtf16(kMinchoFont));
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  // The click lands near the check box's left edge, at mid height, and turns on Narrow2Wide.
  QTest::mouseClick(w->Check2, Qt::LeftButton, {}, QPoint(6, w->Check2->height() / 2));
  w->Command3_Click();
  // The viewer's reader must give the record the window holds. With change-all ticked, size 14
  // derived width 8.
  const FontRecord viewer = mdlFont::ReadFontFile(home.file("myfont.txt"));
  EXPECT_EQ(viewer, w->Font());
  EXPECT_EQ(viewer.FontName, QString::fromUtf16(kMinchoFont));
  EXPECT_EQ(viewer.Size, 14);
  EXPECT_EQ(viewer.Width, 8);
  EXPECT_TRUE(viewer.Narrow2Wide);
}

TEST_F(GlyphaneWindow, AFontThatCannotBeSetBringsBackTheDefaults) {
  auto w = open(fixtureBytes("every_key.txt"));
  w->Combo2->setEditText(QStringLiteral("No Such Font 4711"));
  // Command4 applies the second list's text. A font that cannot be set brings back the whole
  // default record, puts the gothic font in both lists, and returns the size slider to 9.
  w->Command4_Click();
  EXPECT_EQ(w->Font(), mdlPLfont::DefaultFont());
  EXPECT_EQ(w->Combo2->currentText(), QString::fromUtf16(kGothicFont));
  EXPECT_EQ(w->Combo1->currentText(), QString::fromUtf16(kGothicFont));
  EXPECT_EQ(w->HScroll1[mdlPLfont::kSize]->value(), 9);

  w->Combo3->setEditText(QString::fromUtf16(kMinchoFont));
  // Command7 applies the header list's text to HeaderFontName and to the header label's font.
  w->Command7_Click();
  EXPECT_EQ(w->Font().HeaderFontName, QString::fromUtf16(kMinchoFont));
  EXPECT_EQ(w->Label_head->font().family(), QString::fromUtf16(kMinchoFont));
}

TEST_F(GlyphaneWindow, ReloadAndDefaults) {
  auto w = open(fixtureBytes("every_key.txt"));
  w->HScroll1[mdlPLfont::kLeft]->setValue(7);
  EXPECT_EQ(w->Font().Left, 7);
  // Command5 reads the file again, replacing the unsaved Left 7 with the file's 0. Command6 then
  // resets everything to the defaults.
  w->Command5_Click();
  EXPECT_EQ(w->Font().Left, 0);
  EXPECT_EQ(w->HScroll1[mdlPLfont::kLeft]->value(), 0);
  QTest::mouseClick(w->Command6, Qt::LeftButton);
  EXPECT_EQ(w->Font(), mdlPLfont::DefaultFont());
  EXPECT_EQ(w->Combo1->currentText(), QString::fromUtf16(kGothicFont));
  EXPECT_FALSE(w->Check2->isChecked());
}

TEST_F(GlyphaneWindow, PreviewTextIsAskedForAndAnEmptyAnswerKeepsIt) {
  auto w = open();
  // The default preview text holds its line breaks as the two characters backslash and n.
  EXPECT_EQ(w->PreviewText(), QStringLiteral("■□■\\nテスト\\nABC abc 12345"));
  QString prompt, title, offered;
  std::optional<QString> answer = QStringLiteral("あいう");
  // The input box is replaced, so the test sees the prompt, title and offered text and chooses the
  // answer. An empty string and no answer both leave the previous text in place.
  w->setInputBox([&](const QString& p, const QString& t, const QString& text) {
    prompt = p;
    title = t;
    offered = text;
    return answer;
  });
  // A copy is kept, since the picture's image changes when the preview is redrawn.
  const QImage before = w->Picture1->image().copy();
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  EXPECT_EQ(prompt, QStringLiteral("てきとうに"));
  EXPECT_EQ(title, QStringLiteral("文字変更"));
  EXPECT_EQ(offered, QStringLiteral("■□■\\nテスト\\nABC abc 12345"));
  EXPECT_EQ(w->PreviewText(), QStringLiteral("あいう"));
  EXPECT_NE(w->Picture1->image(), before);
  answer = QString();
  w->Command2_Click();
  EXPECT_EQ(w->PreviewText(), QStringLiteral("あいう"));
  answer.reset();
  w->Command2_Click();
  EXPECT_EQ(w->PreviewText(), QStringLiteral("あいう"));
}

TEST_F(GlyphaneWindow, GridAndTwoByteChecksRedrawThePreview) {
  auto w = open();
  // Ticking the grid check must change the drawn preview, and the two-byte check must change it
  // again.
  const QImage plain = w->Picture1->image().copy();
  QTest::mouseClick(w->Check1, Qt::LeftButton);
  EXPECT_TRUE(w->Check1->isChecked());
  EXPECT_NE(w->Picture1->image(), plain);
  const QImage grid = w->Picture1->image().copy();
  QTest::mouseClick(w->Check2, Qt::LeftButton, {}, QPoint(6, w->Check2->height() / 2));
  EXPECT_TRUE(w->Font().Narrow2Wide);
  EXPECT_NE(w->Picture1->image(), grid);
  w->Picture1->savePng(testing_support::outputPath("glyphane_window_preview_2wide.png"));
}

}  // namespace

namespace {

// The program itself: started in any folder without --home, it works in the suite folder (the
// one the viewer reads) until it is told to end.
TEST(GlyphaneProgram, WorksInTheSuiteFolderAndEndsOnASignal) {
  testing_support::TempHome home;
  testing_support::TempHome data;
  QProcess p;
  p.setProgram(QStringLiteral(TEST_BIN_DIR "/glyphane"));
  p.setWorkingDirectory(home.path());
  // The offscreen platform lets the window open without a display. XDG_DATA_HOME points the suite
  // folder into a temporary folder, so the run leaves the real user folders alone.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
  p.setProcessEnvironment(env);
  p.start();
  ASSERT_TRUE(p.waitForStarted(10000));
  // The suite folder is made on first use, when the window reads its file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(data.file("pelorin")).isDir(); }, 10000));
  // terminate sends SIGTERM. A normal exit with code 0 shows the program ends on it, and the empty
  // working folder shows nothing was written there.
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(QDir(home.path()).isEmpty());

  // --help must exit with 0 and name the --home option in its output.
  p.setArguments({QStringLiteral("--help")});
  p.start();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().contains("--home DIR"));
}

// A FIFO named like the font file is no font file: the tool comes up on the built-in font
// instead of waiting for a writer, ends on a signal, and leaves the FIFO alone.
TEST(GlyphaneProgram, AFifoInPlaceOfTheFontFileHoldsNothingUp) {
  testing_support::TempHome home;
  const QString fifo = home.file(QStringLiteral("myfont.txt"));
  ASSERT_TRUE(save_targets::makeFifo(fifo));
  QProcess p;
  p.setProgram(QStringLiteral(TEST_BIN_DIR "/glyphane"));
  // The tool works in the suite folder, so the FIFO's folder is given as that.
  p.setArguments({QStringLiteral("--home"), home.path()});
  p.setWorkingDirectory(home.path());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start();
  ASSERT_TRUE(p.waitForStarted(10000));
  // A program stuck on the FIFO ends only by SIGKILL.
  const std::unique_ptr<QProcess, void (*)(QProcess*)> guard(&p, [](QProcess* q) {
    if (q->state() != QProcess::NotRunning) {
      q->kill();
      q->waitForFinished(5000);
    }
  });
  QByteArray err;
  // The refusal is said while the window is made, before the event loop runs.
  EXPECT_TRUE(platform_testing::spinUntil([&] {
    err += p.readAllStandardError();
    return err.contains("myfont.txt");
  }, 15000)) << err.toStdString();
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  // The FIFO is still a FIFO after the run, so the program neither replaced nor removed it.
  EXPECT_TRUE(save_targets::isFifo(fifo));
}

}  // namespace
