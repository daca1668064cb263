#pragma once
// The log of accepted script requests: the last 50 records, kept in memory only, rendered as
// the script as received or as a transcript of who said what, and played again on request.
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "pelorin/state/script_queue.h"

namespace mdlLogBuf {

inline constexpr int kLogSize = 50;

enum : int16_t { kStyleScript = 0, kStyleTalk = 1, kStyleTalkWithHeader = 2 };

// --- the buffer ------------------------------------------------------------------------------

// Empties every position; called once at start-up.
void ClearLog();
// Appends an accepted request; at 50 records the oldest one is dropped.
void AddLogEntry(const mdlSSTP::ScriptRequest& record);
// Puts the n-th older record (0 the newest) into the time-critical slot; false when there is
// no such record.
bool ReplayLogEntry(int n);

int16_t LogCount();
// Position i (1 the oldest, up to 50); an empty record outside 1..50.
mdlSSTP::ScriptRequest LogEntry(int i);
// The n-th older record, 0 the newest; nothing when the log holds fewer than n + 1 records.
std::optional<mdlSSTP::ScriptRequest> OlderLogEntry(int n);

// --- rendering -------------------------------------------------------------------------------

// Takes x mod 3, counted so that the result is always 0, 1 or 2.
void SetLogStyle(int x);
int16_t LogStyle();

// Position i rendered in the current style; empty outside 1..50 and for an empty script.
QString FormatLogEntry(int i);
// One record rendered in the given style (0 script, 1 talk, 2 talk with header).
QString FormatRecord(const mdlSSTP::ScriptRequest& record, int style);

// The labels that open each speaker's lines in a transcript, each 11 bytes of code page 932.
struct TalkLabels {
  QString sakura;
  QString kero;
  QString both;
  QString indent;
};
TalkLabels LabelsFor(const QString& sakuraName, const QString& keroName);

// The window's whole text: the renderings of positions 1 to 50, and where the newest
// non-empty one begins (0 when every one is empty).
struct LogText {
  QString text;
  int NewestStart = 0;
};
LogText BuildLogText();

// --- the log window's link to the intake ------------------------------------------------------

// True while the log window is loaded and has been activated.
bool LogWindowOpen();
void SetLogWindowOpen(bool open);

// Tells the open log window that an accepted request has been added, once it is in the log.
class LogNotifier : public QObject {
  Q_OBJECT

 Q_SIGNALS:
  void refreshDue();
};
LogNotifier& notifier();

// Clears the log and keeps every request the script queue accepts from now on.
void Install();

}  // namespace mdlLogBuf
