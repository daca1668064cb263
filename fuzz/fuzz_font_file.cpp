// Any bytes as the font file "myfont.txt", read by the viewer and by the font tool; what each
// reads is written back the font tool's way and read again.
//
// A record survives its own writing for both readers, the font tool keeps the lines it does not
// know, and the viewer reads from the font tool's file the record the tool wrote.
#include "fuzz_support.h"
#include "glyphane/font_settings.h"
#include "shared/font_file.h"

namespace {

QString describe(const mdlFont::FontRecord& f) {
  return QStringLiteral("[%1|%2|%3] %4 %5x%6 %7,%8 narrow %9")
      .arg(f.FontName, f.NarrowFontName, f.HeaderFontName)
      .arg(f.Size)
      .arg(f.Width)
      .arg(f.Height)
      .arg(f.Left)
      .arg(f.Top)
      .arg(f.NarrowSize);
}

void checkSame(const mdlFont::FontRecord& a, const mdlFont::FontRecord& b, const char* what) {
  fuzzing::check(a == b, what, describe(a) + QStringLiteral("\n") + describe(b));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::home(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzzing::writeInput(QString::fromUtf16(mdlFont::kFontFileName), data, size);
  const QString copy = fuzzing::home() + QStringLiteral("copy.txt");

  bool ok = false;
  const mdlFont::FontRecord viewer = mdlFont::ReadFontFile(path, &ok);
  fuzzing::check(ok, "a font file that exists could not be read");
  if (!mdlFont::WriteFontFile(copy, viewer)) fuzzing::fail("the font file could not be written");
  checkSame(mdlFont::ReadFontFile(copy), viewer, "the viewer's record changes through a writing");

  const mdlPLfont::FontFileContent tool = mdlPLfont::ReadFontFile(path);
  fuzzing::check(tool.readable, "the font tool could not read a file that exists");
  checkSame(mdlPLfont::ClampToSliders(tool.font), tool.font, "the font tool read a value beyond its slider");
  if (!mdlPLfont::WriteFontFile(copy, tool.font, tool.unrecognisedLines)) fuzzing::fail("the font tool could not write");
  const mdlPLfont::FontFileContent back = mdlPLfont::ReadFontFile(copy);
  checkSame(back.font, tool.font, "the font tool's record changes through a writing");
  fuzzing::check(back.unrecognisedLines == tool.unrecognisedLines, "the font tool's unknown lines change through a writing",
                 tool.unrecognisedLines.join(QLatin1Char('|')) + QStringLiteral("\n") + back.unrecognisedLines.join(QLatin1Char('|')));
  // The viewer has no half-width font without a full-width one.
  mdlFont::FontRecord meant = tool.font;
  if (meant.FontName.isEmpty()) meant.NarrowFontName.clear();
  checkSame(mdlFont::ReadFontFile(copy), meant, "the viewer reads another record than the font tool wrote");
  return 0;
}
