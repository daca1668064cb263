#pragma once
// Melodane's player engine: the song and its clock (the media device, or the system's
// millisecond counter for a lyrics file played alone), the lyric lines sent to a ghost as they
// come due, the quiet requests, and the playlist it moves through. The window and the desktop's
// media controls both drive it and learn what happened from its signals.
#include "platform/window_endpoint.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QTimer;

class SongPlayer : public QObject {
  Q_OBJECT
 public:
  enum class State { Stopped, Playing, Paused };
  Q_ENUM(State)
  // Where a song the user chose came from: a file (dialog, drop, back to the song before) or the playlist.
  enum class Source { File, Playlist };
  Q_ENUM(Source)

  // What shapes the sending and the playlist; the window's boxes feed these. The defaults send
  // as a fresh settings file asks.
  struct PlayerOptions {
    QString ghost;               // "name,keroname" of the chosen ghost
    bool singing = true;         // unset: due lines are passed without being sent
    bool ifGhostOnFile = true;   // a line's own ghost takes precedence over the chosen one
    bool changeSurface = false;  // "\s[5]" goes out as "\s[25]"
    bool beQuiet = true;         // ask the ghost to stay quiet while playing
    int offsetSteps = 0;         // lines go out this many 50 ms steps later
    bool random = false;         // the playlist's next entry is drawn at random
    bool startsFromPlaylist = false;  // with no song, playing starts the first playlist entry
  };

  // Becomes the suite's SSTP client for Melodane, its own endpoint the sender of every request.
  explicit SongPlayer(QObject* parent = nullptr);
  ~SongPlayer() override;

  // Loads a song; while playing, the new song starts at once. False when no file is there, and
  // nothing but errorString() changes. A song the media device cannot open still loads (with
  // length 0) and leaves the device's reason in errorString().
  bool LoadSong(const QString& path);
  // Loads a song from outside the playlist: no entry stays selected.
  bool OpenFile(const QString& path);

  State state() const;
  bool Playing() const { return state() == State::Playing; }
  bool Paused() const { return state() == State::Paused; }
  // Why the last song did not open, or did not open for the media device; empty when it did.
  QString errorString() const { return error_; }
  QString SongPath() const { return songPath_; }
  QString LyricsPath() const { return lyricsPath_; }
  bool ACappella() const { return aCappella_; }
  bool LyricsLoaded() const { return lyricsLoaded_; }
  int32_t Position() const { return position_; }
  int32_t Length() const { return length_; }
  // The window handle the ghosts see as the sender of every request.
  platform::WindowHandle Handle() const { return endpoint_.handle(); }

  // Plays from stopped, or resumes when paused.
  void Play();
  // Stops and goes back to the start; a paused song is resumed first.
  void Stop();
  // A song at position 0 cannot be paused.
  void SetPaused(bool paused);
  void SeekTo(int32_t position);
  // Back to the start after the first seconds, else to the song or entry before.
  void Previous();
  void Next();
  // The end: the media device stopped and closed.
  void Close();
  // One step of the song clock: position, the end of the song, due lines, the quiet request.
  void timerMain_Timer();

  PlayerOptions Options() const { return options_; }
  void SetGhost(const QString& ghost);
  void SetSinging(bool on);
  void SetIfGhostOnFile(bool on);
  void SetChangeSurface(bool on);
  void SetBeQuiet(bool on);
  void SetOffset(int steps);
  void SetRandom(bool on);
  void SetStartsFromPlaylist(bool on);

  QStringList Playlist() const { return playlist_; }
  void SetPlaylist(const QStringList& entries);
  // The selected entry (0-based, -1 for none).
  int CurrentEntry() const { return current_; }
  // Selects an entry without loading it.
  void SetCurrentEntry(int entry);
  // Selects an entry and loads it.
  void SelectEntry(int entry);
  // Appends the loaded song; false when there is none or it is already an entry.
  bool AddToPlaylist();
  void RemoveEntry();
  // Moves the selected entry one place up (-1) or down (+1).
  void MoveEntry(int by);

  // The random draw for the playlist, uniform in [0, 1) (tests replace it).
  std::function<double()> uniform;

 Q_SIGNALS:
  void stateChanged(SongPlayer::State state);
  void songLoaded();
  void songChosen(SongPlayer::Source source);
  // Each step of the clock while playing.
  void positionChanged(int32_t position);
  void seeked(int32_t position);
  // Lyric line `index` came due and was sent for `ghost` as `script` (closed as it went out);
  // an empty `script` was not sent (the line was too long).
  void lineDue(int index, const QString& script, const QString& ghost);
  // An EXECUTE Quiet was sent for `ghost`.
  void quietRequested(const QString& ghost);
  void songEnded();
  void playlistChanged();
  void currentEntryChanged(int entry);

 private:
  void startPlayback();
  void stopPlayback();
  void resume();
  void endOfSong();
  // Selects the entry after the selected one (or a random one) as the end of a song does;
  // false when none is selected.
  bool playNextEntry();
  void sendLine(int index);
  void relist(int shift);
  void announceState();
  int32_t readPosition() const;

  platform::WindowEndpoint endpoint_;
  QTimer* timerMain = nullptr;
  PlayerOptions options_;
  State announced_ = State::Stopped;
  bool paused_ = false;
  QString error_;

  QString songPath_;
  QString lyricsPath_;
  bool aCappella_ = false;
  bool midi_ = false;
  bool lyricsLoaded_ = false;
  int32_t length_ = 0;
  int32_t position_ = 0;
  uint32_t clockStart_ = 0;
  QString lastGhost_;
  bool inTick_ = false;

  QStringList playlist_;
  int current_ = -1;
  int previousEntry_ = -1;
  QString previousPath_;
};
