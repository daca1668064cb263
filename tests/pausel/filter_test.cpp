/*
 * Tests the pausel text filter in two ways: in process through RunFilter with FilterOptions, and
 * as the built pausel program started with QProcess. kLyrics and kConverted form a matched pair.
 * Settings lines, empty lines and lines whose time tag is preceded by blanks come through
 * unchanged, while timed lines gain wait tags. The tests cover script mode, lyrics mode in UTF-8
 * and CP932, how the wait option is read, refusal of a bad wait with exit code 2, and the help
 * text.
 */
#include "pausel/filter.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "platform/codepage.h"
#include "test_support.h"

using mdlFilter::FilterOptions;
using mdlFilter::RunFilter;

namespace {

// A lyrics file as the song player reads it: settings, timed lines, a line with blanks before
// its time tag, an empty line.
const QString kLyrics = QStringLiteral(
    "title=さくらのうた\r\n"
    "[00:01:00]あい\r\n"
    "\r\n"
    "  [00:02:00]うえ\r\n"
    "[00:03:00]か-き～く\r\n");
// Expected output for kLyrics with the default wait of 50 per character, which both the in-process
// test and the --wait 50 process run rely on.
const QString kConverted = QStringLiteral(
    "title=さくらのうた\r\n"
    "[00:01:00]\\_qあ\\_w[50]い\\e\r\n"
    "\r\n"
    "  [00:02:00]うえ\r\n"
    "[00:03:00]\\_qか\\_w[25]き\\_w[75]く\\e\r\n");

TEST(Filter, ScriptIsOneSentenceWithoutItsFinalLineEnd) {
  FilterOptions o;
  // Input without a final line end still gets "\n", input of blanks alone gives no output, and a
  // CRLF ending is kept as CRLF.
  EXPECT_EQ(RunFilter("ab\n", o), QByteArray("\\_qa\\_w[50]b\\e\n"));
  EXPECT_EQ(RunFilter("ab", o), QByteArray("\\_qa\\_w[50]b\\e\n"));
  EXPECT_EQ(RunFilter("  \n", o), QByteArray());
  o.W = 100;
  EXPECT_EQ(RunFilter("ab\\w2c\r\n", o), QByteArray("\\_qa\\_w[100]b\\_w[100]c\\e\r\n"));
}

TEST(Filter, LyricsInBothEncodings) {
  FilterOptions o;
  o.lyrics = true;
  EXPECT_EQ(RunFilter(kLyrics.toUtf8(), o), kConverted.toUtf8());
  o.sjis = true;
  // With sjis set, both input and output are CP932 bytes, yet the text converts exactly as in
  // UTF-8.
  EXPECT_EQ(RunFilter(platform::toCp932(kLyrics), o), platform::toCp932(kConverted));
  // LF-only input keeps LF, and the last line gets its line end.
  o.sjis = false;
  EXPECT_EQ(RunFilter(QStringLiteral("[00:01:00]あい\nx").toUtf8(), o),
            QStringLiteral("[00:01:00]\\_qあ\\_w[50]い\\e\nx\n").toUtf8());
  // A byte-order mark does not hide the first time tag.
  EXPECT_EQ(RunFilter(QByteArray("\xEF\xBB\xBF") + "[1]ab\n", o), QByteArray("[1]\\_qa\\_w[50]b\\e\n"));
}

TEST(Filter, WaitOptionTakesWholeNumbersOnly) {
  EXPECT_EQ(mdlFilter::ReadWaitOption(QStringLiteral("80")), 80);
  // A fraction is cut toward zero rather than refused.
  EXPECT_EQ(mdlFilter::ReadWaitOption(QStringLiteral("12.5")), 12);
  EXPECT_EQ(mdlFilter::ReadWaitOption(QStringLiteral("0")), 0);
  EXPECT_FALSE(mdlFilter::ReadWaitOption(QStringLiteral("12abc")));
  EXPECT_FALSE(mdlFilter::ReadWaitOption(QStringLiteral("")));
  // A number too large for the wait is refused rather than clamped.
  EXPECT_FALSE(mdlFilter::ReadWaitOption(QStringLiteral("99999999999")));
}

// Runs the built program from TEST_BIN_DIR, always passing the fixture's temporary home with
// --home ahead of the test's own arguments.
class FilterProcess : public ::testing::Test {
 protected:
  struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
  };
  Run run(const QStringList& args, const QString& inputFile) {
    QProcess p;
    p.setProgram(QStringLiteral(TEST_BIN_DIR "/pausel"));
    p.setArguments(QStringList{QStringLiteral("--home"), home.path()} + args);
    // An empty path means no input file is attached, as in the help run.
    if (!inputFile.isEmpty()) p.setStandardInputFile(inputFile);
    p.start();
    // A timeout fails the test, but the output read so far is still returned.
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  }
  testing_support::TempHome home;
};

TEST_F(FilterProcess, LyricsFileInUtf8AndInShiftJis) {
  const QString utf8 = home.writeBytes("lyrics-utf8.txt", kLyrics.toUtf8());
  Run r = run({QStringLiteral("--lyrics")}, utf8);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, kConverted.toUtf8());

  const QString sjis = home.writeBytes("lyrics-sjis.txt", platform::toCp932(kLyrics));
  // The wait of 50 equals the default, so the same expected text as the UTF-8 run applies.
  r = run({QStringLiteral("--lyrics"), QStringLiteral("--sjis"), QStringLiteral("--wait"), QStringLiteral("50")}, sjis);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, platform::toCp932(kConverted));
}

TEST_F(FilterProcess, DataOnStandardInputNeedsNoOption) {
  const QString script = home.writeBytes("script.txt", QStringLiteral("\\s[5]こんにちは。\\n\\w9またね\n").toUtf8());
  // Without --lyrics the whole input is treated as one script.
  const Run r = run({}, script);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(r.out),
            QStringLiteral("\\_q\\s[5]こ\\_w[50]ん\\_w[50]に\\_w[50]ち\\_w[50]は。\\n\\_w[550]ま\\_w[50]た\\_w[50]ね\\e\n"));
}

TEST_F(FilterProcess, AWrongWaitIsRefused) {
  const QString script = home.writeBytes("script.txt", "ab\n");
  const Run r = run({QStringLiteral("--wait"), QStringLiteral("fast")}, script);
  // A bad option ends with code 2, writes nothing to standard output, and names the option on
  // standard error.
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains("--wait")) << r.err.toStdString();
}

TEST_F(FilterProcess, HelpDescribesTheFilter) {
  const Run r = run({QStringLiteral("--help")}, {});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.contains("--lyrics"));
  EXPECT_TRUE(r.out.contains("--sjis"));
  EXPECT_TRUE(r.out.contains("--wait MS"));
}

}  // namespace
