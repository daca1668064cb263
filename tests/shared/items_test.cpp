/*
 * Tests text::ItemReader, text::splitLines and text::forEachKeyValue by feeding sample texts and
 * comparing the strings they yield. allItems drains a reader through next(), and the case tables
 * pin down how commas, line breaks, quotes and surrounding spaces are treated. One test mixes
 * readLine() and next() on one reader, which shows that both calls advance the same position.
 */
#include <gtest/gtest.h>

#include "shared/items.h"

namespace {
// Collects every item the reader yields and stops at the first result that tests false.
QStringList allItems(const QString& t) {
  text::ItemReader r(t);
  QStringList out;
  while (auto i = r.next()) out << *i;
  return out;
}
}  // namespace

// Commas and line breaks both end an item, leading spaces go but trailing ones stay ("a b "), and
// blank lines yield nothing. A comma directly before a line break or the end yields one empty
// item. Quotes protect commas and line breaks, text after a closing quote up to the next comma is
// dropped, and an unclosed quote runs to the end.
TEST(Items, CommaSeparatedItems) {
  struct Case {
    QString in;
    QStringList want;
  } cases[] = {
      {QStringLiteral("sakura=さくら,unyu=うにゅう\r\n"), {QStringLiteral("sakura=さくら"), QStringLiteral("unyu=うにゅう")}},
      {QStringLiteral("  a,  b\r\n\r\n\r\nc"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("\"x,y\",z"), {QStringLiteral("x,y"), QStringLiteral("z")}},
      {QStringLiteral("#GHOST,ぱるる,,\"Ghost\\p.txt\""), {QStringLiteral("#GHOST"), QStringLiteral("ぱるる"), QString(), QStringLiteral("Ghost\\p.txt")}},
      {QStringLiteral("a,\r\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
      {QStringLiteral("\"two\r\nlines\",c"), {QStringLiteral("two\r\nlines"), QStringLiteral("c")}},
      {QStringLiteral("\"q\"junk,d"), {QStringLiteral("q"), QStringLiteral("d")}},
      {QStringLiteral("\"open to the end"), {QStringLiteral("open to the end")}},
      {QStringLiteral("a b ,c"), {QStringLiteral("a b "), QStringLiteral("c")}},
      {QStringLiteral("lf\nonly\rcr"), {QStringLiteral("lf"), QStringLiteral("only"), QStringLiteral("cr")}},
      {QString(), {}},
      {QStringLiteral("   \r\n \t \r\n"), {}},
      {QStringLiteral("x,"), {QStringLiteral("x"), QString()}},
  };
  for (const auto& c : cases) EXPECT_EQ(allItems(c.in), c.want) << c.in.toStdString();
}

// readLine() takes the whole rest of the line, commas included, and next() then continues on the
// following line.
TEST(Items, ReadLineThenItems) {
  text::ItemReader r(QStringLiteral("PLG3:head, not an item\r\na,b"));
  EXPECT_EQ(r.readLine(), QStringLiteral("PLG3:head, not an item"));
  EXPECT_EQ(r.next(), QStringLiteral("a"));
  EXPECT_EQ(r.next(), QStringLiteral("b"));
  EXPECT_FALSE(r.next());
  EXPECT_FALSE(r.readLine());
}

TEST(Items, HugeLineIsOneItem) {
  // A single line of 1048576 characters must come back as one item, so no length limit splits it.
  const QString big(1 << 20, QLatin1Char('x'));
  EXPECT_EQ(allItems(big + QStringLiteral(",y")), (QStringList{big, QStringLiteral("y")}));
}

TEST(Items, SplitLines) {
  // CRLF, LF and CR each end a line. In "a\r\n\r\n" the line between the two breaks counts, but
  // nothing after the last break does.
  EXPECT_EQ(text::splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(text::splitLines(QStringLiteral("a\r\n\r\n")), (QStringList{"a", ""}));
  EXPECT_TRUE(text::splitLines(QString()).isEmpty());
}

TEST(Items, KeyValueLines) {
  QStringList seen;
  // The expected list shows that the header line without "=", the blank line, "C=" and "=v"
  // produce no call. The line is trimmed but spaces around "=" stay ("B " and " 2"), and only the
  // outer quotes of a value are removed, so a quoted empty value still counts.
  text::forEachKeyValue(QStringLiteral("PLST:Pelorin-Setting-File\r\n\r\nA=1\r\n  B = 2 \r\nC=\r\nD=\"\"\r\nE=\"x\"y\"\r\n/c=3\r\n=v\r\n"),
                        [&](const QString& k, const QString& v) { seen << k + QLatin1Char('|') + v; });
  EXPECT_EQ(seen, (QStringList{"A|1", "B | 2", "D|", "E|x\"y", "/c|3"}));
}
