/*
 * Covers mdlFont font files. It tests the built-in records chosen by id and the rules for reading
 * keys and numbers. It tests missing or unreadable files and the exact bytes and line order
 * WriteFontFile produces, in code page 932 with CRLF. It also tests how the reader copes with
 * random, broken or very large input, and that a failed write is reported. Records are compared
 * through describe(), so a mismatch prints every field of both sides.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <random>
#include <sstream>

#include "save_targets.h"
#include "shared/font_file.h"
#include "platform/codepage.h"
#include "test_support.h"

using mdlFont::FontRecord;
using testing_support::TempHome;

namespace {

// FontRecord is compared as one text line, so a failing EXPECT_EQ shows all fields at once instead
// of a single flag.
std::string describe(const FontRecord& f) {
  std::ostringstream out;
  out << "FontName=\"" << f.FontName.toStdString() << "\" NarrowFontName=\"" << f.NarrowFontName.toStdString()
      << "\" Size=" << f.Size << " NarrowSize=" << f.NarrowSize << " Width=" << f.Width << " Height=" << f.Height
      << " Left=" << f.Left << " Top=" << f.Top << " NarrowLeft=" << f.NarrowLeft << " NarrowTop=" << f.NarrowTop
      << " Narrow2Wide=" << f.Narrow2Wide << " HeaderFontName=\"" << f.HeaderFontName.toStdString() << '"';
  return out.str();
}

// Every built-in record in these cases uses offsets -1 and 1 for full width and 0 and 2 for half
// width. Only the four sizes change.
FontRecord metrics(int16_t size, int16_t narrowSize, int16_t width, int16_t height) {
  FontRecord f;
  f.Size = size;
  f.NarrowSize = narrowSize;
  f.Width = width;
  f.Height = height;
  f.Left = -1;
  f.Top = 1;
  f.NarrowLeft = 0;
  f.NarrowTop = 2;
  return f;
}

TEST(FontFile, BuiltInRecords) {
  struct Case {
    int16_t id;
    FontRecord want;
  };
  // Ids 0 to 3 have their own metrics. Any other id falls back to id 0's metrics, including 4,
  // negatives and 32767. A default-built FontRecord equals id 0.
  const Case cases[] = {
      {0, metrics(9, 9, 6, 7)}, {1, metrics(11, 11, 7, 8)}, {2, metrics(14, 14, 9, 10)}, {3, metrics(18, 17, 11, 12)},
      {4, metrics(9, 9, 6, 7)}, {-2, metrics(9, 9, 6, 7)},  {-1, metrics(9, 9, 6, 7)},   {32767, metrics(9, 9, 6, 7)},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(mdlFont::BuiltInFont(c.id)), describe(c.want)) << "id " << c.id;
  EXPECT_EQ(describe(FontRecord{}), describe(mdlFont::BuiltInFont(0)));
}

TEST(FontFile, ReadingRules) {
  struct Case {
    const char* name;
    QString file;
    FontRecord want;
  };
  auto with = [](auto change) {
    FontRecord f = mdlFont::BuiltInFont(0);
    change(f);
    return f;
  };
  // Without any narrow_ key the half-width values are those of the full-width ones.
  auto following = [](auto change) {
    FontRecord f = mdlFont::BuiltInFont(0);
    change(f);
    f.NarrowSize = f.Size;
    f.NarrowLeft = f.Left;
    f.NarrowTop = f.Top;
    return f;
  };
  // Worked rules: a known narrow_ key, even "narrow_2wide=0", stops the half-width values from
  // following, so NarrowSize stays 9 beside size=12. A blank font name also clears the narrow name
  // but keeps the header name. Numbers round ties to even, so 12.5 gives 12 and 13.5 gives 14.
  // "8px" reads its leading 8, "abc" gives 0, and -1 sets Narrow2Wide. 99999 and -70000 do not fit
  // 16 bits, so their keys are skipped. A quoted "3" is read.
  const Case cases[] = {
      {"no narrow key: half-width follows full-width",
       QStringLiteral(u"P-L FontFile\nfontname=\"ＭＳ ゴシック\"\nsize=12\nleft=0\n"), with([](FontRecord& f) {
         f.FontName = QStringLiteral(u"ＭＳ ゴシック");
         f.Size = f.NarrowSize = 12;
         f.Left = f.NarrowLeft = 0;
         f.NarrowTop = 1;
       })},
      {"a narrow key keeps the narrow defaults", QStringLiteral("P-L FontFile\nsize=12\nnarrow_2wide=0\n"),
       with([](FontRecord& f) { f.Size = 12; })},
      {"blank font name clears the narrow one",
       QStringLiteral("fontname=\"  \t \"\nnarrow_fontname=\"IPAGothic\"\nheader_fontname=\"IPAPGothic\"\n"),
       with([](FontRecord& f) { f.HeaderFontName = QStringLiteral("IPAPGothic"); })},
      {"an existing empty file", QString(), following([](FontRecord&) {})},
      {"blanks around = make another key", QStringLiteral("size = 12\nsize =13\nnarrow_top = 5\n"),
       following([](FontRecord&) {})},
      {"keys are case-sensitive", QStringLiteral("Size=12\nNARROW_SIZE=4\n"), following([](FontRecord&) {})},
      {"unknown narrow_ key is no narrow key", QStringLiteral("size=12\nnarrow_foo=1\n"),
       following([](FontRecord& f) { f.Size = 12; })},
      {"numbers: ties to even, leading part, not a number",
       QStringLiteral("size=12.5\nnarrow_size=13.5\nwidth= 8px\nheight=abc\nnarrow_2wide=-1\n"),
       with([](FontRecord& f) {
         f.Size = 12;
         f.NarrowSize = 14;
         f.Width = 8;
         f.Height = 0;
         f.Narrow2Wide = true;
       })},
      {"a number too wide for 16 bits is skipped", QStringLiteral("size=99999\nnarrow_top=-70000\ntop=\"3\"\n"),
       with([](FontRecord& f) { f.Top = 3; })},
      {"the file the font tool writes",
       QStringLiteral(u"P-L FontFile\nfontname=\"ＭＳ ゴシック\"\nsize=10\nwidth=7\nheight=8\nleft=0\ntop=1\n\n"
                      u"narrow_fontname=\"ＭＳ 明朝\"\nnarrow_size=11\nnarrow_left=1\nnarrow_top=3\nnarrow_2wide=1\n\n"
                      u"header_fontname=\"ＭＳ Ｐゴシック\"\n\n; note\n\n"),
       with([](FontRecord& f) {
         f.FontName = QStringLiteral(u"ＭＳ ゴシック");
         f.NarrowFontName = QStringLiteral(u"ＭＳ 明朝");
         f.HeaderFontName = QStringLiteral(u"ＭＳ Ｐゴシック");
         f.Size = 10;
         f.Width = 7;
         f.Height = 8;
         f.Left = 0;
         f.Top = 1;
         f.NarrowSize = 11;
         f.NarrowLeft = 1;
         f.NarrowTop = 3;
         f.Narrow2Wide = true;
       })},
  };
  TempHome home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    // Every case overwrites the same file name in one home, so no case sees another's leftover.
    const FontRecord got = mdlFont::ReadFontFile(home.write(QStringLiteral("myfont.txt"), c.file), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(describe(got), describe(c.want));
  }
}

TEST(FontFile, MissingOrUnreadableFile) {
  TempHome home;
  bool ok = false;
  // A missing file gives the default record and still reports success. A folder in its place
  // cannot be read and reports failure with the same defaults.
  EXPECT_EQ(describe(mdlFont::ReadFontFile(home.file(QStringLiteral("myfont.txt")), &ok)), describe(FontRecord{}));
  EXPECT_TRUE(ok);
  QDir().mkpath(home.file(QStringLiteral("dir.txt")));
  EXPECT_EQ(describe(mdlFont::ReadFontFile(home.file(QStringLiteral("dir.txt")), &ok)), describe(FontRecord{}));
  EXPECT_FALSE(ok);
}

TEST(FontFile, WrittenLayout) {
  FontRecord f;
  f.FontName = QStringLiteral(u"ＭＳ ゴシック");
  f.NarrowFontName = QStringLiteral(u"ＭＳ 明朝");
  f.HeaderFontName = QStringLiteral(u"ＭＳ Ｐゴシック");
  f.Size = 12;
  f.NarrowSize = 11;
  f.Width = 7;
  f.Height = 8;
  f.Left = -2;
  f.Top = 0;
  f.NarrowLeft = 1;
  f.NarrowTop = -3;
  f.Narrow2Wide = true;
  const QString expected = QStringLiteral(
      u"P-L FontFile\n"
      u"fontname=\"ＭＳ ゴシック\"\n"
      u"size=12\n"
      u"width=7\n"
      u"height=8\n"
      u"left=-2\n"
      u"top=0\n"
      u"\n"
      u"narrow_fontname=\"ＭＳ 明朝\"\n"
      u"narrow_size=11\n"
      u"narrow_left=1\n"
      u"narrow_top=-3\n"
      u"narrow_2wide=1\n"
      u"\n"
      u"header_fontname=\"ＭＳ Ｐゴシック\"\n");
  TempHome home;
  const QString path = home.file(QStringLiteral("myfont.txt"));
  ASSERT_TRUE(mdlFont::WriteFontFile(path, f));
  // The file is written with CRLF line ends, so the expectation is converted the same way before
  // comparing.
  QString crlf = expected;
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QStringList want = crlf.split(QStringLiteral("\r\n"));
  const QStringList got = home.read(QStringLiteral("myfont.txt")).split(QStringLiteral("\r\n"));
  // The line-by-line pass names the first differing line; the byte check after it also covers the
  // encoding and the final line end.
  for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
    EXPECT_EQ(got.value(i).toStdString(), want.value(i).toStdString()) << "line " << i + 1;
  EXPECT_EQ(home.readBytes(QStringLiteral("myfont.txt")), platform::toCp932(crlf));
  bool ok = false;
  // Reading the written file back gives the same record, so every written key is one the reader
  // knows.
  EXPECT_EQ(describe(mdlFont::ReadFontFile(path, &ok)), describe(f));

  // The font tool keeps the lines it did not know after one empty line, and ends with another.
  ASSERT_TRUE(mdlFont::WriteFontFile(path, f, {QStringLiteral(u"; メモ"), QStringLiteral("size = 10")}));
  EXPECT_EQ(home.read(QStringLiteral("myfont.txt")), crlf + QStringLiteral(u"\r\n; メモ\r\nsize = 10\r\n\r\n"));
  // Even an empty list of kept lines adds the two empty lines, and reading the file still yields
  // the same record.
  ASSERT_TRUE(mdlFont::WriteFontFile(path, f, {}));
  EXPECT_EQ(home.read(QStringLiteral("myfont.txt")), crlf + QStringLiteral("\r\n\r\n"));
  EXPECT_EQ(describe(mdlFont::ReadFontFile(path, &ok)), describe(f));
}

TEST(FontFile, BadBytesGiveTheFallbacks) {
  TempHome home;
  // A fixed seed makes the 64 KiB of random bytes the same on every run.
  std::mt19937 rng(4);
  QByteArray random(64 * 1024, '\0');
  for (char& b : random) b = static_cast<char>(rng() & 0xFF);
  // With no "=" left, no line can form a key, so the result is the default record with half-width
  // following full width, and the read still succeeds.
  random.replace('=', '+');
  bool ok = false;
  FontRecord following;
  following.NarrowLeft = following.Left;
  following.NarrowTop = following.Top;
  EXPECT_EQ(describe(mdlFont::ReadFontFile(home.writeBytes(QStringLiteral("r.txt"), random), &ok)),
            describe(following));
  EXPECT_TRUE(ok);

  // "size=\xfe12" reads as 0 because the value does not start with a digit, while the line after
  // it is still read. The font name keeps its unreadable bytes as some non-empty text.
  const QByteArray broken(
      "fontname=\x81\x20\xff\r\nsize=\xfe"
      "12\r\nwidth=9\r\nheader_fontname=\"\x82");
  const FontRecord b = mdlFont::ReadFontFile(home.writeBytes(QStringLiteral("b.txt"), broken), &ok);
  EXPECT_EQ(b.Size, 0);
  EXPECT_EQ(b.Width, 9);
  EXPECT_FALSE(b.FontName.isEmpty());

  // A million digits cannot fit 16 bits, so Size keeps its default 9, while the megabyte font name
  // is kept whole.
  const QByteArray huge = "size=" + QByteArray(1024 * 1024, '7') +
                          "\r\nfontname=" + QByteArray(1024 * 1024, 'f') + "\r\nwidth=8\r\n";
  const FontRecord h = mdlFont::ReadFontFile(home.writeBytes(QStringLiteral("h.txt"), huge), &ok);
  EXPECT_EQ(h.Size, 9);
  EXPECT_EQ(h.Width, 8);
  EXPECT_EQ(h.FontName.size(), 1024 * 1024);
  // Beyond what any font file holds: unreadable, so the defaults.
  testing::internal::CaptureStderr();
  const FontRecord o = mdlFont::ReadFontFile(home.writeBytes(QStringLiteral("o.txt"), "width=8\r\n" + QByteArray(5 << 20, ' ')), &ok);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ok);
  EXPECT_EQ(o.Width, 6);
}

TEST(FontFile, FailedWriteIsReported) {
  TempHome home;
  // A regular file named "blocker" stands where the parent folder would be, so the write must fail
  // and leave that file as it was.
  const QString blocker = home.write(QStringLiteral("blocker"), QStringLiteral("keep\n"));
  EXPECT_FALSE(mdlFont::WriteFontFile(blocker + QStringLiteral("/myfont.txt"), FontRecord{}));
  EXPECT_EQ(home.read(QStringLiteral("blocker")), QStringLiteral("keep\r\n"));
}

}  // namespace

TEST(FontFile, SavesOnlyWhereARegularFileMayStand) {
  TempHome home;
  const QString path = home.file(QStringLiteral("myfont.txt"));
  // checkSaveTargets drives this save at the given path under its own conditions. The record saved
  // is built-in id 1.
  save_targets::checkSaveTargets(path, [&] { return mdlFont::WriteFontFile(path, mdlFont::BuiltInFont(1)); });
}
