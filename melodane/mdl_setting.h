#pragma once
// The player's options and lyrics search folders, kept in "Melodane.ini" in the suite folder.
#include <QString>

#include <array>
#include <cstdint>

namespace mdlSetting {

constexpr int kOffsetStep = 50;      // milliseconds per slider step
constexpr int kOffsetSteps = 20;     // the slider runs -20 ... 20

struct PlayerSettings {
  int16_t ifGhostOnSong = 1;
  int16_t Change6to25Ghost = 0;
  int16_t BeQuiet = 1;
  int32_t BaseOffset = 0;  // milliseconds
  std::array<QString, 3> SongFileDir;  // each empty or ending in a separator
};

// "Melodane.ini" in the suite folder.
QString SettingsPath();
// Defaults for the options and the offset, then the file when there is one; the folders
// keep their values.
void Load();
// False when the file could not be written (nothing is reported to the user).
bool Save();
PlayerSettings Get();

void SetIfGhostOnSong(bool ticked);
void SetChange6to25Ghost(bool ticked);
void SetBeQuiet(bool ticked);
// `steps` slider steps of 50 ms.
void SetOffset(int steps);
void SetFolders(const std::array<QString, 3>& folders);

// The text the file would hold, lines ending in CR LF.
QString SettingsText(const PlayerSettings& s);
// Reads a file's text over `s` (exposed for tests).
void ReadSettingsText(const QString& content, PlayerSettings& s);

}  // namespace mdlSetting
