#include <gtest/gtest.h>

#include "platform/codepage.h"

TEST(Codepage, RoundTripsJapaneseText) {
  const QString s = QStringLiteral("さくら、こんにちは。ｱｲｳ ABC\\~①髙");
  const QByteArray b = platform::toCp932(s);
  EXPECT_EQ(platform::fromCp932(b), s);
  // さ is 82 B3 in Shift_JIS.
  EXPECT_EQ(b.left(2), QByteArray("\x82\xb3"));
}

TEST(Codepage, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(platform::toCp932(u"a\u00e9b"), QByteArray("a?b"));
  EXPECT_EQ(platform::toCp932(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));  // emoji
}

TEST(Codepage, InvalidBytesDecodeToMiddleDot) {
  // 0x82 0x20 is a lead byte with an invalid trail; 0x81 alone at the end is cut.
  const QString s = platform::fromCp932(QByteArray("a\x82 b\x81", 5));
  EXPECT_TRUE(s.startsWith(QLatin1Char('a')));
  EXPECT_TRUE(s.contains(QChar(0x30FB)));
  EXPECT_TRUE(s.contains(QLatin1Char('b')));
  EXPECT_TRUE(s.endsWith(QChar(0x30FB)));
  // Nothing valid is lost around a bad byte.
  EXPECT_EQ(platform::fromCp932(QByteArray("\xff" "abc")).right(3), QStringLiteral("abc"));
}

TEST(Codepage, WidthAgreesWithTheConverterForEveryBmpCharacter) {
  for (char32_t u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const QString one(QChar(static_cast<char16_t>(u)));
    const QByteArray b = platform::toCp932(one);
    const int want = (b == "?" && u != '?') ? 2 : static_cast<int>(b.size());
    ASSERT_EQ(platform::cp932Width(static_cast<char16_t>(u)), want) << std::hex << static_cast<unsigned>(u);
  }
}

TEST(Codepage, WidthOfText) {
  EXPECT_EQ(platform::cp932Width(u"aあｱ"), 4);
  EXPECT_EQ(platform::cp932Width(QString::fromUtf8("\xF0\x9F\x98\x80")), 2);  // one character outside the page
  EXPECT_EQ(platform::cp932Width(u"é"), 2);
}
