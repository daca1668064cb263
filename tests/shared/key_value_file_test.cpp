/*
 * Tests text::keyValueText and text::readKeyValues with one layout table that holds a fixed header
 * line, a blank line and keys bound to Record fields. Writing emits the table in order, quoting
 * text and dates. Reading sets only the bound fields whose values parse, and a written text must
 * read back to the same fields.
 */
#include "shared/key_value_file.h"

#include <gtest/gtest.h>

namespace {

// The defaults differ from every value the tests read, so an untouched field can be told from a
// changed one.
struct Record {
  bool flag = true;
  int16_t small = 7;
  int32_t big = 70000;
  QString name = QStringLiteral("x");
  QDate day = QDate(2001, 1, 1);
};

// The bindings refer to r, so r must outlive the returned table; the same table drives both
// writing and reading.
std::vector<text::KeyValueLine> layout(Record& r) {
  return {text::fixedLine(QStringLiteral("HEAD")), text::blankLine(),     text::bind("flag", r.flag), text::bind("small", r.small),
          text::bind("big", r.big),               text::bind("name", r.name), text::bind("day", r.day)};
}

}  // namespace

TEST(KeyValueFile, WritesInTableOrder) {
  Record r;
  r.name = QStringLiteral(u"霧島 キリ");
  EXPECT_EQ(text::keyValueText(layout(r)), (QStringList{"HEAD", "", "flag=1", "small=7", "big=70000", QStringLiteral(u"name=\"霧島 キリ\""),
                                                        "day=\"2001/01/01\""}));
}

// 99999 does not fit int16_t, so small keeps 7. The quoted name loses its outer spaces, and
// "other=1" and the bare "small" line are ignored.
TEST(KeyValueFile, ReadsKnownKeysAndKeepsFieldsOnBadValues) {
  Record r;
  text::readKeyValues(QStringLiteral("flag=0\r\nsmall=99999\r\nbig=12.5\r\nname=\"  a b \"\r\nday=2024/2/29\r\nother=1\r\nsmall\r\n"),
                      layout(r));
  EXPECT_FALSE(r.flag);
  EXPECT_EQ(r.small, 7);  // does not fit 16 bits
  EXPECT_EQ(r.big, 12);   // half to even
  EXPECT_EQ(r.name, QStringLiteral("a b"));
  EXPECT_EQ(r.day, QDate(2024, 2, 29));
}

// Writes a, reads the text into a default b and writes b again; the outputs must match for
// negative numbers, backslashes and a date.
TEST(KeyValueFile, WrittenTextReadsBackTheSame) {
  Record a;
  a.flag = false;
  a.small = -3;
  a.big = -2000000;
  a.name = QStringLiteral("C:\\ghost\\x.txt");
  a.day = QDate(1999, 12, 31);
  Record b;
  text::readKeyValues(text::keyValueText(layout(a)).join(QStringLiteral("\r\n")), layout(b));
  EXPECT_EQ(text::keyValueText(layout(b)), text::keyValueText(layout(a)));
}
