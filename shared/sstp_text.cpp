#include "sstp_text.h"

#include "platform/codepage.h"
#include "shared/text.h"

namespace mdlSSTP {

QString GetHeaderValue(const QString& text, const QString& name) {
  const QString crlf = QString::fromUtf16(kCrLf);
  const qsizetype at = text.indexOf(crlf + name);
  if (at < 0) return QString();
  const qsizetype start = at + 2 + name.size();
  const qsizetype end = text.indexOf(crlf, start);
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
  QByteArray bytes = platform::toCp932(response + QString::fromUtf16(kCrLf));
  bytes.append('\0');
  return bytes;
}

}  // namespace mdlSSTP
