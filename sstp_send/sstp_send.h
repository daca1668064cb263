#pragma once
// sstp-send: hands a Sakura Script (or a whole SSTP request) from the command line to a
// running mascot program, by Direct SSTP or over TCP, and prints the mascot's response.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class QIODevice;

namespace sstpSend {

inline constexpr int kDefaultTimeoutMs = 5000;

enum ExitCode {
  kExitSuccess = 0,  // a 2xx status
  kExitStatus = 1,   // any other status (or a response without a readable one)
  kExitFailure = 2,  // nothing sent, no response in time, or a wrong command line
};

struct Options {
  QStringList script;  // SCRIPT words, joined by spaces; none or "-": standard input
  QString ghost;       // --ghost NAME,KERO
  int32_t hwnd = 0;    // --hwnd H; 0: choose from the FMO
  QString fmo = QStringLiteral("Sakura");
  QString sender = QStringLiteral("sstp-send");
  QString charset = QStringLiteral("UTF-8");  // one of the four names, spelled as sent
  QString requestFile;                        // --request FILE ("-": standard input)
  QString tcpHost;                            // --tcp HOST:PORT
  quint16 tcpPort = 0;
  bool list = false;
  bool help = false;
  bool version = false;
  int timeoutMs = kDefaultTimeoutMs;

  bool useTcp() const { return tcpPort != 0; }
  bool scriptFromStdin() const { return script.isEmpty() || script == QStringList{QStringLiteral("-")}; }
};

struct ParsedArguments {
  Options options;
  QString error;  // empty when the command line is usable
  bool ok() const { return error.isEmpty(); }
};

// `args` without the program name.
ParsedArguments parseArguments(const QStringList& args);
QString usage();

// The charset as it is written in "Charset:" for a user's spelling of it (any case);
// empty when it is none of UTF-8, Shift_JIS, EUC-JP and ISO-2022-JP.
QString charsetName(QStringView spelling);
// What a mascot program decodes a request with: the "Charset:" value when it names one of
// the four exactly, Shift_JIS otherwise.
QString requestCharset(const QByteArray& request);

// The script as it goes into "Script:": blanks and line breaks around it removed, line
// breaks inside it written as the script's own "\n", closed by "\e". Empty stays empty.
QString prepareScript(const QString& raw);

// The request lines, each ending CR LF; `ownWindow` 0 leaves out "HWnd:". Over TCP the
// request ends with an empty line.
QString buildRequest(const Options& options, const QString& script, int32_t ownWindow, bool tcp);

// The text in `charset`; false (with `error`) when a character has no place in it.
bool encodeText(const QString& text, const QString& charset, QByteArray& out, QString* error = nullptr);
QString decodeText(const QByteArray& bytes, const QString& charset);

// A request text given whole: every line end becomes CR LF and the last line gets one;
// "HWnd: <ownWindow>" follows the request line when no line starts with "HWnd:" (ownWindow 0:
// never); `tcp` makes sure it ends with an empty line.
QByteArray prepareRequestText(const QByteArray& raw, int32_t ownWindow, bool tcp);

// The status code of "SSTP/1.x NNN ..." on the first line; 0 when there is none.
int responseStatus(QStringView response);
int exitCodeForStatus(int status);

// The whole program: writes the response (or the list, or the usage) to `out`, messages to
// `err`, and returns the exit code. Needs a running Qt application object.
int run(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err);

}  // namespace sstpSend
