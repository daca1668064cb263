#pragma once
// What the settings dialog computes without drawing: the record shown as control values and
// read back, the sender-action list it edits, and the texts of its labels.
#include <QDate>
#include <QHash>
#include <QString>
#include <Qt>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pelorin/state/settings.h"
#include "pelorin/sstp/mdl_sstp.h"

namespace settingForm {

inline constexpr int kOverBoostMax = 32;
inline constexpr int kSenderActionLimit = 100;
inline constexpr int kSenderActBoxes = 7;

// --- sender actions ---------------------------------------------------------------------------

// The dialog's copy of the sender actions, in the order of the setting.
struct SenderActionList {
  std::vector<mdlSSTP::SenderAction> entries;
  int16_t count() const { return static_cast<int16_t>(entries.size()); }
  bool operator==(const SenderActionList&) const = default;
};

SenderActionList ParseDialogSenderActions(const QString& text);
// Entries with an empty name are left out; the text ends with "||" unless it is empty.
QString JoinDialogSenderActions(const SenderActionList& list);

using FlagBoxes = std::array<bool, kSenderActBoxes>;

// The last entry named exactly like the clicked line (trimmed); nothing when none is.
std::optional<mdlSSTP::SenderAction> senderActionFor(const SenderActionList& list, const QString& line);
// Box k is checked when flag digit k + 1 is anything but "0".
FlagBoxes flagBoxesOf(const QString& flags);
// The name "登録" stores for the typed text: without the characters that would break the
// setting's text (double quotes, commas, "||", line breaks), trimmed.
QString senderActNameFrom(const QString& typed);

enum class RegisterResult { Registered, Full };
// Changes the last entry of that name, or appends one while fewer than 100 exist.
RegisterResult registerSenderAction(SenderActionList& list, const QString& typed, const FlagBoxes& boxes);
// Drops every entry of that name; false (nothing changed) for an empty name.
bool deleteSenderAction(SenderActionList& list, const QString& typed);

// --- the record and the controls --------------------------------------------------------------

// A check box that shows one boolean of the record (inverted for "マテリアスタイルを使用する").
struct CheckOption {
  const char* name;
  bool mdlSettings::SettingsRecord::*option;
  bool inverse = false;
};
// Every such box, in the order they are set; "PLエキスパートモード" last.
const std::vector<CheckOption>& checkOptions();

// What the controls show: check states by control name, slider positions, texts, the chosen
// option buttons and which dependent controls can be used.
struct ControlValues {
  QHash<QString, Qt::CheckState> checks;
  std::array<int, 2> overBoost{24, 16};
  QString border;
  bool otherFmo = false;
  QString otherFmoName;
  int surfaceBuffer = 1;
  QString username;
  QString birthday;
  int talkmode = 0;
  bool blinkEnabled = true;
  bool activeDesignOptionsEnabled = true;
  bool keepNomalFmoEnabled = false;
};

// The working copy as controls; its Talkmode is brought into 0..2 on the way.
ControlValues controlValuesFor(mdlSettings::SettingsRecord& working);
// The controls read back over `base` (the fields no control shows keep their values).
mdlSettings::SettingsRecord recordFrom(const ControlValues& values, const SenderActionList& senderActions,
                                       mdlSettings::SettingsRecord base);

// The drop-shadow box after a click on it or on the system-colours box: grey while both are
// on, plainly checked again once the system colours are off.
Qt::CheckState dropShadowFor(Qt::CheckState shadow, Qt::CheckState osColor);

// A long-script size typed by the user: its leading number rounded (ties to even), 0 when it is
// no number, held to the 32-bit range.
int32_t borderFromText(const QString& text);
// A birthday typed by the user; 2001/01/01 when it is no date.
QDate birthdayFromText(const QString& text);
QString birthdayText(const QDate& date);
// Option button of the talk mode (0 elsewhere, 1 home, 2 out) and of the surface buffer.
int talkmodeButton(int talkmode);
int surfaceBufferButton(int surfaceBufferId);

// --- label texts ----------------------------------------------------------------------------

// «ブースト・イン　( 24 / 32 )» and «ブースト・アウト( 16 / 32 )».
QString overBoostCaption(int index, int value);
// «再生したSSTP数： 1234.»
QString playCountCaption(int32_t count);
// The information box of the user page.
QString infoText();

}  // namespace settingForm
