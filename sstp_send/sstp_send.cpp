/*
 * Sends one SSTP request from the command line and prints the reply. parseArguments turns the
 * arguments into Options, and run dispatches to help, version, listing the FMO entries, a TCP send
 * or a direct send through copy-data window messages. Both sends get their bytes from makeRequest:
 * either a request file rewritten by prepareRequestText, or a script wrapped by prepareScript and
 * buildRequest and then encoded in the chosen charset. The direct send opens its own window for
 * the reply, picks the target window and waits out the timeout. The TCP send reads until an empty
 * line, a close or the timeout. printResponse maps the reply's status to the exit code.
 */
#include "sstp_send.h"

#include "platform/named_mutex.h"
#include "platform/window_endpoint.h"
#include "shared/sstp_client.h"
#include "shared/sstp_text.h"
#include "shared/version.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QIODevice>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <optional>

namespace sstpSend {
namespace {

// A charset the user named on the command line or a request names; Shift_JIS for any other.
mdlSSTP::Charset charsetOf(const QString& charset) { return mdlSSTP::CharsetOfValue(charset); }

// Used by prepareScript, so line ends around a script are trimmed along with spaces and tabs.
bool isAsciiBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Guards the --ghost and --sender values, which become header lines of the request; a CR or LF in
// them would end such a line early.
bool isOneLine(const QString& s) { return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')); }

// Decimal digits only, 1 to the largest handle.
std::optional<int64_t> positiveNumber(const QString& s, int64_t max) {
  // Ten digits at most keep the sum far inside int64 before the range check. Leading zeros count
  // toward that length, and no sign is accepted, so "-1", "+1" and "0" all fail.
  if (s.isEmpty() || s.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (QChar c : s) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    v = v * 10 + (c.unicode() - '0');
  }
  if (v < 1 || v > max) return std::nullopt;
  return v;
}

QString optionError(const QString& option, const QString& what) { return QStringLiteral("%1 %2").arg(option, what); }

// Returns an empty string on success and the message otherwise; parseArguments stops at the first
// message. Giving an option twice keeps the later value.
QString applyOption(Options& o, const QString& name, const QString& value) {
  if (name == QLatin1String("--ghost")) {
    if (value.isEmpty() || !isOneLine(value)) return optionError(name, QStringLiteral("needs a ghost name (NAME,KERO) on one line"));
    o.ghost = value;
  } else if (name == QLatin1String("--hwnd")) {
    // 0 is never accepted here, which leaves 0 free to mean "no handle given", as chooseTarget and
    // parseArguments test it.
    const auto h = positiveNumber(value, INT32_MAX);
    if (!h) return optionError(name, QStringLiteral("needs a window handle (a positive decimal number), not \"%1\"").arg(value));
    o.hwnd = static_cast<int32_t>(*h);
  } else if (name == QLatin1String("--fmo")) {
    if (value.isEmpty()) return optionError(name, QStringLiteral("needs a block name"));
    o.fmo = value;
  } else if (name == QLatin1String("--sender")) {
    if (!isOneLine(value)) return optionError(name, QStringLiteral("must be one line"));
    o.sender = value;
  } else if (name == QLatin1String("--charset")) {
    // The stored charset is the canonical spelling, so later comparisons and the Charset header
    // use that form.
    const QString c = charsetName(value);
    if (c.isEmpty()) return optionError(name, QStringLiteral("must be UTF-8, Shift_JIS, EUC-JP or ISO-2022-JP, not \"%1\"").arg(value));
    o.charset = c;
  } else if (name == QLatin1String("--request")) {
    if (value.isEmpty()) return optionError(name, QStringLiteral("needs a file name (\"-\" for standard input)"));
    o.requestFile = value;
  } else if (name == QLatin1String("--tcp")) {
    // Splitting at the last colon lets an IPv6 host keep its colons: "[::1]:9801" gives host "::1"
    // and port 9801. "host" without a colon, or ":9801", has an empty host and fails.
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? QString() : value.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    const auto port = colon < 0 ? std::nullopt : positiveNumber(value.mid(colon + 1), 65535);
    if (host.isEmpty() || !port) return optionError(name, QStringLiteral("needs HOST:PORT, not \"%1\"").arg(value));
    o.tcpHost = host;
    o.tcpPort = static_cast<quint16>(*port);
  } else if (name == QLatin1String("--timeout")) {
    // A zero timeout is refused, so every wait below starts with at least one millisecond.
    const auto ms = positiveNumber(value, INT_MAX);
    if (!ms) return optionError(name, QStringLiteral("needs a number of milliseconds, not \"%1\"").arg(value));
    o.timeoutMs = static_cast<int>(*ms);
  } else {
    return QStringLiteral("unknown option %1").arg(name);
  }
  return QString();
}

// The value options. Any other dashed argument except --, --help, -h, --version and --list is
// unknown.
bool takesValue(const QString& name) {
  static const QStringList kWithValue{QStringLiteral("--ghost"),   QStringLiteral("--hwnd"),    QStringLiteral("--fmo"),
                                      QStringLiteral("--sender"),  QStringLiteral("--charset"), QStringLiteral("--request"),
                                      QStringLiteral("--tcp"),     QStringLiteral("--timeout")};
  return kWithValue.contains(name);
}

// --- output ----------------------------------------------------------------------------------

void say(QIODevice& dev, const QString& text) { dev.write(text.toUtf8()); }

// Returns kExitFailure, so callers can write "return fail(...)".
int fail(QIODevice& err, const QString& message) {
  say(err, QStringLiteral("sstp-send: ") + message + QLatin1Char('\n'));
  return kExitFailure;
}

int printResponse(QIODevice& out, const QString& response) {
  say(out, response);
  return exitCodeForStatus(responseStatus(response));
}

// --- input -----------------------------------------------------------------------------------

std::optional<QByteArray> readInput(const QString& file, QIODevice& in, QString* error) {
  if (file == QLatin1String("-")) return in.readAll();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1: %2").arg(file, f.errorString());
    return std::nullopt;
  }
  return f.readAll();
}

// The request bytes to send, or an exit code with the message written.
struct Outgoing {
  QByteArray bytes;
  QString charset;  // how the peer decodes them
  int exitCode = -1;
};

// With a request file, the charset for decoding the reply is read back from the prepared bytes'
// own Charset header. A script is sent in the --charset encoding instead.
Outgoing makeRequest(const Options& o, int32_t ownWindow, QIODevice& in, QIODevice& err) {
  Outgoing r;
  if (!o.requestFile.isEmpty()) {
    QString why;
    const std::optional<QByteArray> raw = readInput(o.requestFile, in, &why);
    if (!raw) {
      r.exitCode = fail(err, why);
      return r;
    }
    // trimmed() removes all white space, so a file of only line ends counts as empty.
    if (raw->trimmed().isEmpty()) {
      r.exitCode = fail(err, QStringLiteral("the request is empty; nothing was sent"));
      return r;
    }
    r.bytes = prepareRequestText(*raw, ownWindow, o.useTcp());
    r.charset = requestCharset(r.bytes);
    return r;
  }
  // Script words are joined by single spaces, so the arguments \h and hello give "\h hello".
  const QString raw = o.scriptFromStdin() ? QString::fromUtf8(in.readAll()) : o.script.join(QLatin1Char(' '));
  const QString script = prepareScript(raw);
  if (script.isEmpty()) {
    r.exitCode = fail(err, QStringLiteral("the script is empty; nothing was sent"));
    return r;
  }
  QString why;
  if (!encodeText(buildRequest(o, script, ownWindow, o.useTcp()), o.charset, r.bytes, &why)) {
    r.exitCode = fail(err, why + QStringLiteral("; nothing was sent"));
    return r;
  }
  r.charset = o.charset;
  return r;
}

// --- targets ---------------------------------------------------------------------------------

bool readEntries(const Options& o) {
  // Resets the client options to their defaults before the block name is set. The result says
  // whether any entry was found.
  mdlSstpClient::SetClientOptions({});
  mdlSstpClient::SetClientFMOName(o.fmo);
  return mdlSstpClient::ReadFMOEntries();
}

// Why no target was found, as it happened; empty when it has been said already.
QString noEntriesMessage(const Options& o) {
  // Maps the FMO read's outcome to a message. NoEntries and Found both fall through to the generic
  // "announces itself" text.
  switch (mdlSstpClient::LastFMORead()) {
    case mdlSstpClient::FMORead::Busy:
      return QStringLiteral("the FMO block \"%1\" stayed locked by another program for %2 ms").arg(o.fmo).arg(platform::kMutexWaitMs);
    case mdlSstpClient::FMORead::Unusable:
      return QString();  // the runtime folder's refusal was already written
    case mdlSstpClient::FMORead::NoBlock:
      return QStringLiteral("no mascot program keeps the FMO block \"%1\"").arg(o.fmo);
    case mdlSstpClient::FMORead::NoEntries:
    case mdlSstpClient::FMORead::Found:
      break;
  }
  return QStringLiteral("no mascot program announces itself in the FMO block \"%1\"").arg(o.fmo);
}

// The window to send to, or 0 with the message written.
int32_t chooseTarget(const Options& o, QIODevice& err) {
  if (o.hwnd != 0) return o.hwnd;
  if (!readEntries(o)) {
    const QString why = noEntriesMessage(o);
    fail(err, why.isEmpty() ? QStringLiteral("nothing was sent") : why + QStringLiteral("; nothing was sent"));
    return 0;
  }
  int chosen = 1;
  if (!o.ghost.isEmpty()) {
    // A pair names sakura and kero side; a single name the sakura side alone.
    const bool pair = o.ghost.contains(QLatin1Char(','));
    chosen = 0;
    for (int i = 1; i <= mdlSstpClient::GetFMOEntryCount() && chosen == 0; ++i) {
      const mdlSstpClient::FMOEntry e = mdlSstpClient::GetFMOEntry(i);
      // "A,B" matches an entry whose name is A and kero name is B. "A" matches the first entry
      // named A, whatever its kero name.
      if ((pair ? e.Name + QLatin1Char(',') + e.KeroName : e.Name) == o.ghost) chosen = i;
    }
    if (chosen == 0) {
      fail(err, QStringLiteral("no entry of the FMO block \"%1\" is the ghost \"%2\"; nothing was sent").arg(o.fmo, o.ghost));
      return 0;
    }
  }
  const mdlSstpClient::FMOEntry e = mdlSstpClient::GetFMOEntry(chosen);
  // A non-positive handle is reported, and std::max turns it into the 0 that means failure.
  if (e.HWnd <= 0) fail(err, QStringLiteral("the FMO entry \"%1\" names no window; nothing was sent").arg(e.Id));
  return std::max(e.HWnd, 0);
}

// --- the three ways ----------------------------------------------------------------------------

int listEntries(const Options& o, QIODevice& out, QIODevice& err) {
  if (!readEntries(o)) {
    const QString why = noEntriesMessage(o);
    return why.isEmpty() ? kExitFailure : fail(err, why);
  }
  for (int i = 1; i <= mdlSstpClient::GetFMOEntryCount(); ++i) {
    const mdlSstpClient::FMOEntry e = mdlSstpClient::GetFMOEntry(i);
    say(out, e.Id + QLatin1Char('\t') + QString::number(e.HWnd) + QLatin1Char('\t') + e.Name + QLatin1Char('\t') + e.KeroName +
                 QLatin1Char('\n'));
  }
  return kExitSuccess;
}

// The endpoint is opened first because its handle goes into the request as HWnd. The target is
// chosen before makeRequest, so a failed choice returns without reading standard input or the
// request file.
int sendDirect(const Options& o, QIODevice& in, QIODevice& out, QIODevice& err) {
  // The response is the first copy-data message of SSTP that reaches our window; it may come
  // while the send still waits (inside the target's handling) or after it.
  std::optional<QByteArray> response;
  QEventLoop* waiting = nullptr;
  platform::WindowEndpoint endpoint([&](const platform::WindowMessage& m) -> int64_t {
    // Only the first copy-data message with the SSTP tag is kept, and every message gets 1 as its
    // result.
    if (m.kind == platform::MessageKind::CopyData && m.dwData == mdlSstpClient::kSstpDwData && !response) {
      response = m.payload;
      // waiting is set only while the loop below runs. A reply that arrives inside sendCopyData is
      // just stored, and the loop is then skipped.
      if (waiting) waiting->quit();
    }
    return 1;
  });
  if (!endpoint.isOpen()) return fail(err, QStringLiteral("no window of our own for the response: ") + endpoint.error());

  const int32_t target = chooseTarget(o, err);
  if (target == 0) return kExitFailure;
  const Outgoing request = makeRequest(o, endpoint.handle(), in, err);
  if (request.exitCode >= 0) return request.exitCode;

  QElapsedTimer clock;
  clock.start();
  const bool delivered = platform::sendCopyData(target, endpoint.handle(), mdlSstpClient::kSstpDwData, request.bytes, o.timeoutMs).has_value();
  if (!response && delivered) {
    // The wait gets only what the send left of the timeout: with 5000 ms and a send of 1200 ms, it
    // waits 3800 ms.
    const qint64 left = o.timeoutMs - clock.elapsed();
    if (left > 0) {
      QEventLoop loop;
      waiting = &loop;
      QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
      loop.exec();
      waiting = nullptr;
    }
  }
  if (!response) {
    // A send that failed before the timeout ran out counts as unreachable; one that used up the
    // time counts as unanswered.
    if (!delivered && clock.elapsed() < o.timeoutMs)
      return fail(err, QStringLiteral("the window %1 cannot be reached; nothing was sent").arg(target));
    return fail(err, QStringLiteral("no response from the window %1 within %2 ms").arg(target).arg(o.timeoutMs));
  }
  // Mascot programs answer in Shift_JIS whatever the request's charset was.
  return printResponse(out, mdlSSTP::CopyDataResponseText(*response));
}

// Own window 0 keeps HWnd out of the request, since the reply comes back on the socket.
int sendTcp(const Options& o, QIODevice& in, QIODevice& out, QIODevice& err) {
  const Outgoing request = makeRequest(o, 0, in, err);
  if (request.exitCode >= 0) return request.exitCode;
  const QString where = QStringLiteral("%1:%2").arg(o.tcpHost).arg(o.tcpPort);
  QElapsedTimer clock;
  clock.start();
  // At least 1 ms, so no wait ever receives 0 or a negative value, which Qt's waitFor calls take
  // as "wait forever".
  auto left = [&] { return static_cast<int>(std::max<qint64>(1, o.timeoutMs - clock.elapsed())); };

  QTcpSocket socket;
  socket.connectToHost(o.tcpHost, o.tcpPort);
  if (!socket.waitForConnected(left()))
    return fail(err, QStringLiteral("cannot connect to %1: %2; nothing was sent").arg(where, socket.errorString()));
  socket.write(request.bytes);
  // Waits until the socket's buffer is written out or the time is spent; a failed wait ends the
  // loop early.
  while (socket.bytesToWrite() > 0 && clock.elapsed() < o.timeoutMs)
    if (!socket.waitForBytesWritten(left())) break;
  if (socket.bytesToWrite() > 0) return fail(err, QStringLiteral("the request could not be written to %1").arg(where));

  // A reply ends with its empty line, or when the server closes the connection.
  QByteArray reply;
  // Stops at the empty line ending the reply or at the timeout. When no more data come in time, or
  // the peer closes, whatever is buffered is taken and reading stops.
  while (!reply.contains("\r\n\r\n") && clock.elapsed() < o.timeoutMs) {
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(left())) {
      reply += socket.readAll();
      break;
    }
    reply += socket.readAll();
  }
  // abort() drops the connection at once, without waiting for a graceful close.
  socket.abort();
  if (reply.isEmpty()) return fail(err, QStringLiteral("no reply from %1 within %2 ms").arg(where).arg(o.timeoutMs));
  // The reply is decoded with the charset the request was sent in.
  return printResponse(out, decodeText(reply, request.charset));
}

}  // namespace

