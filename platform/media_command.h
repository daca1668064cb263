#pragma once
// Songs played through command strings ("open "PATH" alias A", "play A", "status A position"),
// interpreted over Qt Multimedia. Devices are known by their alias; everything runs on the
// thread of the event loop.
#include <QString>

namespace platform {

// Result codes of mediaCommand; 0 is success.
enum MediaError : int {
  kMediaOk = 0,
  kMediaUnknownCommand = 1,
  kMediaBadParameter = 2,
  kMediaNoSuchAlias = 3,
  kMediaAliasInUse = 4,
  kMediaFileNotFound = 5,
  kMediaCannotPlay = 6,
  kMediaOpenTimedOut = 7,
  kMediaPlaybackFailed = 8,
  kMediaNoDecoder = 9,
  kMediaNoAudioOutput = 10,
};

// Carries out one command; `result` receives the text a status query answers (empty for
// other commands). "open" returns once the media is loaded or has failed, so that "status A
// length" right after it gives the real length.
int mediaCommand(const QString& command, QString* result = nullptr);
// A short text for a code of mediaCommand; empty for a code it does not know.
QString mediaErrorText(int code);

// How long "open" waits for the media to load (milliseconds); tests shorten it.
void setMediaOpenLimit(int ms);

}  // namespace platform
