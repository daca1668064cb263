/*
 * Tests the settings file. Save writes seven CRLF lines in a fixed order: three flags, the offset
 * in milliseconds, and three quoted folder slots. ReadSettingsText applies its rules line by line
 * into a PlayerSettings. Load followed by Save rewrites a loose file into that normal form. The
 * fixture points the suite folder at a temporary home and loads before each test.
 */
#include "melodane/mdl_setting.h"

#include "platform/suite_folder.h"
#include "save_targets.h"
#include "test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace mdlSetting;

namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setSuiteFolder(home.path());
    // Folders are cleared before Load because a load keeps the folders already held, as the last
    // test shows. Without this, earlier tests would leak into this one.
    SetFolders({});
    Load();
  }
  testing_support::TempHome home;
};

TEST_F(Settings, SavedFileHoldsEveryLineInOrder) {
  SetBeQuiet(false);
  SetChange6to25Ghost(true);
  // -3 slider steps are stored as -150 ms.
  SetOffset(-3);
  SetFolders({QStringLiteral("/music/歌詞/"), QString(), QStringLiteral("/x/")});
  ASSERT_TRUE(Save());
  EXPECT_EQ(SettingsPath(), home.path() + "Melodane.ini");
  EXPECT_EQ(home.readBytes("Melodane.ini"),
            QByteArray("ifGhostOnSong=1\r\nChange6to25Ghost=1\r\nBeQuiet=0\r\nBaseOffset=-150\r\n"
                       "SongFileDir_0=\"/music/\x89\xCC\x8E\x8C/\"\r\nSongFileDir_1=\"\"\r\nSongFileDir_2=\"/x/\"\r\n"));
}

TEST_F(Settings, ReadingRules) {
  struct Case {
    const char* what;
    QString file;
    int16_t beQuiet;
    int32_t offset;
    QString dir0;
  };
  const std::vector<Case> cases = {
      {"defaults without the keys", "other=1\n", 1, 0, "/keep/"},
      {"blanks around the line are trimmed", "  BeQuiet=0  \n", 0, 0, "/keep/"},
      {"key case matters", "beQuiet=0\n", 1, 0, "/keep/"},
      {"blank before = makes another key", "BeQuiet =0\n", 1, 0, "/keep/"},
      {"offset lowered to a multiple of 50", "BaseOffset=75\n", 1, 50, "/keep/"},
      {"negative offset lowered too", "BaseOffset=-75\n", 1, -100, "/keep/"},
      {"offset beyond the slider is clamped", "BaseOffset=5000\n", 1, 1000, "/keep/"},
      {"negative offset beyond the slider is clamped", "BaseOffset=-99999\n", 1, -1000, "/keep/"},
      {"nothing after = keeps the folder", "SongFileDir_0=\n", 1, 0, "/keep/"},
      {"two quotes empty the folder", "SongFileDir_0=\"\"\n", 1, 0, ""},
      {"a separator is appended", "SongFileDir_0=\" /a/b \"\n", 1, 0, "/a/b/"},
      {"the last of a key wins", "BeQuiet=0\nBeQuiet=2.5\n", 2, 0, "/keep/"},
      {"a number too large stops the reading", "BaseOffset=100\nBeQuiet=70000\nSongFileDir_0=/late/\n", 1, 100, "/keep/"},
  };
  for (const Case& c : cases) {
    PlayerSettings s;
    s.SongFileDir[0] = QStringLiteral("/keep/");
    // Line ends are turned into CRLF to match how saved files look.
    ReadSettingsText(QString(c.file).replace("\n", "\r\n"), s);
    EXPECT_EQ(s.BeQuiet, c.beQuiet) << c.what;
    EXPECT_EQ(s.BaseOffset, c.offset) << c.what;
    EXPECT_EQ(s.SongFileDir[0], c.dir0) << c.what;
  }
}

TEST_F(Settings, LoadThenSaveNormalisesTheFile) {
  // On save, 75 is lowered to 50 and /lyrics gains a trailing separator. Keys missing from the
  // file are written with their defaults.
  home.write("Melodane.ini", "BaseOffset=75\nifGhostOnSong=0\nSongFileDir_1=/lyrics\nBeQuiet=0\n");
  Load();
  ASSERT_TRUE(Save());
  EXPECT_EQ(home.readBytes("Melodane.ini"),
            QByteArray("ifGhostOnSong=0\r\nChange6to25Ghost=0\r\nBeQuiet=0\r\nBaseOffset=50\r\n"
                       "SongFileDir_0=\"\"\r\nSongFileDir_1=\"/lyrics/\"\r\nSongFileDir_2=\"\"\r\n"));
  // A new load starts from the defaults for the options but keeps the folders.
  QFile::remove(home.file("Melodane.ini"));
  Load();
  EXPECT_EQ(Get().ifGhostOnSong, 1);
  EXPECT_EQ(Get().SongFileDir[1], QStringLiteral("/lyrics/"));
}

}  // namespace

TEST_F(Settings, SavesOnlyWhereARegularFileMayStand) {
  save_targets::checkSaveTargets(SettingsPath(), [] { return Save(); });
}
