/*
 * Exercises the settings dialog frmSetting in two layers. The first calls settingForm's
 * window-free functions directly: parsing, joining, registering and deleting sender actions,
 * falling back on badly typed numbers and dates, turning a SettingsRecord into ControlValues and
 * back, and building captions. The second drives a real dialog with simulated mouse and key input
 * on top of an SSTP fixture. The dialog's Hooks are lambdas writing into fixture fields, so the
 * play count it shows, the talk modes it reports and the warnings it raises can all be checked.
 * Applied changes are then looked for in the live settings, the SSTP sender-action table and
 * queue, and a saved ini file.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <limits>
#include <ostream>
#include <memory>
#include <vector>

#include "pelorin/settings_dialog/frm_setting.h"
#include "pelorin/settings_dialog/setting_form_logic.h"
#include "pelorin/state/settings.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "sstp_test_support.h"
#include "test_support.h"

namespace mdlSSTP {
// Lets gtest print a SenderAction as name:flags; declared in mdlSSTP so argument-dependent lookup
// finds it.
void PrintTo(const SenderAction& a, std::ostream* os) { *os << a.Name.toStdString() << ":" << a.Flags.toStdString(); }
}  // namespace mdlSSTP

using mdlSSTP::SenderAction;
using mdlSettings::SettingsRecord;
using namespace settingForm;

namespace {

// Keeps only the entries, dropping the rest of the parse result.
std::vector<SenderAction> entriesOf(const QString& text) { return ParseDialogSenderActions(text).entries; }

// --- the logic without a window -----------------------------------------------------------

TEST(SettingFormLogic, ParsesEightAndFiveDigitEntriesAndSkipsTheRest) {
  // Five-digit flags are padded with zeros to eight ("abc:10000" gives "10000000"), names are
  // trimmed, empty pieces between separators are skipped, and a blank name is kept as an entry.
  struct Case {
    QString text;
    std::vector<SenderAction> want;
  };
  const std::vector<Case> cases = {
      {QString::fromUtf16(mdlSettings::kDefaultSenderActions),
       {{"【確認】", "10000000"}, {"SexyFont", "11100000"}, {"Melodane", "11001000"}}},
      {"abc:10000", {{"abc", "10000000"}}},
      {"  spaced name :01010101||", {{"spaced name", "01010101"}}},
      // Six characters or fewer, or no ":" where the digits would start: skipped.
      {"a:1000||:10000||abcdef||xy:123||ok:11111111", {{"ok", "11111111"}}},
      {" :10000||  :00000001", {{"", "10000000"}, {"", "00000001"}}},
      {"", {}},
      {"||||", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(entriesOf(c.text), c.want) << c.text.toStdString();
}

// Join writes each named entry followed by "||" and drops blank names, so a list of blank names
// joins to an empty string. The default text comes back with one trailing separator added.
TEST(SettingFormLogic, JoinWritesNamedEntriesEachClosedBySeparator) {
  EXPECT_EQ(JoinDialogSenderActions(ParseDialogSenderActions("abc:10000")), "abc:10000000||");
  EXPECT_EQ(JoinDialogSenderActions(SenderActionList{{{"", "10000000"}, {"x", "00000001"}}}), "x:00000001||");
  EXPECT_EQ(JoinDialogSenderActions(SenderActionList{{{"", "10000000"}}}), "");
  const QString def = QString::fromUtf16(mdlSettings::kDefaultSenderActions);
  EXPECT_EQ(JoinDialogSenderActions(ParseDialogSenderActions(def)), def + "||");
}

// Lookup trims the name, compares with case, and returns the last match, so "  dup " finds the
// third entry. flagBoxesOf reads a box per flag character: a '1' or even an 'x' ticks its box, a
// '0' or a missing position leaves it clear.
TEST(SettingFormLogic, ClickedLineFindsTheLastEntryOfThatName) {
  const SenderActionList list = ParseDialogSenderActions("dup:1000000||Dup:01000000||dup:00100000");
  EXPECT_EQ(senderActionFor(list, "  dup "), (SenderAction{"dup", "00100000"}));
  EXPECT_EQ(senderActionFor(list, "Dup"), (SenderAction{"Dup", "01000000"}));
  EXPECT_FALSE(senderActionFor(list, "DUP"));
  EXPECT_EQ(flagBoxesOf("10100010"), (FlagBoxes{true, false, true, false, false, false, true}));
  EXPECT_EQ(flagBoxesOf("x0"), (FlagBoxes{true, false, false, false, false, false, false}));
}

// Registering an existing name rewrites the flags of its last entry in place and leaves the
// earlier one alone. A new name is appended, and a short box list is padded, so {true} gives
// "10000000".
TEST(SettingFormLogic, RegisterChangesOnlyTheLaterOfTwoEntries) {
  SenderActionList list = ParseDialogSenderActions("dup:10000000||other:00000000||dup:10000000");
  ASSERT_EQ(registerSenderAction(list, " dup ", {false, true, false, false, false, false, true}),
            RegisterResult::Registered);
  EXPECT_EQ(list.entries, (std::vector<SenderAction>{{"dup", "10000000"}, {"other", "00000000"}, {"dup", "01000010"}}));
  ASSERT_EQ(registerSenderAction(list, "new", {true}), RegisterResult::Registered);
  EXPECT_EQ(list.entries.back(), (SenderAction{"new", "10000000"}));
}

// Typed names lose quotes, commas, line breaks, "||" pairs and outer spaces. For example, "x|||y"
// drops its first pair and keeps "x|y", and "a,b||c" becomes "abc". The round trip shows such
// names cannot split or merge entries.
TEST(SettingFormLogic, RegisteredNamesCannotBreakTheSetting) {
  struct Case {
    QString typed;
    QString name;
  };
  const std::vector<Case> cases = {
      {"\"Quoted\"", "Quoted"},
      {"a,b||c", "abc"},
      {"x|||y", "x|y"},
      {" two\r\nlines ", "twolines"},
      {"\" spaced \"", "spaced"},
  };
  for (const Case& c : cases) {
    SenderActionList list = ParseDialogSenderActions("first:10000000");
    registerSenderAction(list, c.typed, {true, true});
    EXPECT_EQ(list.entries.back().Name, c.name) << c.typed.toStdString();
    // Written and read back, the list is the same.
    EXPECT_EQ(ParseDialogSenderActions(JoinDialogSenderActions(list)), list) << c.typed.toStdString();
  }
}

// kSenderActionLimit is 100. A new name beyond it returns Full and changes nothing, while
// re-registering one of the hundred still succeeds.
TEST(SettingFormLogic, RegisterAddsNoHundredAndFirstName) {
  QString text;
  for (int i = 0; i < kSenderActionLimit; ++i) text += QStringLiteral("s%1:00000000||").arg(i);
  SenderActionList list = ParseDialogSenderActions(text);
  ASSERT_EQ(list.count(), 100);
  const SenderActionList before = list;
  EXPECT_EQ(registerSenderAction(list, "one more", {true}), RegisterResult::Full);
  EXPECT_EQ(list, before);
  // Changing an existing name is still allowed.
  EXPECT_EQ(registerSenderAction(list, "s7", {true}), RegisterResult::Registered);
  EXPECT_EQ(list.entries[7], (SenderAction{"s7", "10000000"}));
}

// Delete removes every entry with the trimmed name and returns false for a blank name.
TEST(SettingFormLogic, DeleteDropsEveryEntryOfThatName) {
  SenderActionList list = ParseDialogSenderActions("a:10000000||b:01000000||a:00100000");
  EXPECT_TRUE(deleteSenderAction(list, " a "));
  EXPECT_EQ(list.entries, (std::vector<SenderAction>{{"b", "01000000"}}));
  EXPECT_FALSE(deleteSenderAction(list, "   "));
  EXPECT_EQ(list.count(), 1);
}

// borderFromText reads the leading number and rounds half to even (12.5 to 12, 13.5 to 14). It
// clamps to the int32 range and gives 0 for text without a number. birthdayFromText takes y/m/d
// with or without zero padding; an impossible date such as 2023/2/29 or unreadable text falls back
// to 2001/1/1.
TEST(SettingFormLogic, TypedNumbersAndDatesFallBack) {
  struct Border {
    QString typed;
    int32_t want;
  };
  for (const Border& c : std::vector<Border>{{"2500", 2500},
                                             {"abc", 0},
                                             {"", 0},
                                             {"12.5", 12},
                                             {"13.5", 14},
                                             {"  77 bytes", 77},
                                             {"-5", -5},
                                             {"1e12", std::numeric_limits<int32_t>::max()},
                                             {"-1e12", std::numeric_limits<int32_t>::min()}}) {
    EXPECT_EQ(borderFromText(c.typed), c.want) << c.typed.toStdString();
  }
  struct Birthday {
    QString typed;
    QDate want;
  };
  for (const Birthday& c : std::vector<Birthday>{{"1985/7/3", QDate(1985, 7, 3)},
                                                 {" 1985/07/03 ", QDate(1985, 7, 3)},
                                                 {"2023/2/29", QDate(2001, 1, 1)},
                                                 {"あした", QDate(2001, 1, 1)},
                                                 {"", QDate(2001, 1, 1)}}) {
    EXPECT_EQ(birthdayFromText(c.typed), c.want) << c.typed.toStdString();
  }
}

// Talk mode wraps modulo 3 (4 to 1, 5 to 2, 3 to 0, -1 to 2) and is written back into the record.
// Surface buffers outside 1..3 become 1. Boost values are clamped to 0..32 (40 to 32, -5 to 0).
TEST(SettingFormLogic, RecordShownWithOutOfRangeValuesBroughtIntoRange) {
  struct Case {
    int16_t talkmode, surfaceBufferId, boostIn, boostOut;
    int wantTalkmode, wantBuffer, wantIn, wantOut;
  };
  for (const Case& c : std::vector<Case>{{0, 1, 24, 16, 0, 1, 24, 16},
                                         {4, 2, 40, -5, 1, 2, 32, 0},
                                         {-1, 3, 32, 32, 2, 3, 32, 32},
                                         {5, 7, 10, 20, 2, 1, 10, 20},
                                         {3, -3, 0, 0, 0, 1, 0, 0}}) {
    SettingsRecord r;
    r.Talkmode = c.talkmode;
    r.SurfaceBufferID = c.surfaceBufferId;
    r.OverBoostIn = c.boostIn;
    r.OverBoostOut = c.boostOut;
    const ControlValues v = controlValuesFor(r);
    EXPECT_EQ(v.talkmode, c.wantTalkmode) << c.talkmode;
    EXPECT_EQ(r.Talkmode, c.wantTalkmode) << "the working copy keeps the talk mode it shows";
    EXPECT_EQ(v.surfaceBuffer, c.wantBuffer) << c.surfaceBufferId;
    EXPECT_EQ(v.overBoost, (std::array<int, 2>{c.wantIn, c.wantOut}));
  }
}

// Every field survives record, controls, record unchanged, including ones the dialog never shows,
// such as GhostSettingFile. Hidden cursor disables blink, other FMO enables keep-normal, and
// layout on enables its options.
TEST(SettingFormLogic, RecordSurvivesTheControlsUnchanged) {
  SettingsRecord r = mdlSettings::SettingsDefaults();
  r.UseOtherFMO = true;
  r.OtherFMOName = "Other";
  r.NoUseActiveDesign = false;
  r.ShowCur = false;
  r.UserBirthday = QDate(1977, 12, 31);
  r.Talkmode = 1;
  r.SurfaceBufferID = 3;
  r.GhostSettingFile = "/not/shown/ghost.txt";
  r.SenderActions = "x:10000000||";
  // A copy is passed because controlValuesFor may normalise it, and recordFrom starts from it so
  // unshown fields carry over.
  SettingsRecord working = r;
  const ControlValues v = controlValuesFor(working);
  EXPECT_FALSE(v.blinkEnabled);
  EXPECT_TRUE(v.keepNomalFmoEnabled);
  EXPECT_TRUE(v.activeDesignOptionsEnabled);
  EXPECT_EQ(v.birthday, "1977/12/31");
  EXPECT_EQ(recordFrom(v, ParseDialogSenderActions(r.SenderActions), working), r);
}

// While system colours are on, a ticked or grey shadow box shows grey and a clear one stays clear.
// With them off, grey turns back to ticked.
TEST(SettingFormLogic, DropShadowGreyWhileSystemColoursAreUsed) {
  struct Case {
    Qt::CheckState shadow, osColor, want;
  };
  for (const Case& c : std::vector<Case>{{Qt::Checked, Qt::Checked, Qt::PartiallyChecked},
                                         {Qt::PartiallyChecked, Qt::Checked, Qt::PartiallyChecked},
                                         {Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked},
                                         {Qt::Unchecked, Qt::Checked, Qt::Unchecked},
                                         {Qt::Checked, Qt::Unchecked, Qt::Checked}}) {
    EXPECT_EQ(dropShadowFor(c.shadow, c.osColor), c.want) << c.shadow << " " << c.osColor;
  }
  // A default record with only UseOSColor set shows the shadow box grey.
  SettingsRecord r;
  r.UseOSColor = true;
  EXPECT_EQ(controlValuesFor(r).checks.value("chkShowDropShadow"), Qt::PartiallyChecked);
  // Grey still means on.
  EXPECT_TRUE(recordFrom(controlValuesFor(r), {}, r).ShowDropShadow);
}

// The in caption pads with a full-width space so both captions line up; both show the value over
// 32.
TEST(SettingFormLogic, LabelTexts) {
  EXPECT_EQ(overBoostCaption(0, 24), "ブースト・イン　( 24 / 32 )");
  EXPECT_EQ(overBoostCaption(1, 16), "ブースト・アウト( 16 / 32 )");
  EXPECT_EQ(overBoostCaption(1, 0), "ブースト・アウト( 0 / 32 )");
  EXPECT_EQ(playCountCaption(1234), "再生したSSTP数： 1234.");
  EXPECT_TRUE(infoText().startsWith("\n Pelorin " + mdlSSTP::VersionText() + "\n"));
}

// --- the dialog ------------------------------------------------------------------------------

class SettingDialog : public sstp_testing::SstpFixture {
 protected:
  void SetUp() override {
    SstpFixture::SetUp();
    // Loads the table from current settings, so Cancel can be checked against it.
    mdlSSTP::LoadSenderActions(mdlSettings::GetSettings().SenderActions);
  }
  void TearDown() override {
    form.reset();
    SstpFixture::TearDown();
  }

  // Read-modify-write of the live settings, used to set up state before the dialog opens.
  void apply(const std::function<void(SettingsRecord&)>& change) {
    SettingsRecord r = mdlSettings::GetSettings();
    change(r);
    mdlSettings::ApplySettings(r);
  }

  // Creates the dialog once and only shows it on later calls, so a hidden dialog keeps its state.
  // Warnings are stored as "title:text".
  frmSetting& open() {
    if (!form) {
      form = std::make_unique<frmSetting>(Hooks{
          [this] { return playCount; }, [this](int16_t t) { talkmodes.push_back(t); },
          [this](const QString& text, const QString& title) { warnings.push_back(title + ":" + text); }});
    }
    form->show();
    return *form;
  }

  // Clicks a check box or option button on its indicator, as the user does.
  static void click(QAbstractButton* b) {
    // Reports the button by object name when it is hidden, where a click would not reach it.
    ASSERT_TRUE(b->isVisible()) << b->objectName().toStdString();
    // Half the indicator width plus two pixels lands on the box itself rather than its caption.
    const int x = b->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 2;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(x, b->height() / 2));
  }
  static void press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  static void type(QLineEdit* edit, const QString& text) {
    // Select-all then Backspace empties the field before typing.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Key names exist for ASCII alone; other characters arrive as the text of a key event.
    for (const QChar c : text) {
      if (c.unicode() < 0x80)
        QTest::keyClick(edit, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  QStringList listLines() const {
    QStringList out;
    for (int i = 0; i < form->listSenderAct->count(); ++i) out << form->listSenderAct->item(i)->text();
    return out;
  }
  void clickListLine(int row) {
    QListWidget* list = form->listSenderAct;
    // Item views take mouse input on their viewport, at the centre of the row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  int shownPage() const {
    // Exactly one of the four pages may be visible, and its page option must be checked.
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
      if (form->picSet[i]->isVisible()) {
        EXPECT_EQ(shown, -1) << "two pages visible";
        shown = i;
      }
    }
    EXPECT_TRUE(form->optSet[shown]->isChecked());
    return shown;
  }

  std::unique_ptr<frmSetting> form;
  int32_t playCount = 0;
  std::vector<int16_t> talkmodes;
  QStringList warnings;
};

TEST_F(SettingDialog, OpensWithItsCaptionsAndEveryOptionBox) {
  frmSetting& f = open();
  EXPECT_EQ(f.windowTitle(), "Pelorin／設定");
  EXPECT_EQ(f.cmdOK->text(), "OK");
  EXPECT_EQ(f.cmdCancel->text(), "キャンセル");
  EXPECT_EQ(f.cmdApply->text(), "適用");
  const QStringList pages{"各種スイッチ", "FMO・起動設定", "センダーアクト", "システム・情報"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.optSet[i]->text(), pages[i]);
  // Every CheckOption names a check box that exists and has both a caption and a tooltip.
  for (const CheckOption& c : checkOptions()) {
    auto* box = f.findChild<QCheckBox*>(QString::fromLatin1(c.name));
    ASSERT_NE(box, nullptr) << c.name;
    EXPECT_FALSE(box->text().isEmpty()) << c.name;
    EXPECT_FALSE(box->toolTip().isEmpty()) << c.name;
  }
  // Minimum size is given in twips and converted through the platform's twips per pixel.
  EXPECT_GE(f.width(), 7200 / platform::twipsPerPixelX());
  EXPECT_GE(f.height(), 5760 / platform::twipsPerPixelY());
  EXPECT_EQ(f.lblOverBoost[0]->text(), "ブースト・イン　( 24 / 32 )");
  EXPECT_EQ(f.lblOverBoost[1]->text(), "ブースト・アウト( 16 / 32 )");
  EXPECT_TRUE(f.txtInfo->toPlainText().contains(" Pelorin " + mdlSSTP::VersionText()));
}

// Without expert mode the page selector is hidden and only page 3 is shown, through Apply, OK and
// reopening. Ticking expert mode and applying shows the selector at once.
TEST_F(SettingDialog, WithoutExpertModeOnlyTheUserPageCanBeSeen) {
  frmSetting& f = open();
  EXPECT_FALSE(f.picConsole->isVisible());
  EXPECT_EQ(shownPage(), 3);
  press(f.cmdApply);
  EXPECT_FALSE(f.picConsole->isVisible());
  EXPECT_EQ(shownPage(), 3);
  press(f.cmdOK);
  EXPECT_FALSE(f.isVisible());
  open();
  EXPECT_EQ(shownPage(), 3);

  // Switching expert mode on opens the other pages at once.
  click(f.chkExpertMode);
  press(f.cmdApply);
  EXPECT_TRUE(f.picConsole->isVisible());
  EXPECT_TRUE(mdlSettings::GetSettings().ExpertMode);
}

// With expert mode the dialog opens on page 0; Apply moves to page 3, and after OK the next
// opening starts on page 0 again.
TEST_F(SettingDialog, ExpertModeOkLeavesTheSwitchPageForTheNextOpening) {
  apply([](SettingsRecord& r) { r.ExpertMode = true; });
  frmSetting& f = open();
  EXPECT_TRUE(f.picConsole->isVisible());
  EXPECT_EQ(shownPage(), 0);
  press(f.optSet[2]);
  EXPECT_EQ(shownPage(), 2);
  press(f.cmdApply);
  EXPECT_EQ(shownPage(), 3);
  press(f.optSet[1]);
  press(f.cmdOK);
  EXPECT_FALSE(f.isVisible());
  open();
  EXPECT_EQ(shownPage(), 0);
}

// Changes spread over all four pages are applied together. optST_Where[2] becomes Talkmode 2,
// reported once through the hook. optSufbuf[3] becomes SurfaceBufferID 3, the FMO name is trimmed,
// and the new sender action is appended after the defaults.
TEST_F(SettingDialog, AppliedChangesReachTheRecordTheQueueAndTheFile) {
  apply([](SettingsRecord& r) { r.ExpertMode = true; });
  frmSetting& f = open();
  click(f.chkShowAsChar);
  click(f.chkUseSequentialSplite);
  press(f.optSet[1]);
  click(f.optUseOtherFMO[1]);
  type(f.txtOtherFMOName, "  OtherBlock ");
  click(f.optSufbuf[3]);
  press(f.optSet[2]);
  type(f.txtSenderAct, "TestSender");
  click(f.chkSenderAct[0]);
  press(f.cmdSAadd);
  press(f.optSet[3]);
  type(f.txtST_Username, "太郎");
  type(f.txtBirthDay, "1985/7/3");
  click(f.optST_Where[2]);
  press(f.cmdApply);

  const SettingsRecord s = mdlSettings::GetSettings();
  EXPECT_TRUE(s.ShowAsChar);
  EXPECT_FALSE(s.UseSequentialSplite);
  EXPECT_TRUE(s.UseOtherFMO);
  EXPECT_EQ(s.OtherFMOName, "OtherBlock");
  EXPECT_EQ(s.SurfaceBufferID, 3);
  EXPECT_EQ(s.Username, "太郎");
  EXPECT_EQ(s.UserBirthday, QDate(1985, 7, 3));
  EXPECT_EQ(s.Talkmode, 2);
  EXPECT_EQ(s.SenderActions, QString::fromUtf16(mdlSettings::kDefaultSenderActions) + "||TestSender:10000000||");
  EXPECT_EQ(talkmodes, std::vector<int16_t>{2});
  // The stored date is shown again zero-padded.
  EXPECT_EQ(f.txtBirthDay->text(), "1985/07/03");

  // The next request from that sender is played first.
  EXPECT_EQ(mdlSSTP::DoScriptRequest(sstp_testing::request(
                {"SEND SSTP/1.4", "Sender: a TestSender tool", "Script: \\h\\s[0]hello\\e", "Charset: UTF-8"})),
            "SSTP/1.4 200 OK\r\n");
  EXPECT_EQ(queue.TimeCriticalSlot().Script, "\\h\\s[0]hello\\e");
  EXPECT_EQ(queue.GetQueueCount(), 0);

  // The saved file has CRLF lines and quoted strings.
  testing_support::TempHome home;
  ASSERT_TRUE(mdlSettings::SaveSettings(home.file("pl-set.ini"), mdlSettings::WindowDefaults()));
  const QString file = home.read("pl-set.ini");
  for (const QString& line : {QStringLiteral("ShowAsChar=1"), QStringLiteral("UseSequentialSplite=0"),
                              QStringLiteral("Username=\"太郎\""), QStringLiteral("UserBirthday=\"1985/07/03\""),
                              QStringLiteral("Talkmode=2"), QStringLiteral("OtherFMOName=\"OtherBlock\""),
                              QStringLiteral("SurfaceBufferID=3"),
                              QStringLiteral("SenderActions=\"【確認】:10000000||SexyFont:11100000||Melodane:"
                                             "11001000||TestSender:10000000||\"")}) {
    EXPECT_TRUE(file.contains("\r\n" + line + "\r\n")) << line.toStdString();
  }
}

// Cancel leaves settings, the SSTP table and the talk mode hook untouched, and reopening discards
// every edit, including sender-action list changes. Escape does the same.
TEST_F(SettingDialog, CancelLeavesEverythingAsItWas) {
  apply([](SettingsRecord& r) { r.ExpertMode = true; });
  const SettingsRecord before = mdlSettings::GetSettings();
  const std::vector<SenderAction> table = mdlSSTP::SenderActionTable();
  frmSetting& f = open();
  const QStringList lines = listLines();
  click(f.chkShowAsChar);
  click(f.chkShowCur);
  type(f.txtBorderActiveDesignOnLongSSTP, "5");
  press(f.optSet[2]);
  type(f.txtSenderAct, "Another");
  press(f.cmdSAadd);
  type(f.txtSenderAct, "SexyFont");
  press(f.cmdSAdel);
  ASSERT_NE(listLines(), lines);
  press(f.optSet[3]);
  type(f.txtST_Username, "changed");
  press(f.cmdCancel);

  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(mdlSettings::GetSettings(), before);
  EXPECT_EQ(mdlSSTP::SenderActionTable(), table);
  EXPECT_TRUE(talkmodes.empty());
  open();
  EXPECT_EQ(listLines(), lines);
  EXPECT_FALSE(f.chkShowAsChar->isChecked());
  EXPECT_TRUE(f.chkShowCur->isChecked());
  EXPECT_TRUE(f.chkBrink->isEnabled());
  EXPECT_EQ(f.txtBorderActiveDesignOnLongSSTP->text(), "1000");
  EXPECT_EQ(f.txtST_Username->text(), before.Username);

  // Escape cancels as well.
  type(f.txtST_Username, "again");
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.txtST_Username->text(), before.Username);
}

// Unreadable border and birthday fall back to 0 and 2001/01/01, and the fields are rewritten with
// what was stored.
TEST_F(SettingDialog, InvalidEntriesGetTheirFallbacks) {
  apply([](SettingsRecord& r) {
    r.ExpertMode = true;
    r.NoUseActiveDesign = false;
  });
  frmSetting& f = open();
  type(f.txtBorderActiveDesignOnLongSSTP, "abc");
  type(f.txtBirthDay, "そのうち");
  press(f.cmdApply);
  SettingsRecord s = mdlSettings::GetSettings();
  EXPECT_EQ(s.BorderActiveDesignOnLongSSTP, 0);
  EXPECT_EQ(s.UserBirthday, QDate(2001, 1, 1));
  EXPECT_EQ(f.txtBorderActiveDesignOnLongSSTP->text(), "0");
  EXPECT_EQ(f.txtBirthDay->text(), "2001/01/01");

  // A negative size turns the long-script option off, and the dialog shows what was stored.
  ASSERT_TRUE(f.chkUseActiveDesignOnLongSSTP->isChecked());
  press(f.optSet[0]);
  type(f.txtBorderActiveDesignOnLongSSTP, "-300");
  press(f.cmdApply);
  s = mdlSettings::GetSettings();
  EXPECT_EQ(s.BorderActiveDesignOnLongSSTP, 0);
  EXPECT_FALSE(s.UseActiveDesignOnLongSSTP);
  EXPECT_EQ(f.txtBorderActiveDesignOnLongSSTP->text(), "0");
  EXPECT_FALSE(f.chkUseActiveDesignOnLongSSTP->isChecked());

  // A name typed with a line break stays one line of the settings file.
  press(f.optSet[3]);
  // setText is used because typed keys cannot carry a line break into a line edit.
  f.txtST_Username->setText(QStringLiteral("two\r\nlines"));
  press(f.cmdApply);
  EXPECT_EQ(mdlSettings::GetSettings().Username, "twolines");
}

// Ticking system colours greys the shadow box, which still stores ShowDropShadow true. Clicking a
// grey box clears it, clicking again greys it, and dropping system colours turns grey into ticked.
TEST_F(SettingDialog, DropShadowTurnsGreyWhileSystemColoursAreUsed) {
  apply([](SettingsRecord& r) { r.ExpertMode = true; });
  frmSetting& f = open();
  ASSERT_EQ(f.chkShowDropShadow->checkState(), Qt::Checked);
  press(f.optSet[1]);
  click(f.chkUseOSColor);
  EXPECT_EQ(f.chkShowDropShadow->checkState(), Qt::PartiallyChecked);
  press(f.cmdApply);
  EXPECT_TRUE(mdlSettings::GetSettings().ShowDropShadow);
  EXPECT_TRUE(mdlSettings::GetSettings().UseOSColor);
  EXPECT_EQ(f.chkShowDropShadow->checkState(), Qt::PartiallyChecked);

  press(f.optSet[0]);
  click(f.chkShowDropShadow);
  EXPECT_EQ(f.chkShowDropShadow->checkState(), Qt::Unchecked);
  click(f.chkShowDropShadow);
  EXPECT_EQ(f.chkShowDropShadow->checkState(), Qt::PartiallyChecked);
  press(f.optSet[1]);
  click(f.chkUseOSColor);
  EXPECT_EQ(f.chkShowDropShadow->checkState(), Qt::Checked);
  press(f.cmdApply);
  EXPECT_TRUE(mdlSettings::GetSettings().ShowDropShadow);
  EXPECT_FALSE(mdlSettings::GetSettings().UseOSColor);
}

// The layout box stores the inverse in NoUseActiveDesign. Unticking it greys the dependent boxes
// but keeps their ticks, and those values are still stored.
TEST_F(SettingDialog, LargeLayoutBoxGreysItsDependentBoxesKeepingTheirValues) {
  apply([](SettingsRecord& r) { r.ExpertMode = true; });
  frmSetting& f = open();
  ASSERT_FALSE(f.chkUseActiveDesign->isChecked());
  EXPECT_FALSE(f.chkUseActiveDesignOnAA->isEnabled());
  EXPECT_FALSE(f.txtBorderActiveDesignOnLongSSTP->isEnabled());
  click(f.chkUseActiveDesign);
  EXPECT_TRUE(f.chkUseActiveDesignOnAA->isEnabled());
  EXPECT_TRUE(f.chkUseActiveDesignOnLongSSTP->isEnabled());
  EXPECT_TRUE(f.txtBorderActiveDesignOnLongSSTP->isEnabled());
  press(f.cmdApply);
  EXPECT_FALSE(mdlSettings::GetSettings().NoUseActiveDesign);

  press(f.optSet[0]);
  click(f.chkUseActiveDesign);
  EXPECT_FALSE(f.chkUseActiveDesignOnAA->isEnabled());
  EXPECT_FALSE(f.chkUseActiveDesignOnLongSSTP->isEnabled());
  EXPECT_TRUE(f.chkUseActiveDesignOnAA->isChecked());
  press(f.cmdApply);
  const SettingsRecord s = mdlSettings::GetSettings();
  EXPECT_TRUE(s.NoUseActiveDesign);
  EXPECT_TRUE(s.UseActiveDesignOnAA);
  EXPECT_TRUE(s.UseActiveDesignOnLongSSTP);
}

// Showing the cursor enables blink; choosing the other FMO enables keep-normal, and the default
// choice disables it again.
TEST_F(SettingDialog, CursorAndFmoChoiceEnableTheirDependentBoxes) {
  apply([](SettingsRecord& r) { r.ExpertMode = true; });
  frmSetting& f = open();
  EXPECT_TRUE(f.chkBrink->isEnabled());
  click(f.chkShowCur);
  EXPECT_FALSE(f.chkBrink->isEnabled());
  click(f.chkShowCur);
  EXPECT_TRUE(f.chkBrink->isEnabled());

  press(f.optSet[1]);
  EXPECT_TRUE(f.optUseOtherFMO[0]->isChecked());
  EXPECT_FALSE(f.chkKeepNomalFMO->isEnabled());
  click(f.optUseOtherFMO[1]);
  EXPECT_TRUE(f.chkKeepNomalFMO->isEnabled());
  click(f.optUseOtherFMO[0]);
  EXPECT_FALSE(f.chkKeepNomalFMO->isEnabled());
}

TEST_F(SettingDialog, OutSliderAboveInPushesTheInSlider) {
  apply([](SettingsRecord& r) { r.ExpertMode = true; });
  frmSetting& f = open();
  // Fourteen steps take the out slider from 16 to 30, pushing the in slider up from 24 to match.
  // Dropping in to 0 with Home leaves out at 30.
  for (int i = 0; i < 14; ++i) QTest::keyClick(f.hscOverBoost[1], Qt::Key_Right);
  EXPECT_EQ(f.hscOverBoost[1]->value(), 30);
  EXPECT_EQ(f.hscOverBoost[0]->value(), 30);
  EXPECT_EQ(f.lblOverBoost[0]->text(), "ブースト・イン　( 30 / 32 )");
  EXPECT_EQ(f.lblOverBoost[1]->text(), "ブースト・アウト( 30 / 32 )");
  QTest::keyClick(f.hscOverBoost[0], Qt::Key_Home);
  EXPECT_EQ(f.hscOverBoost[0]->value(), 0);
  EXPECT_EQ(f.hscOverBoost[1]->value(), 30);
  press(f.cmdApply);
  EXPECT_EQ(mdlSettings::GetSettings().OverBoostIn, 0);
  EXPECT_EQ(mdlSettings::GetSettings().OverBoostOut, 30);

  // Stored values are shown as they are, even with the in value below the out value.
  f.close();
  apply([](SettingsRecord& r) {
    r.OverBoostIn = 10;
    r.OverBoostOut = 20;
  });
  open();
  EXPECT_EQ(f.hscOverBoost[0]->value(), 10);
  EXPECT_EQ(f.hscOverBoost[1]->value(), 20);
}

// "abc:10000" lists with its padded flags. Clicking row 1 shows the first dup as 01000000, and
// toggling boxes 1 and 2 gives 00100000. Registering "dup" writes that to the last dup only, then
// clears the name and boxes.
TEST_F(SettingDialog, SenderActionsAreEditedInTheList) {
  apply([](SettingsRecord& r) {
    r.ExpertMode = true;
    r.SenderActions = "abc:10000||dup:10000000||dup:01000000";
  });
  frmSetting& f = open();
  press(f.optSet[2]);
  EXPECT_EQ(listLines(), (QStringList{"abc", "dup", "dup"}));
  clickListLine(0);
  EXPECT_EQ(f.txtSenderAct->text(), "abc");
  EXPECT_TRUE(f.chkSenderAct[0]->isChecked());
  for (int k = 1; k < kSenderActBoxes; ++k) EXPECT_FALSE(f.chkSenderAct[k]->isChecked()) << k;
  clickListLine(1);
  EXPECT_FALSE(f.chkSenderAct[0]->isChecked());
  EXPECT_TRUE(f.chkSenderAct[1]->isChecked());

  type(f.txtSenderAct, "dup");
  click(f.chkSenderAct[1]);
  click(f.chkSenderAct[2]);
  press(f.cmdSAadd);
  EXPECT_EQ(listLines(), (QStringList{"abc", "dup", "dup"}));
  EXPECT_TRUE(f.txtSenderAct->text().isEmpty());
  EXPECT_FALSE(f.chkSenderAct[2]->isChecked());
  EXPECT_EQ(f.DialogSenderActions().entries[1].Flags, "10000000");
  EXPECT_EQ(f.DialogSenderActions().entries[2].Flags, "00100000");

  // An empty name is listed but never written.
  press(f.cmdSAadd);
  EXPECT_EQ(listLines(), (QStringList{"abc", "dup", "dup", ""}));
  press(f.cmdApply);
  EXPECT_EQ(mdlSettings::GetSettings().SenderActions, "abc:10000000||dup:10000000||dup:00100000||");
  EXPECT_EQ(mdlSSTP::SenderActionCount(), 3);

  press(f.optSet[2]);
  EXPECT_EQ(listLines(), (QStringList{"abc", "dup", "dup"}));
  // Delete removes both dup rows but leaves the typed name in the field.
  type(f.txtSenderAct, "dup");
  press(f.cmdSAdel);
  EXPECT_EQ(listLines(), (QStringList{"abc"}));
  EXPECT_EQ(f.txtSenderAct->text(), "dup");
}

// At the limit, adding raises one warning through the hook, the list stays at 100, and the typed
// name is kept for another try.
TEST_F(SettingDialog, HundredSenderActionsAreTheLimit) {
  QString text;
  for (int i = 0; i < kSenderActionLimit; ++i) text += QStringLiteral("s%1:00000000||").arg(i);
  apply([&](SettingsRecord& r) {
    r.ExpertMode = true;
    r.SenderActions = text;
  });
  frmSetting& f = open();
  press(f.optSet[2]);
  type(f.txtSenderAct, "one more");
  press(f.cmdSAadd);
  EXPECT_EQ(warnings, QStringList{"Pelorin:センダーアクトは100個までしか登録できません"});
  EXPECT_EQ(f.listSenderAct->count(), 100);
  EXPECT_EQ(f.txtSenderAct->text(), "one more");
}

// The label reads the count from the hook. The one-second timer runs while the dialog is loaded,
// even when hidden, and stops on close. Timer_Timer is called directly instead of waiting.
TEST_F(SettingDialog, PlayCountIsShownWhileLoaded) {
  frmSetting& f = open();
  EXPECT_EQ(f.lblSSTPCnt->text(), "再生したSSTP数： 0.");
  EXPECT_EQ(f.Timer->interval(), 1000);
  EXPECT_TRUE(f.Timer->isActive());
  playCount = 1234;
  f.Timer_Timer();
  EXPECT_EQ(f.lblSSTPCnt->text(), "再生したSSTP数： 1234.");
  f.hide();
  EXPECT_TRUE(f.Timer->isActive());
  f.close();
  EXPECT_FALSE(f.Timer->isActive());
}

// OK only hides the dialog, so its working copy ignores outside changes until close unloads it.
TEST_F(SettingDialog, HiddenDialogKeepsItsWorkingCopyUntilClosedByItsFrame) {
  frmSetting& f = open();
  press(f.cmdOK);
  apply([](SettingsRecord& r) { r.Username = "別の名前"; });
  open();
  EXPECT_EQ(f.txtST_Username->text(), "ユーザーさん");
  f.close();
  EXPECT_FALSE(f.Loaded());
  open();
  EXPECT_EQ(f.txtST_Username->text(), "別の名前");
}

// Each page is grabbed after processEvents lets layout settle. The dialog is then destroyed and
// reopened without expert mode for the user-only view.
TEST_F(SettingDialog, Screenshots) {
  apply([](SettingsRecord& r) {
    r.ExpertMode = true;
    r.UseOverBoost = true;
    r.NoUseActiveDesign = false;
    r.UseOSColor = true;
  });
  playCount = 1234;
  frmSetting& f = open();
  f.Timer_Timer();
  for (int i = 0; i < 4; ++i) {
    f.ShowPage(i);
    if (i == 2) f.listSenderAct->setCurrentRow(1);
    QApplication::processEvents();
    ASSERT_TRUE(f.grab().save(testing_support::outputPath(QStringLiteral("frm_setting_page%1.png").arg(i))));
  }
  f.close();
  form.reset();
  apply([](SettingsRecord& r) { r.ExpertMode = false; });
  frmSetting& user = open();
  QApplication::processEvents();
  ASSERT_TRUE(user.grab().save(testing_support::outputPath(QStringLiteral("frm_setting_user.png"))));
}

}  // namespace
