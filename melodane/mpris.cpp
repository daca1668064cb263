#include "melodane/mpris.h"

#include "melodane/frm_main.h"
#include "melodane/mdl_song.h"
#include "shared/datapath.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>

#include <algorithm>

namespace {
constexpr qlonglong kMicro = 1000;
}

MprisRoot::MprisRoot(QObject* parent, frmMain* window) : QDBusAbstractAdaptor(parent), window_(window) {}

QStringList MprisRoot::SupportedMimeTypes() const {
  return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/ogg"), QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("audio/x-opus+ogg"),
          QStringLiteral("audio/flac"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/mp4"), QStringLiteral("text/plain")};
}

void MprisRoot::Raise() {
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

void MprisRoot::Quit() { window_->close(); }

MprisPlayer::MprisPlayer(QObject* parent, frmMain* window) : QDBusAbstractAdaptor(parent), window_(window) {}

QString MprisPlayer::PlaybackStatus() const {
  if (window_->Playing()) return QStringLiteral("Playing");
  if (window_->Paused()) return QStringLiteral("Paused");
  return QStringLiteral("Stopped");
}

QDBusObjectPath MprisPlayer::TrackId() const {
  if (window_->SongPath().isEmpty()) return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
  return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/melodane/track/%1").arg(qHash(window_->SongPath())));
}

QVariantMap MprisPlayer::Metadata() const {
  QVariantMap m;
  m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId()));
  if (window_->SongPath().isEmpty()) return m;
  m.insert(QStringLiteral("mpris:length"), qlonglong(window_->Length()) * kMicro);
  const QString title = mdlSong::Title().isEmpty() ? text::fileNameOf(window_->SongPath()) : mdlSong::Title();
  m.insert(QStringLiteral("xesam:title"), title);
  if (!mdlSong::Artist().isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{mdlSong::Artist()});
  m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(window_->SongPath()).toString());
  return m;
}

qlonglong MprisPlayer::Position() const { return qlonglong(window_->Position()) * kMicro; }
bool MprisPlayer::CanGoNext() const { return !window_->Playlist().isEmpty(); }
bool MprisPlayer::CanPlay() const { return !window_->SongPath().isEmpty() || !window_->Playlist().isEmpty(); }
bool MprisPlayer::CanSeek() const { return !window_->SongPath().isEmpty(); }

void MprisPlayer::Next() { window_->cmdFF_Click(); }
void MprisPlayer::Previous() { window_->cmdPW_Click(); }

void MprisPlayer::Pause() {
  if (window_->Playing()) window_->SetPaused(true);
}

void MprisPlayer::Play() {
  if (window_->Paused())
    window_->SetPaused(false);
  else if (!window_->Playing())
    window_->cmdPlayStop_Click();
}

void MprisPlayer::PlayPause() {
  if (window_->Playing())
    window_->SetPaused(true);
  else
    Play();
}

void MprisPlayer::Stop() {
  if (window_->Playing() || window_->Paused()) window_->cmdPlayStop_Click();
}

void MprisPlayer::Seek(qlonglong offset) {
  if (!CanSeek()) return;
  const qlonglong target = std::clamp<qlonglong>(window_->Position() + offset / kMicro, 0, window_->Length());
  window_->SeekTo(static_cast<int32_t>(target));
  Q_EMIT Seeked(target * kMicro);
}

void MprisPlayer::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
  if (!CanSeek() || trackId != TrackId()) return;
  if (position < 0 || position / kMicro > window_->Length()) return;
  window_->SeekTo(static_cast<int32_t>(position / kMicro));
  Q_EMIT Seeked(position);
}

void MprisPlayer::OpenUri(const QString& uri) {
  const QUrl url(uri);
  if (url.isLocalFile()) window_->DropFiles({url.toLocalFile()});
}

MelodaneMpris::MelodaneMpris(frmMain* window) : QObject(window), window_(window) {
  new MprisRoot(this, window);
  player_ = new MprisPlayer(this, window);
}

MelodaneMpris::~MelodaneMpris() {
  if (service_.isEmpty()) return;
  bus_.unregisterObject(QLatin1String(kObjectPath));
  bus_.unregisterService(service_);
}

bool MelodaneMpris::Start() { return Start(QDBusConnection::sessionBus()); }

bool MelodaneMpris::Start(const QDBusConnection& connection) {
  bus_ = connection;
  QDBusConnection& bus = bus_;
  if (!bus.isConnected()) return false;
  if (!bus.registerObject(QLatin1String(kObjectPath), this)) return false;
  // A second player takes the name with its own instance suffix, as the interface allows.
  QString name = QLatin1String(kServiceName);
  if (!bus.registerService(name)) {
    name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    if (!bus.registerService(name)) {
      bus.unregisterObject(QLatin1String(kObjectPath));
      return false;
    }
  }
  service_ = name;
  lastStatus_ = player_->PlaybackStatus();
  lastMetadata_ = player_->Metadata();
  connect(window_, &frmMain::playerChanged, this, &MelodaneMpris::announceChanges);
  return true;
}

void MelodaneMpris::announceChanges() {
  QVariantMap changed;
  const QString status = player_->PlaybackStatus();
  if (status != lastStatus_) changed.insert(QStringLiteral("PlaybackStatus"), lastStatus_ = status);
  const QVariantMap metadata = player_->Metadata();
  if (metadata != lastMetadata_) changed.insert(QStringLiteral("Metadata"), lastMetadata_ = metadata);
  if (changed.isEmpty()) return;
  changed.insert(QStringLiteral("CanGoNext"), player_->CanGoNext());
  changed.insert(QStringLiteral("CanPlay"), player_->CanPlay());
  changed.insert(QStringLiteral("CanSeek"), player_->CanSeek());
  QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
  bus_.send(signal);
}
