#pragma once
// The client half of Direct SSTP: reads the FMO block in which mascot programs announce their
// ghosts, builds SEND and EXECUTE requests, and delivers request texts as copy-data messages.
// Melodane, Vemmick and Ferrund carry it; their small differences are the variant.
#include "shared/fmo_entry.h"
#include <QString>

#include <cstdint>

namespace mdlSstpClient {

constexpr int kMaxFMOEntries = 512;
constexpr uint32_t kSstpDwData = 9801;

using FMOEntry = ::FMOEntry;

enum class ClientVariant {
  Melodane,  // "Marker:" and the request summary; 1025 lines read
  Vemmick,   // payload closed by a NUL byte; 1045 lines read
  Ferrund,   // relays its own requests; reads the block named by SetClientFMOName
};

// Chooses the copy; the default is Ferrund's, which builds nothing of its own.
void SetVariant(ClientVariant variant);
ClientVariant Variant();

// The client's own window: the "HWnd:" of every request and the sender of every delivery.
void SetClientWindow(int32_t hwnd);
int32_t ClientWindow();
// The block to read; empty means "Sakura". Stored unchanged.
void SetClientFMOName(const QString& name);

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
// Encodes the text in code page 932 (Vemmick: and a closing NUL) and sends it synchronously as
// copy data 9801. False only for target 0; what the target does with it is not examined.
bool SendDirectSstp(int32_t target, const QString& text);

// Melodane: a readable rendering of the last request sent.
QString LastRequestSummary();

}  // namespace mdlSstpClient
