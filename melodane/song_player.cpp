/*
 * Drives playback of one song at a time and sends its lyric lines to ghosts. Audio files go
 * through media commands under one alias, while a lyrics file opened by itself plays against the
 * platform clock with no audio. A 10 ms timer reads the position on each tick, passes due lines
 * from mdlSong to the SSTP client, sends quiet requests and ends the song at its length. The timer
 * running is what Playing means, and paused_ tells Paused from Stopped. The playlist, the current
 * entry and the previous-song memory decide what Next, Previous and the end of a song load.
 */
#include "melodane/song_player.h"

#include "melodane/mdl_player.h"
#include "melodane/mdl_setting.h"
#include "melodane/mdl_song.h"
#include "platform/clock.h"
#include "platform/media_command.h"
#include "shared/sstp_client.h"
#include "shared/text.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <random>

using mdlPlayer::AliasCommand;
using mdlPlayer::SendMediaCommand;

namespace {

// Used both as the client marker and as the sender name of every request.
const QString kSender = QStringLiteral("Melodane");
constexpr int kTickMs = 10;
// Back goes to the start of the song once it has played this long.
constexpr int32_t kRestartAfterMs = 2000;

// A lyrics file opened as the song plays without audio.
bool isLyricsName(const QString& path) {
  return path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) || path.endsWith(QStringLiteral(".lrc"), Qt::CaseInsensitive);
}

int32_t nearest(double v) { return static_cast<int32_t>(std::clamp(text::roundHalfEven(v), -2147483648.0, 2147483647.0)); }

// Song times stop at the 32-bit end instead of wrapping to a negative length or position.
int32_t saturated(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX)); }

// A time the media device reports, in playback milliseconds.
int32_t mediaTime(int64_t read, bool midi) {
  // MIDI positions are scaled by kMidiTimeFactor and capped at the 32-bit maximum.
  return static_cast<int32_t>(std::min<int64_t>(midi ? read * mdlPlayer::kMidiTimeFactor : read, INT32_MAX));
}

}  // namespace

SongPlayer::SongPlayer(QObject* parent) : QObject(parent) {
  // Held by shared_ptr so every copy of `uniform` draws from the same generator, seeded once; the
  // values lie in [0, 1).
  std::shared_ptr<std::mt19937> rng = std::make_shared<std::mt19937>(std::random_device{}());
  uniform = [rng] { return std::uniform_real_distribution<double>(0.0, 1.0)(*rng); };
  timerMain = new QTimer(this);
  timerMain->setInterval(kTickMs);
  timerMain->setTimerType(Qt::PreciseTimer);
  connect(timerMain, &QTimer::timeout, this, &SongPlayer::timerMain_Timer);
  mdlSstpClient::SetClientOptions({/*fmoLinesRead*/ 1025, /*marker*/ kSender, /*keepSummary*/ true, /*closingNul*/ false});
  mdlSstpClient::SetClientWindow(endpoint_.handle());
}

SongPlayer::~SongPlayer() = default;

SongPlayer::State SongPlayer::state() const {
  // Since Playing means the timer runs, a song that ended and stopped reads Stopped.
  if (timerMain->isActive()) return State::Playing;
  return paused_ ? State::Paused : State::Stopped;
}

void SongPlayer::announceState() {
  const State now = state();
  // Emits only on a real transition, so callers may announce freely.
  if (now == announced_) return;
  announced_ = now;
  Q_EMIT stateChanged(now);
}

