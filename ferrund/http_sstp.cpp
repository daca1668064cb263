/*
 * Puts an HTTP front on SSTP. DetectProtocol tells HTTP from raw SSTP by the first line, ReadHead
 * parses the head up to its blank line, and RouteRequest uses origin, path, method and
 * Content-Length to decide between reading a body and answering at once. DirectRequest rewrites an
 * accepted body into a Direct SSTP request carrying our own window handle. ResponseCharset and
 * ResponseBody recode the mascot's reply before ResponseBytes wraps it, and refusals go out
 * through ErrorBytes.
 */
#include "http_sstp.h"

#include "shared/sstp_text.h"

namespace httpSstp {
namespace {

bool sameNoCase(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArray trimmed(QByteArrayView v) {
  qsizetype from = 0, to = v.size();
  while (from < to && (v[from] == ' ' || v[from] == '\t')) ++from;
  while (to > from && (v[to - 1] == ' ' || v[to - 1] == '\t')) --to;
  return v.sliced(from, to - from).toByteArray();
}

// Rejects an empty name, control bytes, space, DEL and the colon. Bytes above 127 fail as well:
// through c <= ' ' where char is signed, and through c >= 127 where it is not.
bool isToken(QByteArrayView t) {
  if (t.isEmpty()) return false;
  for (char c : t)
    if (c <= ' ' || c >= 127 || c == ':') return false;
  return true;
}

Answer answer(int status, const char* sstp) { return {status, QByteArray(sstp)}; }

// Trims spaces and tabs, then drops every trailing slash, so origins compare equal with or without
// one.
QByteArray originWithoutSlash(QByteArrayView o) {
  QByteArray s = trimmed(o);
  while (s.endsWith('/')) s.chop(1);
  return s;
}

}  // namespace

// Needs a whole first line and stays Undecided until a newline arrives. A line like "GET /
// HTTP/1.1", with or without CR, means HTTP; any other complete line means SSTP.
Protocol DetectProtocol(QByteArrayView received) {
  const qsizetype end = received.indexOf('\n');
  if (end < 0) return Protocol::Undecided;
  QByteArrayView line = received.first(end);
  if (line.endsWith('\r')) line.chop(1);
  return line.endsWith(" HTTP/1.1") || line.endsWith(" HTTP/1.0") ? Protocol::Http : Protocol::Sstp;
}

// Returns the first header of that name in any case; found tells an absent header from an empty
// value.
QByteArray Head::header(QByteArrayView name, bool* found) const {
  for (const auto& [key, value] : headers) {
    if (sameNoCase(key, name)) {
      if (found) *found = true;
      return value;
    }
  }
  if (found) *found = false;
  return {};
}

// The head is Incomplete until its blank line arrives, or Invalid once the buffer passes
// kMaxHeadBytes. head.size includes the terminator. The request line needs exactly two spaces:
// "POST /x HTTP/1.1" gives a = 4 and b = 7, so the method is "POST" and the target "/x". The
// version is not checked.
HeadStatus ReadHead(QByteArrayView received, Head& head) {
  const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
  if (end < 0) return received.size() > kMaxHeadBytes ? HeadStatus::Invalid : HeadStatus::Incomplete;
  if (end + 4 > kMaxHeadBytes) return HeadStatus::Invalid;
  head = Head();
  head.size = end + 4;
  const QByteArrayView text = received.first(end);
  qsizetype from = 0;
  bool first = true;
  // The last line has no CRLF, so eol falls back to the end of text. A head that is empty
  // (terminator at offset 0) leaves one empty request line and is Invalid.
  while (from <= text.size()) {
    qsizetype eol = text.indexOf(QByteArrayView("\r\n"), from);
    if (eol < 0) eol = text.size();
    const QByteArrayView line = text.sliced(from, eol - from);
    from = eol + 2;
    if (first) {
      first = false;
      const qsizetype a = line.indexOf(' ');
      const qsizetype b = a < 0 ? -1 : line.indexOf(' ', a + 1);
      if (a <= 0 || b <= a + 1 || line.indexOf(' ', b + 1) >= 0) return HeadStatus::Invalid;
      head.method = line.first(a).toByteArray();
      head.target = line.sliced(a + 1, b - a - 1).toByteArray();
      if (!isToken(head.method)) return HeadStatus::Invalid;
      for (char ch : head.target)
        if (ch <= ' ' || ch >= 127) return HeadStatus::Invalid;
      continue;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(line.first(colon))) return HeadStatus::Invalid;
    head.headers.emplace_back(line.first(colon).toByteArray(), trimmed(line.sliced(colon + 1)));
  }
  return HeadStatus::Complete;
}

bool LocalOrigin(QByteArrayView origin) {
  const QByteArray lower = trimmed(origin).toLower();
  if (lower == "null" || lower.startsWith("file://")) return true;
  const QByteArray o = originWithoutSlash(lower);
  QByteArrayView rest;
  if (o.startsWith("http://")) rest = QByteArrayView(o).sliced(7);
  else if (o.startsWith("https://")) rest = QByteArrayView(o).sliced(8);
  else return false;
  QByteArrayView host = rest;
  QByteArrayView port;
  if (rest.startsWith('[')) {
    const qsizetype close = rest.indexOf(']');
    if (close < 0) return false;
    host = rest.first(close + 1);
    port = rest.sliced(close + 1);
  } else if (const qsizetype colon = rest.indexOf(':'); colon >= 0) {
    host = rest.first(colon);
    port = rest.sliced(colon);
  }
  if (!port.isEmpty()) {
    if (!port.startsWith(':') || port.size() < 2) return false;
    for (char c : port.sliced(1))
      if (c < '0' || c > '9') return false;
  }
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// A request with no Origin header passes, and so does a local one. Any other origin must equal an
// entry of allowed, ignoring case and trailing slashes.
bool OriginAllowed(const Head& head, const QStringList& allowed) {
  bool found = false;
  const QByteArray origin = head.header("Origin", &found);
  if (!found || LocalOrigin(origin)) return true;
  const QByteArray given = originWithoutSlash(origin);
  for (const QString& a : allowed)
    if (sameNoCase(originWithoutSlash(a.toUtf8()), given)) return true;
  return false;
}

// Each pairs an HTTP status with the SSTP line sent in the body. The two are set separately:
// TooLarge is 413 over HTTP but 400 in the SSTP line.
Answer BadRequest() { return answer(400, "SSTP/1.4 400 Bad Request"); }
Answer TimedOut() { return answer(408, "SSTP/1.4 408 Request Timeout"); }
Answer TooLarge() { return answer(413, "SSTP/1.4 400 Bad Request"); }
Answer NoMascot() { return answer(503, "SSTP/1.4 404 Not Found"); }
Answer TooBusy() { return answer(503, "SSTP/1.4 503 Service Unavailable"); }
Answer NoResponse() { return answer(504, "SSTP/1.4 408 Request Timeout"); }

// The checks run in order: origin (403 even for an unknown path), path without its query, OPTIONS
// answered 204, then POST only. A POST needs Content-Length and no Transfer-Encoding (411), and a
// length of digits (400) within maxBody (413). Only then is readBody set.
Route RouteRequest(const Head& head, const QStringList& allowedOrigins, qsizetype maxBody) {
  Route r;
  if (!OriginAllowed(head, allowedOrigins)) {
    r.answer = answer(403, "SSTP/1.4 420 Refuse");
    return r;
  }
  QByteArrayView path = head.target;
  if (const qsizetype q = path.indexOf('?'); q >= 0) path = path.first(q);
  if (path != kPath) {
    r.answer = answer(404, "SSTP/1.4 404 Not Found");
    return r;
  }
  if (head.method == "OPTIONS") {
    r.answer = {204, {}};
    return r;
  }
  if (head.method != "POST") {
    r.answer = answer(405, "SSTP/1.4 501 Not Implemented");
    return r;
  }
  bool hasLength = false;
  bool hasEncoding = false;
  const QByteArray length = head.header("Content-Length", &hasLength);
  head.header("Transfer-Encoding", &hasEncoding);
  if (!hasLength || hasEncoding) {
    r.answer = answer(411, "SSTP/1.4 400 Bad Request");
    return r;
  }
  bool number = !length.isEmpty();
  for (char c : length) number = number && c >= '0' && c <= '9';
  if (!number) {
    r.answer = BadRequest();
    return r;
  }
  // Digits beyond what a cap holds are too large whatever they say.
  const qsizetype n = length.size() > 12 ? maxBody + 1 : length.toLongLong();
  if (n > maxBody) {
    r.answer = TooLarge();
    return r;
  }
  r.readBody = true;
  r.contentLength = n;
  return r;
}

QByteArray ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Error";
  }
}

// Origin is echoed with Vary on every status except 403. A 204 preflight also grants the methods,
// the requested headers (Content-Type if none were asked for) and private network access when
// requested. A 204 has no content headers or body.
QByteArray ResponseBytes(const Head& head, int status, QByteArrayView body, QByteArrayView charset) {
  QByteArray r;
  r.reserve(body.size() + 320);
  r += "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) + "\r\n";
  bool hasOrigin = false;
  const QByteArray origin = head.header("Origin", &hasOrigin);
  if (status == 405) r += "Allow: POST, OPTIONS\r\n";
  // Only an origin that may drive the mascot learns the answer.
  if (hasOrigin && status != 403) {
    r += "Access-Control-Allow-Origin: " + origin + "\r\nVary: Origin\r\n";
    if (head.method == "OPTIONS" && status == 204) {
      r += "Access-Control-Allow-Methods: POST, OPTIONS\r\n";
      const QByteArray asked = head.header("Access-Control-Request-Headers");
      r += "Access-Control-Allow-Headers: " + (asked.isEmpty() ? QByteArray("Content-Type") : asked) + "\r\n";
      r += "Access-Control-Max-Age: 600\r\n";
      if (sameNoCase(head.header("Access-Control-Request-Private-Network"), "true")) r += "Access-Control-Allow-Private-Network: true\r\n";
    }
  }
  if (status != 204) {
    r += "Content-Type: text/plain; charset=" + charset.toByteArray() + "\r\n";
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  }
  r += "Connection: close\r\n\r\n";
  if (status != 204) r += body;
  return r;
}

// The body is the SSTP line plus a blank line, always labelled Shift_JIS; an Answer without a line
// sends an empty body.
QByteArray ErrorBytes(const Head& head, const Answer& a) {
  const QByteArray body = a.sstpLine.isEmpty() ? QByteArray() : a.sstpLine + "\r\n\r\n";
  return ResponseBytes(head, a.status, body, "Shift_JIS");
}

// " SSTP/" must appear in the first line after at least one byte: "SEND SSTP/1.4" passes, but a
// line starting with " SSTP/" does not.
bool LooksLikeSstp(QByteArrayView body) {
  qsizetype end = body.indexOf('\n');
  if (end < 0) end = body.size();
  const QByteArrayView line = body.first(end);
  const qsizetype at = line.indexOf(QByteArrayView(" SSTP/"));
  return at > 0;
}

// Blank lines and lines starting "HWnd:" (exact case) are dropped, the rest get CRLF, and our HWnd
// plus a closing blank line are appended. "SEND SSTP/1.4\nHWnd: 5\nScript: x\n" becomes "SEND
// SSTP/1.4\r\nScript: x\r\nHWnd: <ownHwnd>\r\n\r\n".
QByteArray DirectRequest(QByteArrayView body, int32_t ownHwnd) {
  QByteArray r;
  r.reserve(body.size() + 32);
  qsizetype from = 0;
  while (from < body.size()) {
    qsizetype eol = body.indexOf('\n', from);
    const qsizetype next = eol < 0 ? body.size() : eol + 1;
    if (eol < 0) eol = body.size();
    QByteArrayView line = body.sliced(from, eol - from);
    if (line.endsWith('\r')) line.chop(1);
    from = next;
    // The answer goes to us, never to a window the client names.
    if (line.isEmpty() || line.startsWith("HWnd:")) continue;
    r += line;
    r += "\r\n";
  }
  r += "HWnd: " + QByteArray::number(ownHwnd) + "\r\n\r\n";
  return r;
}

// The first line beginning "Charset:" decides, with its value normalised through mdlSSTP. With no
// such line, the result is Shift_JIS.
QByteArray ResponseCharset(QByteArrayView body) {
  qsizetype from = 0;
  while (from < body.size()) {
    qsizetype eol = body.indexOf('\n', from);
    if (eol < 0) eol = body.size();
    QByteArrayView line = body.sliced(from, eol - from);
    if (line.endsWith('\r')) line.chop(1);
    from = eol + 1;
    if (!line.startsWith("Charset:")) continue;
    const QByteArray name = trimmed(line.sliced(8));
    return mdlSSTP::CharsetName(mdlSSTP::CharsetOfValue(QString::fromLatin1(name))).toLatin1();
  }
  return "Shift_JIS";
}

// charset is read and rewritten, and trailing NULs are cut. A known charset other than Shift_JIS
// gets the text re-encoded. If the name is unknown, is Shift_JIS, or encoding fails, the bytes go
// out unchanged and charset becomes Shift_JIS.
QByteArray ResponseBody(QByteArrayView mascotBytes, QByteArray& charset) {
  QByteArrayView bytes = mascotBytes;
  while (bytes.endsWith('\0')) bytes.chop(1);
  const std::optional<mdlSSTP::Charset> wanted = mdlSSTP::CharsetNamed(QString::fromLatin1(charset));
  if (wanted && *wanted != mdlSSTP::Charset::ShiftJis) {
    if (std::optional<QByteArray> out = mdlSSTP::EncodeText(mdlSSTP::CopyDataResponseText(bytes), *wanted)) return *out;
  }
  charset = "Shift_JIS";
  return bytes.toByteArray();
}

QString ReceivedLine(int index, const QString& peer, const QString& request) {
  return QStringLiteral("[#%1]:HTTP受信[%2:%3]").arg(index).arg(peer, request);
}

QString AnsweredLine(int index, const QString& peer, int status) {
  return QStringLiteral("[#%1]:HTTP応答[%2:%3]").arg(index).arg(peer).arg(status);
}

}  // namespace httpSstp
