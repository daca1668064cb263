// Every text of Ferrund's window has the room it needs, in its log view and its settings view,
// with a relay target whose program and ghost names are the longest it shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ferrund/frm_receiver.h"
#include "ferrund/mdl_relay.h"
#include "ferrund_test_support.h"
#include "platform/fmo_block.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"
#include "shared/message_box.h"
#include "text_fit.h"

TEST(TextFits, EveryFerrundForm) {
  textFit::alsoOnJapaneseDesktop();
  platform_testing::RuntimeDir runtime;
  suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  platform::WindowEndpoint target([](const platform::WindowMessage&) -> int64_t { return 1; });
  // An id no known program has: the label names the generic server tool.
  platform::FmoBlock block = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  block.write(0, fmoText::encode(fmoText::entryLines(QStringLiteral("someserver"), target.handle(), QStringLiteral(u"とても長い名前のゴーストさん"),
                                                     QStringLiteral(u"うにゅう"))));
  QStringList problems;
  {
    frmReceiver form;
    for (int i = 0; i < mdlRelay::kListenerCount; ++i) form.ChangePort(i, QString::number(ferrund_testing::freePort()));
    ASSERT_TRUE(form.Form_Load());
    ASSERT_EQ(form.lblPLname->text(), QStringLiteral("[SSTP Server Tool]"));
    problems += textFit::check(&form, QStringLiteral("ferrund-log"));
    form.cmdShowLog->click();
    problems += textFit::check(&form, QStringLiteral("ferrund-settings"));
    form.hide();
  }
  suiteBox::setHandler({});
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
