/*
 * Converts between the settings record and the values the dialog's controls show, and edits the
 * sender-action list that the record stores as one "||"-joined text. controlValuesFor and
 * recordFrom both walk the checkOptions table, so one table entry keeps a checkbox and its record
 * field in step in both directions. Sender actions travel as a SenderActionList of name-plus-flags
 * entries. ParseDialogSenderActions and JoinDialogSenderActions convert that list to and from the
 * text. registerSenderAction and deleteSenderAction change the list in place, and the rest are
 * small format and range helpers.
 */
#include "setting_form_logic.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/mdl_func.h"
#include "shared/text.h"

namespace settingForm {
namespace {

using mdlSettings::SettingsRecord;

// Ends every joined sender-action entry, and is stripped from typed names so that a name cannot
// split an entry in two.
const QString kSeparator = QStringLiteral("||");

QString withoutLineBreaks(QString s) {
  s.remove(QLatin1Char('\r'));
  s.remove(QLatin1Char('\n'));
  return s;
}

// Single-line texts of the dialog: a line break would split the settings file's line.
QString fieldText(const QString& s) { return text::trimBlanks(withoutLineBreaks(s)); }

Qt::CheckState stateOf(bool on) { return on ? Qt::Checked : Qt::Unchecked; }

}  // namespace

// A piece of six characters or fewer is skipped, which drops the empty piece after the final "||".
// A colon six from the end means five flag characters, padded with "000" to eight: "foo:10100"
// gives name "foo", flags "10100000". A colon nine from the end means eight flag characters. Any
// other piece is dropped.
SenderActionList ParseDialogSenderActions(const QString& text) {
  SenderActionList list;
  for (const QString& piece : text.split(kSeparator)) {
    const qsizetype n = piece.size();
    if (n <= 6) continue;
    if (piece[n - 6] == QLatin1Char(':')) {
      list.entries.push_back({text::trimBlanks(QStringView(piece).left(n - 6)), piece.right(5) + QStringLiteral("000")});
    } else if (n >= 9 && piece[n - 9] == QLatin1Char(':')) {
      list.entries.push_back({text::trimBlanks(QStringView(piece).left(n - 9)), piece.right(8)});
    }
  }
  return list;
}

// Entries with an empty name are left out, which is how deletion takes effect. Each kept entry is
// followed by the separator, so non-empty output ends with "||".
QString JoinDialogSenderActions(const SenderActionList& list) {
  QString out;
  for (const mdlSSTP::SenderAction& e : list.entries) {
    if (e.Name.isEmpty()) continue;
    out += e.Name + QLatin1Char(':') + e.Flags + kSeparator;
  }
  return out;
}

// Searches from the back, so when a name occurs twice the later entry is returned.
std::optional<mdlSSTP::SenderAction> senderActionFor(const SenderActionList& list, const QString& line) {
  const QString name = text::trimBlanks(line);
  for (auto it = list.entries.rbegin(); it != list.entries.rend(); ++it) {
    if (it->Name == name) return *it;
  }
  return std::nullopt;
}

// Box k is on when flags has a character at k that is not '0'. Flags shorter than kSenderActBoxes
// leave the remaining boxes off.
FlagBoxes flagBoxesOf(const QString& flags) {
  FlagBoxes boxes{};
  for (int k = 0; k < kSenderActBoxes; ++k) boxes[k] = k < flags.size() && flags[k] != QLatin1Char('0');
  return boxes;
}

// Removes line breaks, double quotes, commas and the separator before trimming, so the cleaned
// name can hold none of them.
QString senderActNameFrom(const QString& typed) {
  QString name = withoutLineBreaks(typed);
  name.remove(QLatin1Char('"'));
  name.remove(QLatin1Char(','));
  name.remove(kSeparator);
  return text::trimBlanks(name);
}

// The loop keeps the last entry with the same name, and only that one is overwritten. A new name
// is appended only while the count is below kSenderActionLimit. Otherwise Full is returned and the
// list is unchanged. The flags are one '1' or '0' per box plus a trailing '0'. A name that cleans
// to empty is stored, but a later join drops it.
RegisterResult registerSenderAction(SenderActionList& list, const QString& typed, const FlagBoxes& boxes) {
  const QString name = senderActNameFrom(typed);
  auto target = list.entries.end();
  for (auto it = list.entries.begin(); it != list.entries.end(); ++it) {
    if (it->Name == name) target = it;
  }
  if (target == list.entries.end()) {
    if (list.count() >= kSenderActionLimit) return RegisterResult::Full;
    list.entries.push_back({});
    target = list.entries.end() - 1;
  }
  QString flags;
  for (bool on : boxes) flags += on ? QLatin1Char('1') : QLatin1Char('0');
  *target = {name, flags + QLatin1Char('0')};
  return RegisterResult::Registered;
}

// Every entry with the name has its name cleared, and the join-then-parse round trip removes them.
// The function returns true whenever the trimmed name is non-empty, even if nothing matched.
bool deleteSenderAction(SenderActionList& list, const QString& typed) {
  const QString name = text::trimBlanks(typed);
  if (name.isEmpty()) return false;
  for (mdlSSTP::SenderAction& e : list.entries) {
    if (e.Name == name) e.Name.clear();
  }
  list = ParseDialogSenderActions(JoinDialogSenderActions(list));
  return true;
}

// Built once on first call. The one entry marked true is inverse: "chkUseActiveDesign" shows the
// negation of NoUseActiveDesign.
const std::vector<CheckOption>& checkOptions() {
  static const std::vector<CheckOption> options{
      {"chkUseSequentialSplite", &SettingsRecord::UseSequentialSplite},
      {"chkUseOverBoost", &SettingsRecord::UseOverBoost},
      {"chkShowAsChar", &SettingsRecord::ShowAsChar},
      {"chkWaitOnSlow", &SettingsRecord::WaitOnSlow},
      {"chkShowCur", &SettingsRecord::ShowCur},
      {"chkBrink", &SettingsRecord::ShowCurBlink},
      {"chkShowLeftByte", &SettingsRecord::ShowLeftByte},
      {"chkShowDropShadow", &SettingsRecord::ShowDropShadow},
      {"chkShowMarkUnkownGhost", &SettingsRecord::ShowMarkUnkownGhost},
      {"chkShowMarkUnkownSurface", &SettingsRecord::ShowMarkUnkownSurface},
      {"chkShowSandStorm", &SettingsRecord::ShowSandStorm},
      {"chkFlashBeforeSSTP", &SettingsRecord::FlashBeforeSSTP},
      {"chkAnimeOnHide", &SettingsRecord::AnimeOnHide},
      {"chkClickToNext", &SettingsRecord::ClickToNext},
      {"chkHideViewOnUnhide", &SettingsRecord::HideViewOnUnhide},
      {"chkBreakAndQuiet", &SettingsRecord::BreakAndQuiet},
      {"chkAlwaysTimeCritical", &SettingsRecord::AlwaysTimeCritical},
      {"chkUseActiveDesign", &SettingsRecord::NoUseActiveDesign, true},
      {"chkUseActiveDesignOnAA", &SettingsRecord::UseActiveDesignOnAA},
      {"chkUseActiveDesignOnLongSSTP", &SettingsRecord::UseActiveDesignOnLongSSTP},
      {"chkKeepNomalFMO", &SettingsRecord::KeepNomalFMO},
      {"chkUnsetFMOOfExistingGhost", &SettingsRecord::UnsetFMOOfExistingGhost},
      {"chkAutoRefrashFMO", &SettingsRecord::AutoRefreshFMO},
      {"chkFMOonSSP", &SettingsRecord::RefreshFMOonSSP},
      {"chkWindowMode", &SettingsRecord::WindowMode},
      {"chkMakeSakuraMuteX", &SettingsRecord::MakeSakuraMuteX},
      {"chkUseSSTPBuffer", &SettingsRecord::UseSSTPBuffer},
      {"chkUseQuickBoot", &SettingsRecord::UseQuickBoot},
      {"chkUseOSColor", &SettingsRecord::UseOSColor},
      {"chkShowMenu_WLG", &SettingsRecord::ShowGhostLink},
      {"chkST_Ontime", &SettingsRecord::TalkOnTime},
      {"chkChangeDefaultSurface", &SettingsRecord::ChangeDefaultSurface},
      {"chkST_5min", &SettingsRecord::TalkCall5min},
      {"chkTaklBiorhythm", &SettingsRecord::TalkBiorhythm},
      {"chkExpertMode", &SettingsRecord::ExpertMode},
  };
  return options;
}

// With both boxes checked, the shadow box shows partially checked. A partial shadow with OS color
// off goes back to checked. Every other pair is returned unchanged.
Qt::CheckState dropShadowFor(Qt::CheckState shadow, Qt::CheckState osColor) {
  if (shadow == Qt::Checked && osColor == Qt::Checked) return Qt::PartiallyChecked;
  if (shadow == Qt::PartiallyChecked && osColor == Qt::Unchecked) return Qt::Checked;
  return shadow;
}

// Takes the record by reference because it normalizes Talkmode in place, so showing the working
// copy can change it. An inverse option is checked when the field differs from true:
// NoUseActiveDesign false gives Checked.
ControlValues controlValuesFor(SettingsRecord& working) {
  ControlValues v;
  for (const CheckOption& c : checkOptions()) {
    v.checks.insert(QString::fromLatin1(c.name), stateOf((working.*c.option) != c.inverse));
  }
  const QString shadow = QStringLiteral("chkShowDropShadow");
  v.checks[shadow] = dropShadowFor(v.checks[shadow], v.checks[QStringLiteral("chkUseOSColor")]);
  v.activeDesignOptionsEnabled = !working.NoUseActiveDesign;

  // A value from the file outside the sliders' range is shown at the nearest end.
  v.overBoost = {std::clamp<int>(working.OverBoostIn, 0, kOverBoostMax),
                 std::clamp<int>(working.OverBoostOut, 0, kOverBoostMax)};
  v.blinkEnabled = working.ShowCur;
  v.border = QString::number(working.BorderActiveDesignOnLongSSTP);
  v.otherFmo = working.UseOtherFMO;
  v.keepNomalFmoEnabled = working.UseOtherFMO;
  v.otherFmoName = working.OtherFMOName;
  v.surfaceBuffer = surfaceBufferButton(working.SurfaceBufferID);
  v.username = working.Username;
  v.birthday = birthdayText(working.UserBirthday);
  // Folds any stored mode into 0 to 2, and the control shows that folded value.
  working.Talkmode = static_cast<int16_t>(talkmodeButton(working.Talkmode));
  v.talkmode = working.Talkmode;
  return v;
}

// Starts from base, so record fields the dialog does not show pass through unchanged. A missing
// check name counts as unchecked. A partially checked drop-shadow box counts as on.
SettingsRecord recordFrom(const ControlValues& values, const SenderActionList& senderActions, SettingsRecord base) {
  SettingsRecord r = std::move(base);
  for (const CheckOption& c : checkOptions()) {
    const bool on = values.checks.value(QString::fromLatin1(c.name), Qt::Unchecked) != Qt::Unchecked;
    r.*c.option = on != c.inverse;
  }
  r.OverBoostIn = static_cast<int16_t>(values.overBoost[0]);
  r.OverBoostOut = static_cast<int16_t>(values.overBoost[1]);
  r.BorderActiveDesignOnLongSSTP = borderFromText(values.border);
  r.UseOtherFMO = values.otherFmo;
  r.OtherFMOName = fieldText(values.otherFmoName);
  r.Username = fieldText(values.username);
  r.SenderActions = JoinDialogSenderActions(senderActions);
  r.UserBirthday = birthdayFromText(values.birthday);
  // Any mode other than 1 or 2 is stored as 0, and any buffer other than 0, 2 or 3 as 1.
  r.Talkmode = static_cast<int16_t>(values.talkmode == 1 ? 1 : values.talkmode == 2 ? 2 : 0);
  r.SurfaceBufferID = static_cast<int16_t>(values.surfaceBuffer == 0 ? 0 : values.surfaceBuffer == 2 ? 2
                                                                          : values.surfaceBuffer == 3 ? 3
                                                                                                      : 1);
  return r;
}

// Rounds half to even, so a leading number of 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and values
// past the int32 range are clamped to its ends.
int32_t borderFromText(const QString& text) {
  const double v = text::roundHalfEven(text::leadingNumber(text));
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

QDate birthdayFromText(const QString& text) { return mdlFunc::ToDateOr(text::trimBlanks(text)); }

QString birthdayText(const QDate& date) { return text::trimBlanks(text::shortDate(date)); }

// Keeps the result in 0 to 2 even for negatives: -4 gives ((-1)+3)%3 = 2, and 5 gives 2.
int talkmodeButton(int talkmode) { return ((talkmode % 3) + 3) % 3; }

// 0, 2 and 3 are kept. Every other id, negatives included, maps to button 1.
int surfaceBufferButton(int surfaceBufferId) {
  return surfaceBufferId == 0 || surfaceBufferId == 2 || surfaceBufferId == 3 ? surfaceBufferId : 1;
}

// Index 0 gives the boost-in caption and any other index the boost-out one. Both show the value
// over kOverBoostMax.
QString overBoostCaption(int index, int value) {
  const QString head = index == 0 ? QStringLiteral(u"ブースト・イン　(") : QStringLiteral(u"ブースト・アウト(");
  return head + text::plainNumber(value) + QStringLiteral(" /") + text::plainNumber(kOverBoostMax) +
         QStringLiteral(" )");
}

QString playCountCaption(int32_t count) {
  return QStringLiteral(u"再生したSSTP数：") + text::plainNumber(count) + QLatin1Char('.');
}

// Each line starts with a newline and a space before the program version and then the Qt runtime
// version.
QString infoText() {
  return QStringLiteral("\n Pelorin ") + mdlSSTP::VersionText() + QStringLiteral("\n Qt ") +
         QString::fromLatin1(qVersion());
}

}  // namespace settingForm
