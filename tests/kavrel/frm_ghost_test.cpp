/*
 * Drives frmGhost through its click handlers and its drop entry point, using ghosts written into a
 * temporary home folder. Each test checks the list lines, the selected card, the saved ghost.txt
 * and the message boxes the form raised. Before each test the fixture replaces the global message
 * box handler, desktop opener and ghost-list error box with recorders. Afterwards it restores them
 * and empties the shared ghost table, so no test sees another test's ghosts. The file dialog is
 * replaced by chooseDefinition, which returns whatever path chosen holds when the button is
 * clicked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QGroupBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <deque>

#include "kavrel/frm_ghost.h"
#include "kavrel/ghost_lines.h"
#include "kavrel_test_support.h"
#include "platform/shell.h"
#include "shared/message_box.h"

using testing_support::TempHome;

namespace {

class FrmGhost : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every request is kept in boxes before it is answered, so tests can check a box's text,
    // buttons and title even when its default answer was used. Queued answers are handed out in
    // order, and once the queue is empty each box gets its default.
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes.push_back(r);
      if (answers.empty()) return r.defaultAnswer;
      const suiteBox::Answer a = answers.front();
      answers.pop_front();
      return a;
    });
    // Each URL the form hands to the desktop is kept in opened and reported as opened.
    platform::setDesktopOpener([this](const QUrl& u) {
      opened << u;
      return true;
    });
    mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
    // Relative paths such as ./ghosts/... and the file ghost.txt resolve inside the temporary
    // home.
    mdlKavrel::SetProgramFolder(home.path());
  }
  void TearDown() override {
    if (form) form->hide();
    form.reset();
    suiteBox::setHandler(nullptr);
    platform::setDesktopOpener(nullptr);
    mdlGhostList::SetErrorBox(nullptr);
    // Form_Load fills this shared table, so it must be emptied here or the next test would start
    // with these ghosts.
    mdlGhost::ResetGhostTable();
  }
  void start() {
    form = std::make_unique<frmGhost>();
    // The lambda reads chosen when it is called, so a test may set chosen after start().
    form->chooseDefinition = [this](const QString&) { return chosen; };
    form->Form_Load();
  }
  QStringList lines() const {
    QStringList out;
    // These are the display strings of the list view, one per entry, in list order.
    const QAbstractItemModel* shown = form->listGhost->model();
    for (int i = 0; i < shown->rowCount(); ++i) out << shown->index(i, 0).data().toString();
    return out;
  }
  QStringList names() const {
    QStringList out;
    // The ghost table is 1-based: entries run from GetGhost(1) to GetGhost(GhostCount()).
    for (int i = 1; i <= mdlGhost::GhostCount(); ++i) out << mdlGhost::GetGhost(i).SakuraName;
    return out;
  }
  // Generated ghosts a, b, c ... (names A, B, C ...), the first one optionally "(default)" or disabled.
  void startWith(int count, const QString& firstListName = {}, bool firstEnabled = true) {
    QStringList list;
    for (int i = 0; i < count; ++i) {
      kavrelTest::GhostSpec g;
      g.name = QString(QChar('a' + i));
      g.sakura = QString(QChar('A' + i));
      g.seed = i + 1;
      kavrelTest::writeGhost(home, g);
      // Only entry 0 takes firstEnabled and firstListName. Every other entry is enabled and has no
      // list name.
      list << kavrelTest::listLine(g.name, i > 0 || firstEnabled, true, i == 0 ? firstListName : QString());
    }
    kavrelTest::writeList(home, list);
    start();
  }
  // The definitions are written into source, not into home, so an install has to copy them in.
  // Names are padded to three digits (d001), sakura names are not (D1). Each ghost has a 1 by 1
  // sheet, and the returned paths are the definition files.
  QStringList downloads(int count) {
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
      kavrelTest::GhostSpec g;
      g.name = QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0'));
      g.sakura = QStringLiteral("D%1").arg(i);
      g.cols = 1;
      g.rows = 1;
      paths << kavrelTest::writeGhost(source, g);
    }
    return paths;
  }

  TempHome home;
  // source stands for a download folder outside the program folder.
  TempHome source;
  std::unique_ptr<frmGhost> form;
  std::vector<suiteBox::Request> boxes;
  std::deque<suiteBox::Answer> answers;
  QList<QUrl> opened;
  QString chosen;
};

}  // namespace

// Each line starts with a mark (● for enabled), then the path, cut to a fixed column (as
// kiri_yoru.t shows). An F before the colon marks an entry published in FMO, followed by the
// sakura name and a three-digit number.
TEST_F(FrmGhost, StartUpListsEveryEntryAndSelectsNothing) {
  kavrelTest::copySamples(home);
  start();
  EXPECT_EQ(form->windowTitle(), "Kavrel");
  EXPECT_EQ(lines().join("|").toStdString(), (QStringList{u"●./ghosts/kiri/kiri.txt    F:霧島キリ        001"_qs,
                                  u"●./ghosts/mochi/mochi.txt   :もち子          002"_qs,
                                  u"×./ghosts/kiri/kiri_yoru.t  :霧島キリ        003"_qs}).join("|").toStdString());
  EXPECT_EQ(form->lblGhostNum->text(), "3 Ghost Loaded.");
  EXPECT_EQ(form->selectedGhost(), 0);
  EXPECT_EQ(form->lblGhostName->text(), "(not Loaded)");
  EXPECT_FALSE(form->cmdURL->isEnabled());
  EXPECT_FALSE(form->cmdSurfaceList->isEnabled());
  EXPECT_TRUE(form->frameTitle->isVisible());
  EXPECT_FALSE(form->changed());
  EXPECT_TRUE(mdlKavrel::ImageListStale());
  // No errors in the samples: the list view with its note in the log.
  EXPECT_TRUE(form->optViewMode[0]->isChecked());
  EXPECT_EQ(form->logText(), u"(エラーはありません。)"_qs);
  EXPECT_EQ(form->picGhostIn->image().pixelColor(2, 45), QColor(150, 150, 150));
}

// Removing mochi's bitmap gives a load error. The form then opens in the error view, shows txtErr,
// hides the list buttons, names the ghost in the log and adds "(!)" to its line.
TEST_F(FrmGhost, ErrorsAtStartShowTheLog) {
  kavrelTest::copySamples(home);
  QFile::remove(home.file("ghosts/mochi/mochi.bmp"));
  start();
  EXPECT_TRUE(form->optViewMode[1]->isChecked());
  EXPECT_TRUE(form->txtErr->isVisible());
  EXPECT_FALSE(form->cmdUP->isVisible());
  EXPECT_TRUE(form->logText().contains(u"[もち子]"_qs));
  EXPECT_TRUE(lines()[1].contains("(!)"));
}

// SelectPosition takes a 0-based list position, while selectedGhost is the 1-based table index, so
// position 0 selects ghost 1. The green frame belongs to the current format.
TEST_F(FrmGhost, SelectingShowsTheCardAndBothThumbnails) {
  kavrelTest::copySamples(home);
  start();
  form->listGhost->setCurrentIndex(form->listGhost->model()->index(0, 0));
  form->SelectPosition(0);
  EXPECT_EQ(form->selectedGhost(), 1);
  EXPECT_EQ(form->lblGhostName->text(), u"霧島キリ＆ぽこ"_qs);
  EXPECT_EQ(form->lblFilename[0]->text(), u"▼DEF.: ./ghosts/kiri/kiri.txt"_qs);
  EXPECT_EQ(form->lblFilename[0]->toolTip(), "DEF.: " + home.file("ghosts/kiri/kiri.txt"));
  EXPECT_EQ(form->lblFilename[2]->text(), "kiri.txt");
  EXPECT_EQ(form->Shape2[0]->borderColor(), QColor(0, 128, 0));
  EXPECT_TRUE(form->cmdURL->isEnabled());
  EXPECT_TRUE(form->cmdSurfaceList->isEnabled());
  EXPECT_FALSE(form->chkFMO->isChecked());
  const QImage sheet(home.file("ghosts/kiri/kiri.png"));
  // Sakura's surface 0 is sprite 0; the unyu's surface 10 is sprite 10 (column 2, row 2).
  for (QPoint p : {QPoint(24, 20), QPoint(10, 50), QPoint(40, 60)}) {
    EXPECT_EQ(form->picSuf[0]->image().pixelColor(p), sheet.pixelColor(p));
    // The offset (96, 128) is two cells across and two down, so cells are 48 by 64 and a sheet
    // holds four per row: 10 = 2 * 4 + 2.
    EXPECT_EQ(form->picSuf[1]->image().pixelColor(p), sheet.pixelColor(p + QPoint(96, 128)));
  }
  form->grab().save(testing_support::outputPath("kavrel_main_kiri.png"));

  // The legacy mochi: dark red frames.
  form->SelectPosition(1);
  EXPECT_EQ(form->lblVer->text(), "on Legacy Format");
  EXPECT_EQ(form->Shape2[1]->borderColor(), QColor(128, 0, 0));
}

// Without a sheet, the thumbnail keeps its drawn placeholder (white inside with a red mark) and
// the surface list button stays off.
TEST_F(FrmGhost, AMissingSheetKeepsThePlaceholders) {
  kavrelTest::copySamples(home);
  QFile::remove(home.file("ghosts/kiri/kiri.png"));
  start();
  form->SelectPosition(0);
  const QImage& box = form->picSuf[0]->image();
  EXPECT_EQ(box.pixelColor(30, 40), QColor(255, 255, 255));
  EXPECT_EQ(box.pixelColor(4, 10), QColor(255, 0, 0));
  EXPECT_EQ(box.pixelColor(0, 0), form->picSuf[0]->backColor());
  EXPECT_FALSE(form->cmdSurfaceList->isEnabled());
}

// Unchecking FMO changes only the selected ghost and keeps the selection. The flag column turns
// from F to a space.
TEST_F(FrmGhost, FlagChangesStayOrMoveToTheNextLine) {
  startWith(3);
  form->SelectPosition(0);
  form->chkFMO->click();
  EXPECT_FALSE(mdlGhost::GetGhost(1).PublishInFMO);
  EXPECT_EQ(form->selectedGhost(), 1);
  EXPECT_TRUE(form->changed());
  EXPECT_TRUE(lines()[0].contains(" :A"));

  // With chkNext checked, a flag change also moves the selection to the next ghost, and the flag
  // boxes stay usable for it.
  form->chkNext->setChecked(true);
  form->chkUnExist->click();
  EXPECT_FALSE(mdlGhost::GetGhost(1).Enabled);
  EXPECT_TRUE(lines()[0].startsWith(u"×"_qs));
  EXPECT_EQ(form->selectedGhost(), 2);
  EXPECT_TRUE(form->chkFMO->isEnabled());
}

// With no ghost selected (selectedGhost 0), the flag boxes leave every ghost as it was.
TEST_F(FrmGhost, FlagBoxesWithNothingSelectedChangeNothing) {
  startWith(2);
  form->chkFMO->click();
  form->chkUnExist->click();
  EXPECT_TRUE(mdlGhost::GetGhost(1).PublishInFMO);
  EXPECT_TRUE(mdlGhost::GetGhost(1).Enabled);
  // Nothing to save, so ending asks nothing.
  EXPECT_FALSE(form->changed());
}

// Without a default entry, moving the first entry up or the last entry down changes nothing. A
// first entry named "(default)" is pinned: it cannot move down and nothing can move above it. For
// example, the last case moves C above B, giving A C B with ghost 2 selected. The selected field
// is the 1-based index after the move.
TEST_F(FrmGhost, MovingKeepsTheDefaultEntryOnTop) {
  struct Case {
    QString firstName;
    int select;  // position
    bool up;
    QStringList order;
    int selected;
  };
  const Case cases[] = {
      {"", 1, true, {"B", "A", "C"}, 1},
      {"", 0, false, {"B", "A", "C"}, 2},
      {"", 0, true, {"A", "B", "C"}, 1},
      {"", 2, false, {"A", "B", "C"}, 3},
      {"(default)", 1, true, {"A", "B", "C"}, 2},
      {"(default)", 0, false, {"A", "B", "C"}, 1},
      {"(default)", 2, true, {"A", "C", "B"}, 2},
  };
  for (const Case& c : cases) {
    startWith(3, c.firstName);
    form->SelectPosition(c.select);
    if (c.up)
      form->cmdUP->click();
    else
      form->cmdDown->click();
    EXPECT_EQ(names(), c.order) << c.firstName.toStdString() << c.select << c.up;
    EXPECT_EQ(form->selectedGhost(), c.selected) << c.firstName.toStdString() << c.select << c.up;
    // changed() turns true only when the order really changed.
    EXPECT_EQ(form->changed(), c.order != QStringList({"A", "B", "C"}));
  }
  // After the last case, the first line carries ◆, the mark of the "(default)" entry.
  EXPECT_TRUE(lines()[0].startsWith(u"◆"_qs));
}

// Answering No keeps B. Answering Yes removes B and selects ghost 2, now C, which took its place.
// The files stay on disk, and the entry leaves ghost.txt only once Save is clicked.
TEST_F(FrmGhost, RemovingAsksAndLeavesTheFiles) {
  startWith(3);
  form->SelectPosition(1);
  answers = {suiteBox::Answer::No};
  form->cmdDelGhost->click();
  EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"ゴースト[ B ]を削除します。\r\nよろしいですか？"_qs);
  EXPECT_EQ(boxes[0].buttons, suiteBox::Buttons::YesNo);
  EXPECT_EQ(boxes[0].title, "Kavrel");
  answers = {suiteBox::Answer::Yes};
  form->cmdDelGhost->click();
  EXPECT_EQ(names(), (QStringList{"A", "C"}));
  EXPECT_EQ(form->selectedGhost(), 2);
  EXPECT_TRUE(form->changed());
  EXPECT_TRUE(QFileInfo::exists(home.file("ghosts/b/b.txt")));
  form->cmdSave->click();
  EXPECT_FALSE(form->changed());
  EXPECT_FALSE(home.read("ghost.txt").contains("b.txt"));
}

// A starts disabled, and sort mode 0 places it after the enabled B and C. The sort panel closes
// once it has sorted.
TEST_F(FrmGhost, SortPanelSortsAndCloses) {
  startWith(3, {}, false);
  form->cmdSortOpon->click();
  EXPECT_TRUE(form->frameSort->isVisible());
  form->optSortmode[0]->setChecked(true);
  form->cmdSort->click();
  EXPECT_FALSE(form->frameSort->isVisible());
  EXPECT_EQ(names(), (QStringList{"B", "C", "A"}));
  EXPECT_TRUE(form->changed());
  // The Err view hides the panel with the list's buttons.
  form->cmdSortOpon->click();
  form->optViewMode[1]->click();
  EXPECT_FALSE(form->frameSort->isVisible());
}

// The folder name is trimmed and loses its backslashes, so " a\b " becomes "ab". The saved first
// line then ends with "ab\". Cancel keeps the stored folder, and an empty folder installs into the
// program folder itself.
TEST_F(FrmGhost, InstallSettingsTakeOneFolderName) {
  startWith(1);
  form->cmdInstSet->click();
  EXPECT_EQ(form->txtGhostDir->text(), "Ghost");
  form->txtGhostDir->setText(" a\\b ");
  form->chkPrivDir->setChecked(true);
  form->chkDefaultFMO->setChecked(false);
  form->cmdISok->click();
  EXPECT_FALSE(form->frameInstSet->isVisible());
  EXPECT_EQ(form->txtGhostDir->text(), "ab");
  EXPECT_TRUE(form->changed());
  form->cmdSave->click();
  EXPECT_TRUE(home.read("ghost.txt").startsWith("INSTALL,PrivDir,,\"ab\\\"\r\n"));

  form->cmdInstSet->click();
  form->txtGhostDir->setText("zz");
  form->cmdISCancel->click();
  EXPECT_EQ(mdlGhostList::GetInstallSettings().Folder, "ab");

  // An empty folder installs into the program folder itself.
  form->cmdInstSet->click();
  form->txtGhostDir->setText("");
  form->chkPrivDir->setChecked(false);
  form->cmdISok->click();
  chosen = downloads(1)[0];
  form->cmdAddGhost->click();
  EXPECT_TRUE(QFileInfo::exists(home.file("d001.txt")));
}

// A dialog install shows one report box, appends the ghost, selects it and switches to the log. It
// also writes ghost.txt at once, so changed() stays false. The new line's path is built from the
// default folder Ghost and a backslash.
TEST_F(FrmGhost, InstallByDialogReportsAndSavesAtOnce) {
  startWith(1);
  const QStringList files = downloads(1);
  chosen = files[0];
  form->cmdAddGhost->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"ゴースト[ D1 ]、インストール完了。"_qs);
  EXPECT_EQ(names(), (QStringList{"A", "D1"}));
  EXPECT_EQ(form->selectedGhost(), 2);
  EXPECT_TRUE(form->optViewMode[1]->isChecked());
  EXPECT_TRUE(form->logText().contains(u"[ D1 ＆ うにゅう ]ｲﾝｽﾄｰﾙ."_qs));
  EXPECT_FALSE(form->changed());
  EXPECT_TRUE(home.read("ghost.txt").contains("GHOST,D1,FMO,\"Ghost\\d001.txt\"\r\n"));

  // Installing the same file again fails because the file already exists. A file defining no ghost
  // fails too, so the count stays at 2.
  form->cmdAddGhost->click();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, u"インストール失敗。\r\n既にファイルが存在します。"_qs);
  chosen = source.write("junk.txt", "nothing\n");
  form->cmdAddGhost->click();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, u"インストール失敗。\r\nゴーストが定義されていません。"_qs);
  EXPECT_EQ(mdlGhost::GhostCount(), 2);
}

// A drop of 65 files is refused with a single box and installs nothing. A drop of 64 installs them
// all with no box per file, selects the last one and saves. That gives 65 GHOST lines, each
// following a line break.
TEST_F(FrmGhost, DropOf65IsRefusedAnd64Installed) {
  startWith(1);
  const QStringList files = downloads(65);
  form->picGhostIn_Drop(files, false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"・インストール失敗。\r\nファイルが多すぎます（最大６４個）"_qs);
  EXPECT_EQ(mdlGhost::GhostCount(), 1);

  form->picGhostIn_Drop(files.mid(0, 64), false);
  EXPECT_EQ(boxes.size(), 1u);  // no box per file
  EXPECT_EQ(mdlGhost::GhostCount(), 65);
  EXPECT_EQ(form->listGhost->model()->rowCount(), 65);
  EXPECT_EQ(form->selectedGhost(), 65);
  EXPECT_EQ(form->lblGhostNum->text(), "65 Ghost Loaded.");
  EXPECT_FALSE(form->changed());
  const QString saved = home.read("ghost.txt");
  EXPECT_EQ(saved.count("\r\nGHOST,"), 65);
  EXPECT_TRUE(saved.contains("GHOST,D64,FMO,\"Ghost\\d064.txt\""));
}

// A second drop without Shift only logs that the file exists and keeps the old name. With Shift,
// the entry is overwritten in place, so the count stays at 2.
TEST_F(FrmGhost, DropWithShiftOverwrites) {
  startWith(1);
  const QStringList files = downloads(1);
  form->picGhostIn_Drop(files, false);
  ASSERT_EQ(mdlGhost::GhostCount(), 2);
  source.write("ghosts/d001/d001.txt", "PLG3:Pelorin-Ghost for Ver.3\nsakura=D1new\nunyu=u\n0-11:*\n");
  form->picGhostIn_Drop(files, false);
  EXPECT_TRUE(form->logText().contains(u"既にファイルが存在します"_qs));
  EXPECT_EQ(mdlGhost::GetGhost(2).SakuraName, "D1");
  form->picGhostIn_Drop(files, true);
  EXPECT_EQ(mdlGhost::GhostCount(), 2);
  EXPECT_EQ(mdlGhost::GetGhost(2).SakuraName, "D1new");
}

// When there are changes, Reload asks with Ok and Cancel. Cancel keeps the moved order, and Ok
// reloads ghost.txt and drops the move. Without changes it only shows a notice.
TEST_F(FrmGhost, ReloadAsksAndCancelKeepsEverything) {
  startWith(2);
  form->SelectPosition(0);
  form->cmdDown->click();
  answers = {suiteBox::Answer::Cancel};
  form->cmdReload->click();
  EXPECT_EQ(boxes.back().text, u"変更が失われます。再読み込みしてよろしいですか？"_qs);
  EXPECT_EQ(boxes.back().buttons, suiteBox::Buttons::OkCancel);
  EXPECT_EQ(names(), (QStringList{"B", "A"}));
  EXPECT_TRUE(form->changed());
  answers = {suiteBox::Answer::Ok};
  form->cmdReload->click();
  EXPECT_EQ(names(), (QStringList{"A", "B"}));
  EXPECT_FALSE(form->changed());
  form->cmdReload->click();
  EXPECT_EQ(boxes.back().text, u"再読み込みします。"_qs);
}

// Ending with changes asks whether to save. Yes writes ghost.txt, with b now ahead of a, and hides
// the form.
TEST_F(FrmGhost, EndingAsksToSaveChanges) {
  startWith(2);
  form->show();
  form->SelectPosition(1);
  form->cmdUP->click();
  answers = {suiteBox::Answer::Yes};
  form->cmdEnd->click();
  EXPECT_EQ(boxes.back().text, u"変更を保存しますか？"_qs);
  EXPECT_FALSE(form->isVisible());
  const QString saved = home.read("ghost.txt");
  EXPECT_LT(saved.indexOf("b.txt"), saved.indexOf("a.txt"));
}

// With no list file the form starts empty. Every entry button then does nothing: no box, no
// desktop open, no change.
TEST_F(FrmGhost, AnEmptyListIgnoresTheEntryButtons) {
  start();
  EXPECT_EQ(form->listGhost->model()->rowCount(), 0);
  EXPECT_EQ(form->lblGhostName->text(), "(not Loaded)");
  for (QPushButton* b : {form->cmdUP, form->cmdDown, form->cmdDelGhost, form->cmdDefineTxt, form->cmdURL}) b->click();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(form->changed());
  EXPECT_EQ(form->lblGhostNum->text(), "0 Ghost Loaded.");
}

// The definition opens as a local file URL. The home page opens as the web address from kiri's
// definition.
TEST_F(FrmGhost, DefinitionAndHomePageOpenThroughTheDesktop) {
  kavrelTest::copySamples(home);
  start();
  form->SelectPosition(0);
  form->cmdDefineTxt->click();
  form->cmdURL->click();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(home.file("ghosts/kiri/kiri.txt")));
  EXPECT_EQ(opened[1], QUrl("http://example.org/kiri/"));
}

// The number column keeps three digits, so entry 1000 (row 999) shows 000. Position 1000 selects
// ghost 1001, and moving it up swaps it with ghost 1000. Deleting it then leaves ghost 1000's own
// entry at index 1000.
TEST_F(FrmGhost, ListsBeyond999EntriesStayAddressable) {
  kavrelTest::writeManyGhosts(home, 1001, 1, 1);
  start();
  ASSERT_EQ(form->listGhost->model()->rowCount(), 1001);
  EXPECT_TRUE(lines()[999].endsWith("000"));
  form->SelectPosition(1000);
  EXPECT_EQ(form->selectedGhost(), 1001);
  form->cmdUP->click();
  EXPECT_EQ(mdlGhost::GetGhost(1000).SakuraName, u"ゴースト1001"_qs);
  EXPECT_EQ(form->selectedGhost(), 1000);
  answers = {suiteBox::Answer::Yes};
  form->cmdDelGhost->click();
  EXPECT_EQ(mdlGhost::GhostCount(), 1000);
  EXPECT_EQ(mdlGhost::GetGhost(1000).SakuraName, u"ゴースト1000"_qs);
}

// The drop is sent straight to the widget. The cast reaches QObject::event, which is public where
// QWidget::event is protected. Shift with Control installs normally without overwriting, and only
// Shift alone overwrites. Mime data holding only text and no URLs installs nothing.
TEST_F(FrmGhost, ARealDropEventInstallsAndShiftAloneOverwrites) {
  startWith(1);
  const QStringList files = downloads(1);
  // The application only routes drops of a drag it runs itself, so the event goes to the widget.
  auto drop = [&](Qt::KeyboardModifiers modifiers) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(files[0])});
    QDropEvent e(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    static_cast<QObject*>(form->picGhostIn)->event(&e);
  };
  drop(Qt::NoModifier);
  ASSERT_EQ(mdlGhost::GhostCount(), 2);
  source.write("ghosts/d001/d001.txt", "PLG3:Pelorin-Ghost for Ver.3\nsakura=again\nunyu=u\n0-11:*\n");
  drop(Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(mdlGhost::GetGhost(2).SakuraName, "D1");
  drop(Qt::ShiftModifier);
  EXPECT_EQ(mdlGhost::GetGhost(2).SakuraName, "again");
  // Text is no file list.
  QMimeData text;
  text.setText(files[0]);
  QDropEvent e(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(form->picGhostIn)->event(&e);
  EXPECT_EQ(mdlGhost::GhostCount(), 2);
}
