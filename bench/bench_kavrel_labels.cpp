// Labelling a sheet in the picture viewer: 8193 surface lookups and the labels drawn. Goal:
// under 20 ms.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

#include "kavrel/kavrel_state.h"
#include "kavrel/sheet_labels.h"
#include "platform/codepage.h"
#include "shared/ghost_def.h"

namespace {

// Writes a definition and a one-entry list into a temporary folder, then points the state at it
// and loads the list; the count LoadList returns is not checked.
struct Home {
  QTemporaryDir dir;
  Home() {
    const QString folder = dir.path() + QLatin1Char('/');
    QFile def(folder + QStringLiteral("big.txt"));
    def.open(QIODevice::WriteOnly);
    // A rich ghost: 64 surfaces of its own, many extra numbers, aliases, sequences.
    QString text = QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\r\nsakura=大きい\r\nunyu=小さい\r\nsurfacefile=big.png\r\n0-63:*\r\n");
    // Extra numbers 100 to 399 each map into the 64 own surfaces, e.g. 130 maps to 2.
    for (int n = 100; n < 400; ++n) text += QStringLiteral("%1:%2\r\n").arg(n).arg(n % 64);
    text += QStringLiteral("/EOF\r\n");
    def.write(platform::toCp932(text));
    def.close();
    QFile list(folder + QStringLiteral("ghost.txt"));
    list.open(QIODevice::WriteOnly);
    list.write("INSTALL,,FMO,\"\"\r\nGHOST,x,FMO,\"big.txt\"\r\n\r\n/EOF\r\n");
    list.close();
    mdlKavrel::SetProgramFolder(folder);
    mdlKavrel::LoadList();
  }
};

void BM_LabelSheet(benchmark::State& state) {
  // Each benchmark keeps its own static, so each writes its own folder once and loads the list
  // again.
  static Home home;
  QImage sheet(384, 512, QImage::Format_RGB32);
  sheet.fill(Qt::gray);
  for (auto _ : state) {
    // A fresh copy each iteration, so every pass draws on a plain gray sheet rather than over the
    // last labels.
    QImage data = sheet;
    mdlSheetLabels::DrawSheetLabels(data, mdlSheetLabels::SheetLabels(1, data.width(), data.height()));
    benchmark::DoNotOptimize(data.constBits());
  }
}
BENCHMARK(BM_LabelSheet)->Unit(benchmark::kMillisecond);

void BM_LookupsOnly(benchmark::State& state) {
  static Home home;
  // The same lookups at the same size without drawing; the gap to BM_LabelSheet is the drawing
  // cost.
  for (auto _ : state) benchmark::DoNotOptimize(mdlSheetLabels::SheetLabels(1, 384, 512));
}
BENCHMARK(BM_LookupsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
