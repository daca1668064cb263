// Any bytes as Pelorin's settings file, read the way the viewer reads it at start-up (as
// "pl-set.ini", or as the older "pl.ini" when that alone is there), then saved and read again.
//
// What a reading gives survives a save: the second reading is the first, field by field, the
// primary ghost included.
#include <QFile>

#include "fuzz_support.h"
#include "pelorin/state/settings.h"

namespace {

QString describe(const mdlSettings::WindowRecord& w) {
  return QStringLiteral("top %1 left %2 speed %3 preset %4 font %5").arg(w.WinTop).arg(w.WinLeft).arg(w.MsgSpeedID).arg(w.PresetID).arg(w.FontSizeID);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::home(argc, argv);
  QDir().mkpath(fuzzing::home() + QStringLiteral("current"));
  QDir().mkpath(fuzzing::home() + QStringLiteral("old"));
  QDir().mkpath(fuzzing::home() + QStringLiteral("saved"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool old = size % 4 == 3;
  const QString folder = fuzzing::home() + (old ? QStringLiteral("old") : QStringLiteral("current"));
  fuzzing::writeInput((old ? QStringLiteral("old/") : QStringLiteral("current/")) + QString::fromUtf16(old ? mdlSettings::kOldSettingsFileName : mdlSettings::kSettingsFileName), data, size);
  if (old) QFile::remove(folder + QLatin1Char('/') + QString::fromUtf16(mdlSettings::kSettingsFileName));

  mdlSettings::SetMainGhost(QString());
  const mdlSettings::StartupSettings start = mdlSettings::LoadSettingsAtStartup(folder);
  const mdlSettings::WindowRecord window = start.window;
  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();
  const QString mainGhost = mdlSettings::MainGhost();
  fuzzing::check(start.savePath.endsWith(QString::fromUtf16(mdlSettings::kSettingsFileName)), "a save path of another name", start.savePath);

  // What the dialog would apply changes nothing a reading gave.
  mdlSettings::ApplySettings(settings);
  fuzzing::check(mdlSettings::GetSettings() == settings, "the fix-ups change a record that was read");

  const QString saved = fuzzing::home() + QStringLiteral("saved/") + QString::fromUtf16(mdlSettings::kSettingsFileName);
  if (!mdlSettings::SaveSettings(saved, window)) fuzzing::fail("the settings could not be saved");
  mdlSettings::SetMainGhost(QString());
  const mdlSettings::WindowRecord again = mdlSettings::LoadSettings(saved);
  fuzzing::check(again == window, "the window record changes through a save", describe(window) + QStringLiteral(" / ") + describe(again));
  fuzzing::check(mdlSettings::GetSettings() == settings, "the settings record changes through a save");
  fuzzing::check(mdlSettings::MainGhost() == mainGhost, "the primary ghost changes through a save", mainGhost + QStringLiteral(" / ") + mdlSettings::MainGhost());
  return 0;
}
