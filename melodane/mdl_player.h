#pragma once
// What the player window computes without drawing: time texts, the click recorder's tags,
// the playlist file, the next playlist entry and the media commands it sends.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace mdlPlayer {

inline const QString kMediaAlias = QStringLiteral("Melodane");
// Our media layer answers milliseconds for MIDI files as for every other kind, so their
// times are taken as they are read.
constexpr int kMidiTimeFactor = 1;

// The time bar is this many units wide whatever its pixel width.
constexpr int kBarUnits = 300;
// The song position at `units` along the time bar, to the nearest millisecond (ties to even).
int32_t BarPosition(int units, int32_t length);

// "3:05" below an hour, "1:02:03" (last digit of the hours) from an hour on.
QString TimeText(int64_t ms);

// The click recorder: "[mm:ss:hh]\_q" for a mark at `position`, "\_w[N]" for a wait since `lastMark`.
QString MarkTag(int32_t position);
QString WaitTag(int32_t position, int32_t lastMark);

// "list.txt" in the suite folder.
QString PlaylistPath();
// Fields of the file that name existing files, in order.
QStringList ReadPlaylist(const QString& path);
// One path a line; a path with a comma or a double quote at its start is written quoted.
bool WritePlaylist(const QString& path, const QStringList& entries);

// The 0-based entry that follows `selected` at the end of a song. In random order the draw is
// repeated up to three times while it gives the entry just played (`previousEntry`, 1-based).
int NextEntry(int selected, int count, bool random, int previousEntry, const std::function<double()>& uniform);

// Every "\s[5]" as "\s[25]".
QString ChangeSurface5to25(QString script);

// Media commands as the player sends them: the code (0 = success) and the text.
struct MediaResult {
  int code = 0;
  QString text;
};
MediaResult SendMediaCommand(const QString& command);
// The answer of a status query, or "Error:" and the code.
QString MediaStatus(const QString& command);
// A status answer read as its leading decimal number (0 for a failed query).
int32_t MediaNumber(const QString& command);

QString OpenCommand(const QString& path);
QString AliasCommand(const QString& verb);  // "close Melodane", "play Melodane", ...
QString SeekCommand(int32_t position);

}  // namespace mdlPlayer
