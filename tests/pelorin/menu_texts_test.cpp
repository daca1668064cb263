// The texts the viewer's menu produces.
#include <gtest/gtest.h>

#include "pelorin/shell/menu_texts.h"

namespace {

using namespace mdlMenuTexts;

TEST(MenuTexts, CaptionsCarryTheirCounts) {
  EXPECT_EQ(ReplayCaption(2), QStringLiteral(u"プレイバック → 2"));
  EXPECT_EQ(QuietCaption(0), QStringLiteral(u"黙ってて [ 0 Items]"));
  EXPECT_EQ(QuietCaption(12), QStringLiteral(u"黙ってて [ 12 Items]"));
}

TEST(MenuTexts, AfterWaitTalkSaysZeroUpToATenthOfASecond) {
  EXPECT_TRUE(AfterWaitTalk(10).endsWith(QStringLiteral(u"いまの設定は、\\Cゼロ秒や。\\e")));
  EXPECT_TRUE(AfterWaitTalk(100).endsWith(QStringLiteral(u"\\Cゼロ秒や。\\e")));
  EXPECT_TRUE(AfterWaitTalk(2000).endsWith(QStringLiteral(u"いまの設定は、\\C 2000\\Cミリ秒やね\\e")));
}

TEST(MenuTexts, BufferBreakIsCentredInTheSakuraBalloon) {
  // 8 half lines: one line break; 36 columns: 9 blanks before the 18-byte notice.
  EXPECT_EQ(BufferBreakTalk(36, 8, false), QStringLiteral(u"\\t\\h\\n         \\B\\s[6]バッファブレイク。"));
  // At 48 columns the notice gets (48 - 18) / 2 = 15 blanks, and 20 half lines give four line
  // breaks.
  EXPECT_EQ(BufferBreakTalk(48, 20, false), QStringLiteral(u"\\t\\h\\n\\n\\n\\n               \\B\\s[6]バッファブレイク。"));
  // A 12-column balloon is narrower than the 18-byte notice, and 2 half lines give no break, so
  // nothing comes before the notice.
  EXPECT_EQ(BufferBreakTalk(12, 2, false), QStringLiteral(u"\\t\\h\\B\\s[6]バッファブレイク。"));
  // With the last argument true, the talk also says the overboost mode is cancelled.
  EXPECT_TRUE(BufferBreakTalk(36, 8, true).contains(QStringLiteral(u"オーバーブーストモード\\C解除。")));
}

TEST(MenuTexts, ClipboardLinesGetTwoWaitsAndStayHarmless) {
  // Each CRLF becomes two 8-waits and a line break, and a line starting with "[half]" gets a
  // 1-wait before it.
  EXPECT_EQ(ClipboardScript(QStringLiteral("a\r\nb\r\n[half]c")), QStringLiteral("a\\w8\\w8\\nb\\w8\\w8\\n\\w1[half]c"));
  // A pasted quit tag is shown, not obeyed.
  EXPECT_FALSE(ClipboardScript(QStringLiteral("\\-")).startsWith(QStringLiteral("\\-")));
}

TEST(MenuTexts, VersionTalkNamesTheVersion) {
  const QString talk = VersionTalk();
  EXPECT_TRUE(talk.startsWith(QStringLiteral(u"\\t\\h\\s[0]\\n[half]\\B　Ｐｅｌｏｒｉｎ　\\B\\w8\\w8\\n\\n　　　　　　　　　Version R-")));
  // The talk builds the version from the three PELORIN_VERSION macros.
  EXPECT_TRUE(talk.contains(QStringLiteral("Version R-%1.%2.%3").arg(PELORIN_VERSION_MAJOR).arg(PELORIN_VERSION_MINOR).arg(PELORIN_VERSION_REVISION)));
  EXPECT_TRUE(talk.endsWith(QStringLiteral("\\w8\\w8\\w8\\e")));
  // The tooltip carries only the major and minor numbers, not the revision.
  EXPECT_EQ(TrayTooltip(), QStringLiteral("PELORIN Ver. R%1.%2").arg(PELORIN_VERSION_MAJOR).arg(PELORIN_VERSION_MINOR));
}

}  // namespace
