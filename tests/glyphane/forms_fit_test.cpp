// Every text of Glyphane's window has the room it needs at every sample size, and the window
// gives back the room a large sample took once the sample is small again.
#include "glyphane/frm_plfont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include "shared/fonts.h"
#include "shared/message_box.h"
#include "test_support.h"
#include "text_fit.h"

TEST(TextFits, EveryGlyphaneForm) {
  textFit::alsoOnJapaneseDesktop();
  registerFontSubstitutions();
  suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  testing_support::TempHome home;
  QStringList problems;
  {
    frmPLfont w(home.path());
    w.Form_Load();
    problems += textFit::check(&w, QStringLiteral("glyphane"));
    const QSize start = w.size();
    QScrollBar* size = w.HScroll1[mdlPLfont::kSize];
    for (int points : {size->maximum(), size->minimum(), 9}) {
      size->setValue(points);
      QApplication::processEvents();
      problems += textFit::check(&w, QStringLiteral("glyphane-size-%1").arg(points));
    }
    EXPECT_EQ(w.size(), start) << "back at the start size, the window is as large as at the start";
    w.hide();
  }
  suiteBox::setHandler({});
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
