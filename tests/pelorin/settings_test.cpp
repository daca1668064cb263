/*
 * Tests loading and saving the settings file. Loading returns the window record and replaces the
 * global settings record and main ghost; saving writes every field back as CP932 with CRLF line
 * ends. describe prints each field on its own line so that a failed comparison names the field.
 * The fixture resets settings and main ghost before and after each test and gives each one a
 * scratch home. The tests cover the first-start file, parsing rules, round trips, ghost list
 * fix-ups, the choice between the new and old file, the age of the file, bad bytes and failed
 * writes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <random>
#include <sstream>
#include <sys/resource.h>

#include "pelorin/state/settings.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "save_targets.h"
#include "shared/items.h"
#include "test_support.h"

using mdlSettings::SettingsRecord;
using mdlSettings::WindowRecord;
using testing_support::TempHome;

namespace {

// Values are printed as the file spells them: flags as 1 or 0, texts in quotes, dates in ISO form.
std::string str(bool v) { return v ? "1" : "0"; }
std::string str(int32_t v) { return std::to_string(v); }
std::string str(const QString& v) { return '"' + v.toStdString() + '"'; }
std::string str(const QDate& v) { return v.toString(Qt::ISODate).toStdString(); }

// Every field, one per line, so that a failed comparison shows which one differs.
#define FIELD(x) out << #x "=" << str(r.x) << "\n"
// clang-format off
std::string describe(const WindowRecord& r) {
  // Only the fields listed here are compared, so a field left out would go unchecked by every test
  // that compares records.
  std::ostringstream out;
  FIELD(WinTop); FIELD(WinLeft); FIELD(HideWinTop); FIELD(HideWinLeft); FIELD(PosAria); FIELD(MsgSpeedID);
  FIELD(WaitAfterSstpID); FIELD(Hideing); FIELD(PresetID); FIELD(BalloonColsID); FIELD(BalloonRowsSakuraID);
  FIELD(BalloonRowsUnyuID); FIELD(FontSizeID); FIELD(SufScaleID); FIELD(WideMode); FIELD(ShowMoveBar);
  return out.str();
}
std::string describe(const SettingsRecord& r) {
  std::ostringstream out;
  FIELD(UseSequentialSplite); FIELD(ShowAsChar); FIELD(UseOverBoost); FIELD(OverBoostIn); FIELD(OverBoostOut);
  FIELD(WaitOnSlow); FIELD(AnimeOnHide); FIELD(HideViewOnUnhide); FIELD(FlashBeforeSSTP); FIELD(AlwaysTimeCritical);
  FIELD(ClickToNext); FIELD(BreakAndQuiet); FIELD(ShowMarkUnkownGhost); FIELD(ShowMarkUnkownSurface);
  FIELD(ShowSandStorm); FIELD(ShowDropShadow); FIELD(ShowCur); FIELD(ShowCurBlink); FIELD(ShowLeftByte);
  FIELD(UseActiveDesignOnAA); FIELD(UseActiveDesignOnLongSSTP); FIELD(BorderActiveDesignOnLongSSTP);
  FIELD(NoUseActiveDesign); FIELD(UseOtherFMO); FIELD(OtherFMOName); FIELD(KeepNomalFMO);
  FIELD(UnsetFMOOfExistingGhost); FIELD(AutoRefreshFMO); FIELD(RefreshFMOonSSP); FIELD(ShowGhostLink);
  FIELD(SenderActions); FIELD(Username); FIELD(UserBirthday); FIELD(Talkmode); FIELD(TalkCall5min);
  FIELD(TalkOnTime); FIELD(TalkBiorhythm); FIELD(ChangeDefaultSurface); FIELD(WindowMode); FIELD(MakeSakuraMuteX);
  FIELD(UseSSTPBuffer); FIELD(SurfaceBufferID); FIELD(UseQuickBoot); FIELD(UseOSColor); FIELD(ExpertMode);
  FIELD(GhostSettingFile);
  return out.str();
}
// clang-format on
#undef FIELD

// The file a first start writes, as users and older copies of the program know it.
const char16_t kDefaultFile[] =
    uR"(PLST:Pelorin-Setting-File

WinTop=-15
WinLeft=-15
HideWinTop=-15
HideWinLeft=-15
PosAria=0
MsgSpeedID=2
WaitAfterSstpID=2
Hideing=1
PresetID=1
BalloonColsID=1
BalloonRowsSakuraID=2
BalloonRowsUnyuID=1
SufScaleID=1
FontSizeID=0
WideMode=0
ShowMoveBar=1

UseOverBoost=0
OverBoostIn=24
OverBoostOut=16
UseSequentialSplite=1
ShowAsChar=0
WaitOnSlow=1

AnimeOnHide=1
HideViewOnUnhide=1
FlashBeforeSSTP=0
AlwaysTimeCritical=0
ClickToNext=1
BreakAndQuiet=0
ShowMarkUnkownGhost=1
ShowMarkUnkownSurface=0
ShowSandStorm=0
ShowDropShadow=1

ShowCur=1
ShowCurBlink=1
ShowLeftByte=1
UseActiveDesignOnAA=1
UseActiveDesignOnLongSSTP=1
BorderActiveDesignOnLongSSTP=1000
NoUseActiveDesign=1

UseOtherFMO=0
OtherFMOName="SakuraPL"
KeepNomalFMO=0
UnsetFMOOfExistingGhost=1
AutoRefreshFMO=0
RefreshFMOonSSP=0

ShowGhostLink=1

SenderActions="【確認】:10000000||SexyFont:11100000||Melodane:11001000"

Username="ユーザーさん"
UserBirthday="1990/01/01"
Talkmode=0
TalkCall5min=0
TalkOnTime=1
TalkBiorhythm=0
ChangeDefaultSurface=1

WindowMode=0
MakeSakuraMuteX=0
UseSSTPBuffer=1
UseQuickBoot=0
UseOSColor=0
SurfaceBufferID=1

ExpertMode=0

MainGhost=""
/裏設定

/ＰＬＧ設定ファイルを変えたい人はこちら（フルパス）

GhostSettingFile=""
)";

class Settings : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    // The clock installed by the hours test is cleared so it cannot outlive that test.
    platform::setClock(nullptr);
  }
  static void reset() {
    // Both the settings record and the main ghost are reset, because LoadSettings leaves the main
    // ghost alone when the file has no such key.
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
    mdlSettings::SetMainGhost(QString());
  }
  TempHome home;
};

TEST_F(Settings, MissingFileIsCreatedWithTheDefaultLayout) {
  // The expected default file is only checked at 15 twips per pixel in both directions.
  ASSERT_EQ(platform::twipsPerPixelX(), 15);
  ASSERT_EQ(platform::twipsPerPixelY(), 15);
  const QString path = home.file(QStringLiteral("pl-set.ini"));
  const WindowRecord w = mdlSettings::LoadSettings(path);
  EXPECT_EQ(describe(w), describe(mdlSettings::WindowDefaults()));
  EXPECT_EQ(describe(mdlSettings::GetSettings()), describe(mdlSettings::SettingsDefaults()));

  const QString expected = QString::fromUtf16(kDefaultFile);
  const QStringList want = expected.split(QLatin1Char('\n'));
  // Lines are compared one by one, so a failure names the line. The bytes are then compared
  // exactly, as CP932 with CRLF.
  const QStringList got = home.read(QStringLiteral("pl-set.ini")).split(QStringLiteral("\r\n"));
  for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
    EXPECT_EQ(got.value(i).toStdString(), want.value(i).toStdString()) << "line " << i + 1;
  QString crlf = expected;
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  EXPECT_EQ(home.readBytes(QStringLiteral("pl-set.ini")), platform::toCp932(crlf));
}

TEST_F(Settings, DefaultsLeaveMainGhostAlone) {
  mdlSettings::SetMainGhost(QStringLiteral("さくら,うにゅう"));
  // A missing file is created with the main ghost currently set, not an empty one. A file that has
  // the key replaces it.
  mdlSettings::LoadSettings(home.file(QStringLiteral("pl-set.ini")));
  EXPECT_EQ(mdlSettings::MainGhost(), QStringLiteral("さくら,うにゅう"));
  EXPECT_TRUE(
      home.read(QStringLiteral("pl-set.ini")).contains(QStringLiteral("\r\nMainGhost=\"さくら,うにゅう\"\r\n")));
  home.write(QStringLiteral("other.ini"), QStringLiteral("MainGhost=\"a,b\"\n"));
  mdlSettings::LoadSettings(home.file(QStringLiteral("other.ini")));
  EXPECT_EQ(mdlSettings::MainGhost(), QStringLiteral("a,b"));
}

TEST_F(Settings, ReadingRules) {
  struct Case {
    const char* name;
    QString file;
    std::function<void(WindowRecord&, SettingsRecord&)> change;
  };
  const Case cases[] = {
      {"only over-boost", QStringLiteral("UseOverBoost=1\n"), [](auto&, auto& s) { s.UseOverBoost = true; }},
      {"blanks around = make another key", QStringLiteral(u"Username = 太郎\n"), [](auto&, auto&) {}},
      {"key is case-sensitive", QStringLiteral("username=x\nPRESETID=3\n"), [](auto&, auto&) {}},
      {"two quotes give an empty text", QStringLiteral("Username=\"\"\n"), [](auto&, auto& s) { s.Username.clear(); }},
      {"nothing after = keeps the value", QStringLiteral(u"Username=太郎\nUsername=\n"),
       [](auto&, auto& s) { s.Username = QStringLiteral(u"太郎"); }},
      {"text values trimmed", QStringLiteral(u"  Username=\" \t花子 \"  \nOtherFMOName=  x y \n"),
       [](auto&, auto& s) {
         s.Username = QStringLiteral(u"花子");
         s.OtherFMOName = QStringLiteral("x y");
       }},
      {"not a number reads 0, -1 is true", QStringLiteral("OverBoostIn=abc\nWideMode=-1\nHideing=0\nShowCur=0.4\n"),
       [](auto& w, auto& s) {
         s.OverBoostIn = 0;
         w.WideMode = true;
         w.Hideing = false;
         s.ShowCur = true;
       }},
      {"leading number, ties to even",
       QStringLiteral("OverBoostIn=2.5\nOverBoostOut=3.5\nPresetID= 7xyz\nTalkmode=-1.5\nWinTop=\"1234\"\n"),
       [](auto& w, auto& s) {
         s.OverBoostIn = 2;
         s.OverBoostOut = 4;
         w.PresetID = 7;
         s.Talkmode = -2;
         w.WinTop = 1234;
       }},
      {"a number too wide for its field is skipped",
       QStringLiteral("PosAria=3\nPosAria=99999\nMsgSpeedID=-40000\nWinLeft=99999\nWinTop=3000000000\n"),
       [](auto& w, auto&) {
         w.PosAria = 3;
         w.WinLeft = 99999;
       }},
      {"the last of two keeps", QStringLiteral("PresetID=3\nPresetID=0\n"), [](auto& w, auto&) { w.PresetID = 0; }},
      {"header, comments, blanks, unknown keys",
       QStringLiteral("PLST:Pelorin-Setting-File\n\n/PresetID=3\n/裏設定\nFoo=1\n\t\nSufScaleID=2\n"),
       [](auto& w, auto&) { w.SufScaleID = 2; }},
      {"birthday", QStringLiteral("UserBirthday=\"1985/4/3\"\n"),
       [](auto&, auto& s) { s.UserBirthday = QDate(1985, 4, 3); }},
      {"no date", QStringLiteral("UserBirthday=someday\n"), [](auto&, auto& s) { s.UserBirthday = QDate(2001, 1, 1); }},
      {"empty quoted date", QStringLiteral("UserBirthday=\"\"\n"),
       [](auto&, auto& s) { s.UserBirthday = QDate(2001, 1, 1); }},
      {"negative border", QStringLiteral("BorderActiveDesignOnLongSSTP=-5\n"),
       [](auto&, auto& s) {
         s.BorderActiveDesignOnLongSSTP = 0;
         s.UseActiveDesignOnLongSSTP = false;
       }},
      {"zero border stays", QStringLiteral("BorderActiveDesignOnLongSSTP=0\n"),
       [](auto&, auto& s) { s.BorderActiveDesignOnLongSSTP = 0; }},
      {"lone LF and lone CR end lines too", QStringLiteral("PresetID=2\rSufScaleID=3"),
       [](auto& w, auto&) {
         w.PresetID = 2;
         w.SufScaleID = 3;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values of an earlier read must not leak into this one.
    SettingsRecord dirty = mdlSettings::SettingsDefaults();
    dirty.Username = QStringLiteral("stale");
    dirty.OverBoostIn = 5;
    mdlSettings::ApplySettings(dirty);

    const QString path = home.write(QStringLiteral("case.ini"), c.file);
    WindowRecord wantW = mdlSettings::WindowDefaults();
    SettingsRecord wantS = mdlSettings::SettingsDefaults();
    // Each case describes only what differs from the defaults. Examples: 2.5 reads 2, 3.5 reads 4
    // and -1.5 reads -2 (ties to even). 7xyz reads 7. PosAria 99999, MsgSpeedID -40000 and WinTop
    // 3000000000 are too wide and skipped, while WinLeft 99999 fits. A negative border reads 0 and
    // turns the long-script design off. An unreadable date gives 2001-01-01.
    c.change(wantW, wantS);
    EXPECT_EQ(describe(mdlSettings::LoadSettings(path)), describe(wantW));
    EXPECT_EQ(describe(mdlSettings::GetSettings()), describe(wantS));
  }
}

TEST_F(Settings, NonDefaultValuesSurviveSaveAndLoad) {
  // The ghost list has to exist before saving, because a path to a missing file is dropped.
  home.write(QStringLiteral("list/ghost.txt"), QStringLiteral("x\n"));
  WindowRecord w;
  w.WinTop = 123456;
  w.WinLeft = -7;
  w.HideWinTop = 0;
  w.HideWinLeft = 2147483647;
  w.PosAria = 3;
  w.MsgSpeedID = -32768;
  w.WaitAfterSstpID = 32767;
  w.Hideing = false;
  w.PresetID = 0;
  w.BalloonColsID = 4;
  w.BalloonRowsSakuraID = 5;
  w.BalloonRowsUnyuID = 6;
  w.FontSizeID = -1;
  w.SufScaleID = 2;
  w.WideMode = true;
  w.ShowMoveBar = false;

  SettingsRecord s;
  // Every flag is flipped from its default-constructed value, so a flag that was not saved or was
  // read back wrongly shows up.
  for (bool* b : {&s.UseSequentialSplite,
                  &s.ShowAsChar,
                  &s.UseOverBoost,
                  &s.WaitOnSlow,
                  &s.AnimeOnHide,
                  &s.HideViewOnUnhide,
                  &s.FlashBeforeSSTP,
                  &s.AlwaysTimeCritical,
                  &s.ClickToNext,
                  &s.BreakAndQuiet,
                  &s.ShowMarkUnkownGhost,
                  &s.ShowMarkUnkownSurface,
                  &s.ShowSandStorm,
                  &s.ShowDropShadow,
                  &s.ShowCur,
                  &s.ShowCurBlink,
                  &s.ShowLeftByte,
                  &s.UseActiveDesignOnAA,
                  &s.UseActiveDesignOnLongSSTP,
                  &s.NoUseActiveDesign,
                  &s.UseOtherFMO,
                  &s.KeepNomalFMO,
                  &s.UnsetFMOOfExistingGhost,
                  &s.AutoRefreshFMO,
                  &s.RefreshFMOonSSP,
                  &s.ShowGhostLink,
                  &s.TalkCall5min,
                  &s.TalkOnTime,
                  &s.TalkBiorhythm,
                  &s.ChangeDefaultSurface,
                  &s.WindowMode,
                  &s.MakeSakuraMuteX,
                  &s.UseSSTPBuffer,
                  &s.UseQuickBoot,
                  &s.UseOSColor,
                  &s.ExpertMode})
    *b = !*b;
  s.OverBoostIn = 30;
  s.OverBoostOut = 2;
  s.BorderActiveDesignOnLongSSTP = 70000;
  s.OtherFMOName = QStringLiteral("Other FMO");
  s.SenderActions = QStringLiteral(u"SSTP Bottle:00000001||テスト:11111");
  // Username contains quotes, which must survive being written inside the quoted value.
  s.Username = QStringLiteral(u"\"ご主人\"さま");
  s.UserBirthday = QDate(1979, 12, 31);
  s.Talkmode = 2;
  s.SurfaceBufferID = 3;
  s.GhostSettingFile = home.file(QStringLiteral("list/ghost.txt"));
  mdlSettings::ApplySettings(s);
  mdlSettings::SetMainGhost(QStringLiteral(u"まゆら,ゆうや"));
  const QString path = home.file(QStringLiteral("pl-set.ini"));
  ASSERT_TRUE(mdlSettings::SaveSettings(path, w));

  reset();
  EXPECT_EQ(describe(mdlSettings::LoadSettings(path)), describe(w));
  EXPECT_EQ(describe(mdlSettings::GetSettings()), describe(s));
  EXPECT_EQ(mdlSettings::MainGhost(), QStringLiteral(u"まゆら,ゆうや"));
}

TEST_F(Settings, GhostSettingFileFixUps) {
  home.write(QStringLiteral("ghosts/ghost.txt"), QStringLiteral("x\n"));
  home.write(QStringLiteral("lists/list.txt"), QStringLiteral("x\n"));
  QDir().mkpath(home.file(QStringLiteral("empty")));
  const QString h = home.path();
  struct Case {
    QString value;
    QString want;
  };
  // A folder gets ghost.txt appended using its own separator, and the folder is found regardless
  // of case. A path naming another file becomes that file plus /ghost.txt and is dropped. The file
  // name must be exactly ghost.txt. Empty or missing folders give an empty value.
  const Case cases[] = {
      {QString(), QString()},
      {h + "ghosts/", h + "ghosts/ghost.txt"},
      {h + "ghosts", h + "ghosts/ghost.txt"},
      {h + "ghosts\\", h + "ghosts\\ghost.txt"},
      {h + "ghosts/ghost.txt", h + "ghosts/ghost.txt"},
      {h + "ghosts\\ghost.txt", h + "ghosts\\ghost.txt"},
      {h + "Ghosts/", h + "Ghosts/ghost.txt"},  // folders made on Windows: found without regard to case
      {h + "lists/list.txt", QString()},        // becomes list.txt/ghost.txt, which does not exist
      {h + "ghosts/GHOST.TXT", QString()},      // the name is compared exactly
      {h + "empty/", QString()},
      {h + "missing", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    SettingsRecord s = mdlSettings::SettingsDefaults();
    s.GhostSettingFile = c.value;
    mdlSettings::ApplySettings(s);
    EXPECT_EQ(mdlSettings::GetSettings().GhostSettingFile.toStdString(), c.want.toStdString());

    // The same rules after reading.
    const QString path = home.write(QStringLiteral("g.ini"), QStringLiteral("GhostSettingFile=\"") + c.value + "\"\n");
    // The same fix-ups apply when the value comes from a file.
    mdlSettings::LoadSettings(path);
    EXPECT_EQ(mdlSettings::GetSettings().GhostSettingFile.toStdString(), c.want.toStdString());
  }
}

TEST_F(Settings, SavingDropsAGhostListThatHasGone) {
  const QString list = home.write(QStringLiteral("ghosts/ghost.txt"), QStringLiteral("x\n"));
  SettingsRecord s = mdlSettings::SettingsDefaults();
  s.GhostSettingFile = list;
  mdlSettings::ApplySettings(s);
  ASSERT_EQ(mdlSettings::GetSettings().GhostSettingFile, list);
  QFile::remove(list);
  // The list was removed after it was applied, so saving writes an empty value and also clears it
  // in the settings.
  ASSERT_TRUE(mdlSettings::SaveSettings(home.file(QStringLiteral("pl-set.ini")), mdlSettings::WindowDefaults()));
  EXPECT_TRUE(home.read(QStringLiteral("pl-set.ini")).endsWith(QStringLiteral("\r\nGhostSettingFile=\"\"\r\n")));
  EXPECT_TRUE(mdlSettings::GetSettings().GhostSettingFile.isEmpty());
}

TEST_F(Settings, StartupChoosesTheFile) {
  struct Case {
    const char* name;
    const char* current;  // nullptr: no such file
    const char* old;
    int16_t wantPreset;
  };
  // pl-set.ini wins when present, and pl.ini is read only when it is missing. savePath always
  // names pl-set.ini. hoursSinceSave is -1 when pl-set.ini is absent.
  const Case cases[] = {
      {"neither", nullptr, nullptr, 1},
      {"old only", nullptr, "PresetID=3\n", 3},
      {"both", "PresetID=4\n", "PresetID=3\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome dir;
    if (c.current) dir.write(QStringLiteral("pl-set.ini"), QString::fromUtf8(c.current));
    if (c.old) dir.write(QStringLiteral("pl.ini"), QString::fromUtf8(c.old));
    const mdlSettings::StartupSettings r = mdlSettings::LoadSettingsAtStartup(dir.path());
    EXPECT_EQ(r.window.PresetID, c.wantPreset);
    EXPECT_EQ(r.savePath, dir.file(QStringLiteral("pl-set.ini")));
    if (!c.current) {
      EXPECT_EQ(r.hoursSinceSave, -1);
    }
    // A missing file is written at once only when there is no old one to read.
    EXPECT_EQ(QFileInfo::exists(r.savePath), c.current || !c.old);
    if (c.old) {
      // The old file is left exactly as it was written.
      EXPECT_EQ(dir.read(QStringLiteral("pl.ini")), QString::fromUtf8(c.old).replace("\n", "\r\n"));
    }
  }
}

TEST_F(Settings, OldFileIsReadAndTheFirstSaveWritesTheNewOne) {
  home.write(QStringLiteral("pl.ini"), QStringLiteral(u"PLST:Pelorin-Setting-File\nPresetID=0\nUsername=\"旧名\"\n"));
  const mdlSettings::StartupSettings r = mdlSettings::LoadSettingsAtStartup(home.path());
  EXPECT_EQ(r.window.PresetID, 0);
  EXPECT_EQ(mdlSettings::GetSettings().Username, QStringLiteral(u"旧名"));
  ASSERT_TRUE(mdlSettings::SaveSettings(r.savePath, r.window));
  const QStringList lines = text::splitLines(home.read(QStringLiteral("pl-set.ini")));
  EXPECT_TRUE(lines.contains(QStringLiteral("PresetID=0")));
  EXPECT_TRUE(lines.contains(QStringLiteral(u"Username=\"旧名\"")));
  // The next start reads the new file.
  home.write(QStringLiteral("pl.ini"), QStringLiteral("PresetID=5\n"));
  // Once pl-set.ini exists, later changes to pl.ini have no effect.
  EXPECT_EQ(mdlSettings::LoadSettingsAtStartup(home.path()).window.PresetID, 0);
}

TEST_F(Settings, HoursSinceTheFileWasWritten) {
  struct Case {
    QDateTime written;
    QDateTime now;
    int32_t want;
  };
  const QDate d(2010, 6, 15);
  // Hours count hour boundaries passed, not elapsed time. 10:59 to 12:01 passes 11:00 and 12:00,
  // which gives 2. A file stamped in the future gives 0.
  const Case cases[] = {
      {QDateTime(d, QTime(10, 59)), QDateTime(d, QTime(12, 1)), 2},  // hour boundaries passed, not whole hours
      {QDateTime(d, QTime(10, 0)), QDateTime(d, QTime(10, 59, 59)), 0},
      {QDateTime(d.addDays(-1), QTime(23, 59)), QDateTime(d, QTime(0, 1)), 1},  // before today's midnight
      {QDateTime(d.addDays(-3), QTime(8, 30)), QDateTime(d, QTime(8, 30)), 72},
      {QDateTime(d, QTime(18, 0)), QDateTime(d, QTime(9, 0)), 0},  // stamped in the future
  };
  platform::ManualClock clock;
  platform::setClock(&clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
    const QString path = home.write(QStringLiteral("pl-set.ini"), QStringLiteral("PresetID=2\n"));
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      // The modification time is set after writing, because writing would overwrite it.
      ASSERT_TRUE(f.setFileTime(c.written, QFileDevice::FileModificationTime));
    }
    clock.time = c.now;
    const mdlSettings::StartupSettings r = mdlSettings::LoadSettingsAtStartup(home.path());
    EXPECT_EQ(r.hoursSinceSave, c.want);
    EXPECT_EQ(r.window.PresetID, 2);
  }
}

TEST_F(Settings, BadBytesGiveTheFallbacks) {
  // The fixed seed keeps the random file the same on every run.
  std::mt19937 rng(932);
  QByteArray random(64 * 1024, '\0');
  for (char& b : random) b = static_cast<char>(rng() & 0xFF);
  random.replace('=', '+');  // no key can appear: the whole file must read as defaults
  const QString p = home.writeBytes(QStringLiteral("random.ini"), random);
  EXPECT_EQ(describe(mdlSettings::LoadSettings(p)), describe(mdlSettings::WindowDefaults()));
  EXPECT_EQ(describe(mdlSettings::GetSettings()), describe(mdlSettings::SettingsDefaults()));
  // Reading must not rewrite a file that exists, even one that gives only defaults.
  EXPECT_EQ(home.readBytes(QStringLiteral("random.ini")), random);  // read, never rewritten

  // Invalid code page 932 and a line cut inside a double-byte character: the rest still reads.
  const QByteArray broken(
      "Username=\x81\x20\xff\xfe\xa0x\r\nPresetID=\xff"
      "3\r\nOverBoostIn=30\r\nOtherFMOName=\x82");
  mdlSettings::LoadSettings(home.writeBytes(QStringLiteral("broken.ini"), broken));
  const SettingsRecord s = mdlSettings::GetSettings();
  // Despite invalid code page 932 bytes and a value cut inside a double-byte character, the lines
  // after them still parse.
  EXPECT_EQ(s.OverBoostIn, 30);
  EXPECT_TRUE(s.Username.endsWith(QLatin1Char('x')));
  EXPECT_FALSE(s.OtherFMOName.isEmpty());

  // A huge line: a number too large for any field, then a huge text; the lines after it count.
  QByteArray huge = "WinTop=" + QByteArray(1024 * 1024, '9') + "\r\nUsername=" + QByteArray(1024 * 1024, 'a') +
                    "\r\nPresetID=4\r\n";
  const WindowRecord w = mdlSettings::LoadSettings(home.writeBytes(QStringLiteral("huge.ini"), huge));
  // A number a million digits long is too wide and keeps the default; the 1 MiB name is kept
  // whole, and the line after it is still read.
  EXPECT_EQ(w.WinTop, mdlSettings::WindowDefaults().WinTop);
  EXPECT_EQ(w.PresetID, 4);
  EXPECT_EQ(mdlSettings::GetSettings().Username.size(), 1024 * 1024);

  // Larger than any settings file: unreadable, so every value is its default.
  testing::internal::CaptureStderr();
  // A file over 5 MiB is refused as a whole: every value is its default and a message naming the
  // file goes to stderr.
  const WindowRecord o = mdlSettings::LoadSettings(home.writeBytes(QStringLiteral("over.ini"), "PresetID=4\r\n" + QByteArray(5 << 20, ' ')));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("over.ini"), std::string::npos);
  EXPECT_EQ(o.PresetID, mdlSettings::WindowDefaults().PresetID);
}

TEST_F(Settings, UnreadableFileGivesTheDefaults) {
  home.write(QStringLiteral("good.ini"), QStringLiteral("PresetID=3\nUseOverBoost=1\n"));
  mdlSettings::LoadSettings(home.file(QStringLiteral("good.ini")));
  ASSERT_TRUE(mdlSettings::GetSettings().UseOverBoost);
  // A folder in the file's place exists but cannot be read.
  const QString path = home.file(QStringLiteral("pl-set.ini"));
  // A folder at the file's path exists but cannot be read as a file; the defaults are used and the
  // folder is left in place.
  QDir().mkpath(path);
  EXPECT_EQ(describe(mdlSettings::LoadSettings(path)), describe(mdlSettings::WindowDefaults()));
  EXPECT_EQ(describe(mdlSettings::GetSettings()), describe(mdlSettings::SettingsDefaults()));
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(Settings, FailedSaveReportsItAndKeepsTheOldFile) {
  // A path below a regular file cannot be written, even by root.
  const QString blocker = home.write(QStringLiteral("blocker"), QStringLiteral("keep\n"));
  // Saving to a path below a regular file fails, and the blocking file keeps its content.
  EXPECT_FALSE(mdlSettings::SaveSettings(blocker + QStringLiteral("/pl-set.ini"), mdlSettings::WindowDefaults()));
  EXPECT_EQ(home.read(QStringLiteral("blocker")), QStringLiteral("keep\r\n"));

  // A disk that fills up half way: the file size limit holds for root as well.
  const QString path = home.file(QStringLiteral("pl-set.ini"));
  WindowRecord w;
  w.PresetID = 3;
  ASSERT_TRUE(mdlSettings::SaveSettings(path, w));
  const QByteArray before = home.readBytes(QStringLiteral("pl-set.ini"));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, exceeding the 100-byte size limit makes the write fail with an error
  // instead of ending the process. The limit and handler are restored before checking.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  w.PresetID = 0;
  const bool ok = mdlSettings::SaveSettings(path, w);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  // The failed save leaves the old bytes in place and no extra file in the folder.
  EXPECT_EQ(home.readBytes(QStringLiteral("pl-set.ini")), before);
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files),
            (QStringList{QStringLiteral("blocker"), QStringLiteral("pl-set.ini")}));
}

}  // namespace

TEST_F(Settings, SavesOnlyWhereARegularFileMayStand) {
  const QString path = home.file(QStringLiteral("pl-set.ini"));
  // The shared save-target checks drive SaveSettings on this path.
  save_targets::checkSaveTargets(path, [&] { return mdlSettings::SaveSettings(path, WindowRecord{}); });
}
