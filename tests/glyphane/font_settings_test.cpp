/*
 * Checks the font file readers and writer against fixture files. Reading fills a FontRecord and
 * keeps every line it cannot parse, in file order. Writing must match fixture bytes exactly. A
 * file the writer produced must read back the same through both mdlPLfont::ReadFontFile and
 * mdlFont::ReadFontFile. The slider helpers are checked for how slider values map to record
 * fields, including the values the size slider derives when every value changes at once.
 * Installed-font lookup is checked after registerFontSubstitutions has run.
 */
#include "glyphane/font_settings.h"

#include <gtest/gtest.h>

#include <QFile>

#include "shared/font_file.h"
#include "shared/fonts.h"
#include "test_support.h"

using mdlPLfont::FontRecord;

namespace {

// Joins a fixture name onto the fixture folder fixed at compile time.
QString glyphaneFixture(const QString& name) { return QStringLiteral(GLYPHANE_FIXTURES_DIR "/") + name; }

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives empty bytes, so a missing fixture shows up as a failed
  // comparison.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FontFile, MissingFileGivesTheToolsDefaults) {
  testing_support::TempHome home;
  // A file that does not exist still counts as readable and yields the defaults: Left -1, the
  // gothic font for the main and narrow names, and the proportional gothic font for the header.
  const mdlPLfont::FontFileContent c = mdlPLfont::ReadFontFile(home.file("myfont.txt"));
  EXPECT_TRUE(c.readable);
  EXPECT_TRUE(c.unrecognisedLines.isEmpty());
  EXPECT_EQ(c.font, mdlPLfont::DefaultFont());
  EXPECT_EQ(c.font.FontName, QString::fromUtf16(kGothicFont));
  EXPECT_EQ(c.font.NarrowFontName, QString::fromUtf16(kGothicFont));
  EXPECT_EQ(c.font.HeaderFontName, QString::fromUtf16(kPGothicFont));
  EXPECT_EQ(c.font.Left, -1);
}

TEST(FontFile, EveryKeyIsRead) {
  const mdlPLfont::FontFileContent c = mdlPLfont::ReadFontFile(glyphaneFixture("every_key.txt"));
  FontRecord want;
  want.FontName = QString::fromUtf16(kMinchoFont);
  want.Size = 12;
  want.Width = 7;
  want.Height = 8;
  want.Left = 0;
  want.Top = 2;
  want.NarrowFontName = QString::fromUtf16(kGothicFont);
  want.NarrowSize = 11;
  want.NarrowLeft = 1;
  want.NarrowTop = 3;
  want.Narrow2Wide = true;
  want.HeaderFontName = QString::fromUtf16(kMinchoFont);
  EXPECT_EQ(c.font, want);
  EXPECT_TRUE(c.unrecognisedLines.isEmpty());
}

TEST(FontFile, UnknownLinesAreKeptAndValuesClampedToTheSliders) {
  // The fixture mixes recognised keys with a comment, a key followed by a space, a key the reader
  // does not know, and free text. Those four lines come back in the order the file holds them.
  const mdlPLfont::FontFileContent c = mdlPLfont::ReadFontFile(glyphaneFixture("unrecognised.txt"));
  // "size = 10" has the key "size " and is no size line; the next line sets size.
  EXPECT_EQ(c.unrecognisedLines, (QStringList{QStringLiteral("; 霧島さん用のフォント"), QStringLiteral("size = 10"),
                                              QStringLiteral("comment=PLたん用"), QStringLiteral("ただのメモ")}));
  EXPECT_EQ(c.font.Size, 10);         // 10.5 rounds to the even neighbour
  EXPECT_EQ(c.font.Width, 30);        // 99 held at the slider's end
  EXPECT_EQ(c.font.Left, -16);        // -40 likewise
  EXPECT_EQ(c.font.NarrowSize, 36);
  EXPECT_EQ(c.font.NarrowTop, 2);     // quotes around a number are dropped
  EXPECT_TRUE(c.font.Narrow2Wide);    // any non-zero number
  EXPECT_EQ(c.font.NarrowLeft, 0);    // absent: the default, not the full-width value
}

TEST(FontFile, DefaultsAreWrittenByteForByte) {
  testing_support::TempHome home;
  // Writing the defaults with no unknown lines must match the fixture byte for byte, so any change
  // to key order, line endings or number format fails here.
  ASSERT_TRUE(mdlPLfont::WriteFontFile(home.file("myfont.txt"), mdlPLfont::DefaultFont(), {}));
  EXPECT_EQ(home.readBytes("myfont.txt"), bytesOf(glyphaneFixture("defaults.txt")));
}

TEST(FontFile, UnknownLinesSurviveAReadAndAWrite) {
  testing_support::TempHome home;
  const mdlPLfont::FontFileContent c = mdlPLfont::ReadFontFile(glyphaneFixture("unrecognised.txt"));
  ASSERT_TRUE(mdlPLfont::WriteFontFile(home.file("myfont.txt"), c.font, c.unrecognisedLines));
  // Unknown lines are written back along with the record's keys, and the result must equal its own
  // fixture exactly.
  EXPECT_EQ(home.readBytes("myfont.txt"), bytesOf(glyphaneFixture("unrecognised_written.txt")));
  // And once more: the file the tool wrote reads back as the same content.
  const mdlPLfont::FontFileContent again = mdlPLfont::ReadFontFile(home.file("myfont.txt"));
  EXPECT_EQ(again.font, c.font);
  EXPECT_EQ(again.unrecognisedLines, c.unrecognisedLines);
}

