/*
 * Drives the lyrics-folder dialog. Its three slots show the saved search folders, and an empty
 * slot shows the same-as-song text. The list-set button copies the shown folder, with a trailing
 * separator, into the chosen slot. Command2 empties the chosen slot. Cancel throws the edits away,
 * and only commit writes the slots to the settings and to Melodane.ini.
 */
#include "melodane/frm_dir_opt.h"

#include "melodane/mdl_setting.h"
#include "platform/suite_folder.h"
#include "test_support.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(DirOpt, SlotsBecomeTheSearchFoldersOnlyOnOk) {
  testing_support::TempHome home;
  platform::setSuiteFolder(home.path());
  mdlSetting::SetFolders({QString(), QStringLiteral("/old/"), QString()});
  QDir().mkpath(home.path() + "lyrics");

  frmDirOpt d;
  d.Form_Activate();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("歌詞ファイル・探査ディレクトリ指定"));
  EXPECT_EQ(d.txtDir[0]->text(), QStringLiteral("(楽曲ファイルと同じディレクトリ)"));
  EXPECT_EQ(d.txtDir[1]->text(), QStringLiteral("/old/"));
  EXPECT_EQ(d.ChosenSlot(), 0);
  // home.path() ends with a separator while ShownFolder does not, hence the added "/".
  EXPECT_EQ(d.ShownFolder() + "/", home.path());  // the folder list starts in the suite folder

  d.ShowFolder(home.path() + "lyrics");
  d.cmdListSet_Click();
  EXPECT_EQ(d.Slots()[0], home.path() + "lyrics/");
  d.optDir_Click(1);
  // The selection shape sits 4 pixels left of and 2 pixels above the chosen option.
  EXPECT_EQ(d.shapeSel->geometry().topLeft(), d.optDir[1]->geometry().topLeft() - QPoint(4, 2));
  d.Command2_Click();
  EXPECT_EQ(d.txtDir[1]->text(), QStringLiteral("(楽曲ファイルと同じディレクトリ)"));

  d.cmdCancel_Click();  // discarded
  // Cancel brings slot 1 back to its saved value. The setting for slot 0 also stays empty, even
  // though slot 0 had been filled in the dialog.
  EXPECT_EQ(d.Slots()[1], QStringLiteral("/old/"));
  EXPECT_EQ(mdlSetting::Get().SongFileDir[0], QString());

  d.ShowFolder(home.path() + "lyrics");
  d.optDir_Click(2);
  d.cmdListSet_Click();
  d.cmdCommit_Click();
  EXPECT_EQ(mdlSetting::Get().SongFileDir[2], home.path() + "lyrics/");
  // The saved line quotes the path and ends with CRLF.
  EXPECT_TRUE(home.read("Melodane.ini").contains("SongFileDir_2=\"" + home.path() + "lyrics/\"\r\n"));
}

}  // namespace