// "-" and every word not starting with "-" are script words, and after "--" every word is one. A
// value option takes either "--name=value" or the next argument. --help, --version and --list skip
// the cross-checks at the end.
ParsedArguments parseArguments(const QStringList& args) {
  ParsedArguments p;
  Options& o = p.options;
  bool onlyScript = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (onlyScript || a == QLatin1String("-") || !a.startsWith(QLatin1String("-"))) {
      o.script << a;
      continue;
    }
    if (a == QLatin1String("--")) {
      onlyScript = true;
    } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      o.help = true;
    } else if (a == QLatin1String("--version")) {
      o.version = true;
    } else if (a == QLatin1String("--list")) {
      o.list = true;
    } else {
      const qsizetype eq = a.indexOf(QLatin1Char('='));
      const QString name = eq < 0 ? a : a.left(eq);
      if (!takesValue(name)) {
        p.error = QStringLiteral("unknown option %1").arg(name);
        return p;
      }
      QString value;
      if (eq >= 0) {
        value = a.mid(eq + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        p.error = QStringLiteral("%1 needs a value").arg(name);
        return p;
      }
      p.error = applyOption(o, name, value);
      if (!p.error.isEmpty()) return p;
    }
  }
  if (o.help || o.version || o.list) return p;
  if (!o.requestFile.isEmpty() && !o.script.isEmpty()) p.error = QStringLiteral("give either SCRIPT or --request, not both");
  else if (o.useTcp() && o.hwnd != 0) p.error = QStringLiteral("--hwnd and --tcp exclude each other");
  else if (o.script.size() > 1 && o.script.contains(QStringLiteral("-"))) p.error = QStringLiteral("\"-\" (standard input) must be the only SCRIPT");
  return p;
}