bool SongPlayer::LoadSong(const QString& path) {
  // A missing file sets the error and leaves the current song and its media as they were.
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    error_ = platform::mediaErrorText(platform::kMediaFileNotFound);
    return false;
  }
  SendMediaCommand(AliasCommand(QStringLiteral("stop")));
  SendMediaCommand(AliasCommand(QStringLiteral("close")));

  error_.clear();
  midi_ = false;
  aCappella_ = isLyricsName(path);
  if (aCappella_) {
    lyricsPath_ = path;
  } else {
    midi_ = path.endsWith(QStringLiteral(".mid"), Qt::CaseInsensitive);
    const mdlPlayer::MediaResult opened = SendMediaCommand(mdlPlayer::OpenCommand(path));
    // A failed open is kept in error_, but the song still becomes current and the call returns
    // true.
    if (opened.code != 0) error_ = opened.text;
    lyricsPath_ = mdlSong::FindLyricsFile(path, mdlSetting::Get().SongFileDir);
  }

  // Cleared first, so a song without a lyrics file keeps only the reset entry.
  mdlSong::ClearLyrics();
  songPath_ = path;
  lyricsLoaded_ = !lyricsPath_.isEmpty() && QFileInfo(lyricsPath_).isFile();
  if (lyricsLoaded_) mdlSong::LoadLyrics(lyricsPath_);

  if (aCappella_) {
    // Example: a last line at 183000 ms gives a length of 193000 ms.
    length_ = saturated(int64_t(mdlSong::LatestTime()) + 10000);
  } else {
    // The time format is set after opening, so the length and later positions are read in
    // milliseconds.
    SendMediaCommand(QStringLiteral("set ") + mdlPlayer::kMediaAlias + QStringLiteral(" time format milliseconds"));
    length_ = mediaTime(mdlPlayer::MediaNumber(AliasCommand(QStringLiteral("status")) + QStringLiteral(" length")), midi_);
  }

  // A song loaded while playing starts at once: the lyrics walk is rewound, then the clock
  // restarts at 0 or the new media is told to play.
  if (timerMain->isActive()) {
    if (lyricsLoaded_) {
      mdlSstpClient::ReadFMOEntries();
      mdlSong::NextDueLine(0);
    }
    if (aCappella_)
      clockStart_ = platform::clock().tickMs();
    else
      SendMediaCommand(AliasCommand(QStringLiteral("play")));
  }
  position_ = 0;
  Q_EMIT songLoaded();
  return true;
}

bool SongPlayer::OpenFile(const QString& path) {
  if (!LoadSong(path)) return false;
  SetCurrentEntry(-1);
  Q_EMIT songChosen(Source::File);
  return true;
}

void SongPlayer::Play() {
  if (paused_) {
    SetPaused(false);
    return;
  }
  if (Playing()) return;
  if (songPath_.isEmpty()) {
    // With nothing loaded, the first playlist entry is loaded when the option allows; it does not
    // start, because the timer is stopped, so startPlayback starts it.
    if (options_.startsFromPlaylist && !playlist_.isEmpty()) SelectEntry(0);
    if (songPath_.isEmpty()) return;
  }
  startPlayback();
}

void SongPlayer::Stop() {
  // A paused song is resumed first, because stopPlayback runs only while playing and is what
  // rewinds the position.
  if (paused_) {
    paused_ = false;
    resume();
  }
  if (Playing()) stopPlayback();
}

void SongPlayer::startPlayback() {
  if (aCappella_)
    clockStart_ = platform::clock().tickMs() - static_cast<uint32_t>(position_);
  else
    SendMediaCommand(AliasCommand(QStringLiteral("play")));
  timerMain->start();
  announceState();
}

void SongPlayer::stopPlayback() {
  SendMediaCommand(AliasCommand(QStringLiteral("stop")));
  // The seek to 0 and the lyrics rewind make the next Play start from the beginning.
  SendMediaCommand(mdlPlayer::SeekCommand(0));
  position_ = 0;
  mdlSong::NextDueLine(0);
  timerMain->stop();
  announceState();
}

void SongPlayer::resume() {
  SendMediaCommand(AliasCommand(QStringLiteral("resume")));
  if (aCappella_) clockStart_ = platform::clock().tickMs() - static_cast<uint32_t>(position_);
  timerMain->start();
}

void SongPlayer::SetPaused(bool paused) {
  if (paused == paused_) return;
  // Before the position reaches 1 ms a pause is refused; paused_ is cleared and the state is
  // announced unchanged.
  if (position_ < 1) {
    paused_ = false;
    announceState();
    return;
  }
  paused_ = paused;
  if (paused_ && timerMain->isActive()) {
    SendMediaCommand(AliasCommand(QStringLiteral("pause")));
    timerMain->stop();
  } else if (!paused_ && !timerMain->isActive()) {
    resume();
  }
  announceState();
}

