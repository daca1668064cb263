// Every text of Kavrel's windows has the room it needs, in every view they switch between, with
// names as long as users give their ghosts and files.
#include <gtest/gtest.h>

#include <QLabel>

#include "kavrel/frm_ghost.h"
#include "kavrel/frm_img_list.h"
#include "kavrel/frm_picture_viewer.h"
#include "kavrel_test_support.h"
#include "shared/message_box.h"
#include "text_fit.h"

using testing_support::TempHome;

// Two ghosts are used, one with short names and one with long names and long extra fields. Each
// view the form can switch to is opened in turn, and every textFit::check report is collected into
// problems. The test fails once at the end, with all the reports joined.
TEST(TextFits, EveryKavrelForm) {
  textFit::alsoOnJapaneseDesktop();
  TempHome home;
  // Every message box gets its default answer, so no dialog stops the run.
  suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  kavrelTest::GhostSpec shortOne;
  shortOne.name = QStringLiteral("kiri");
  shortOne.sakura = QStringLiteral(u"霧島キリ");
  shortOne.seed = 1;
  kavrelTest::GhostSpec longOne;
  longOne.name = QStringLiteral("a_ghost_with_a_rather_long_definition_file_name");
  longOne.sakura = QStringLiteral(u"とても長い名前のゴーストさん");
  longOne.unyu = QStringLiteral(u"その相方のうにゅうさん");
  // keys adds more definition lines, separated by newlines, so the card's author, home page and
  // date fields carry long values too.
  longOne.keys = QStringLiteral("craftman=Someone with a long name\nhpname=A home page of some length\n"
                                "update=2024/05/01\nurl=http://example.invalid/");
  longOne.seed = 2;
  kavrelTest::writeGhost(home, shortOne);
  kavrelTest::writeGhost(home, longOne);
  // The list names the short ghost first, so position 0 shows it and position 1 shows the long
  // one.
  kavrelTest::writeList(home, {kavrelTest::listLine(shortOne.name), kavrelTest::listLine(longOne.name)});
  mdlKavrel::SetProgramFolder(home.path());
  // Load errors are dropped here rather than shown in a box.
  mdlGhostList::SetErrorBox([](const QString&, const QString&) {});

  QStringList problems;
  {
    frmGhost form;
    form.Form_Load();
    problems += textFit::check(&form, QStringLiteral("kavrel-title"));
    for (int position : {0, 1}) {
      form.SelectPosition(position);
      problems += textFit::check(&form, QStringLiteral("kavrel-card-%1").arg(position));
    }
    form.cmdSortOpon_Click();
    problems += textFit::check(&form, QStringLiteral("kavrel-sort"));
    form.cmdSCancel_Click();
    form.cmdInstSet_Click();
    problems += textFit::check(&form, QStringLiteral("kavrel-install-settings"));
    form.cmdISCancel_Click();
    form.optViewMode_Click(1);
    problems += textFit::check(&form, QStringLiteral("kavrel-log"));

    frmImgList* list = form.imageList();
    // With the stale flag set, Form_Activate rebuilds the grid from the loaded ghosts before the
    // hover checks.
    mdlKavrel::SetImageListStale(true);
    list->Form_Activate();
    // x = 10 hovers over the first cell and x = 60 over the second, so the details panel is
    // checked with each ghost's names.
    for (int x : {10, 60}) {
      list->picMain_MouseMove(x, 20);
      problems += textFit::check(list, QStringLiteral("kavrel-image-list-%1").arg(x));
    }
    list->hide();

    // Ghost 2, the long one, fills the viewer.
    mdlKavrel::SetPictureViewerGhost(2);
    frmPictureViewer* viewer = form.pictureViewer();
    problems += textFit::check(viewer, QStringLiteral("kavrel-picture-viewer"));
    viewer->hide();
    form.hide();
  }
  // The global hooks are reset and the shared ghost table is emptied only after the block has
  // destroyed the form.
  suiteBox::setHandler(nullptr);
  mdlGhostList::SetErrorBox(nullptr);
  mdlGhost::ResetGhostTable();
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