QString usage() {
  return QStringLiteral(
      "Usage: sstp-send [OPTIONS] [SCRIPT]\n"
      "Sends a Sakura Script to a running mascot program and prints its response.\n"
      "\n"
      "  SCRIPT            Sakura Script to send as \"SEND SSTP/1.4\" (standard input when absent or \"-\")\n"
      "  --ghost NAME,KERO target the FMO entry whose name and kero name are these (also sent as \"IfGhost:\")\n"
      "  --hwnd H          target this window handle instead of an FMO entry\n"
      "  --fmo NAME        FMO block to read (default \"Sakura\")\n"
      "  --sender NAME     \"Sender:\" value (default \"sstp-send\")\n"
      "  --charset C       UTF-8 (default), Shift_JIS, EUC-JP or ISO-2022-JP\n"
      "  --request FILE    send FILE (\"-\": standard input) as the whole request text instead; line ends\n"
      "                    become CR LF, and \"HWnd: <own handle>\" is added when the text has no \"HWnd:\" line\n"
      "  --tcp HOST:PORT   send over SSTP over TCP instead (the request ends with an empty line) and print\n"
      "                    the server's reply\n"
      "  --list            print the FMO entries, one a line: id, hwnd, name, kero name, separated by tabs\n"
      "  --timeout MS      how long to wait for the response (default 5000)\n"
      "  --help            print this text\n"
      "  --version         print the version number\n"
      "\n"
      "Exit status: 0 for a 2xx status, 1 for any other status, 2 when nothing could be sent or no\n"
      "response came in time.\n");
}

