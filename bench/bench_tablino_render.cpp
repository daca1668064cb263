// Tablino with a big ghost: 2000 defined surfaces spread over 0..7996, drawn in hybrid mode
// and written as A4 pages. Goal: the whole run under half a second.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "shared/fonts.h"
#include "shared/textfile.h"
#include "tablino/page_output.h"
#include "tablino/surface_table.h"
#include "tablino/table_source.h"

namespace {

// The temporary directory is the first member, so it exists before the constructor body writes
// into it.
struct BigGhost {
  QTemporaryDir dir;
  QString definition;
  QString folder;
  BigGhost() {
    folder = dir.path() + QLatin1Char('/');
    // A 10 × 10 grid of 48 × 64 cells, cell k coloured (2k, 255 − 2k, 128), so neighbouring cells
    // differ.
    QImage sheet(480, 640, QImage::Format_RGB32);
    QPainter p(&sheet);
    for (int k = 0; k < 100; ++k) p.fillRect((k % 10) * 48, (k / 10) * 64, 48, 64, QColor(k * 2, 255 - k * 2, 128));
    p.end();
    sheet.save(folder + QStringLiteral("big.png"), "PNG");
    QStringList lines{QStringLiteral("PLG3:Pelorin-Ghost for Ver.3"), QStringLiteral("sakura=大きい"),
                      QStringLiteral("unyu=うにゅう"), QStringLiteral("craftman=bench"), QStringLiteral("surfacefile=big.png")};
    // Surfaces 0, 4, 8 … 7996, each pointing at cell i % 100; i = 1999 gives "7996:99".
    for (int i = 0; i < 2000; ++i) lines << QStringLiteral("%1:%2").arg(i * 4).arg(i % 100);
    // One more entry for surface 10, a number not among the multiples of 4 above, before the end
    // marker.
    lines << QStringLiteral("10:10") << QStringLiteral("/EOF");
    definition = folder + QStringLiteral("big.txt");
    text::writeTextLines(definition, lines);
  }
};

BigGhost& ghost() {
  // Created on the first call and kept to the end of the program; both benchmarks share the same
  // files.
  static const auto g = std::make_unique<BigGhost>();
  return *g;
}

void BM_HybridTableAndA4Pages2000(benchmark::State& state) {
  BigGhost& g = ghost();
  int rows = 0;
  int pages = 0;
  for (auto _ : state) {
    // Each iteration loads, renders and writes the pages into the ghost's folder, so the page
    // files are rewritten every time.
    const mdlTableSource::LoadResult loaded = mdlTableSource::LoadTableGhost(g.definition);
    const mdlTable::TableDrawing d = mdlTable::RenderTable(loaded.Ghost, mdlTable::DisplayMode::Hybrid, g.folder);
    const mdlPages::PageOutput out = mdlPages::WritePages(d.Picture, d.RowCount, mdlPages::OutputSize::A4, g.folder);
    rows = d.RowCount;
    pages = static_cast<int>(out.Written.size());
    benchmark::DoNotOptimize(pages);
  }
  // The counters report the rows and pages of the last iteration.
  state.counters["rows"] = rows;
  state.counters["pages"] = pages;
}
BENCHMARK(BM_HybridTableAndA4Pages2000)->Unit(benchmark::kMillisecond);

void BM_HybridTableOnly2000(benchmark::State& state) {
  BigGhost& g = ghost();
  // Loaded once outside the loop, so only the drawing is timed.
  const mdlTableSource::LoadResult loaded = mdlTableSource::LoadTableGhost(g.definition);
  for (auto _ : state) {
    const mdlTable::TableDrawing d = mdlTable::RenderTable(loaded.Ghost, mdlTable::DisplayMode::Hybrid, g.folder);
    benchmark::DoNotOptimize(d.RowCount);
  }
}
BENCHMARK(BM_HybridTableOnly2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Without a display the offscreen platform lets the benchmark run headless.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  registerFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
