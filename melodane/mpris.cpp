/*
 * Offers a SongPlayer on D-Bus through two QDBusAbstractAdaptor objects attached to one
 * MelodaneMpris: MprisRoot for the root interface and MprisPlayer for the player interface.
 * Property reads and method calls go straight to the SongPlayer, with times converted between the
 * player's milliseconds and the microseconds MPRIS uses. Start registers the object path, then a
 * bus name, then listens for the player's state and song signals. announceChanges compares status
 * and metadata with what was last sent and sends PropertiesChanged only when either differs. Raise
 * and Quit are passed on as signals for the window.
 */
#include "melodane/mpris.h"

#include "melodane/mdl_song.h"
#include "melodane/song_player.h"
#include "shared/datapath.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>

#include <algorithm>

namespace {
// Milliseconds to microseconds: 215000 ms become 215000000 µs.
constexpr qlonglong kMicro = 1000;
}

MprisRoot::MprisRoot(MelodaneMpris* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {}

QStringList MprisRoot::SupportedMimeTypes() const {
  return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/ogg"), QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("audio/x-opus+ogg"),
          QStringLiteral("audio/flac"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/mp4"), QStringLiteral("text/plain")};
}

void MprisRoot::Raise() { Q_EMIT owner_->raiseRequested(); }
void MprisRoot::Quit() { Q_EMIT owner_->quitRequested(); }

MprisPlayer::MprisPlayer(QObject* parent, SongPlayer* player) : QDBusAbstractAdaptor(parent), player_(player) {}

QString MprisPlayer::PlaybackStatus() const {
  switch (player_->state()) {
    case SongPlayer::State::Playing: return QStringLiteral("Playing");
    case SongPlayer::State::Paused: return QStringLiteral("Paused");
    case SongPlayer::State::Stopped: break;
  }
  return QStringLiteral("Stopped");
}

QDBusObjectPath MprisPlayer::TrackId() const {
  if (player_->SongPath().isEmpty()) return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
  // The same song path gives the same id, so SetPosition can tell whether its caller still means
  // the current song.
  return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/melodane/track/%1").arg(qHash(player_->SongPath())));
}

QVariantMap MprisPlayer::Metadata() const {
  QVariantMap m;
  m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId()));
  // With no song only the track id is sent. The title falls back to the song's file name, and the
  // artist is added only when the lyrics file names one.
  if (player_->SongPath().isEmpty()) return m;
  m.insert(QStringLiteral("mpris:length"), qlonglong(player_->Length()) * kMicro);
  const QString title = mdlSong::Title().isEmpty() ? text::fileNameOf(player_->SongPath()) : mdlSong::Title();
  m.insert(QStringLiteral("xesam:title"), title);
  if (!mdlSong::Artist().isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{mdlSong::Artist()});
  m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(player_->SongPath()).toString());
  return m;
}

qlonglong MprisPlayer::Position() const { return qlonglong(player_->Position()) * kMicro; }
// Only a non-empty playlist is needed; whether a next entry exists is left to the player.
bool MprisPlayer::CanGoNext() const { return !player_->Playlist().isEmpty(); }
bool MprisPlayer::CanPlay() const { return !player_->SongPath().isEmpty() || !player_->Playlist().isEmpty(); }
bool MprisPlayer::CanSeek() const { return !player_->SongPath().isEmpty(); }

void MprisPlayer::Next() { player_->Next(); }
void MprisPlayer::Previous() { player_->Previous(); }

void MprisPlayer::Pause() {
  // A stopped or already paused player is left as it is.
  if (player_->Playing()) player_->SetPaused(true);
}

void MprisPlayer::Play() { player_->Play(); }

void MprisPlayer::PlayPause() {
  if (player_->Playing())
    player_->SetPaused(true);
  else
    Play();
}

void MprisPlayer::Stop() { player_->Stop(); }

