/*
 * Tests frmMain through a fixture that points the suite folder at a temporary home. The fixture
 * records every message box request and answers it with answer_, and it records the URLs the
 * desktop would open instead of opening them. Tests load definitions made from kGood, using sheets
 * of chosen sizes, and then check labels, visibility, the scroll bar, the frame lines that follow
 * the mouse, drops, reload, the new-definition template and right-click surface tests sent to a
 * mascot window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QImage>
#include <QUrl>
#include <memory>

#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/platform_support.h"
#include "platform/shell.h"
#include "platform/suite_folder.h"
#include "shared/fmo_text.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "test_support.h"
#include "vemmick/frm_errmsg.h"
#include "vemmick/frm_main.h"

using testing_support::TempHome;

namespace {

// Surfaces 0 to 11, plus 20 and 21 on sprite 0, make the 14 surface definitions that lblInfo
// reports.
const QString kGood = QStringLiteral(
    "PLG3:Pelorin-Ghost for Ver.3\nsakura=さくら\nunyu=うにゅう\nsakura2=春菜\ncraftman=作者\nupdate=2003/07/09\n"
    "url=http://example.org/\nhpname=家\nsupported=f\nsakura-action=OK\nsurfacefile=good.png\n"
    "surface=0-11:*\n20:0\n21:0\n");

void writeSheet(const TempHome& home, const QString& name, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(250, 240, 230));
  ASSERT_TRUE(img.save(home.file(name)));
}

// Each test gets a fresh form and fresh recorders; answer_ is Ok unless a test sets it before
// acting.
class FrmMain : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setSuiteFolder(home_.path());
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes_.push_back(r);
      return answer_;
    });
    platform::setDesktopOpener([this](const QUrl& u) {
      opened_.push_back(u);
      return true;
    });
    // The form is built only after the hooks are set, so any box raised by Form_Load is recorded
    // too.
    form_ = std::make_unique<frmMain>();
    form_->Form_Load(QString());
  }
  // The form is destroyed first. Then the global box handler, desktop opener and SSTP client
  // settings are reset, since they are process-wide and would otherwise carry over to the next
  // test.
  void TearDown() override {
    form_.reset();
    suiteBox::setHandler({});
    platform::setDesktopOpener({});
    mdlSstpClient::SetClientOptions({});
    mdlSstpClient::SetClientWindow(0);
  }

  // runtime_ is declared first, so it is built before the home and the form and destroyed after
  // them.
  platform_testing::RuntimeDir runtime_;
  TempHome home_;
  std::vector<suiteBox::Request> boxes_;
  suiteBox::Answer answer_ = suiteBox::Answer::Ok;
  std::vector<QUrl> opened_;
  std::unique_ptr<frmMain> form_;
};

}  // namespace

// Form_Load registers the form's handle as the SSTP client window and sets the client options
// checked here.
TEST_F(FrmMain, StartsEmpty) {
  EXPECT_EQ(form_->lblFileName->text(), QStringLiteral(" --- "));
  EXPECT_FALSE(form_->frameGhostData->isVisibleTo(form_.get()));
  EXPECT_FALSE(form_->picView->isVisibleTo(form_.get()));
  EXPECT_FALSE(form_->VScroll->isVisibleTo(form_.get()));
  EXPECT_FALSE(form_->cmdShowErr->isVisibleTo(form_.get()));
  EXPECT_FALSE(form_->cmdModify->isEnabled());
  EXPECT_FALSE(form_->cmdReload->isEnabled());
  EXPECT_EQ(mdlSstpClient::ClientWindow(), form_->handle());
  EXPECT_NE(form_->handle(), 0);
  EXPECT_EQ(mdlSstpClient::GetClientOptions().fmoLinesRead, 1045);
  EXPECT_TRUE(mdlSstpClient::GetClientOptions().closingNul);
  // At least 9600 twips wide.
  EXPECT_GE(form_->minimumWidth(), 640);
}

// 576 by 640 is 12 columns by 10 rows of 48 by 64 sprites, 120 in all.
TEST_F(FrmMain, LoadsShowsAndDrawsAGhost) {
  writeSheet(home_, QStringLiteral("good.png"), 576, 640);
  const QString path = home_.write(QStringLiteral("good.txt"), kGood);
  form_->LoadDefinition(path);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(form_->lblFileName->text(), path);
  EXPECT_EQ(form_->lblFileName->toolTip(), path);
  EXPECT_EQ(form_->lblName[0]->text(), QStringLiteral("さくら"));
  // kGood names no third character, so this label shows "%username" and lblUserNameDef is shown
  // beside it.
  EXPECT_EQ(form_->lblName[2]->text(), QStringLiteral("%username"));
  EXPECT_TRUE(form_->lblUserNameDef->isVisibleTo(form_.get()));
  EXPECT_EQ(form_->lblSakura2->text(), QStringLiteral("truename=春菜"));
  EXPECT_EQ(form_->lblHpName->text(), QStringLiteral("[ 家 ]"));
  EXPECT_EQ(form_->lblSupport->text(), QStringLiteral("FULLSURFACE"));
  EXPECT_EQ(form_->lblSakuraAct->text(), QStringLiteral("OK"));
  EXPECT_EQ(form_->lblSakuraAct->toolTip(), QStringLiteral("さくらとの互換性「あり」"));
  EXPECT_TRUE(form_->frameGhostData->isVisibleTo(form_.get()));
  EXPECT_TRUE(form_->picView->isVisibleTo(form_.get()));
  EXPECT_TRUE(form_->cmdModify->isEnabled());
  EXPECT_TRUE(form_->cmdReload->isEnabled());
  // 12 of 120 sprites used: the usage note makes the report button appear.
  EXPECT_TRUE(form_->cmdShowErr->isVisibleTo(form_.get()));
  // 14 surfaces = 12 from 0 to 11, plus 20 and 21; 12 of 120 sprites used rounds to 10%.
  EXPECT_EQ(form_->lblInfo->text(), QStringLiteral("サーフィス定義数:14　　スプライト定義数：120　　スプライト使用率：10%"));
  EXPECT_EQ(form_->picData->size(), QSize(576, 640));
  EXPECT_EQ(form_->picView->size(), QSize(580, 388));
  // A scroll step is 32 pixels, as the drag test shows (value 2 moves the sheet 64 up), so 8 steps
  // cover 256 of the sheet's 640 rows.
  EXPECT_EQ(form_->VScroll->maximum(), 8);
  EXPECT_TRUE(form_->VScroll->isEnabled());
  // The scroll bar sits one pixel past the right edge of the 580-wide view.
  EXPECT_EQ(form_->VScroll->x(), form_->picView->x() + 580 + 1);

  form_->resize(form_->width(), form_->height());
  form_->show();
  QApplication::processEvents();
  // A move with no button places the frame lines at the cursor before the picture is taken.
  form_->picView_MouseMove(Qt::NoButton, 60, 70);
  const QPixmap shot = form_->grab();
  EXPECT_TRUE(shot.save(testing_support::outputPath(QStringLiteral("vemmick_main.png"))));
}

// 480 by 640 is 10 columns by 10 rows. A 16-pixel drag upwards (200 to 184) scrolls 2 steps, which
// moves picData from y 2 to 2 - 64.
TEST_F(FrmMain, DragScrollsTheSheet) {
  writeSheet(home_, QStringLiteral("good.png"), 480, 640);
  form_->LoadDefinition(home_.write(QStringLiteral("good.txt"), kGood));
  form_->picView_MouseDown(Qt::LeftButton, 100, 200);
  form_->picView_MouseMove(Qt::LeftButton, 100, 184);
  EXPECT_EQ(form_->VScroll->value(), 2);
  EXPECT_EQ(form_->picData->y() - 2, -64);
  // The frame stays while dragging and follows again after the button is up.
  const QRect before = form_->lineC[4]->geometry();
  form_->picView_MouseMove(Qt::LeftButton, 300, 184);
  EXPECT_EQ(form_->lineC[4]->geometry(), before);
  EXPECT_EQ(form_->VScroll->value(), 2);
  form_->picView_MouseUp(Qt::LeftButton, 300, 100);
  form_->picView_MouseMove(Qt::NoButton, 300, 100);
  // After the release the frame follows again: x 300 lies in column 300 / 48 = 6, so the line sits
  // at 48 * 6 - 2 = 286.
  EXPECT_EQ(form_->lineC[4]->geometry().x(), 48 * 6 - 2);
  // Rows 2 and 3 of the view: 64 + 100 pixels down the sheet is row 2.
  EXPECT_EQ(form_->lineC[6]->geometry().y(), 64 * 2 - 2);
}

// 384 high is 6 rows, which fit the view, so the scroll bar is disabled, a drag moves nothing and
// the sheet stays at y 2.
TEST_F(FrmMain, SheetThatFitsDoesNotScroll) {
  writeSheet(home_, QStringLiteral("good.png"), 480, 384);
  form_->LoadDefinition(home_.write(QStringLiteral("good.txt"), kGood));
  EXPECT_FALSE(form_->VScroll->isEnabled());
  form_->picView_MouseDown(Qt::LeftButton, 100, 200);
  form_->picView_MouseMove(Qt::LeftButton, 100, 100);
  EXPECT_EQ(form_->VScroll->value(), 0);
  EXPECT_EQ(form_->picData->y(), 2);
}

TEST_F(FrmMain, FailedCheckHidesTheDataAndSaysSo) {
  writeSheet(home_, QStringLiteral("good.png"), 576, 64);
  form_->LoadDefinition(home_.write(QStringLiteral("good.txt"), kGood));
  ASSERT_TRUE(form_->picView->isVisibleTo(form_.get()));
  // Without the unyu line the load fails. That brings one "Loading" box, clears the file name and
  // info, and hides the data, while cmdShowErr stays visible so the report can still be opened.
  form_->LoadDefinition(home_.write(QStringLiteral("good.txt"), QString(kGood).replace(QStringLiteral("unyu=うにゅう\n"), QString())));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("PLG3のフォーマットで書かれた定義ファイルではありません。"));
  EXPECT_EQ(boxes_[0].title, QStringLiteral("Loading"));
  EXPECT_EQ(form_->lblFileName->text(), QStringLiteral(" --- "));
  EXPECT_TRUE(form_->lblInfo->text().isEmpty());
  EXPECT_FALSE(form_->frameGhostData->isVisibleTo(form_.get()));
  EXPECT_FALSE(form_->picView->isVisibleTo(form_.get()));
  EXPECT_FALSE(form_->cmdModify->isEnabled());
  EXPECT_TRUE(form_->cmdShowErr->isVisibleTo(form_.get()));
  // ReportText keeps CRLF line ends; the report window below shows the same lines with plain
  // breaks.
  EXPECT_EQ(form_->ReportText(), QStringLiteral(" [エラー]:\\u側の名前がありません\r\n [エラー]:エラーが発生しロードできませんでした。\r\n"));

  // The report window shows the same text and closes on a double click.
  form_->cmdShowErr_Click();
  EXPECT_EQ(form_->errmsg->txtErr->toPlainText(), QStringLiteral(" [エラー]:\\u側の名前がありません\n [エラー]:エラーが発生しロードできませんでした。\n"));
  EXPECT_EQ(form_->errmsg->Timer1->interval(), 5000);
}

// Two paths in one drop raise one box, titled with the program name, and load nothing; a single
// path loads.
TEST_F(FrmMain, DropTakesExactlyOneFile) {
  writeSheet(home_, QStringLiteral("good.png"), 576, 64);
  const QString path = home_.write(QStringLiteral("good.txt"), kGood);
  form_->DropFiles({path, path});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("１個のファイルを入れてください。"));
  EXPECT_EQ(boxes_[0].title, QCoreApplication::applicationName());  // the program's own name
  EXPECT_EQ(form_->lblFileName->text(), QStringLiteral(" --- "));
  form_->DropFiles({path});
  EXPECT_EQ(form_->CurrentFile(), path);

  // Real drag events anywhere on the window.
  const QString other = home_.write(QStringLiteral("other.txt"), QString(kGood).replace(QStringLiteral("sakura=さくら"), QStringLiteral("sakura=まゆら")));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(other)});
  // The drag enter must be accepted, otherwise the window would not get the drop that follows.
  QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form_.get(), &drop);
  EXPECT_EQ(form_->CurrentFile(), other);
}

TEST_F(FrmMain, ReloadAndModify) {
  writeSheet(home_, QStringLiteral("good.png"), 576, 64);
  const QString path = home_.write(QStringLiteral("good.txt"), kGood);
  form_->LoadDefinition(path);
  home_.write(QStringLiteral("good.txt"), QString(kGood).replace(QStringLiteral("sakura=さくら"), QStringLiteral("sakura=まゆら")));
  // Reload reads the file again from disk, so the name changed on disk shows up; Modify passes the
  // same path to the desktop opener.
  form_->cmdReload_Click();
  EXPECT_EQ(form_->lblName[0]->text(), QStringLiteral("まゆら"));
  form_->cmdModify_Click();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].toLocalFile(), path);
}

TEST_F(FrmMain, NewDefinitionIsWrittenLoadedAndOpened) {
  // Accepting every default writes newPLG.txt in the suite folder, loads it and opens it.
  form_->setInputAsker([](const QString&, const QString&, const QString& def) -> std::optional<QString> { return def; });
  form_->NewGhostCommand();
  const QString path = home_.file(QStringLiteral("newPLG.txt"));
  EXPECT_EQ(form_->CurrentFile(), path);
  EXPECT_EQ(form_->lblName[1]->text(), QStringLiteral("うにゅう"));
  EXPECT_TRUE(form_->Checked().Loaded);
  // The template names no real sheet yet.
  EXPECT_TRUE(form_->ReportText().contains(QStringLiteral(" [警　告]:誤ったサーフィスファイルを指定しています\r\n")));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].toLocalFile(), path);

  // Cancelling a box leaves everything as it was.
  form_->setInputAsker([](const QString&, const QString& prompt, const QString& def) -> std::optional<QString> {
    if (prompt.startsWith(QStringLiteral("%keroname"))) return std::nullopt;
    return QStringLiteral("other");
  });
  form_->NewGhostCommand();
  EXPECT_EQ(form_->CurrentFile(), path);
  EXPECT_FALSE(QFileInfo::exists(home_.file(QStringLiteral("other.txt"))));
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(FrmMain, RightClickTestsTheSurfaceOnARunningGhost) {
  // A mascot window of this process announced as さくら / うにゅう.
  std::vector<QByteArray> received;
  platform::WindowEndpoint mascot([&](const platform::WindowMessage& m) -> int64_t {
    received.push_back(m.payload);
    return 1;
  });
  {
    // The shared block named Sakura announces the mascot's handle with the same names as kGood, so
    // the loaded ghost counts as running and lblInfo notes right-click support.
    platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
    ASSERT_TRUE(b.isOpen());
    ASSERT_TRUE(b.write(0, fmoText::encode(QStringLiteral("m.hwnd\x01") + QString::number(mascot.handle()) +
                                           QStringLiteral("\r\nm.name\x01さくら\r\nm.keroname\x01うにゅう\r\n"))));
  }
  writeSheet(home_, QStringLiteral("good.png"), 480, 640);
  form_->LoadDefinition(home_.write(QStringLiteral("good.txt"), kGood));
  EXPECT_TRUE(form_->lblInfo->text().endsWith(QStringLiteral("　　右クリックサポートＯＫ")));

  // Sprite 0 is used by surfaces 0, 20 and 21: the highest is tested.
  form_->picView_MouseDown(Qt::RightButton, 10, 10);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(platform::fromCp932(received[0].chopped(1)).contains(QStringLiteral("Script: \\u\\s[-1]\\h\\s[-1]\\w2\\s[21]サーフィス２１♪\\w8\\w8\\e\r\n")));
  // Scrolled by two steps, the click lands one row further down: sprite 14 has no surface.
  form_->VScroll->setValue(2);
  // Value 2 scrolls down 64 pixels, one row. On the 10-column sheet, row 1 and column 4 give
  // sprite 10 + 4 = 14, which no surface uses.
  form_->picView_MouseDown(Qt::RightButton, 4 * 48 + 10, 10);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(platform::fromCp932(received[1]).contains(QStringLiteral("サーフィス未定義。")));
}

// newPLG.txt already holds notes, and answer_ Cancel refuses the overwrite box.
TEST_F(FrmMain, KeptFileThatFailsTheCheckIsStillOpened) {
  home_.write(QStringLiteral("newPLG.txt"), QStringLiteral("my notes\n"));
  answer_ = suiteBox::Answer::Cancel;
  form_->setInputAsker([](const QString&, const QString&, const QString& def) -> std::optional<QString> { return def; });
  form_->NewGhostCommand();
  EXPECT_EQ(home_.read(QStringLiteral("newPLG.txt")), QStringLiteral("my notes\r\n"));
  // The first box asks about overwriting. The second, titled Loading, reports that the kept notes
  // fail the check, yet the file is still opened.
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("上書きになります。よろしいですか？"));
  EXPECT_EQ(boxes_[1].title, QStringLiteral("Loading"));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].toLocalFile(), home_.file(QStringLiteral("newPLG.txt")));
}
