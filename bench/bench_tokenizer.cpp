// Tokenizing speed over a 1 MB script (size counted in code page 932 bytes, as clients send it).
#include <benchmark/benchmark.h>

#include "platform/codepage.h"
#include "shared/mdl_func.h"

namespace {

// Repeats the piece until the code page 932 width reaches bytes, overshooting by less than one
// piece.
QString makeScript(qsizetype bytes) {
  const QString piece = QStringLiteral(
      "\\h\\s[0]こんにちは、今日はいい天気ですね。\\w9\\n\\u\\s[10]そやな。\\w4"
      "\\h\\s[5]Hello, world! \\_w[500]\\q[選択肢,ID1]\\n[half]\\URL[http://example.org/][home]");
  const int pieceBytes = platform::cp932Width(piece);
  QString s;
  s.reserve(bytes);
  for (qsizetype n = 0; n < bytes; n += pieceBytes) s += piece;
  return s;
}

void BM_ReadScriptToken(benchmark::State& state) {
  const QString script = makeScript(1 << 20);
  const int64_t bytes = platform::cp932Width(script);
  for (auto _ : state) {
    int32_t pos = 0;
    int64_t n = 0;
    for (;;) {
      // The call moves pos past the token it returns.
      mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(script, pos);
      ++n;
      // The loop ends only on a two-character tag whose second character is 'e'. The script holds
      // no such tag, so the loop relies on what the tokenizer returns at the end of the text.
      if (t.tag.size() == 2 && t.tag[1] == QLatin1Char('e')) break;
    }
    benchmark::DoNotOptimize(n);
  }
  // Throughput counts the whole script once per iteration.
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadScriptToken)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
