/*
 * Tests mdlFunc's script tokenizer ReadScriptToken together with its string helpers: splitting,
 * key-value lines, number and date parsing with fallbacks, and OpenWithShell through a replaceable
 * desktop opener. The tokens helper renders a whole token stream as a list, so a case states its
 * expected tags and plain characters side by side. The TagTakesNoArgument test derives its
 * expected answer from the tokenizer itself, so the two must change together.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "platform/shell.h"
#include "shared/mdl_func.h"

using mdlFunc::ReadScriptToken;
using mdlFunc::ScriptToken;
using mdlFunc::TagTakesNoArgument;

namespace {

// Renders the token stream: tags as "tag(arg)", plain characters as themselves, up to the
// first end token.
QStringList tokens(const QString& script) {
  QStringList out;
  int32_t pos = 0;
  // The guard caps the loop at 10000 tokens, so a tokenizer that never returns "\e" fails instead
  // of hanging.
  for (int guard = 0; guard < 10000; ++guard) {
    int32_t before = pos;
    ScriptToken t = ReadScriptToken(script, pos);
    EXPECT_GT(pos, before) << "the position must move forward";
    // An empty tag marks a plain character, whose text is in argument.
    if (t.tag.isEmpty()) {
      out << t.argument;
      continue;
    }
    out << t.tag + QLatin1Char('(') + t.argument + QLatin1Char(')');
    // Both an explicit "\e" and the end of the script yield "\e", so this is the only exit.
    if (t.tag == QLatin1String("\\e")) break;
  }
  return out;
}

QStringList chars(const char* s) {
  QStringList out;
  // One string per QChar, matching the one-character tokens the tokenizer returns for plain text.
  for (QChar c : QString::fromUtf8(s)) out << QString(c);
  return out;
}

}  // namespace

TEST(ScriptToken, WorkedExamples) {
  struct Case {
    QString script;
    QStringList want;
  } cases[] = {
      {QStringLiteral("\\h\\s[5]こんにちは\\e"), QStringList{"\\h()", "\\s(5)"} + chars("こんにちは") + QStringList{"\\e()"}},
      {QStringLiteral("\\u\\s0"), {"\\u()", "\\s_(0)", "\\e()"}},
      {QStringLiteral("\\w9\\n[half]"), {"\\w(9)", "\\n(half)", "\\e()"}},
      {QStringLiteral("\\URL[address][title]"), QStringList{"\\URL(address)"} + chars("[title]") + QStringList{"\\e()"}},
      {QStringLiteral("\\q0[選択肢][ID1]"), {"\\q(選択肢,ID1)", "\\e()"}},
      {QStringLiteral("\\q[選択肢,ID1]"), {"\\q(選択肢,ID1)", "\\e()"}},
      {QStringLiteral("\\\\\\["), {"\\\\()", "\\[()", "\\e()"}},
      {QStringLiteral("\\_w[500]"), {"\\_w(500)", "\\e()"}},
      {QStringLiteral("\\p[1]"), {"\\p(1)", "\\e()"}},
      {QString(), {"\\e()"}},
      {QStringLiteral("\\"), {"\\e()"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.script), c.want) << c.script.toStdString();
}

TEST(ScriptToken, EdgeCases) {
  struct Case {
    QString script;
    QStringList want;
  } cases[] = {
      {QStringLiteral("ab\\"), {"a", "b", "\\e()"}},
      {QStringLiteral("\\sX"), {"\\s_(0)", "\\e()"}},
      {QStringLiteral("\\s"), {"\\s()", "\\e()"}},
      {QStringLiteral("\\wx1"), {"\\w(0)", "1", "\\e()"}},
      {QStringLiteral("\\h[abc]"), QStringList{"\\h()"} + chars("[abc]") + QStringList{"\\e()"}},
      {QStringLiteral("\\n[abc]"), {"\\n(abc)", "\\e()"}},
      {QStringLiteral("\\s[12"), {"\\s(0)", "1", "2", "\\e()"}},
      {QStringLiteral("\\n[12"), {"\\n()", "1", "2", "\\e()"}},
      {QStringLiteral("\\q0[a]"), {"\\q()", "a", "]", "\\e()"}},
      {QStringLiteral("\\q0[a][b][c]"), QStringList{"\\q(a,b)"} + chars("[c]") + QStringList{"\\e()"}},
      {QStringLiteral("\\q0[ab]"), {"\\q()", "a", "b", "]", "\\e()"}},
      {QStringLiteral("\\q0"), {"\\q()", "\\e()"}},
      {QStringLiteral("\\qxy"), {"\\q()", "y", "\\e()"}},
      {QStringLiteral("\\_"), {"\\e()"}},
      {QStringLiteral("\\_q[x]"), QStringList{"\\_q()"} + chars("[x]") + QStringList{"\\e()"}},
      {QStringLiteral("\\url[x]"), QStringList{"\\u()"} + chars("rl[x]") + QStringList{"\\e()"}},
      {QStringLiteral("\\URL[x"), QStringList{"\\URL()", "x", "\\e()"}},
      {QStringLiteral("\\s[]"), {"\\s()", "\\e()"}},
      {QStringLiteral("\\e\\h"), {"\\e()"}},
      {QStringLiteral("\r\n"), {"\r", "\n", "\\e()"}},
      {QStringLiteral("\\-\\M\\![raise]"), {"\\-()", "\\M()", "\\!(raise)", "\\e()"}},
      {QStringLiteral("\\U[x]\\C[y]"), QStringList{"\\U()"} + chars("[x]") + QStringList{"\\C()"} + chars("[y]") + QStringList{"\\e()"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.script), c.want) << c.script.toStdString();
}

TEST(ScriptToken, ExhaustedScriptKeepsReturningEnd) {
  // The position is the only state, so past the end the result stays "\e", and setting it back to
  // 0 starts over.
  const QString s = QStringLiteral("a");
  int32_t pos = 0;
  EXPECT_EQ(ReadScriptToken(s, pos).argument, QStringLiteral("a"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadScriptToken(s, pos).tag, QStringLiteral("\\e"));
  pos = 1000;  // a caller may set any position
  EXPECT_EQ(ReadScriptToken(s, pos).tag, QStringLiteral("\\e"));
  pos = 0;  // and restart
  EXPECT_EQ(ReadScriptToken(s, pos).argument, QStringLiteral("a"));
}

TEST(ScriptToken, PositionEndsOnTheTokensLastCharacter) {
  // After the six characters "\s[10]" the position is 6, the index of x, and reading x moves it to
  // 7, the length.
  const QString s = QStringLiteral("\\s[10]x");
  int32_t pos = 0;
  ReadScriptToken(s, pos);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(ReadScriptToken(s, pos).argument, QStringLiteral("x"));
  EXPECT_EQ(pos, 7);
}

TEST(MdlFunc, SplitAtFirst) {
  // Without the separator, left is empty and the whole text goes to right.
  auto r = mdlFunc::SplitAtFirst(QStringLiteral("a::b::c"), QStringLiteral("::"));
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.left, QStringLiteral("a"));
  EXPECT_EQ(r.right, QStringLiteral("b::c"));
  r = mdlFunc::SplitAtFirst(QStringLiteral("abc"), QStringLiteral(":"));
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.left, QString());
  EXPECT_EQ(r.right, QStringLiteral("abc"));
}

TEST(MdlFunc, SplitAtDelimiter) {
  // Matching ignores case, so 'x' splits at "X" and 'X' at "x". The third argument picks the last
  // match instead of the first, and without a match the text stays in left, the opposite of
  // SplitAtFirst.
  auto r = mdlFunc::SplitAtDelimiter(QStringLiteral("aXbxc"), QLatin1Char('x'));
  EXPECT_EQ(r.left, QStringLiteral("a"));
  EXPECT_EQ(r.right, QStringLiteral("bxc"));
  r = mdlFunc::SplitAtDelimiter(QStringLiteral("aXbxc"), QLatin1Char('X'), true);
  EXPECT_EQ(r.left, QStringLiteral("aXb"));
  EXPECT_EQ(r.right, QStringLiteral("c"));
  r = mdlFunc::SplitAtDelimiter(QStringLiteral("abc"), QLatin1Char('='));
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.left, QStringLiteral("abc"));
  EXPECT_EQ(r.right, QString());
}

TEST(MdlFunc, SplitKeyValue) {
  // SplitKeyValue trims the line in place and splits at the first "=", keeping the spaces around
  // it and removing outer quotes from the value. With no "=" or nothing after it, the key is empty
  // and the value is the whole trimmed line.
  struct Case {
    const char* line;
    const char* key;
    const char* value;
    const char* trimmed;
  } cases[] = {
      {"  Username=\"太郎\"  ", "Username", "太郎", "Username=\"太郎\""},
      {"Username = 太郎", "Username ", " 太郎", "Username = 太郎"},
      {"Username=", "", "Username=", "Username="},
      {"noequals", "", "noequals", "noequals"},
      {"\"quoted\"", "", "quoted", "\"quoted\""},
      {"a=b=c", "a", "b=c", "a=b=c"},
      {"k=\"\"", "k", "", "k=\"\""},
  };
  for (const auto& c : cases) {
    QString line = QString::fromUtf8(c.line);
    auto kv = mdlFunc::SplitKeyValue(line);
    EXPECT_EQ(kv.key, QString::fromUtf8(c.key)) << c.line;
    EXPECT_EQ(kv.value, QString::fromUtf8(c.value)) << c.line;
    EXPECT_EQ(line, QString::fromUtf8(c.trimmed)) << c.line;
  }
}

TEST(MdlFunc, ToIntOr) {
  struct Case {
    const char* in;
    int16_t want;
  } cases[] = {
      {"12", 12},   {" -3 ", -3},  {"2.5", 2},     {"3.5", 4},       {"", 99},     {"abc", 99},
      {"12abc", 99}, {"32767", 32767}, {"32768", 99}, {"-32768", -32768}, {"-32769", 99}, {"1e2", 100},
  };
  for (const auto& c : cases) EXPECT_EQ(mdlFunc::ToIntOr(QString::fromUtf8(c.in), 99), c.want) << c.in;
}

TEST(MdlFunc, ToDateOr) {
  // Single-digit parts are accepted, and an invalid date such as month 13 gives 2001-01-01 when no
  // fallback is passed.
  EXPECT_EQ(mdlFunc::ToDateOr(QStringLiteral("1990/01/01")), QDate(1990, 1, 1));
  EXPECT_EQ(mdlFunc::ToDateOr(QStringLiteral("1990/2/3")), QDate(1990, 2, 3));
  EXPECT_EQ(mdlFunc::ToDateOr(QStringLiteral("not a date")), QDate(2001, 1, 1));
  EXPECT_EQ(mdlFunc::ToDateOr(QStringLiteral("1990/13/01")), QDate(2001, 1, 1));
}

TEST(MdlFunc, OpenWithShellRefusesShortTexts) {
  QList<QUrl> opened;
  // The four-character "a.tx" is refused without calling the opener. A URL passes unchanged and a
  // path becomes a local-file URL, and the result is true even though the opener returns false.
  platform::setDesktopOpener([&](const QUrl& u) {
    opened << u;
    return false;  // the desktop's answer does not change the result
  });
  EXPECT_FALSE(mdlFunc::OpenWithShell(QStringLiteral("a.tx")));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(mdlFunc::OpenWithShell(QStringLiteral("http://example.org/")));
  EXPECT_TRUE(mdlFunc::OpenWithShell(QStringLiteral("/tmp/readme.txt")));
  // The opener is reset before the ASSERT, which may return early, so it never keeps a reference
  // to the local list after the test ends.
  platform::setDesktopOpener({});
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://example.org/")));
  EXPECT_EQ(opened[1], QUrl::fromLocalFile(QStringLiteral("/tmp/readme.txt")));
}

// Writers that drop what stood after a tag need to know whether the tokenizer would now read
// what follows as part of it ("\U" before "RL[" is a case of its own: it becomes "\URL").
TEST(TagTakesNoArgument, TrueExactlyForTagsTheTokenizerEndsAtTheTag) {
  // Each tag is read with "[x]" and then "5" after it. It ends at itself only if both reads return
  // that tag with an empty argument and the position at the tag's length, and TagTakesNoArgument
  // must agree for each name.
  for (const char* name : {"\\h", "\\u", "\\0", "\\1", "\\c", "\\t", "\\\\", "\\[", "\\B", "\\C", "\\U", "\\_q",
                           "\\s", "\\w", "\\n", "\\q", "\\i", "\\_w", "\\_s", "\\URL"}) {
    const QString tag = QString::fromLatin1(name);
    bool endsAtTag = true;
    for (const char* after : {"[x]", "5"}) {
      int32_t position = 0;
      const ScriptToken t = ReadScriptToken(tag + QString::fromLatin1(after), position);
      endsAtTag = endsAtTag && t.tag == tag && t.argument.isEmpty() && position == tag.size();
    }
    EXPECT_EQ(TagTakesNoArgument(tag), endsAtTag) << name;
  }
  // A name without a backslash and an empty name are not tags.
  EXPECT_FALSE(TagTakesNoArgument(u"h"));
  EXPECT_FALSE(TagTakesNoArgument(u""));
}