TEST(FontFile, TheViewersReaderReadsWhatTheToolWrote) {
  testing_support::TempHome home;
  // Each fixture passes through the tool's reader and writer, then through the viewer's reader.
  // That reader must give the same record and report success through ok.
  for (const char* name : {"every_key.txt", "unrecognised.txt", "defaults.txt"}) {
    const mdlPLfont::FontFileContent c = mdlPLfont::ReadFontFile(glyphaneFixture(name));
    ASSERT_TRUE(mdlPLfont::WriteFontFile(home.file("myfont.txt"), c.font, c.unrecognisedLines));
    bool ok = false;
    EXPECT_EQ(mdlFont::ReadFontFile(home.file("myfont.txt"), &ok), c.font) << name;
    EXPECT_TRUE(ok);
  }
}

TEST(FontFile, UnwritableFolderIsReported) {
  // A path inside a folder that does not exist makes WriteFontFile return false.
  EXPECT_FALSE(mdlPLfont::WriteFontFile(QStringLiteral("/nonexistent-folder/myfont.txt"), mdlPLfont::DefaultFont(), {}));
}

TEST(Sliders, SizeWithChangeAllDerivesTheOtherValues) {
  struct Case {
    int size;
    int width;
    int height;
  };
  // With change-all ticked, setting the size derives the other values: 12 gives width 7 and height
  // 8, 9 gives 6 and 7, 8 gives 5 and 6, and 36 gives 19 and 20. The narrow size follows the size,
  // and the offsets go back to 0, 1, 0 and 2.
  for (const Case c : {Case{12, 7, 8}, Case{9, 6, 7}, Case{8, 5, 6}, Case{36, 19, 20}}) {
    FontRecord f = mdlPLfont::DefaultFont();
    // Non-default narrow values make it visible that change-all overwrites them, for example
    // NarrowLeft 5 becoming 0.
    f.NarrowSize = 20;
    f.NarrowLeft = 5;
    mdlPLfont::SliderValues v = mdlPLfont::SliderValuesOf(f);
    v[mdlPLfont::kSize] = c.size;
    const FontRecord r = mdlPLfont::ApplySliders(f, v, mdlPLfont::kSize, true);
    EXPECT_EQ(r.Size, c.size);
    EXPECT_EQ(r.NarrowSize, c.size);
    EXPECT_EQ(r.Width, c.width) << c.size;
    EXPECT_EQ(r.Height, c.height) << c.size;
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 1);
    EXPECT_EQ(r.NarrowLeft, 0);
    EXPECT_EQ(r.NarrowTop, 2);
  }
}

TEST(Sliders, EachSliderSetsItsOwnFieldOnly) {
  const FontRecord f = mdlPLfont::DefaultFont();
  for (int i = 0; i < mdlPLfont::kSliderCount; ++i) {
    mdlPLfont::SliderValues v = mdlPLfont::SliderValuesOf(f);
    // Each slider is pushed to its maximum in turn. Reading the sliders back from the result must
    // give exactly the values that were set, so no slider changes another slider's field.
    v[i] = mdlPLfont::Range(i).max;
    // Ticked "change all" matters only for the size slider.
    const FontRecord r = mdlPLfont::ApplySliders(f, v, i, i != mdlPLfont::kSize);
    EXPECT_EQ(mdlPLfont::SliderValuesOf(r), v) << i;
  }
}

TEST(Sliders, LabelsShowTheFullWidthCell) {
  const FontRecord f = mdlPLfont::DefaultFont();
  // The width and height labels show twice the stored value, the full-width cell. Here the labels
  // 12 and 14 stand for width 6 and height 7; the other labels show their field as stored.
  const QStringList want{"9", "12", "14", "-1", "1", "9", "0", "2"};
  for (int i = 0; i < mdlPLfont::kSliderCount; ++i) EXPECT_EQ(mdlPLfont::LabelText(f, i), want[i]) << i;
}

TEST(Fonts, TheWindowsNamesAreOfferedWhenTheirStandInsAreInstalled) {
  // Substitutions are registered first, so the gothic font name counts as installed. An unknown
  // name or an empty one cannot be set.
  registerFontSubstitutions();
  const QStringList names = mdlPLfont::InstalledFontNames();
  ASSERT_TRUE(names.contains(QString::fromUtf16(kGothicFont)));
  EXPECT_TRUE(names.contains(QStringLiteral("IPAGothic")));
  EXPECT_TRUE(mdlPLfont::FontCanBeSet(QString::fromUtf16(kGothicFont)));
  EXPECT_FALSE(mdlPLfont::FontCanBeSet(QStringLiteral("No Such Font 4711")));
  EXPECT_FALSE(mdlPLfont::FontCanBeSet(QString()));
}

}  // namespace
