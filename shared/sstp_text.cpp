/*
 * Implements the SSTP text layer. The table kCharsets drives every charset lookup, and encoding
 * goes through iconv, with Shift_JIS read through code page 932. SstpRequest keeps its headers in
 * order and renders them into one text, which the byte forms then encode. On the reading side,
 * GetHeaderValue and MethodOf look at raw request text. ReadResponse splits a response into its
 * status line and following lines.
 */
#include "sstp_text.h"

#include "platform/codepage.h"
#include "shared/text.h"

namespace mdlSSTP {
namespace {

const CharsetInfo& infoOf(Charset charset) {
  for (const CharsetInfo& c : kCharsets)
    if (c.charset == charset) return c;
  // A charset missing from the table falls back to the entry at index 1, the Shift_JIS one.
  return kCharsets[1];
}

// The first line's status code: three digits after "SSTP/x.y " and a space or the line's end.
int statusOf(QStringView firstLine) {
  const QStringView line = firstLine.trimmed();
  if (!line.startsWith(QLatin1String("SSTP/"))) return 0;
  const QList<QStringView> words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.size() < 2 || words[1].size() != 3) return 0;
  bool ok = false;
  const int code = words[1].toInt(&ok);
  // "SSTP/1.4 200 OK" gives 200; "SSTP/1.4 20 OK" has a two-character second word and "SSTP/1.4
  // 099 X" is below 100, so both give 0.
  return ok && code >= 100 ? code : 0;
}

}  // namespace

std::optional<Charset> CharsetNamed(QStringView name, Qt::CaseSensitivity cs) {
  for (const CharsetInfo& c : kCharsets)
    if (name.compare(QLatin1String(c.name), cs) == 0) return c.charset;
  return std::nullopt;
}

// The lookup is case-sensitive here, so "utf-8" is read as Shift_JIS.
Charset CharsetOfValue(QStringView value) { return CharsetNamed(value).value_or(Charset::ShiftJis); }

QString CharsetName(Charset charset) { return QLatin1String(infoOf(charset).name); }

const char* IconvName(Charset charset) { return infoOf(charset).iconv; }

std::optional<QByteArray> EncodeText(QStringView text, Charset charset) {
  QByteArray out;
  if (!platform::iconvConvert("UTF-8", IconvName(charset), text.toUtf8(), out)) return std::nullopt;
  return out;
}

QString DecodeText(QByteArrayView bytes, Charset charset) {
  // Shift_JIS goes straight to the code page decoder; any other charset whose conversion fails is
  // decoded as code page 932 too.
  if (charset == Charset::ShiftJis) return platform::fromCp932(bytes);
  QByteArray utf8;
  if (platform::iconvConvert(IconvName(charset), "UTF-8", bytes, utf8)) return QString::fromUtf8(utf8);
  return platform::fromCp932(bytes);
}

SstpRequest::SstpRequest(QString method, QString version) : method_(std::move(method)), version_(std::move(version)) {}

SstpRequest& SstpRequest::add(QString name, QString value) {
  headers_.push_back({std::move(name), std::move(value)});
  return *this;
}

SstpRequest& SstpRequest::endWithEmptyLine(bool on) {
  emptyLine_ = on;
  return *this;
}

QString SstpRequest::value(QStringView name) const {
  for (const Header& h : headers_)
    if (h.name == name) return h.value;
  return QString();
}

QString SstpRequest::requestLine() const { return method_ + QLatin1Char(' ') + version_; }

QString SstpRequest::text() const {
  // The estimate counts a space and CR LF for the request line plus two for the optional empty
  // line, and ": " plus CR LF per header, so the text fits without regrowing.
  qsizetype size = method_.size() + version_.size() + 5;
  for (const Header& h : headers_) size += h.name.size() + h.value.size() + 4;
  QString s;
  s.reserve(size);
  s += method_;
  s += QLatin1Char(' ');
  s += version_;
  s += QLatin1String("\r\n");
  for (const Header& h : headers_) {
    s += h.name;
    s += QLatin1String(": ");
    s += h.value;
    s += QLatin1String("\r\n");
  }
  if (emptyLine_) s += QLatin1String("\r\n");
  return s;
}

QByteArray SstpRequest::cp932Bytes() const { return platform::toCp932(text()); }

std::optional<QByteArray> SstpRequest::bytes(Charset charset) const { return EncodeText(text(), charset); }

// Latin-1 maps each byte 0 to 255 to the character of the same number, so rawBytes' toLatin1
// returns the bytes unchanged as long as every header added is Latin-1 as well.
QString SstpRequest::rawText(QByteArrayView bytes) { return QString::fromLatin1(bytes.data(), bytes.size()); }

QByteArray SstpRequest::rawBytes() const { return text().toLatin1(); }

QString GetHeaderValue(const QString& text, const QString& name) {
  const QString crlf = QString::fromUtf16(kCrLf);
  // Because the search includes the leading CR LF, the request line can never match; `start` skips
  // those two characters and the name: for "SEND SSTP/1.4\r\nSender: x\r\n" and "Sender:" the
  // value is "x".
  const qsizetype at = text.indexOf(crlf + name);
  if (at < 0) return QString();
  const qsizetype start = at + 2 + name.size();
  const qsizetype end = text.indexOf(crlf, start);
  // A header on the last line with no CR LF after it yields an empty value.
  if (end < 0) return QString();
  return text::trimSpaces(QStringView(text).mid(start, end - start));
}

int32_t HeaderNumber(const QString& value) { return text::readInt32(value, 0); }

SstpMethod MethodOf(const QString& text) {
  if (text.startsWith(QLatin1String("NOTIFY")) || text.startsWith(QLatin1String("SEND"))) return SstpMethod::Script;
  if (text.startsWith(QLatin1String("EXECUTE"))) return SstpMethod::Execute;
  return SstpMethod::Unknown;
}

QString StatusResponse(const char16_t* status) { return QString::fromUtf16(status) + QString::fromUtf16(kCrLf); }

QByteArray ResponseBytes(const QString& response) {
  // With StatusResponse's text, which already ends in CR LF, this adds the empty line: "SSTP/1.4
  // 200 OK\r\n\r\n" followed by NUL.
  QByteArray bytes = platform::toCp932(response + QString::fromUtf16(kCrLf));
  bytes.append('\0');
  return bytes;
}

SstpResponse ReadResponse(QStringView text) {
  SstpResponse r;
  qsizetype from = 0;
  bool first = true;
  // Lines end at LF, with a CR before it dropped; the first line is always taken as the status
  // line even when empty, and the first empty line after it stops reading.
  while (from < text.size()) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), from);
    if (end < 0) end = text.size();
    QStringView line = text.sliced(from, end - from);
    from = end + 1;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (first) {
      r.statusLine = line.toString();
      r.status = statusOf(line);
      first = false;
    } else if (line.isEmpty()) {
      break;
    } else {
      r.lines << line.toString();
    }
  }
  return r;
}

QString CopyDataResponseText(QByteArrayView bytes) {
  // Only one trailing NUL is removed.
  if (bytes.endsWith('\0')) bytes.chop(1);
  return platform::fromCp932(bytes);
}

}  // namespace mdlSSTP
