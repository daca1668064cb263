/*
 * Covers the fixed shared block of fmoText. The block is always 65536 bytes: a 4-byte
 * little-endian size field, then code page 932 text of "id.key", \x01, value and CRLF lines, then
 * NUL padding. encode and encodeBytes build the block and decode reads the text back. readEntries
 * groups the lines into entries by id, subject to line and entry limits and key case. isEmptyBlock
 * tells a block with no text from one with some.
 */
#include "shared/fmo_text.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FmoText, EntriesWrittenReadBack) {
  const QString text = fmoText::entryLines(QStringLiteral("PELORIN-FileMapObject00010001"), 257, QStringLiteral(u"霧島キリ"),
                                           QStringLiteral(u"ぽこ")) +
                       fmoText::entryLines(QStringLiteral("other"), 99, QStringLiteral("A"), QStringLiteral("B"));
  const QByteArray bytes = fmoText::encode(text);
  ASSERT_EQ(bytes.size(), 65536);
  const QString back = fmoText::decode(bytes);
  EXPECT_EQ(back, text);
  // Only complete lines turn into entries, and lines sharing an id form one entry with its window
  // handle and names.
  const auto all = fmoText::readEntries(back, 1025, 512, Qt::CaseSensitive);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], (FMOEntry{"PELORIN-FileMapObject00010001", 257, QStringLiteral(u"霧島キリ"), QStringLiteral(u"ぽこ")}));
  // The last argument leaves out the PELORIN entry, so only the one with id "other" remains.
  const auto foreign = fmoText::readEntries(back, 1025, 512, Qt::CaseSensitive, u"PELORIN");
  ASSERT_EQ(foreign.size(), 1u);
  EXPECT_EQ(foreign[0].Id, QStringLiteral("other"));
}

TEST(FmoText, LimitsAndKeyCase) {
  // "A.NAME" matches the id "a" only when keys are compared without case.
  const QString text = QStringLiteral("a.hwnd\x01" "1\r\nA.NAME\x01" "up\r\nb.hwnd\x01" "2\r\nc.hwnd\x01" "3\r\n");
  EXPECT_EQ(fmoText::readEntries(text, 1025, 512, Qt::CaseSensitive)[0].Name, QString());
  EXPECT_EQ(fmoText::readEntries(text, 1025, 512, Qt::CaseInsensitive)[0].Name, QStringLiteral("up"));
  // With this text, a limit of 3 in the second argument yields two entries, and a limit of 1 in
  // the third yields one.
  EXPECT_EQ(fmoText::readEntries(text, 3, 512, Qt::CaseSensitive).size(), 2u);
  EXPECT_EQ(fmoText::readEntries(text, 1025, 1, Qt::CaseSensitive).size(), 1u);
}

TEST(FmoText, AFullTextIsCutWithoutItsNul) {
  // 70000 characters exceed the 65532 bytes after the size field, so the text is cut to fill the
  // block and no NUL follows it.
  const QString text = QString(70000, QLatin1Char('x'));
  const QByteArray bytes = fmoText::encode(text);
  EXPECT_EQ(bytes.size(), 65536);
  // Since the cut text has no CRLF, decode keeps nothing. Yet the block is not empty, because text
  // bytes fill it.
  EXPECT_EQ(bytes.indexOf('\0', 4), -1);
  // No line end at all: nothing of it counts.
  EXPECT_TRUE(fmoText::decode(bytes).isEmpty());
  EXPECT_FALSE(fmoText::isEmptyBlock(bytes));
}

// Other programs read these bytes: the size field (the block's size, little-endian), the text
// in code page 932 right after it, NUL bytes to the end.
TEST(FmoText, TheBlockToTheByte) {
  const QByteArray textBytes("a.name\x01\x96\xb6\r\n");  // 霧
  const QByteArray block = fmoText::encode(QStringLiteral(u"a.name\x01霧\r\n"));
  ASSERT_EQ(block.size(), 65536);
  // The size field holds 65536, which in little-endian order is 00 00 01 00.
  EXPECT_EQ(block.left(4), QByteArray("\x00\x00\x01\x00", 4));
  EXPECT_EQ(block.mid(4, textBytes.size()), textBytes);
  EXPECT_EQ(block.mid(4 + textBytes.size()), QByteArray(65532 - textBytes.size(), '\0'));
  // encodeBytes takes text already in code page 932 and builds the same block as encode does from
  // the QString.
  EXPECT_EQ(fmoText::encodeBytes(textBytes), block);

  const QByteArray empty = fmoText::encode(QString());
  EXPECT_EQ(empty.left(4), QByteArray("\x00\x00\x01\x00", 4));
  EXPECT_EQ(empty.mid(4), QByteArray(65532, '\0'));
  EXPECT_TRUE(fmoText::isEmptyBlock(empty));
  EXPECT_FALSE(fmoText::isEmptyBlock(block));
}

TEST(FmoText, DecodingReadsTheTextAloneAndForgivesShortBlocks) {
  struct Case {
    const char* what;
    QByteArray block;
    QString text;
  };
  // decode ignores the size field and stops at the first NUL, so stale bytes after it are dropped.
  // A block shorter than the 4-byte field gives an empty text.
  const std::vector<Case> cases = {
      {"round trip", fmoText::encode(QStringLiteral(u"x.hwnd\x01" "1\r\nx.name\x01さくら\r\n")),
       QStringLiteral(u"x.hwnd\x01" "1\r\nx.name\x01さくら\r\n")},
      {"the size field is not looked at", QByteArray("\xff\xff\xff\xff" "a\r\n", 7), QStringLiteral("a\r\n")},
      {"stale text after the NUL", QByteArray("\0\0\1\0" "a\r\nb\0c\r\n", 12), QStringLiteral("a\r\nb")},
      {"shorter than the size field", QByteArray("\0\0\1", 3), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(fmoText::decode(c.block), c.text) << c.what;
  // A block cut off right after the size field has no NUL, so it does not count as empty.
  EXPECT_FALSE(fmoText::isEmptyBlock(QByteArray("\0\0\1\0", 4)));  // cut short: no NUL after the field
}
