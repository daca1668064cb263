/*
 * Unit tests for the player helpers. They cover time text, mapping the time bar to a position,
 * click-recorder tags, reading and writing the playlist file, choosing the next entry with
 * injected random draws, and media command strings. The failure cases are sent to an alias that
 * was never opened.
 */
#include "melodane/mdl_player.h"

#include "platform/media_command.h"
#include "save_targets.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace mdlPlayer;

namespace {

TEST(PlayerLogic, TimeText) {
  const std::vector<std::pair<int64_t, QString>> cases = {
      {0, "0:00"}, {999, "0:00"}, {185000, "3:05"}, {3599999, "59:59"}, {3600000, "1:00:00"}, {3723000, "1:02:03"}, {43200000, "2:00:00"}};
  // Milliseconds are dropped (999 gives 0:00). Minutes are unpadded below an hour. An hour field
  // appears from 3600000 on.
  for (const auto& [ms, expected] : cases) EXPECT_EQ(TimeText(ms), expected) << ms;
}

TEST(PlayerLogic, BarPosition) {
  struct Case {
    int units;
    int32_t length;
    int32_t position;
  };
  const std::vector<Case> cases = {
      {190, 30000, 19000}, {1, 150, 0} /* 0.5 ties to even */, {3, 150, 2} /* 1.5 */, {1, 1500, 5},
      {-5, 1000, 0},       {400, 1000, 1000},                 {300, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BarPosition(c.units, c.length), c.position) << c.units << " of " << c.length;
}

TEST(PlayerLogic, ClickRecorderTags) {
  EXPECT_EQ(MarkTag(83470), QStringLiteral("[01:23:40]\\_q"));
  EXPECT_EQ(MarkTag(50), QStringLiteral("[00:00:00]\\_q"));
  EXPECT_EQ(MarkTag(3661234), QStringLiteral("[61:01:10]\\_q"));
  // A 1000 ms gap gives a wait of 990, and a 3 ms gap gives 0 rather than a negative wait.
  EXPECT_EQ(WaitTag(2000, 1000), QStringLiteral("\\_w[990]"));
  EXPECT_EQ(WaitTag(1003, 1000), QStringLiteral("\\_w[0]"));
}

TEST(PlayerLogic, PlaylistKeepsPathsWithCommas) {
  testing_support::TempHome home;
  const QString a = home.write("a,b.ogg", "x");
  const QString b = home.write("c.ogg", "x");
  const QString path = home.file("list.txt");
  // The missing file is still written. Only reading drops it.
  ASSERT_TRUE(WritePlaylist(path, {a, b, home.file("gone.ogg")}));
  EXPECT_EQ(home.read("list.txt"), "\"" + a + "\"\r\n" + b + "\r\n" + home.file("gone.ogg") + "\r\n");
  EXPECT_EQ(ReadPlaylist(path), (QStringList{a, b}));  // missing files are left out
  // Commas separate entries, blanks around an entry are trimmed, and the empty field between two
  // commas is skipped.
  home.write("list.txt", "  " + b + " ,," + b + "\n");
  EXPECT_EQ(ReadPlaylist(path), (QStringList{b, b}));
}

TEST(PlayerLogic, NextEntry) {
  // The draws are returned in order, and the last one repeats once it is alone. The shared vector
  // lets every copy of the lambda consume the same sequence.
  const auto fixed = [](std::vector<double> draws) {
    auto shared = std::make_shared<std::vector<double>>(std::move(draws));
    return [shared]() {
      const double v = shared->front();
      if (shared->size() > 1) shared->erase(shared->begin());
      return v;
    };
  };
  EXPECT_EQ(NextEntry(0, 3, false, 1, {}), 1);
  // Without random play, the next entry is the one after the current, wrapping from the last (2 of
  // 3) back to 0.
  EXPECT_EQ(NextEntry(2, 3, false, 3, {}), 0);
  // Draws that give the entry just played are repeated, three draws at most.
  EXPECT_EQ(NextEntry(1, 4, true, 2, fixed({0.3, 0.3, 0.9})), 3);
  EXPECT_EQ(NextEntry(1, 4, true, 2, fixed({0.3, 0.3, 0.3, 0.9})), 1);
  // 0.99999 × 4 lands on the last index, 3.
  EXPECT_EQ(NextEntry(0, 4, true, 1, fixed({0.99999})), 3);
}

TEST(PlayerLogic, MediaCommandFailures) {
  EXPECT_EQ(SendMediaCommand(QString()).code, -1);
  EXPECT_EQ(SendMediaCommand(QString()).text, QStringLiteral("コマンド文字列が指定されていません"));
  const MediaResult r = SendMediaCommand(AliasCommand("play"));
  EXPECT_EQ(r.code, platform::kMediaNoSuchAlias);
  EXPECT_EQ(r.text, platform::mediaErrorText(platform::kMediaNoSuchAlias));
  // A failed status call becomes "Error:" plus the code, and a failed number reads as 0.
  EXPECT_EQ(MediaStatus(AliasCommand("status") + " length"), QStringLiteral("Error:%1").arg(platform::kMediaNoSuchAlias));
  EXPECT_EQ(MediaNumber(AliasCommand("status") + " length"), 0);
  // The path is quoted so that its blank stays inside one argument.
  EXPECT_EQ(OpenCommand("/a b/c.ogg"), QStringLiteral("open \"/a b/c.ogg\" alias Melodane"));
  EXPECT_EQ(SeekCommand(1500), QStringLiteral("seek Melodane to 1500"));
}

}  // namespace

TEST(PlayerLogic, PlaylistSavesOnlyWhereARegularFileMayStand) {
  testing_support::TempHome home;
  const QString path = home.file("list.txt");
  save_targets::checkSaveTargets(path, [&] { return WritePlaylist(path, {QStringLiteral("/music/a.ogg")}); });
}
