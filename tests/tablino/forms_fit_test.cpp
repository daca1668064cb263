// Every text of Tablino's window has the room it needs, empty and with a ghost's table shown.
#include <gtest/gtest.h>

#include "platform/suite_folder.h"
#include "shared/message_box.h"
#include "tablino/frm_main.h"
#include "test_support.h"
#include "text_fit.h"

TEST(TextFits, EveryTablinoForm) {
  textFit::alsoOnJapaneseDesktop();
  testing_support::TempHome home;
  platform::setSuiteFolder(home.path());
  suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  QStringList problems;
  {
    frmMain form;
    problems += textFit::check(&form, QStringLiteral("tablino-empty"));
    ASSERT_TRUE(form.LoadDefinition(testing_support::fixture(QStringLiteral("ghosts/kiri/kiri.txt"))));
    problems += textFit::check(&form, QStringLiteral("tablino-loaded"));
    form.hide();
  }
  suiteBox::setHandler({});
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
