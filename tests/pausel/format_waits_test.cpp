#include "pausel/format_waits.h"

#include <gtest/gtest.h>

#include <limits>

#include "shared/mdl_func.h"

using mdlFunc::FormatWaits;

namespace {

struct Case {
  const char16_t* source;
  int32_t W;
  const char16_t* result;
};

// Every worked result and the listed edge cases, in the order they are usually explained.
const Case kCases[] = {
    {u"ab", 50, u"\\_qa\\_w[50]b\\e"},
    {u"ab\\w2c", 100, u"\\_qa\\_w[100]b\\_w[100]c\\e"},
    {u"a\\_w[10]b", 100, u"\\_qa\\_w[60]b\\e"},
    {u"あ-い", 50, u"\\_qあ\\_w[25]い\\e"},
    {u"あ--い", 50, u"\\_qあ\\_w[25]-\\_w[25]い\\e"},
    {u"あ～い", 50, u"\\_qあ\\_w[100]い\\e"},
    {u"きゃ", 50, u"\\_qきゃ\\e"},
    {u"[00:01:00]あい", 50, u"[00:01:00]\\_qあ\\_w[50]い\\e"},
    {u"\\s[5]こんにちは。\\n\\w9またね", 50,
     u"\\_q\\s[5]こ\\_w[50]ん\\_w[50]に\\_w[50]ち\\_w[50]は。\\n\\_w[550]ま\\_w[50]た\\_w[50]ね\\e"},
    {u"ab\\ecd", 50, u"\\_qa\\_w[50]b\\e"},
    {u"abc\\w2d", 0, u"\\_qabc\\_w[250]d\\e"},
    {u"あい", 25, u"\\_qあ\\_w[25]い\\e"},
    {u"あ-い", 25, u"\\_qあ\\_w[12]い\\e"},
    {u"   ", 50, u""},
    {u"", 50, u""},
    {u"[00:01:00]", 50, u"[00:01:00]\\_q\\e"},
    {u"[abc", 50, u"\\_q[\\_w[50]a\\_w[50]b\\_w[50]c\\e"},
    {u"-あ", 50, u"\\_q-\\_w[50]あ\\e"},
    {u"っ-あ", 50, u"\\_qっ-\\_w[50]あ\\e"},
    {u"\\_qあい\\_qう", 50, u"\\_qあ\\_w[50]い\\_w[50]う\\e"},
    {u"a\\n[half]b", 50, u"\\_qa\\n[half]\\_w[50]b\\e"},
    // Blanks around the text are no characters of it.
    {u"  ab  ", 50, u"\\_qa\\_w[50]b\\e"},
    // A full-width closing bracket ends the time tag as well.
    {u"[00:01:00］あ", 50, u"[00:01:00］\\_qあ\\e"},
    // Half-width small kana and punctuation are free like their full-width forms.
    {u"ｱｯ!", 50, u"\\_qｱｯ!\\e"},
    // Blanks cost the source time but add none; a tab costs nothing.
    {u"あ　\\w2い", 50, u"\\_qあ　\\_w[200]い\\e"},
    {u"あ\t\\w2い", 50, u"\\_qあ\t\\_w[150]い\\e"},
    // Free characters put the result ahead of the source, so the next wait grows.
    {u"あ。。\\_w[100]い", 50, u"\\_qあ。。\\_w[250]い\\e"},
    // A wait shorter than the lead the result already has is absorbed, the pending one with it.
    {u"abc\\_w[10]d", 200, u"\\_qa\\_w[200]b\\_w[200]cd\\e"},
    // Copied tags keep their arguments; the one-digit surface form reads back as itself.
    {u"\\h\\s0あ\\u\\s[10]い", 50, u"\\_q\\h\\s0あ\\u\\s[10]\\_w[50]い\\e"},
    {u"\\q[はい,ID1]\\q0[いいえ][ID2]", 50, u"\\_q\\q[はい,ID1]\\q[いいえ,ID2]\\e"},
    {u"\\URL[http://x]", 50, u"\\_q\\URL[http://x]\\e"},
    // A wait whose argument is no number waits nothing of its own.
    {u"あ\\_w[abc]い", 50, u"\\_qあ\\_w[50]い\\e"},
    // A character beyond 16 bits is never cut by a wait.
    {u"😀あ", 50, u"\\_q😀\\_w[50]あ\\e"},
};

TEST(FormatWaits, WorkedResultsAndEdgeCases) {
  for (const Case& c : kCases) {
    const QString source = QString::fromUtf16(c.source);
    EXPECT_EQ(FormatWaits(source, c.W), QString::fromUtf16(c.result)) << "source: " << source.toStdString() << " W=" << c.W;
  }
}

// The tokens of a script without its waits and quick-mode switches, up to its end.
QList<mdlFunc::ScriptToken> tokensWithoutTime(const QString& script) {
  QList<mdlFunc::ScriptToken> tokens;
  int32_t position = 0;
  for (;;) {
    const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(script, position);
    if (t.tag == QLatin1String("\\_w") || t.tag == QLatin1String("\\w") || t.tag == QLatin1String("\\_q")) continue;
    tokens << t;
    if (t.tag == QLatin1String("\\e")) return tokens;
  }
}

// Found by fuzzing: a copied tag with an empty argument took the text after it as its argument
// (or "\U" and the text after it became "\URL") once the wait or quick tag between them was gone.
TEST(FormatWaits, CopiedTagsReadBackAsTheSameTokens) {
  const Case cases[] = {
      {u"\\URL[htt", 50, u"\\_q\\URL[]h\\_w[50]t\\_w[50]t\\e"},
      {u"\\n\\_q[x]", 50, u"\\_q\\n[][\\_w[50]x\\_w[50]]\\e"},
      {u"\\n\\w0[x]", 0, u"\\_q\\n[][x]\\e"},
      {u"\\q1[a]b", 50, u"\\_q\\q[]a\\_w[50]]\\_w[50]b\\e"},
      {u"\\s[]あ", 50, u"\\_q\\s[]あ\\e"},
      {u"あ\\q", 50, u"\\_qあ\\q[]\\e"},
      {u"\\U\\_qRL[x]", 0, u"\\_q\\U\\_q\\_qRL[x]\\e"},
      // Nothing is added where the text cannot join the tag.
      {u"\\n\\_qx", 50, u"\\_q\\nx\\e"},
      {u"\\U\\_qRL[x]", 50, u"\\_q\\UR\\_w[50]L\\_w[50][\\_w[50]x\\_w[50]]\\e"},
  };
  for (const Case& c : cases) {
    const QString source = QString::fromUtf16(c.source);
    const QString result = FormatWaits(source, c.W);
    EXPECT_EQ(result, QString::fromUtf16(c.result)) << "source: " << source.toStdString() << " W=" << c.W;
    QList<mdlFunc::ScriptToken> meant = tokensWithoutTime(source);
    meant.removeIf([](const mdlFunc::ScriptToken& t) { return t.tag.isEmpty() && t.argument == QLatin1String("-"); });
    EXPECT_EQ(tokensWithoutTime(result), meant) << "source: " << source.toStdString();
  }
}

TEST(FormatWaits, HugeWaitsSaturateInsteadOfWrapping) {
  const QString r = FormatWaits(QStringLiteral("あ\\_w[99999999999]い"), 50);
  EXPECT_EQ(r, QStringLiteral("\\_qあ\\_w[2147483647]い\\e"));
  EXPECT_EQ(FormatWaits(QStringLiteral("あい"), std::numeric_limits<int32_t>::max()),
            QStringLiteral("\\_qあ\\_w[2147483647]い\\e"));
}

TEST(FormatWaits, WaitBoxReadsItsLeadingNumber) {
  struct BoxCase {
    const char16_t* typed;
    const char16_t* shown;
    int32_t W;
  };
  const BoxCase cases[] = {
      {u"50", u"50", 50},       {u"12abc", u"12", 12},   {u"abc", u"0", 0},
      {u"", u"0", 0},           {u"-20", u"-20", -20},   {u"12.5", u"12.5", 12},
      {u"13.5", u"13.5", 14},   {u" 7 ", u"7", 7},       {u"1e12", u"1000000000000", std::numeric_limits<int32_t>::max()},
  };
  for (const BoxCase& c : cases) {
    const mdlFunc::WaitBox box = mdlFunc::NormaliseWaitBox(QString::fromUtf16(c.typed));
    EXPECT_EQ(box.text, QString::fromUtf16(c.shown)) << QString::fromUtf16(c.typed).toStdString();
    EXPECT_EQ(box.W, c.W) << QString::fromUtf16(c.typed).toStdString();
  }
}

TEST(FormatWaits, OnlyTimedLinesOfLyricsAreConverted) {
  EXPECT_EQ(mdlFunc::FormatLine(QStringLiteral("[00:02:00]ab "), 50), QStringLiteral("[00:02:00]\\_qa\\_w[50]b\\e"));
  EXPECT_EQ(mdlFunc::FormatLine(QStringLiteral(" [00:02:00]ab"), 50), QStringLiteral(" [00:02:00]ab"));
  EXPECT_EQ(mdlFunc::FormatLine(QStringLiteral("title=うた"), 50), QStringLiteral("title=うた"));
  EXPECT_EQ(mdlFunc::FormatLine(QString(), 50), QString());
}

TEST(FormatWaits, LinesAreCutAtEachLineEnd) {
  EXPECT_EQ(mdlFunc::SplitAtLineEnds(QStringLiteral("a\r\nb\nc")), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(mdlFunc::SplitAtLineEnds(QStringLiteral("a\r\n\r\n")), (QStringList{"a", ""}));
  EXPECT_EQ(mdlFunc::SplitAtLineEnds(QString()), QStringList{});
}

}  // namespace