void MprisPlayer::Seek(qlonglong offset) {
  if (!CanSeek()) return;
  // The offset is relative and in microseconds; integer division drops sub-millisecond parts
  // (-1500 µs moves -1 ms). The target is kept within 0 and the song length, and Seeked reports
  // that clamped target.
  const qlonglong target = std::clamp<qlonglong>(player_->Position() + offset / kMicro, 0, player_->Length());
  player_->SeekTo(static_cast<int32_t>(target));
  Q_EMIT Seeked(target * kMicro);
}

void MprisPlayer::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
  // A stale track id, a negative position or one past the length is ignored; a position equal to
  // the length is accepted.
  if (!CanSeek() || trackId != TrackId()) return;
  if (position < 0 || position / kMicro > player_->Length()) return;
  player_->SeekTo(static_cast<int32_t>(position / kMicro));
  Q_EMIT Seeked(position);
}

void MprisPlayer::OpenUri(const QString& uri) {
  const QUrl url(uri);
  // Only file URIs are opened; anything else is ignored without a reply.
  if (url.isLocalFile()) player_->OpenFile(url.toLocalFile());
}

// Parented to the player, so it lives as long as the player does. Both adaptors are children of
// this object, and registering it on the bus exports them with it.
MelodaneMpris::MelodaneMpris(SongPlayer* player) : QObject(player), player_(player) {
  new MprisRoot(this);
  adaptor_ = new MprisPlayer(this, player);
}

MelodaneMpris::~MelodaneMpris() {
  // Only a successful Start sets service_, so nothing is undone after a failed or missing Start.
  if (service_.isEmpty()) return;
  bus_.unregisterObject(QLatin1String(kObjectPath));
  bus_.unregisterService(service_);
}

bool MelodaneMpris::Start() { return Start(QDBusConnection::sessionBus()); }

bool MelodaneMpris::Start(const QDBusConnection& connection) {
  // Stored first because the destructor and announceChanges use the same connection later.
  bus_ = connection;
  QDBusConnection& bus = bus_;
  if (!bus.isConnected()) return false;
  // The object is registered before the name, and removed again when no name can be had, so a name
  // is never held without the object.
  if (!bus.registerObject(QLatin1String(kObjectPath), this)) return false;
  // A second player takes the name with its own instance suffix, as the interface allows.
  QString name = QLatin1String(kServiceName);
  if (!bus.registerService(name)) {
    // With process id 4242 the name becomes "org.mpris.MediaPlayer2.melodane.instance4242".
    name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    if (!bus.registerService(name)) {
      bus.unregisterObject(QLatin1String(kObjectPath));
      return false;
    }
  }
  service_ = name;
  // The baseline means the first announcement reports only real changes.
  lastStatus_ = adaptor_->PlaybackStatus();
  lastMetadata_ = adaptor_->Metadata();
  // Connected only after registration, so without a bus no change is ever sent.
  connect(player_, &SongPlayer::stateChanged, this, &MelodaneMpris::announceChanges);
  connect(player_, &SongPlayer::songLoaded, this, &MelodaneMpris::announceChanges);
  return true;
}

void MelodaneMpris::announceChanges() {
  QVariantMap changed;
  const QString status = adaptor_->PlaybackStatus();
  if (status != lastStatus_) changed.insert(QStringLiteral("PlaybackStatus"), lastStatus_ = status);
  const QVariantMap metadata = adaptor_->Metadata();
  if (metadata != lastMetadata_) changed.insert(QStringLiteral("Metadata"), lastMetadata_ = metadata);
  if (changed.isEmpty()) return;
  // Once anything changed, the three capability flags are sent along as well, changed or not; the
  // trailing empty list invalidates no properties.
  changed.insert(QStringLiteral("CanGoNext"), adaptor_->CanGoNext());
  changed.insert(QStringLiteral("CanPlay"), adaptor_->CanPlay());
  changed.insert(QStringLiteral("CanSeek"), adaptor_->CanSeek());
  QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
  bus_.send(signal);
}
