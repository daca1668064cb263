/*
 * Keeps one shared PlayerSettings for the process, filled from an ini-style text file in the suite
 * folder and written back on request. Load puts defaults into the three flags and the offset, then
 * parses the file over them with ReadSettingsText. Save writes the current values as text built by
 * SettingsText. Get hands out a copy, and the setters change the shared values in memory only,
 * until Save runs.
 */
#include "melodane/mdl_setting.h"

#include "platform/suite_folder.h"
#include "shared/items.h"
#include "shared/mdl_func.h"
#include "shared/text.h"
#include "shared/textfile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mdlSetting {
namespace {

// Created on first use; every function here reads or writes this one instance.
PlayerSettings& current() {
  static PlayerSettings s;
  return s;
}

bool endsInSeparator(const QString& folder) { return folder.endsWith(u'/') || folder.endsWith(u'\\'); }

}  // namespace

QString SettingsPath() {
  QString folder = platform::suiteFolder();
  if (!endsInSeparator(folder)) folder += u'/';
  return folder + QStringLiteral("Melodane.ini");
}

void ReadSettingsText(const QString& content, PlayerSettings& s) {
  for (QString line : text::splitLines(content)) {
    const mdlFunc::KeyValue kv = mdlFunc::SplitKeyValue(line);
    if (kv.key.isEmpty()) continue;
    const QString& key = kv.key;
    if (key == u"ifGhostOnSong" || key == u"Change6to25Ghost" || key == u"BeQuiet") {
      const std::optional<int16_t> v = text::toInt16(text::leadingNumber(kv.value));
      // A value that does not fit ends the reading; what was read so far stays.
      if (!v) break;
      (key == u"ifGhostOnSong" ? s.ifGhostOnSong : key == u"BeQuiet" ? s.BeQuiet : s.Change6to25Ghost) = *v;
    } else if (key == u"BaseOffset") {
      // The value is in milliseconds and is floored to 50 ms steps: "-75" gives -1.5 steps,
      // floored to -2, so -100 ms; "5000" gives 100 steps, clamped to 20, so 1000 ms.
      const double steps = std::floor(text::leadingNumber(kv.value) / kOffsetStep);
      if (!std::isfinite(steps) || std::abs(steps) > 1e8) break;
      // Beyond the slider's reach the nearest end is kept.
      s.BaseOffset = static_cast<int32_t>(std::clamp<double>(steps, -kOffsetSteps, kOffsetSteps)) * kOffsetStep;
    } else {
      // Only SongFileDir_0 to SongFileDir_2 are known and any other key is ignored; a later
      // duplicate of any key overwrites the earlier one.
      for (int i = 0; i < 3; ++i)
        if (key == QStringLiteral("SongFileDir_%1").arg(i)) s.SongFileDir[i] = text::trimBlanks(kv.value);
    }
  }
  // This also runs after a break, and on folders the file did not name, so every non-empty folder
  // ends in a separator.
  for (QString& f : s.SongFileDir)
    if (!f.isEmpty() && !endsInSeparator(f)) f += u'/';
}

void Load() {
  PlayerSettings& s = current();
  s.ifGhostOnSong = 1;
  s.Change6to25Ghost = 0;
  s.BeQuiet = 1;
  s.BaseOffset = 0;
  const QString path = SettingsPath();
  if (!QFileInfo(path).isFile()) return;
  if (const std::optional<QString> content = text::readTextFile(path)) ReadSettingsText(*content, s);
}

QString SettingsText(const PlayerSettings& s) {
  const QChar q = u'"';
  QStringList lines;
  lines << QStringLiteral("ifGhostOnSong=") + QString::number(s.ifGhostOnSong)
        << QStringLiteral("Change6to25Ghost=") + QString::number(s.Change6to25Ghost)
        << QStringLiteral("BeQuiet=") + QString::number(s.BeQuiet)
        << QStringLiteral("BaseOffset=") + QString::number(s.BaseOffset);
  // Folders are quoted, an empty one as SongFileDir_0=""; the offset goes out in milliseconds, so
  // 3 steps are written as BaseOffset=150.
  for (int i = 0; i < 3; ++i) lines << QStringLiteral("SongFileDir_%1=").arg(i) + q + s.SongFileDir[i] + q;
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool Save() { return text::writeTextFile(SettingsPath(), SettingsText(current())); }

PlayerSettings Get() { return current(); }

void SetIfGhostOnSong(bool ticked) { current().ifGhostOnSong = ticked ? 1 : 0; }
void SetChange6to25Ghost(bool ticked) { current().Change6to25Ghost = ticked ? 1 : 0; }
void SetBeQuiet(bool ticked) { current().BeQuiet = ticked ? 1 : 0; }
// No clamping here: -4 steps store -200 ms.
void SetOffset(int steps) { current().BaseOffset = steps * kOffsetStep; }
void SetFolders(const std::array<QString, 3>& folders) { current().SongFileDir = folders; }

}  // namespace mdlSetting

