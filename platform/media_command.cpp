/*
 * Interprets text commands that open, play, pause, seek, query and close audio files, keeping each
 * as a Device under a case-insensitive alias in a process-wide map. mediaCommand splits the
 * command into tokens and hands "open" to openDevice, which checks the GStreamer installation,
 * builds a QMediaPlayer and runs a local event loop until the media loads, fails or the time limit
 * passes. The other verbs look up the alias and act on its Device. Each Device keeps its own
 * position clock: the last reported or set position plus a timer, which positionOf extends while
 * playing so that status queries move smoothly between the player's reports. holdAt, startPlaying
 * and halt keep that clock in step with the playing and ended flags when commands change them.
 */
#include "platform/media_command.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include <dlfcn.h>

namespace platform {
namespace {

// How long openDevice waits for the media to load; setMediaOpenLimit changes it, and the later
// wait for a late duration uses at most one second of it.
int openLimitMs = 10000;
// A backend that goes quiet between position reports must not carry the clock away.
constexpr qint64 kMaxInterpolationMs = 1500;

// One opened song: its player and output, plus the clock that positionOf reads. reported and since
// follow the player only while playing is set; ended is set by EndOfMedia and cleared by
// startPlaying or seek.
struct Device {
  // The output outlives the player that plays into it.
  std::unique_ptr<QAudioOutput> output;
  std::unique_ptr<QMediaPlayer> player;
  qint64 reported = 0;  // last position the player reported, or the one we set
  QElapsedTimer since;  // monotonic time since `reported`
  // The last position positionOf handed out, used as the floor for the next one while playing.
  qint64 lastGiven = 0;
  bool playing = false;
  bool ended = false;
};

// Case-insensitive ordering, so "Song" and "song" name the same device in every lookup, insert and
// alias-in-use check.
struct AliasLess {
  bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};
// Built on first use and kept for the whole run; erasing an entry destroys its player.
std::map<QString, std::unique_ptr<Device>, AliasLess>& devices() {
  static std::map<QString, std::unique_ptr<Device>, AliasLess> d;
  return d;
}

// Splits on white space and takes a double-quoted run whole, without its quotes. For example, open
// "my song.ogg" alias s gives open, my song.ogg, alias, s. An unclosed quote takes the rest of the
// line, "" gives an empty token, and a quote inside an unquoted word is kept as a character.
QStringList tokens(const QString& command) {
  QStringList out;
  qsizetype i = 0;
  const qsizetype n = command.size();
  while (i < n) {
    while (i < n && command[i].isSpace()) ++i;
    if (i >= n) break;
    QString t;
    if (command[i] == u'"') {
      const qsizetype close = command.indexOf(u'"', i + 1);
      const qsizetype end = close < 0 ? n : close;
      t = command.mid(i + 1, end - i - 1);
      i = close < 0 ? n : close + 1;
      out << t;
      continue;
    }
    while (i < n && !command[i].isSpace()) t += command[i++];
    out << t;
  }
  return out;
}

// Accepts only a whole non-negative number, so "12x" and "-5" both fail.
bool readCount(const QString& s, qint64& v) {
  bool ok = false;
  v = s.toLongLong(&ok);
  return ok && v >= 0;
}

// Example: reported 4000 while playing, 600 ms after the report, gives 4600. After 3000 ms the
// step is capped at 1500, giving 5500, which is then cut to a length of 5000. If 4700 was given
// before, a late report of 4500 plus 100 ms still yields 4700. Once ended, the length (or a larger
// reported value) is returned without touching lastGiven.
qint64 positionOf(Device& d) {
  const qint64 length = d.player->duration();
  if (d.ended) return std::max<qint64>(length, d.reported);
  qint64 p = d.reported;
  if (d.playing && d.since.isValid()) p += std::min(d.since.elapsed(), kMaxInterpolationMs);
  if (length > 0) p = std::min(p, length);
  // Reports arrive a little late or early; what we hand out never runs backwards while playing.
  if (d.playing) p = std::max(p, d.lastGiven);
  d.lastGiven = p;
  return p;
}

// Fixes the clock at position and resets the floor, so a seek backwards is not held up by a larger
// lastGiven.
void holdAt(Device& d, qint64 position) {
  d.reported = position;
  d.lastGiven = position;
  d.since.restart();
}

// Restarting since here keeps the paused time from being counted as playing time on the first
// positionOf.
void startPlaying(Device& d) {
  d.ended = false;
  d.playing = true;
  d.since.restart();
  d.player->play();
}

// Reads the position before clearing playing, so the interpolated value becomes the frozen one
// rather than the last report. A device that is not playing keeps its clock untouched.
void halt(Device& d) {
  if (!d.playing) return;
  const qint64 p = positionOf(d);
  d.playing = false;
  d.player->pause();
  holdAt(d, p);
}

// What the GStreamer installation lacks for playing a song. Qt's GStreamer player dereferences
// the decoding bins it cannot create, so a player is only made when they exist; its plugins
// are only recommended by the package, so they may well be missing.
enum class Missing { Nothing, Decoder, AudioOutput };

// The element check runs once per process and is cached in missing. The environment variable is
// read on every call, so choosing another backend skips the check.
Missing missingGstreamerParts() {
  // Another backend chosen by the user needs none of GStreamer's elements.
  const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
  if (!backend.isEmpty() && backend != "gstreamer") return Missing::Nothing;
  static const Missing missing = [] {
    // Loaded at run time: the library comes with Qt Multimedia, its headers need not.
    void* lib = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    // A library that is absent or cannot initialise counts as a missing decoder.
    if (!lib) return Missing::Decoder;
    using InitCheck = int (*)(int*, char***, void**);
    using FactoryFind = void* (*)(const char*);
    using ObjectUnref = void (*)(void*);
    const auto init = reinterpret_cast<InitCheck>(dlsym(lib, "gst_init_check"));
    const auto find = reinterpret_cast<FactoryFind>(dlsym(lib, "gst_element_factory_find"));
    const auto unref = reinterpret_cast<ObjectUnref>(dlsym(lib, "gst_object_unref"));
    if (!init || !find || !unref || !init(nullptr, nullptr, nullptr)) return Missing::Decoder;
    // Looks the element factory up by name and drops the reference that the lookup returned.
    const auto has = [&](const char* element) {
      void* factory = find(element);
      if (factory) unref(factory);
      return factory != nullptr;
    };
    // The library stays loaded: Qt's backend uses it for the rest of the run.
    if (!has("uridecodebin") || !has("decodebin") || !has("filesrc")) return Missing::Decoder;
    // With decoding in place, a missing element of the output chain is reported as no audio output
    // instead.
    for (const char* element : {"audioconvert", "audioresample", "volume", "autoaudiosink"})
      if (!has(element)) return Missing::AudioOutput;
    return Missing::Nothing;
  }();
  return missing;
}

// A file the backend did not open: when it is of a kind the backend names but cannot decode
// here, the decoder is what is missing rather than the file that is broken.
bool noDecoderFor(const QString& path) {
  // Only a type the database recognises can show a decoder to be missing; an unknown or default
  // type leaves the blame on the file.
  const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(path);
  if (!type.isValid() || type.isDefault()) return false;
  QMediaFormat any;
  const QList<QMediaFormat::FileFormat> decodable = any.supportedFileFormats(QMediaFormat::Decode);
  // Walks every file format Qt names and matches by MIME type or by a type the file's type
  // inherits. The first match decides, by whether Decode support for that format is absent; no
  // match blames the file itself.
  for (int f = QMediaFormat::UnspecifiedFormat + 1; f <= QMediaFormat::LastFileFormat; ++f) {
    const auto format = static_cast<QMediaFormat::FileFormat>(f);
    const QMimeType named = db.mimeTypeForName(QMediaFormat(format).mimeType().name());
    if (named.isValid() && (type == named || type.inherits(named.name()))) return !decodable.contains(format);
  }
  return false;
}

// The states in which the player is ready enough for open to return success.
bool loaded(QMediaPlayer::MediaStatus s) {
  return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::BufferingMedia;
}

// On every failure the function returns with nothing stored, and the Device with its player is
// destroyed.
int openDevice(const QStringList& t) {
  // open PATH alias A  (any "type X" is accepted and left to the decoder)
  if (t.size() < 2) return kMediaBadParameter;
  const QString path = t[1];
  QString alias;
  // The last "alias X" pair wins. A trailing "alias" with no value is ignored, and then the path
  // becomes the alias.
  for (qsizetype i = 2; i + 1 < t.size(); ++i)
    if (t[i].compare(u"alias", Qt::CaseInsensitive) == 0) alias = t[i + 1];
  if (alias.isEmpty()) alias = path;
  // An alias already in use fails before any file or backend check.
  if (devices().count(alias)) return kMediaAliasInUse;
  if (!QFileInfo(path).isFile()) return kMediaFileNotFound;
  switch (missingGstreamerParts()) {
    case Missing::Decoder: return kMediaNoDecoder;
    case Missing::AudioOutput: return kMediaNoAudioOutput;
    case Missing::Nothing: break;
  }

  auto d = std::make_unique<Device>();
  d->output = std::make_unique<QAudioOutput>();
  d->player = std::make_unique<QMediaPlayer>();
  d->player->setAudioOutput(d->output.get());
  Device* dev = d.get();
  // Position reports are taken only while playing, so a paused device keeps the position that
  // holdAt fixed. Using the player as context ends both connections together with it.
  QObject::connect(dev->player.get(), &QMediaPlayer::positionChanged, dev->player.get(), [dev](qint64 p) {
    if (!dev->playing) return;
    dev->reported = p;
    dev->since.restart();
  });
  QObject::connect(dev->player.get(), &QMediaPlayer::mediaStatusChanged, dev->player.get(), [dev](QMediaPlayer::MediaStatus s) {
    // At the end the clock is pinned to the length, which positionOf then returns and mode reports
    // as stopped.
    if (s == QMediaPlayer::EndOfMedia) {
      dev->playing = false;
      dev->ended = true;
      dev->reported = dev->player->duration();
    }
  });

  // The local loop quits on a loaded state, an invalid media, an error or the timer. Its lambdas
  // capture locals by reference; using wait as their context disconnects them when wait goes out
  // of scope on return.
  bool failed = false;
  QEventLoop wait;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
  QObject::connect(dev->player.get(), &QMediaPlayer::mediaStatusChanged, &wait, [&](QMediaPlayer::MediaStatus s) {
    if (s == QMediaPlayer::InvalidMedia) failed = true;
    if (failed || loaded(s)) wait.quit();
  });
  QObject::connect(dev->player.get(), &QMediaPlayer::errorOccurred, &wait, [&](QMediaPlayer::Error e, const QString&) {
    if (e != QMediaPlayer::NoError) {
      failed = true;
      wait.quit();
    }
  });
  dev->player->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  // setSource may already reach a final state or raise an error before the loop runs. A quit
  // before exec does not stop a later exec, so the loop is skipped rather than waiting out the
  // whole limit.
  if (!failed && !loaded(dev->player->mediaStatus())) {
    limit.start(openLimitMs);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // An InvalidMedia status that came without an error signal is caught by the status test.
  if (failed || dev->player->mediaStatus() == QMediaPlayer::InvalidMedia) return noDecoderFor(path) ? kMediaNoDecoder : kMediaCannotPlay;
  // Neither loaded nor failed means the timer ran out.
  if (!loaded(dev->player->mediaStatus())) return kMediaOpenTimedOut;
  // Some demuxers know the length only a moment after the media counts as loaded.
  if (dev->player->duration() <= 0) {
    QEventLoop more;
    QObject::connect(dev->player.get(), &QMediaPlayer::durationChanged, &more, &QEventLoop::quit);
    // Waits until the duration arrives, or at most min(openLimitMs, 1000) ms; for example, 300 ms
    // when the limit is set to 300. The length may still be 0 afterwards.
    QTimer::singleShot(std::min(openLimitMs, 1000), &more, &QEventLoop::quit);
    more.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // Starts the clock at 0 so that since is valid before any command reads it.
  holdAt(*dev, 0);
  // The device is stored only once open has succeeded.
  devices()[alias] = std::move(d);
  return kMediaOk;
}

}  // namespace

// Zero or negative values restore the default of 10000 ms.
void setMediaOpenLimit(int ms) { openLimitMs = ms > 0 ? ms : 10000; }

// Verbs are case-insensitive. open is dispatched before the size check because it checks its own
// arguments.
int mediaCommand(const QString& command, QString* result) {
  if (result) result->clear();
  const QStringList t = tokens(command);
  if (t.isEmpty()) return kMediaUnknownCommand;
  const QString verb = t[0].toLower();
  if (verb == u"open") return openDevice(t);
  if (t.size() < 2) return kMediaBadParameter;

  // Matched before the alias lookup, so "close all" closes every device, even when one of them is
  // aliased "all".
  if (verb == u"close" && t[1].compare(u"all", Qt::CaseInsensitive) == 0) {
    devices().clear();
    return kMediaOk;
  }
  const auto it = devices().find(t[1]);
  if (it == devices().end()) {
    // For a verb on this list, a missing alias is reported as such; any other verb is an unknown
    // command whatever the alias.
    static const QStringList known = {QStringLiteral("close"), QStringLiteral("play"), QStringLiteral("stop"), QStringLiteral("seek"), QStringLiteral("pause"),
                                      QStringLiteral("resume"), QStringLiteral("set"), QStringLiteral("status")};
    return known.contains(verb) ? kMediaNoSuchAlias : kMediaUnknownCommand;
  }
  Device& d = *it->second;
  // Returns the token after the first case-insensitive match of word among the tokens after the
  // alias. A word in last place has no value and counts as not found.
  const auto arg = [&](const char* word) -> std::optional<QString> {
    for (qsizetype i = 2; i + 1 < t.size(); ++i)
      if (t[i].compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return t[i + 1];
    return std::nullopt;
  };

  if (verb == u"close") {
    devices().erase(it);
    return kMediaOk;
  }
  if (verb == u"play") {
    qint64 from = 0;
    // With from, the position moves first, even when the device is already playing.
    if (const auto f = arg("from")) {
      if (!readCount(*f, from)) return kMediaBadParameter;
      d.player->setPosition(from);
      holdAt(d, from);
    } else if (d.ended) {
      return kMediaOk;  // at the end there is nothing left to play
    }
    // A player already in an error state is not started.
    if (d.player->error() != QMediaPlayer::NoError) return kMediaPlaybackFailed;
    // play on a device that is already playing keeps it going without restarting the clock.
    if (!d.playing) startPlaying(d);
    return kMediaOk;
  }
  // Both freeze the clock at the current position; mode then reads paused, since a playing device
  // is never ended.
  if (verb == u"stop" || verb == u"pause") {
    halt(d);
    return kMediaOk;
  }
  if (verb == u"resume") {
    // An ended device stays at its end; a seek or a play with from is needed first.
    if (!d.playing && !d.ended) startPlaying(d);
    return kMediaOk;
  }
  if (verb == u"seek") {
    const auto to = arg("to");
    if (!to) return kMediaBadParameter;
    qint64 target = 0;
    // "start" and "end" name the two ends; "end" takes the current duration, which may still be
    // unknown.
    if (to->compare(u"start", Qt::CaseInsensitive) == 0) {
      target = 0;
    } else if (to->compare(u"end", Qt::CaseInsensitive) == 0) {
      target = d.player->duration();
    } else if (!readCount(*to, target)) {
      return kMediaBadParameter;
    }
    // Clamped to a known length, so seeking to 9000 in a 5000 ms song lands on 5000. With no known
    // length the target is kept as given.
    if (d.player->duration() > 0) target = std::min(target, d.player->duration());
    // A seek always leaves the device paused with ended cleared, so play or resume continues from
    // target.
    if (d.playing) {
      d.playing = false;
      d.player->pause();
    }
    d.ended = false;
    d.player->setPosition(target);
    holdAt(d, target);
    return kMediaOk;
  }
  // Only "time format milliseconds" (or "ms") is accepted. Nothing is stored, as positions are
  // always given in milliseconds.
  if (verb == u"set") {
    // set A time format milliseconds
    if (t.size() >= 5 && t[2].compare(u"time", Qt::CaseInsensitive) == 0 && t[3].compare(u"format", Qt::CaseInsensitive) == 0) {
      const QString f = t[4].toLower();
      return f == u"milliseconds" || f == u"ms" ? kMediaOk : kMediaBadParameter;
    }
    return kMediaBadParameter;
  }
  if (verb == u"status") {
    if (t.size() < 3) return kMediaBadParameter;
    const QString what = t[2].toLower();
    QString answer;
    if (what == u"length") {
      // An unknown duration is reported as 0.
      answer = QString::number(std::max<qint64>(0, d.player->duration()));
    } else if (what == u"position") {
      answer = QString::number(positionOf(d));
    } else if (what == u"mode") {
      // An ended device reads as stopped; stop and pause both read as paused.
      answer = d.playing ? QStringLiteral("playing") : d.ended ? QStringLiteral("stopped") : QStringLiteral("paused");
    } else {
      return kMediaBadParameter;
    }
    if (result) *result = answer;
    return kMediaOk;
  }
  return kMediaUnknownCommand;
}

QString mediaErrorText(int code) {
  switch (code) {
    case kMediaOk: return QStringLiteral("エラーはありません。");
    case kMediaUnknownCommand: return QStringLiteral("コマンドを認識できません。");
    case kMediaBadParameter: return QStringLiteral("コマンドのパラメータが正しくありません。");
    case kMediaNoSuchAlias: return QStringLiteral("指定されたデバイスは開かれていません。");
    case kMediaAliasInUse: return QStringLiteral("そのエイリアスは既に使われています。");
    case kMediaFileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case kMediaCannotPlay: return QStringLiteral("このファイルは再生できない形式です。");
    case kMediaOpenTimedOut: return QStringLiteral("ファイルの読み込みが時間内に終わりませんでした。");
    case kMediaPlaybackFailed: return QStringLiteral("再生中にエラーが発生しました。");
    case kMediaNoDecoder: return QStringLiteral("この形式のデコーダがありません。");
    case kMediaNoAudioOutput: return QStringLiteral("音声の出力先がありません。");
    default: return {};
  }
}

}  // namespace platform
