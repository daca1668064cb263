/*
 * Checks which font record CurrentFont returns for each pair of PresetID and FontSizeID in a
 * window record, reading a user font file from a given folder. A user font is written to one
 * temporary home as myfont.txt, and a second home is left without it. Every case then compares the
 * whole record as text and expects the ok flag to be set.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "pelorin/state/font_choice.h"
#include "test_support.h"

using mdlFont::FontRecord;
using testing_support::TempHome;

namespace {

// Flattens every field into one line, so a failed comparison prints all fields of both records
// side by side.
std::string describe(const FontRecord& f) {
  std::ostringstream out;
  out << "FontName=\"" << f.FontName.toStdString() << "\" NarrowFontName=\"" << f.NarrowFontName.toStdString()
      << "\" Size=" << f.Size << " NarrowSize=" << f.NarrowSize << " Width=" << f.Width << " Height=" << f.Height
      << " Left=" << f.Left << " Top=" << f.Top << " NarrowLeft=" << f.NarrowLeft << " NarrowTop=" << f.NarrowTop
      << " Narrow2Wide=" << f.Narrow2Wide << " HeaderFontName=\"" << f.HeaderFontName.toStdString() << '"';
  return out.str();
}

}  // namespace

TEST(FontChoice, CurrentFont) {
  TempHome home;
  FontRecord own;
  own.FontName = QStringLiteral("IPAGothic");
  own.Size = 20;
  own.NarrowSize = 19;
  ASSERT_TRUE(mdlFont::WriteFontFile(home.file(QStringLiteral("myfont.txt")), own));
  TempHome empty;
  struct Case {
    int16_t preset;
    int16_t fontSize;
    const TempHome* folder;
    FontRecord want;
  };
  // Preset 0 takes the built-in size, and an unknown size such as 9 falls back to size 0. Size -1
  // reads the user file, or gives a default record when the folder lacks it. Presets 1 and -1
  // always get built-in size 0.
  const Case cases[] = {
      {0, 0, &home, mdlFont::BuiltInFont(0)},
      {0, 2, &home, mdlFont::BuiltInFont(2)},
      {0, 3, &home, mdlFont::BuiltInFont(3)},
      {0, 9, &home, mdlFont::BuiltInFont(0)},
      {0, -1, &home, own},
      {0, -1, &empty, FontRecord{}},
      {1, 2, &home, mdlFont::BuiltInFont(0)},
      {1, -1, &home, mdlFont::BuiltInFont(0)},
      {-1, -1, &home, mdlFont::BuiltInFont(0)},
  };
  for (const Case& c : cases) {
    mdlSettings::WindowRecord w;
    w.PresetID = c.preset;
    w.FontSizeID = c.fontSize;
    bool ok = false;
    EXPECT_EQ(describe(mdlFont::CurrentFont(w, c.folder->path(), &ok)), describe(c.want))
        << "PresetID " << c.preset << " FontSizeID " << c.fontSize;
    EXPECT_TRUE(ok);
  }
}
