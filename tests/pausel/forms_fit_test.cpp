// Every text of Pausel's window has the room it needs.
#include <gtest/gtest.h>

#include "pausel/frm_main.h"
#include "text_fit.h"

TEST(TextFits, EveryPauselForm) {
  textFit::alsoOnJapaneseDesktop();
  frmMain form;
  const QStringList problems = textFit::check(&form, QStringLiteral("pausel"));
  form.hide();
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
