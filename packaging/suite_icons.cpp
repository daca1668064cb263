// Writes every program's icon files into a hicolor tree for installation:
//   suite_icons <root> <program>...
// The drawings are the ones the programs use for their windows.
#include <QGuiApplication>
#include <QMap>

#include <cstdio>

#include "icon_files.h"
#include "pelorin/shell/app_art.h"
#ifdef HAVE_KAVREL
#include "kavrel/kavrel_icon.h"
#endif
#ifdef HAVE_MELODANE
#include "melodane/melodane_icon.h"
#endif
#ifdef HAVE_VEMMICK
#include "vemmick/vemmick_icon.h"
#endif
#ifdef HAVE_TABLINO
#include "tablino/tablino_icon.h"
#endif
#ifdef HAVE_FERRUND
#include "ferrund/ferrund_icon.h"
#endif
#ifdef HAVE_GLYPHANE
#include "glyphane/glyphane_icon.h"
#endif
#ifdef HAVE_PAUSEL
#include "pausel/pausel_icon.h"
#endif

int main(int argc, char** argv) {
  // The offscreen platform lets the icons be drawn with no display; a platform already set in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  // A root and at least one program name are needed, otherwise exit code 2.
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: suite_icons ROOT PROGRAM...\n");
    return 2;
  }
  // The programs this build holds.
  const QMap<QString, programIcon::Mark (*)()> marks{
      {QStringLiteral("pelorin"), appArt::IconMark},
#ifdef HAVE_KAVREL
      {QStringLiteral("kavrel"), KavrelIconMark},
#endif
#ifdef HAVE_MELODANE
      {QStringLiteral("melodane"), MelodaneIconMark},
#endif
#ifdef HAVE_VEMMICK
      {QStringLiteral("vemmick"), VemmickIconMark},
#endif
#ifdef HAVE_TABLINO
      {QStringLiteral("tablino"), TablinoIconMark},
#endif
#ifdef HAVE_FERRUND
      {QStringLiteral("ferrund"), FerrundIconMark},
#endif
#ifdef HAVE_GLYPHANE
      {QStringLiteral("glyphane"), GlyphaneIconMark},
#endif
#ifdef HAVE_PAUSEL
      {QStringLiteral("pausel"), PauselIconMark},
#endif
  };
  // Stops at the first unknown name or failed write with exit code 1, and the programs before it
  // keep the files already written.
  for (const QString& name : args.mid(1)) {
    if (!marks.contains(name)) {
      std::fprintf(stderr, "suite_icons: no icon for %s\n", qPrintable(name));
      return 1;
    }
    QString error;
    iconFiles::write(args[0], name, marks[name](), &error);
    // write() signals failure only through error, which starts empty here, so a nonempty text
    // means some file was not written.
    if (!error.isEmpty()) {
      std::fprintf(stderr, "suite_icons: %s\n", qPrintable(error));
      return 1;
    }
  }
  return 0;
}
