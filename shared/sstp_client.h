#pragma once
// The client half of Direct SSTP: reads the FMO block in which mascot programs announce their
// ghosts, builds SEND and EXECUTE requests, and delivers request texts as copy-data messages.
// Each program sets the options its requests differ in.
#include "shared/fmo_entry.h"
#include "shared/sstp_text.h"
#include <QString>

#include <cstdint>

namespace mdlSstpClient {

constexpr int kMaxFMOEntries = 512;
using mdlSSTP::kSstpDwData;

using FMOEntry = ::FMOEntry;

// What the programs' clients differ in; the defaults build plain requests.
struct ClientOptions {
  // Lines of the block looked at for entries.
  int fmoLinesRead = 1025;
  // Written as "Marker:" into every SEND request when not empty.
  QString marker;
  // Keeps a readable rendering of the last request (LastRequestSummary).
  bool keepSummary = false;
  // Closes every delivered text with a NUL byte.
  bool closingNul = false;
};
void SetClientOptions(const ClientOptions& options);
ClientOptions GetClientOptions();

// The client's own window: the "HWnd:" of every request and the sender of every delivery.
void SetClientWindow(int32_t hwnd);
int32_t ClientWindow();
// The block to read; empty means "Sakura". Stored unchanged.
void SetClientFMOName(const QString& name);

// What the last ReadFMOEntries met.
enum class FMORead {
  Found,      // at least one entry
  NoEntries,  // the block is there but announces nobody
  NoBlock,    // no mascot program keeps the block
  Busy,       // another program held the block's mutex for the whole wait
  Unusable,   // the runtime folder or the block cannot be used (LastFMOReadError says why)
};
FMORead LastFMORead();
QString LastFMOReadError();

// Reads the block again; true when at least one entry was found. The list always describes
// the last read (empty after a failed one).
bool ReadFMOEntries();
int16_t GetFMOEntryCount();
// Entry 1 to GetFMOEntryCount(); an empty entry for any other index.
FMOEntry GetFMOEntry(int index);

// Builds and delivers a SEND request to the entry that matches `ifGhost` ("name,keroname"),
// else to entry 1. `script` is trimmed and closed with "\e" in place, so the caller sees the
// text that was sent. False (nothing sent) with no entries or an empty script.
bool SendScriptRequest(QString& script, QString ifGhost, const QString& sender, const QString& asGhost);
// EXECUTE "Command: Quiet" to the entry of `ghost` ("name,keroname" or a sakura name), else
// to entry 1. False (nothing sent) with no entries.
bool SendQuietRequest(const QString& ghost, const QString& sender);
// Encodes the text in code page 932 (with a closing NUL when the options ask for it) and sends it synchronously as
// copy data 9801. False only for target 0; what the target does with it is not examined.
bool SendDirectSstp(int32_t target, const QString& text);

// A readable rendering of the last request sent (with keepSummary).
QString LastRequestSummary();

}  // namespace mdlSstpClient
