/*
 * Checks the suiteBox message functions through a replaceable handler that receives each request
 * and returns its answer. With the ending flag set, or with no handler, nothing is shown and the
 * text goes to standard error as "title: text".
 */
#include "shared/message_box.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <vector>

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Clears the handler and the ending flag so that the next test starts with neither.
    suiteBox::setHandler({});
    suiteBox::setEnding(false);
  }
};

}  // namespace

TEST_F(MessageBoxTest, TitleIsTheProgramsNameUnlessGiven) {
  std::vector<suiteBox::Request> seen;
  suiteBox::setHandler([&](const suiteBox::Request& r) {
    seen.push_back(r);
    return suiteBox::Answer::No;
  });
  // No title is passed to askYesNo, so the application name set here is expected as its title.
  QCoreApplication::setApplicationName(QStringLiteral("Kavrel"));
  // The handler answers No, so askYesNo must give false.
  EXPECT_FALSE(suiteBox::askYesNo(QStringLiteral(u"保存しますか？")));
  suiteBox::message(QStringLiteral("x"), suiteBox::Icon::Warning, QStringLiteral("PLG-LOADER"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, QStringLiteral("Kavrel"));
  EXPECT_EQ(seen[0].buttons, suiteBox::Buttons::YesNo);
  EXPECT_EQ(seen[1].title, QStringLiteral("PLG-LOADER"));
  EXPECT_EQ(seen[1].icon, suiteBox::Icon::Warning);
}

TEST_F(MessageBoxTest, BoxesAtTheEndAreNotShownAndTakeTheirDefault) {
  int shown = 0;
  suiteBox::setHandler([&](const suiteBox::Request&) {
    ++shown;
    return suiteBox::Answer::Yes;
  });
  suiteBox::setEnding(true);
  testing::internal::CaptureStderr();
  // The handler would answer Yes, so getting No back shows that the request's own default answer
  // was taken without calling the handler.
  const suiteBox::Answer a = suiteBox::show({QStringLiteral("bye\r\nnow"), QStringLiteral("T"), suiteBox::Icon::None,
                                             suiteBox::Buttons::YesNo, suiteBox::Answer::No});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(a, suiteBox::Answer::No);
  EXPECT_EQ(shown, 0);
  // The CR LF inside the text reaches standard error as a bare LF.
  EXPECT_EQ(err, "T: bye\nnow\n");
}

TEST_F(MessageBoxTest, WithoutAWindowTheTextGoesToStandardError) {
  testing::internal::CaptureStderr();
  // TearDown of the earlier tests cleared the handler, so nothing can be shown here and the call
  // answers Ok.
  EXPECT_EQ(suiteBox::message(QStringLiteral(u"読めません"), suiteBox::Icon::None, QStringLiteral("Tool")), suiteBox::Answer::Ok);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), QStringLiteral(u"Tool: 読めません\n").toStdString());
}