void SongPlayer::Close() {
  timerMain->stop();
  SendMediaCommand(AliasCommand(QStringLiteral("stop")));
  SendMediaCommand(AliasCommand(QStringLiteral("close")));
  announceState();
}

int32_t SongPlayer::readPosition() const {
  if (aCappella_) return saturated(platform::clock().tickMs() - clockStart_);
  return mediaTime(mdlPlayer::MediaNumber(AliasCommand(QStringLiteral("status")) + QStringLiteral(" position")), midi_);
}

void SongPlayer::timerMain_Timer() {
  // A tick that starts while another is still running returns at once; Leave clears the flag on
  // every return path.
  if (inTick_) return;
  inTick_ = true;
  const struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inTick_};

  position_ = readPosition();
  Q_EMIT positionChanged(position_);
  // Reaching the length ends the song before any line of this tick is sent.
  if (position_ >= length_) {
    endOfSong();
    return;
  }
  if (!lyricsLoaded_) return;
  // The offset delays lines: position 10000 with 4 steps gives t = 9800. t stays at least 1,
  // because 0 would rewind the walk.
  const int32_t t = saturated(std::max<int64_t>(1, int64_t(position_) - mdlSetting::kOffsetStep * options_.offsetSteps));
  // Drains every line due at t, one per call. With singing off the lines are still passed, so
  // switching it on later does not replay them.
  while (const int i = mdlSong::NextDueLine(t)) {
    if (!options_.singing) continue;
    sendLine(i);
  }
  if (options_.beQuiet && mdlSong::QuietDue(t)) {
    // The quiet request goes to the ghost the last line was sent to.
    mdlSstpClient::SendQuietRequest(lastGhost_, kSender);
    Q_EMIT quietRequested(lastGhost_);
  }
}

void SongPlayer::sendLine(int index) {
  QString script = mdlSong::GetLineScript(index);
  // The file's ghost is used only when the option is on; otherwise, or when the file names none,
  // the configured ghost is used with its blanks trimmed.
  QString ghost = options_.ifGhostOnFile ? mdlSong::GetLineIfGhost(index) : QString();
  if (ghost.isEmpty()) ghost = text::trimBlanks(options_.ghost);
  lastGhost_ = ghost;
  if (options_.changeSurface) script = mdlPlayer::ChangeSurface5to25(script);
  // The line goes out before anyone redraws, so drawing never delays it. A line left empty for
  // being too long has nothing to send, but the window still moves on to it.
  if (!script.isEmpty()) mdlSstpClient::SendScriptRequest(script, ghost, kSender, ghost);
  Q_EMIT lineDue(index, script, ghost);
}

void SongPlayer::endOfSong() {
  // songEnded is emitted first. From a playlist entry the next entry loads; otherwise the path is
  // kept for Previous and playback stops.
  Q_EMIT songEnded();
  if (playNextEntry()) return;
  previousEntry_ = -1;
  previousPath_ = songPath_;
  stopPlayback();
}

bool SongPlayer::playNextEntry() {
  if (current_ < 0) return false;
  // The entry being left is stored one above its index before NextEntry sees it; Previous
  // subtracts the one again.
  previousEntry_ = current_ + 1;
  previousPath_.clear();
  SelectEntry(mdlPlayer::NextEntry(current_, playlist_.size(), options_.random, previousEntry_, uniform));
  return true;
}

void SongPlayer::SeekTo(int32_t position) {
  position_ = position;
  if (aCappella_) {
    clockStart_ = platform::clock().tickMs() - static_cast<uint32_t>(position_);
  } else {
    SendMediaCommand(mdlPlayer::SeekCommand(midi_ ? nearest(double(position_) / mdlPlayer::kMidiTimeFactor) : position_));
    // Play is sent again while the timer runs, so playback continues from the new place.
    if (timerMain->isActive()) SendMediaCommand(AliasCommand(QStringLiteral("play")));
  }
  if (lyricsLoaded_) {
    // After the rewind each call passes at most one line, so Count() + 1 calls pass every line due
    // at the new position.
    mdlSong::NextDueLine(0);
    // Lines due at the new place are passed without being sent.
    for (int i = 0; i <= mdlSong::Count(); ++i) mdlSong::NextDueLine(position_);
  }
  Q_EMIT seeked(position_);
}

