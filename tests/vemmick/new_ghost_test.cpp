#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <deque>

#include "platform/clock.h"
#include "shared/message_box.h"
#include "test_support.h"
#include "vemmick/new_ghost.h"

using namespace mdlNewGhost;
using testing_support::TempHome;

namespace {

class NewGhost : public ::testing::Test {
 protected:
  // The clock is pinned to 2003-07-09 so the template's update= line matches kTemplate. Every
  // message box is recorded and answered with boxAnswer_, which a test may change before the call
  // it is meant for.
  void SetUp() override {
    clock_.time = QDateTime(QDate(2003, 7, 9), QTime(12, 0));
    platform::setClock(&clock_);
    suiteBox::setHandler([this](const suiteBox::Request& r) {
      boxes_.push_back(r);
      return boxAnswer_;
    });
  }
  // Resetting both hooks keeps the pinned clock and the recording box from reaching later tests.
  void TearDown() override {
    platform::setClock(nullptr);
    suiteBox::setHandler({});
  }

  // Input boxes answered in turn; nothing stands for Cancel. Records what was asked.
  AskInput answers(std::deque<std::optional<QString>> given) {
    // The lambda is mutable so the captured deque is used up across calls; once it is empty, every
    // further box counts as cancelled.
    return [this, given](const QString& title, const QString& prompt, const QString& def) mutable -> std::optional<QString> {
      asked_.push_back({title, prompt, def});
      if (given.empty()) return std::nullopt;
      std::optional<QString> a = given.front();
      given.pop_front();
      return a ? a : std::nullopt;
    };
  }
  // Accepts every box with its default text.
  AskInput defaults() {
    // Returns each box's own default text, so the file name box decides the name (newPLG, as the
    // next test shows).
    return [this](const QString& title, const QString& prompt, const QString& def) -> std::optional<QString> {
      asked_.push_back({title, prompt, def});
      return def;
    };
  }

  struct Asked {
    QString title, prompt, def;
  };
  platform::ManualClock clock_;
  TempHome home_;
  std::vector<suiteBox::Request> boxes_;
  suiteBox::Answer boxAnswer_ = suiteBox::Answer::Ok;
  std::vector<Asked> asked_;
};

// The text expected from the default answers with the pinned clock: CR LF line ends, the two
// default names, and update=2003/07/09.
const QString kTemplate = QStringLiteral(
    "PLG3:Pelorin-Ghost for Ver.3\r\nsakura=さくら\r\nunyu=うにゅう\r\nuser=%username\r\n"
    "craftman=\"（シェルベンダ／ゴーストベンダ）\"\r\nurl=\"（ゴースト配布サイトURL）\"\r\n"
    "hpname=\"（ゴースト配布サイト・名前）\"\r\nupdate=2003/07/09\r\nsupported=NORMAL\r\nsakura-action=NG\r\n"
    "surfacefile=\"(サーフィスファイル名)\"\r\nsurface=0-11:*\r\n/EOF\r\n");

}  // namespace

TEST_F(NewGhost, TemplateDateKeepsTwoDigits) {
  EXPECT_EQ(TemplateDate(QDate(2003, 7, 9)), QStringLiteral("2003/07/09"));
  EXPECT_EQ(TemplateDate(QDate(2026, 12, 31)), QStringLiteral("2026/12/31"));
  // A five-digit year keeps only its last four digits, while month and day stay two digits wide.
  EXPECT_EQ(TemplateDate(QDate(12345, 1, 1)), QStringLiteral("2345/01/01"));
}

