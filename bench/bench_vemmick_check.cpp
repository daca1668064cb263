// The checker and the labelled sheet on a big ghost: 2000 surface rows over a 480 x 6400 sheet
// (1000 sprites). Goal: each step under 50 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include "shared/picture_file.h"
#include "shared/strict_checker.h"
#include "shared/textfile.h"
#include "vemmick/surface_sheet.h"

namespace {

// The sheet is one flat colour. The 2000 rows "surface=s:s % 1000" use each of the 1000 sprite
// indices twice: row 1500 is "surface=1500:500".
struct BigGhost {
  QTemporaryDir dir;
  QString path;
  BigGhost() {
    QImage sheet(480, 6400, QImage::Format_RGB32);
    sheet.fill(QColor(240, 230, 250));
    // The picture is saved next to the definition, which names it as its surface file.
    sheet.save(dir.path() + QStringLiteral("/big.png"));
    QStringList lines{QStringLiteral("PLG3:Pelorin-Ghost for Ver.3"), QStringLiteral("sakura=さくら"), QStringLiteral("unyu=うにゅう"),
                      QStringLiteral("craftman=bench"), QStringLiteral("update=2003/07/09"), QStringLiteral("surfacefile=big.png")};
    for (int s = 0; s < 2000; ++s) lines << QStringLiteral("surface=%1:%2").arg(s).arg(s % 1000);
    path = dir.path() + QStringLiteral("/big.txt");
    text::writeTextLines(path, lines);
  }
};

BigGhost& big() {
  // Built on first use and kept for the whole run, so every benchmark reads the same files.
  static BigGhost g;
  return g;
}

void CheckAndMeasure(benchmark::State& state) {
  for (auto _ : state) {
    // Each iteration parses the definition again, so the parse is part of the time.
    const mdlChecker::CheckResult r = mdlChecker::CheckDefinition(big().path);
    QImage picture;
    bool loaded = false;
    const mdlChecker::SheetMeasure m = mdlChecker::MeasureSurfaceFile(r.Ghost, picture, loaded);
    benchmark::DoNotOptimize(m.UsageRate);
    // The results are checked after the timed work. 2000 matches the number of surface rows
    // written.
    if (!r.Loaded || !loaded || r.Ghost.Surfaces.size() != 2000) state.SkipWithError("the big ghost did not load");
  }
}
BENCHMARK(CheckAndMeasure)->Unit(benchmark::kMillisecond);

void DrawSurfaceSheet(benchmark::State& state) {
  // Checked once outside the loop, so only the drawing of the sheet is timed.
  const mdlChecker::CheckResult r = mdlChecker::CheckDefinition(big().path);
  for (auto _ : state) {
    const mdlSurfaceSheet::SheetView v = mdlSurfaceSheet::DrawSurfaceSheet(r.Ghost);
    benchmark::DoNotOptimize(v.Sheet.constBits());
    if (!v.PictureLoaded) state.SkipWithError("the sheet did not load");
  }
}
BENCHMARK(DrawSurfaceSheet)->Unit(benchmark::kMillisecond);

// What the two above spend on decoding the sheet alone.
void LoadSheetOnly(benchmark::State& state) {
  // The definition is checked only to learn the sheet's path, outside the timed loop.
  const mdlChecker::CheckResult r = mdlChecker::CheckDefinition(big().path);
  for (auto _ : state) {
    QImage picture;
    LoadPictureFile(picture, r.Ghost.SurfaceFilePath);
    benchmark::DoNotOptimize(picture.constBits());
  }
}
BENCHMARK(LoadSheetOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Always offscreen, whether or not a display is present.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
