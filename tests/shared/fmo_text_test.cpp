#include "shared/fmo_text.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(FmoText, EntriesWrittenReadBack) {
  const QString text = fmoText::entryLines(QStringLiteral("PELORIN-FileMapObject00010001"), 257, QStringLiteral(u"霧島キリ"),
                                           QStringLiteral(u"ぽこ")) +
                       fmoText::entryLines(QStringLiteral("other"), 99, QStringLiteral("A"), QStringLiteral("B"));
  const QByteArray bytes = fmoText::blockBytes(text, 65532);
  ASSERT_EQ(bytes.size(), 65532);
  const QString back = fmoText::textOfBlock(bytes);
  EXPECT_EQ(back, text);
  const auto all = fmoText::readEntries(back, 1025, 512, Qt::CaseSensitive);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], (FMOEntry{"PELORIN-FileMapObject00010001", 257, QStringLiteral(u"霧島キリ"), QStringLiteral(u"ぽこ")}));
  const auto foreign = fmoText::readEntries(back, 1025, 512, Qt::CaseSensitive, u"PELORIN");
  ASSERT_EQ(foreign.size(), 1u);
  EXPECT_EQ(foreign[0].Id, QStringLiteral("other"));
}

TEST(FmoText, LimitsAndKeyCase) {
  const QString text = QStringLiteral("a.hwnd\x01" "1\r\nA.NAME\x01" "up\r\nb.hwnd\x01" "2\r\nc.hwnd\x01" "3\r\n");
  EXPECT_EQ(fmoText::readEntries(text, 1025, 512, Qt::CaseSensitive)[0].Name, QString());
  EXPECT_EQ(fmoText::readEntries(text, 1025, 512, Qt::CaseInsensitive)[0].Name, QStringLiteral("up"));
  EXPECT_EQ(fmoText::readEntries(text, 3, 512, Qt::CaseSensitive).size(), 2u);
  EXPECT_EQ(fmoText::readEntries(text, 1025, 1, Qt::CaseSensitive).size(), 1u);
}

TEST(FmoText, AFullTextIsCutWithoutItsNul) {
  const QString text = QString(70000, QLatin1Char('x'));
  const QByteArray bytes = fmoText::blockBytes(text, 65532);
  EXPECT_EQ(bytes.size(), 65532);
  EXPECT_EQ(bytes.indexOf('\0'), -1);
  // No line end at all: nothing of it counts.
  EXPECT_TRUE(fmoText::textOfBlock(bytes).isEmpty());
}
