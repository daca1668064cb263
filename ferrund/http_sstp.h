#pragma once
// SSTP over HTTP as the relay serves it: a client posts an SSTP request to /api/sstp/v1 and gets
// the mascot's own response as the body. What is decided here needs no socket: which protocol a
// connection speaks, the request head, the origin policy, the answer to each case and the
// Direct SSTP request that carries the body on.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace httpSstp {

inline constexpr char kPath[] = "/api/sstp/v1";
// A head longer than this is no client of ours.
inline constexpr qsizetype kMaxHeadBytes = 16 * 1024;
// How long a posted request waits for the mascot's response.
inline constexpr uint32_t kResponseWaitMs = 5000;

enum class Protocol { Undecided, Sstp, Http };
// A connection whose first line ends in " HTTP/1.x" speaks HTTP; any other first line is SSTP.
// Undecided until the first line is complete.
Protocol DetectProtocol(QByteArrayView received);

struct Head {
  QByteArray method;
  QByteArray target;
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  qsizetype size = 0;  // bytes up to and with the empty line
  // The first header of that name (names compare without case); `found` tells an empty one apart.
  QByteArray header(QByteArrayView name, bool* found = nullptr) const;
};

enum class HeadStatus { Incomplete, Complete, Invalid };
HeadStatus ReadHead(QByteArrayView received, Head& head);

// "null", file:// pages and pages of this machine (localhost, 127.0.0.1, [::1]) on any port.
bool LocalOrigin(QByteArrayView origin);
// No Origin (scripts, curl), a local one or one the user allowed.
bool OriginAllowed(const Head& head, const QStringList& allowed);

struct Answer {
  int status = 200;
  QByteArray sstpLine;  // the body's status line for errors; empty for a success
};

// What a complete head asks for: an immediate answer (preflight or error), or a body of
// `contentLength` bytes to read and relay (status 200 then).
struct Route {
  bool readBody = false;
  qsizetype contentLength = 0;
  Answer answer;
};
// `maxBody`: the largest body that still fits the relayed request.
Route RouteRequest(const Head& head, const QStringList& allowedOrigins, qsizetype maxBody);

// The statuses the relay answers with itself, as the table of the note lists them.
Answer BadRequest();           // 400: the body is no SSTP request
Answer TimedOut();             // 408: the request did not arrive within the time limit
Answer TooLarge();             // 413
Answer NoMascot();             // 503: no target window is chosen
Answer TooBusy();              // 503: too many requests await their mascot at once
Answer NoResponse();           // 504: the mascot did not answer in time

QByteArray ReasonPhrase(int status);

// The whole HTTP response, closing the connection. For an allowed browser origin the CORS
// headers are added; a preflight (OPTIONS) gets the allowed methods and headers.
QByteArray ResponseBytes(const Head& head, int status, QByteArrayView body, QByteArrayView charset);
QByteArray ErrorBytes(const Head& head, const Answer& answer);

// The body is an SSTP request: a first line with " SSTP/" in it.
bool LooksLikeSstp(QByteArrayView body);

// The request as it goes to the mascot: the body's lines (bare LF taken as CR LF) without any
// "HWnd:" of the client, then "HWnd: " + `ownHwnd` and the empty line.
QByteArray DirectRequest(QByteArrayView body, int32_t ownHwnd);

// The charset the response goes back in: the request's "Charset:" when the viewer reads it
// ("UTF-8", "EUC-JP", "ISO-2022-JP"), otherwise Shift_JIS.
QByteArray ResponseCharset(QByteArrayView body);
// The mascot's response (code page 932, a closing NUL) in `charset`; a response that charset
// cannot hold stays in Shift_JIS, and `charset` says so.
QByteArray ResponseBody(QByteArrayView mascotBytes, QByteArray& charset);

// The log lines of an HTTP request: "[#0]:HTTP受信[127.0.0.1:POST /api/sstp/v1]" when its head
// came, "[#0]:HTTP応答[127.0.0.1:200]" when it was answered.
QString ReceivedLine(int index, const QString& peer, const QString& request);
QString AnsweredLine(int index, const QString& peer, int status);

}  // namespace httpSstp