QString charsetName(QStringView spelling) {
  const std::optional<mdlSSTP::Charset> c = mdlSSTP::CharsetNamed(spelling, Qt::CaseInsensitive);
  return c ? mdlSSTP::CharsetName(*c) : QString();
}

// Matches the case-sensitive "\r\nCharset:" after the first line; 10 is that marker's length.
// Without the marker, or without a line end after the value, the answer is Shift_JIS. Otherwise
// the trimmed value goes through charsetOf.
QString requestCharset(const QByteArray& request) {
  const qsizetype at = request.indexOf("\r\nCharset:");
  if (at < 0) return QStringLiteral("Shift_JIS");
  const qsizetype from = at + 10;
  const qsizetype end = request.indexOf("\r\n", from);
  if (end < 0) return QStringLiteral("Shift_JIS");
  return mdlSSTP::CharsetName(charsetOf(QString::fromLatin1(request.mid(from, end - from)).trimmed()));
}

// All-blank input gives an empty string, which makeRequest reports. Line ends become the two
// characters backslash and n, with CR LF replaced first so it yields one break, not two: "a\r\nb"
// gives "a\nb\e". A final "\e" is added unless present.
QString prepareScript(const QString& raw) {
  qsizetype b = 0, e = raw.size();
  while (b < e && isAsciiBlank(raw[b])) ++b;
  while (e > b && isAsciiBlank(raw[e - 1])) --e;
  if (b == e) return QString();
  QString s = raw.mid(b, e - b);
  // "Script:" is one line: a text of several lines keeps them as the script's line breaks.
  s.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
  s.replace(QLatin1Char('\r'), QLatin1String("\\n"));
  s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  if (!s.endsWith(QLatin1String("\\e"))) s += QLatin1String("\\e");
  return s;
}

