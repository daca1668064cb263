// Any bytes as a script for Pausel: the first four a per-character wait W (any 32-bit value),
// the rest the text, given to `FormatWaits` as UTF-8 and through the filter of the command line
// (a script or a lyrics file, in UTF-8 or code page 932, as the fifth byte picks).
//
// The result is empty exactly when the text is blank, otherwise it is the label, "\_q", the
// script and "\e", every wait it writes is positive, and read with the tokenizer it is the
// source's script without its waits: the same tags with the same arguments and the same text,
// but for quick-mode tags, "～" and "-" (which turn into time) and what follows "\e".
#include <QStringList>

#include <cstring>

#include "fuzz_support.h"
#include "pausel/filter.h"
#include "pausel/format_waits.h"
#include "shared/mdl_func.h"
#include "shared/text.h"

namespace {

QString show(const QList<mdlFunc::ScriptToken>& tokens) {
  QString s;
  for (const mdlFunc::ScriptToken& t : tokens) s += QLatin1Char('{') + t.tag + QLatin1Char('|') + t.argument + QLatin1Char('}');
  return s;
}

// The tokens from `position` on that are no wait and take no time of their own.
QList<mdlFunc::ScriptToken> script(QStringView text, int32_t position, QList<int64_t>* waits = nullptr) {
  QList<mdlFunc::ScriptToken> tokens;
  for (;;) {
    const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(text, position);
    if (t.tag == QLatin1String("\\w") || t.tag == QLatin1String("\\_w")) {
      if (waits) *waits << static_cast<int64_t>(text::leadingNumber(t.argument));
      continue;
    }
    if (t.tag == QLatin1String("\\_q")) continue;
    if (t.tag.isEmpty() && (t.argument == QStringLiteral("～") || t.argument == QLatin1String("-"))) continue;
    // The end is written as "\\e" alone, whatever argument the source gave it.
    if (t.tag == QLatin1String("\\e")) return tokens << mdlFunc::ScriptToken{t.tag, {}};
    tokens << t;
  }
}

// The label the formatter keeps in front: a leading "[" up to the first closing bracket.
qsizetype labelLength(const QString& text) {
  if (!text.startsWith(QLatin1Char('['))) return 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u']' || text[i] == u'］') return i + 1;
  return 0;
}

void checkFormat(const QString& source, int32_t W) {
  const QString out = mdlFunc::FormatWaits(source, W);
  const QString text = text::trimSpaces(source);
  fuzzing::check(out.isEmpty() == text.isEmpty(), "an empty result for a text, or a result for none", out);
  if (out.isEmpty()) return;
  const qsizetype label = labelLength(text);
  fuzzing::check(out.startsWith(text.left(label) + QLatin1String("\\_q")), "a result without its label and quick tag", out);
  fuzzing::check(out.endsWith(QLatin1String("\\e")), "a result without its end tag", out);

  QList<int64_t> waits;
  const QList<mdlFunc::ScriptToken> written = script(out, static_cast<int32_t>(label), &waits);
  for (int64_t w : waits) fuzzing::check(w > 0, "a wait of none or less written", out);
  const QList<mdlFunc::ScriptToken> meant = script(text, static_cast<int32_t>(label));
  fuzzing::check(written == meant, "the result reads as another script",
                 QStringLiteral("source %1\nresult %2\nmeant  %3\nread   %4").arg(text, out, show(meant), show(written)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::home(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  int32_t W;
  std::memcpy(&W, data, sizeof W);
  const uint8_t mode = data[4];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 5), static_cast<qsizetype>(size - 5));

  checkFormat(QString::fromUtf8(bytes), W);

  mdlFilter::FilterOptions o;
  o.W = W;
  o.lyrics = mode & 1;
  o.sjis = mode & 2;
  const QByteArray result = mdlFilter::RunFilter(bytes, o);
  fuzzing::check(result.isEmpty() || result.endsWith('\n'), "a filter result without its line end");
  if (o.lyrics && !o.sjis) {
    // Each line stays a line, converted or not.
    const QString in = QString::fromUtf8(bytes);
    const QStringList before = mdlFunc::SplitAtLineEnds(in.startsWith(QChar(0xFEFF)) ? in.mid(1) : in);
    const QStringList after = mdlFunc::SplitAtLineEnds(QString::fromUtf8(result));
    fuzzing::check(after.size() == before.size(), "the filter changed the number of lines of a lyrics file");
  }
  return 0;
}
