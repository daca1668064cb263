#pragma once
// The desktop's media controls: the player offered on the session bus under the MPRIS 2
// interfaces, so that panels, media keys and playerctl can play, pause, skip and read the
// title. Without a session bus nothing is offered and the player runs as before.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class MelodaneMpris;
class SongPlayer;

class MprisRoot : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
 public:
  explicit MprisRoot(MelodaneMpris* owner);
  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("Melodane"); }
  QString DesktopEntry() const { return QStringLiteral("melodane"); }
  QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
  QStringList SupportedMimeTypes() const;

 public Q_SLOTS:
  void Raise();
  void Quit();

 private:
  MelodaneMpris* owner_;
};

class MprisPlayer : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate WRITE setRate)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE setVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanPlay)
  Q_PROPERTY(bool CanPause READ CanPause)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)
 public:
  MprisPlayer(QObject* parent, SongPlayer* player);
  QString PlaybackStatus() const;
  double Rate() const { return 1.0; }
  void setRate(double) {}
  double Volume() const { return 1.0; }
  void setVolume(double) {}
  QVariantMap Metadata() const;
  qlonglong Position() const;
  bool CanGoNext() const;
  bool CanGoPrevious() const { return true; }
  bool CanPlay() const;
  bool CanPause() const { return true; }
  bool CanSeek() const;
  bool CanControl() const { return true; }
  QDBusObjectPath TrackId() const;

 public Q_SLOTS:
  void Next();
  void Previous();
  void Pause();
  void PlayPause();
  void Stop();
  void Play();
  void Seek(qlonglong offset);
  void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
  void OpenUri(const QString& uri);

 Q_SIGNALS:
  void Seeked(qlonglong position);

 private:
  SongPlayer* player_;
};

// Owns the two interfaces and the bus name while it lives. The player answers everything but
// raising and quitting, which concern the window and are passed on as requests.
class MelodaneMpris : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.melodane";
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

  explicit MelodaneMpris(SongPlayer* player);
  ~MelodaneMpris() override;
  // Registers on the bus (the session bus unless told); false, and nothing offered, without one.
  bool Start();
  bool Start(const QDBusConnection& bus);
  QString ServiceName() const { return service_; }

 Q_SIGNALS:
  void raiseRequested();
  void quitRequested();

 private:
  void announceChanges();

  SongPlayer* player_;
  MprisPlayer* adaptor_;
  QDBusConnection bus_{QString()};
  QString service_;
  QString lastStatus_;
  QVariantMap lastMetadata_;
};