// Headers come in this order: Sender, IfGhost, Script, HWnd, Charset. Sender is left out when
// empty, and HWnd is left out with no own window, as on TCP.
QString buildRequest(const Options& o, const QString& script, int32_t ownWindow, bool tcp) {
  mdlSSTP::SstpRequest r(QStringLiteral("SEND"));
  if (!o.sender.isEmpty()) r.add(QStringLiteral("Sender"), o.sender);
  if (!o.ghost.isEmpty()) r.add(QStringLiteral("IfGhost"), o.ghost);
  r.add(QStringLiteral("Script"), script);
  if (ownWindow != 0) r.add(QStringLiteral("HWnd"), QString::number(ownWindow));
  r.add(QStringLiteral("Charset"), o.charset);
  return r.endWithEmptyLine(tcp).text();
}

// On failure out is left empty, and error, when given, says which charset could not hold the text.
bool encodeText(const QString& text, const QString& charset, QByteArray& out, QString* error) {
  std::optional<QByteArray> bytes = mdlSSTP::EncodeText(text, charsetOf(charset));
  out = bytes.value_or(QByteArray());
  if (bytes) return true;
  if (error) *error = QStringLiteral("the text has characters that %1 cannot hold (try --charset UTF-8)").arg(charset);
  return false;
}

