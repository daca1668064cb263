/*
 * Runs Pausel's conversion as a filter: bytes from standard input are decoded as UTF-8, or as code
 * page 932 with --sjis, converted, re-encoded the same way and written to standard output. A
 * lyrics file goes line by line through FormatLine, and a script goes whole through FormatWaits as
 * one sentence. WantsFilter decides from the arguments and the kind of standard input whether this
 * mode is wanted. RunOnStandardStreams then builds the FilterOptions from the same flags before
 * its single RunFilter call.
 */
#include "filter.h"

#include <QFile>

#include <cstdio>

#include "pausel/format_waits.h"
#include "platform/codepage.h"
#include "platform/display.h"
#include "shared/app_start.h"
#include "shared/text.h"

namespace mdlFilter {

const QString kWait = QStringLiteral("--wait");
const QString kLyrics = QStringLiteral("--lyrics");
const QString kSjis = QStringLiteral("--sjis");

QByteArray RunFilter(const QByteArray& input, const FilterOptions& o) {
  QString text = o.sjis ? platform::fromCp932(input) : QString::fromUtf8(input);
  // A leading byte order mark is dropped so that it is not taken as the script's first character.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // A single CR LF anywhere in the input makes every line end of the output CR LF.
  const QString lineEnd = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString out;
  if (o.lyrics) {
    for (const QString& line : mdlFunc::SplitAtLineEnds(text)) out += mdlFunc::FormatLine(line, o.W) + lineEnd;
  } else {
    // The final line end is taken off so that it is not converted as part of the sentence; a lone
    // LF at the end is removed as well when CR LF is used elsewhere.
    if (text.endsWith(lineEnd)) text.chop(lineEnd.size());
    else if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    const QString converted = mdlFunc::FormatWaits(text, o.W);
    // An empty or all-blank script gives empty output, without even a line end.
    if (!converted.isEmpty()) out = converted + lineEnd;
  }
  return o.sjis ? platform::toCp932(out) : out.toUtf8();
}

std::optional<int32_t> ReadWaitOption(const QString& t) {
  const std::optional<double> v = text::wholeNumber(t);
  if (!v) return std::nullopt;
  return text::toInt32(*v);
}

bool WantsFilter(const suiteApp::Arguments& a) {
  // Any filter option selects the filter even when standard input is a terminal.
  if (a.has(kLyrics) || a.has(kSjis) || a.values.count(kWait)) return true;
  return platform::standardInputSource() == platform::InputSource::Data;
}

int RunOnStandardStreams(const suiteApp::Arguments& a) {
  FilterOptions o;
  o.lyrics = a.has(kLyrics);
  o.sjis = a.has(kSjis);
  if (a.values.count(kWait)) {
    const std::optional<int32_t> w = ReadWaitOption(a.value(kWait));
    if (!w) {
      std::fprintf(stderr, "pausel: --wait takes a number of milliseconds, not \"%s\"\n", qPrintable(a.value(kWait)));
      return 2;
    }
    o.W = *w;
  }
  QFile in;
  QFile out;
  if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)) {
    std::fprintf(stderr, "pausel: cannot use the standard streams\n");
    return 1;
  }
  const QByteArray result = RunFilter(in.readAll(), o);
  // A short write or a failed flush gives exit code 1, so a truncated result is not reported as
  // success.
  if (out.write(result) != result.size() || !out.flush()) {
    std::fprintf(stderr, "pausel: writing the result failed\n");
    return 1;
  }
  return 0;
}

}  // namespace mdlFilter
