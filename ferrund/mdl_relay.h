#pragma once
// What Ferrund decides without sockets or windows: the header lines of a received request, the
// SEND it relays, the listener captions, the relay targets taken from the FMO entries and their
// labels, the port entry and the lines of its log.
//
// The relay works on the received bytes: a request may come in any charset, and its script has
// to reach the viewer exactly as the client wrote it.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "shared/fmo_entry.h"

namespace mdlRelay {

inline constexpr int kListenerCount = 3;
inline constexpr int32_t kDefaultPorts[kListenerCount] = {9801, 9821, 11000};
inline constexpr int kMaxRelayTargets = 4;
inline constexpr char16_t kDefaultFMOName[] = u"Sakura";

// A client may hold a listener this long, and send this much, before it is cut off. The SEND
// built from a request is at most this many bytes longer than the request (a longer request
// line, "[-" "-]", the window handle, an empty "Charset: "), and must fit one window message
// of 1 MiB.
inline constexpr uint32_t kRequestTimeLimitMs = 10000;
inline constexpr qsizetype kRelayGrowth = 64;
inline constexpr qsizetype kRequestByteLimit = 1024 * 1024 - kRelayGrowth;

// The log keeps what a classic text box holds; a longer log starts again with its newest line.
inline constexpr qsizetype kMaxLogChars = 65535;

// --- the received request ---------------------------------------------------------------------

struct HeaderLine {
  bool found = false;
  QByteArray key;
  QByteArray value;
};
// Split at the first ": "; both sides lose their spaces. Without ": " the key is empty and the
// value is the trimmed line.
HeaderLine SplitHeaderLine(QByteArrayView line);

// The empty line that ends a request.
bool RequestComplete(QByteArrayView received);

enum class Collected { Waiting, TooLong, Complete };
// Adds what a client sent to its listener's buffer: the request is whole once the empty line
// came, and a client that sends more than kRequestByteLimit without it is cut off.
Collected CollectRequest(QByteArray& buffer, QByteArrayView data);

struct RelayFields {
  QByteArray ifGhost;
  QByteArray sender;  // already "[-" + value + "-]" when a Sender line came
  QByteArray script;
  QByteArray charset;
  bool hasScript = false;
};
// The four headers the relay passes on; the last line of a key wins, the method is not looked at.
RelayFields ReadRelayFields(QByteArrayView received);

// The SEND request that carries the fields to a viewer, from the window `ownHwnd`.
QByteArray BuildRelayRequest(const RelayFields& fields, int32_t ownHwnd);

// --- listeners --------------------------------------------------------------------------------

enum class ListenerBox { Off, On, Grayed };

QString ListenerCaption(int index, int32_t port, bool listening);

struct PortEntry {
  enum Kind {
    Unchanged,   // empty, blank or cancelled
    Accepted,    // `port` is the new port
    TooLow,      // below 1024
    TooHigh,     // above 65535
    NotANumber,  // cannot be taken as a port number at all
  } kind = Unchanged;
  int32_t port = 0;
};
// The answer of the port dialog (nothing for a cancelled dialog).
PortEntry ReadPortEntry(const std::optional<QString>& answer);

// --- relay targets ----------------------------------------------------------------------------

struct RelayTarget {
  int32_t HWnd = 0;
  QString FirstGhost;
  int WindowGhostCount = 0;
  QString Id;
  bool operator==(const RelayTarget&) const = default;
};
// One target per window in FMO order, at most four; ghosts of a listed window raise its count.
std::vector<RelayTarget> BuildRelayTargets(const std::vector<FMOEntry>& entries);

struct TargetLabels {
  QString name;   // lblPLname
  QString ghost;  // lblPLGhost
};
// The labels of a target; nullptr for none.
TargetLabels LabelsOf(const RelayTarget* target);

// --- the log ----------------------------------------------------------------------------------

// "H:M " without leading zeros, unless `noTime`.
QString LogLine(const QString& text, bool noTime, const QDateTime& now);
// Adds `line` (which already ends in CR LF) to the log in place; a log that would grow beyond
// kMaxLogChars becomes the line alone, and the result says so.
bool AppendToLog(QString& log, const QString& line);

// The texts of the log lines.
QString VersionLine(int major, int minor);
QString StartLine();
QString RuleLine();
QString PortOpenFailedLine(int index);
QString BadPortLine(int index);
QString ReceivedLine(int index, const QString& peer);
QString AnsweredLine(int index, const QString& peer);
QString ErrorLine(int index, int number, const QString& description);
QString TimedOutLine(int index, const QString& peer);
QString TooLongLine(int index, const QString& peer);
QString RelayedLine(int32_t target);
QString NoTargetLine();
QString NoScriptLine();

}  // namespace mdlRelay