QString decodeText(const QByteArray& bytes, const QString& charset) { return mdlSSTP::DecodeText(bytes, charsetOf(charset)); }

// Line ends are made LF, a final LF is ensured, and the empty piece after it is dropped.
// makeRequest has rejected blank text, so at least one line remains.
QByteArray prepareRequestText(const QByteArray& raw, int32_t ownWindow, bool tcp) {
  QByteArray text = raw;
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  if (!text.endsWith('\n')) text += '\n';
  QList<QByteArray> lines = text.split('\n');
  lines.removeLast();  // after the final line end
  if (ownWindow != 0) {
    // Looks past the request line for a case-sensitive "HWnd:" line. When there is none, one is
    // inserted as the second line, so "SEND SSTP/1.4\nScript: x" with window 1234 gives "SEND
    // SSTP/1.4\r\nHWnd: 1234\r\nScript: x\r\n".
    const bool hasHWnd = std::any_of(lines.begin() + 1, lines.end(), [](const QByteArray& l) { return l.startsWith("HWnd:"); });
    if (!hasHWnd) lines.insert(1, "HWnd: " + QByteArray::number(ownWindow));
  }
  // Over TCP the request must end with an empty line, which is added unless the text already ends
  // with one.
  if (tcp && !lines.last().isEmpty()) lines.append(QByteArray());
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
}

int responseStatus(QStringView response) { return mdlSSTP::ReadResponse(response).status; }

// Any status from 200 to 299 counts as success; every other status, unreadable ones included,
// gives kExitStatus.
int exitCodeForStatus(int status) { return status >= 200 && status <= 299 ? kExitSuccess : kExitStatus; }

// An argument error wins over everything. After it come help, version, list, TCP and then the
// direct send, in that order.
int run(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err) {
  const ParsedArguments parsed = parseArguments(args);
  if (!parsed.ok()) {
    say(err, QStringLiteral("sstp-send: %1\nTry \"sstp-send --help\".\n").arg(parsed.error));
    return kExitFailure;
  }
  const Options& o = parsed.options;
  if (o.help) {
    say(out, usage());
    return kExitSuccess;
  }
  if (o.version) {
    say(out, QStringLiteral("sstp-send ") + suiteVersion::Number() + QLatin1Char('\n'));
    return kExitSuccess;
  }
  if (o.list) return listEntries(o, out, err);
  if (o.useTcp()) return sendTcp(o, in, out, err);
  return sendDirect(o, in, out, err);
}

}  // namespace sstpSend
