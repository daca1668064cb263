// Wait formatting of a 1 MB lyrics text (size counted in code page 932 bytes, as lyrics files
// are stored): the many-line conversion, and one long sentence alone. Goal: 20 MB/s or more.
#include <benchmark/benchmark.h>

#include "pausel/format_waits.h"
#include "platform/codepage.h"

namespace {

// Cycles through the five lines, one of them empty, each ended by CRLF, until the code page 932
// width reaches bytes. The result can overshoot by up to one line. The reserve counts characters
// while bytes counts code page bytes.
QString makeLyrics(qsizetype bytes) {
  const QStringList lines = {
      QStringLiteral("[00:12:34]\\s[5]さくらの花が咲いたら、きっと会いにいくよ～"),
      QStringLiteral("[00:15:02]ラララ-ラ　空に向かって\\w2歌おう！"),
      QStringLiteral("[00:18:40]\\_w[300]Hello, my friend. きゃっ\\n[half]またね"),
      QStringLiteral("title=さくらのうた"),
      QString(),
  };
  QString s;
  s.reserve(bytes);
  qsizetype n = 0;
  for (int i = 0; n < bytes; ++i) {
    const QString& line = lines[i % lines.size()];
    s += line + QStringLiteral("\r\n");
    n += platform::cp932Width(line) + 2;
  }
  return s;
}

void BM_FormatLyrics(benchmark::State& state) {
  const QString lyrics = makeLyrics(1 << 20);
  // Measured over the whole text, CRLFs included, so the MB/s figure uses the same size as a
  // stored file.
  const int64_t bytes = platform::cp932Width(lyrics);
  for (auto _ : state) {
    QString out;
    // Each line is formatted on its own with the value 50, and the lines are joined again with
    // CRLF.
    for (const QString& line : mdlFunc::SplitAtLineEnds(lyrics)) out += mdlFunc::FormatLine(line, 50) + QLatin1String("\r\n");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FormatLyrics)->Unit(benchmark::kMillisecond);

void BM_FormatOneSentence(benchmark::State& state) {
  QString sentence = makeLyrics(1 << 20);
  // A full-width space also takes 2 bytes in code page 932, so the measured size stays the same as
  // for the lyrics.
  sentence.replace(QStringLiteral("\r\n"), QStringLiteral("　"));
  const int64_t bytes = platform::cp932Width(sentence);
  for (auto _ : state) benchmark::DoNotOptimize(mdlFunc::FormatWaits(sentence, 50));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FormatOneSentence)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