void SongPlayer::Previous() {
  // After 2 seconds of play Back restarts the song; before that it tries the last song played
  // outside the list, then the entry left by Next, then the entry before the current one, wrapping
  // around: with 5 entries, entry 0 goes to 4, and so does no entry.
  if (!songPath_.isEmpty() && position_ >= kRestartAfterMs) {
    SeekTo(0);
    return;
  }
  if (!previousPath_.isEmpty()) {
    if (LoadSong(previousPath_)) {
      SetCurrentEntry(-1);
      Q_EMIT songChosen(Source::File);
    }
    previousPath_.clear();
    return;
  }
  const int count = playlist_.size();
  if (previousEntry_ > 1 && previousEntry_ < count) {
    SelectEntry(previousEntry_ - 1);
    previousEntry_ = -1;
    return;
  }
  if (count == 0) return;
  SelectEntry(current_ < 0 ? count - 1 : (current_ + count - 1) % count);
}

void SongPlayer::Next() {
  // Without a current entry the current path is kept for Previous and the first entry is loaded.
  if (playlist_.isEmpty() || playNextEntry()) return;
  previousEntry_ = -1;
  previousPath_ = songPath_;
  SelectEntry(0);
}

void SongPlayer::SetGhost(const QString& ghost) { options_.ghost = ghost; }
void SongPlayer::SetSinging(bool on) { options_.singing = on; }
void SongPlayer::SetIfGhostOnFile(bool on) { options_.ifGhostOnFile = on; }
void SongPlayer::SetChangeSurface(bool on) { options_.changeSurface = on; }
void SongPlayer::SetBeQuiet(bool on) { options_.beQuiet = on; }
void SongPlayer::SetOffset(int steps) { options_.offsetSteps = steps; }
void SongPlayer::SetRandom(bool on) { options_.random = on; }
void SongPlayer::SetStartsFromPlaylist(bool on) { options_.startsFromPlaylist = on; }

void SongPlayer::SetPlaylist(const QStringList& entries) {
  playlist_ = entries;
  // A new list drops the selection.
  current_ = -1;
  Q_EMIT playlistChanged();
}

void SongPlayer::SetCurrentEntry(int entry) {
  // Any out-of-range entry means none; the signal fires only on a real change.
  if (entry < 0 || entry >= playlist_.size()) entry = -1;
  if (entry == current_) return;
  current_ = entry;
  Q_EMIT currentEntryChanged(current_);
}

void SongPlayer::SelectEntry(int entry) {
  if (entry < 0 || entry >= playlist_.size()) return;
  // The entry is selected even when its song fails to load.
  SetCurrentEntry(entry);
  if (LoadSong(playlist_[entry])) Q_EMIT songChosen(Source::Playlist);
}

// After a change the selection moves by `shift`; off either end nothing is selected.
void SongPlayer::relist(int shift) {
  const int at = current_ + shift;
  // Example: with the selection at 2, MoveEntry(-1) swaps entries 2 and 1 and the selection
  // follows to 1.
  current_ = current_ >= 0 && at >= 0 && at < playlist_.size() ? at : -1;
  Q_EMIT playlistChanged();
}

bool SongPlayer::AddToPlaylist() {
  // A song already in the list is not added twice, and the selection stays where it was.
  if (songPath_.isEmpty() || playlist_.contains(songPath_)) return false;
  playlist_ << songPath_;
  relist(0);
  return true;
}

void SongPlayer::RemoveEntry() {
  if (current_ < 0) return;
  playlist_.removeAt(current_);
  // The index now points at the entry that followed; removing the last entry of three leaves index
  // 2, which is out of range, so nothing is selected.
  relist(0);
}

void SongPlayer::MoveEntry(int by) {
  const int to = current_ + by;
  if (current_ < 0 || to < 0 || to >= playlist_.size()) return;
  playlist_.swapItemsAt(current_, to);
  relist(by);
}