TEST_F(NewGhost, DefaultsWriteNewPLGInTheFolder) {
  const QString path = NewGhostCommand(home_.path(), defaults());
  EXPECT_EQ(path, home_.file(QStringLiteral("newPLG.txt")));
  EXPECT_EQ(home_.read(QStringLiteral("newPLG.txt")), kTemplate);
  // Code page 932 with CR LF, as every file of the suite.
  EXPECT_TRUE(home_.readBytes(QStringLiteral("newPLG.txt")).contains("sakura=\x82\xb3\x82\xad\x82\xe7\r\n"));
  ASSERT_EQ(asked_.size(), 3u);
  for (const Asked& a : asked_) EXPECT_EQ(a.title, QStringLiteral("新規作成"));
  EXPECT_EQ(asked_[0].prompt, QStringLiteral("filename[***.txt]\nファイル名を入力してください。\n（ゴーストの名前を半角英数字）"));
  EXPECT_EQ(asked_[1].prompt, QStringLiteral("%selfname\n\\hの名前を入力してください。"));
  EXPECT_EQ(asked_[2].prompt, QStringLiteral("%keroname\n\\uの名前を入力してください。"));
  EXPECT_EQ(asked_[1].def, QStringLiteral("さくら"));
  EXPECT_EQ(asked_[2].def, QStringLiteral("うにゅう"));
  // No message box appears when no file is in the way.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(NewGhost, FileNameKeepsItsBlanks) {
  // The name is not trimmed, so "  mine " becomes "  mine .txt"; only a name that is blank
  // throughout is refused, as the next test shows.
  const QString path = NewGhostCommand(home_.path(), answers({QStringLiteral("  mine "), QStringLiteral("あ"), QStringLiteral("い")}));
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("  mine .txt"));
  EXPECT_TRUE(QFileInfo::exists(home_.file(QStringLiteral("  mine .txt"))));
}

TEST_F(NewGhost, EmptyOrCancelledBoxesWriteNothing) {
  // Each case stops at a different box: Cancel or a blank answer at the first, second or third.
  // The last case shows that an empty answer is refused just like Cancel.
  const std::vector<std::deque<std::optional<QString>>> cases = {
      {std::nullopt},
      {QStringLiteral("   ")},
      {QStringLiteral("a"), std::nullopt},
      {QStringLiteral("a"), QStringLiteral(" ")},
      {QStringLiteral("a"), QStringLiteral("b"), std::nullopt},
      {QStringLiteral("a"), QStringLiteral("b"), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NewGhostCommand(home_.path(), answers(c)).isEmpty()) << c.size();
    // No file may be written, not even one from an earlier box's answer.
    EXPECT_TRUE(QDir(home_.path()).entryList(QDir::Files).isEmpty()) << c.size();
  }
}

// Answering Cancel to the overwrite question still returns the existing path, so the caller loads
// and opens the file that is kept.
TEST_F(NewGhost, DecliningTheOverwriteKeepsTheFile) {
  home_.write(QStringLiteral("newPLG.txt"), QStringLiteral("mine\n"));
  boxAnswer_ = suiteBox::Answer::Cancel;
  const QString path = NewGhostCommand(home_.path(), defaults());
  // The existing file is still the one to load and open.
  EXPECT_EQ(path, home_.file(QStringLiteral("newPLG.txt")));
  // Apart from the helper's CR LF line end, the kept file's content is untouched.
  EXPECT_EQ(home_.read(QStringLiteral("newPLG.txt")), QStringLiteral("mine\r\n"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, QStringLiteral("上書きになります。よろしいですか？"));
  EXPECT_EQ(boxes_[0].buttons, suiteBox::Buttons::OkCancel);

  // With the box back at Ok, writing the template straight to the kept path replaces its content
  // with kTemplate.
  boxAnswer_ = suiteBox::Answer::Ok;
  EXPECT_TRUE(WriteGhostTemplate(path, QStringLiteral("さくら"), QStringLiteral("うにゅう")));
  EXPECT_EQ(home_.read(QStringLiteral("newPLG.txt")), kTemplate);
}

TEST_F(NewGhost, SaveFailureIsShown) {
  // A path inside folders that do not exist fails: the call returns false and exactly one warning
  // box is shown.
  EXPECT_FALSE(WriteGhostTemplate(home_.file(QStringLiteral("no/such/folder/x.txt")), QStringLiteral("a"), QStringLiteral("b")));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text,
            QStringLiteral("保存に失敗しました。\r\n読み取り専用になっていないか、パスが存在するかなどを確認してください。"));
  EXPECT_EQ(boxes_[0].icon, suiteBox::Icon::Warning);
}

TEST_F(NewGhost, PathJoinsFolderAndName) {
  // With or without a trailing slash, one separator joins folder and name, and .txt is appended.
  EXPECT_EQ(NewGhostPath(QStringLiteral("/h/"), QStringLiteral("ghost")), QStringLiteral("/h/ghost.txt"));
  EXPECT_EQ(NewGhostPath(QStringLiteral("/h"), QStringLiteral("ghost")), QStringLiteral("/h/ghost.txt"));
}
