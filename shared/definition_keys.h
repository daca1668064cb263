#pragma once
// The keys of a ghost definition ("key=value" items): which field each one fills and how its
// value is read, and the syntax of its surface items. The viewer's loader and the strict checker
// read both through this module; where their rules differ, the reader's KeyRules say so, and
// what a reader makes of a Finding (a report line, or nothing) is its own business.
#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "shared/ghost_def.h"

namespace definitionKeys {

// A "key=value" item taken apart: blanks around the item gone, the key in lower case, one double
// quote at each end of the value gone.
struct KeyItem {
  QString key;
  QString value;
};
// Nothing for an item without "=" or with an empty value: such an item says nothing of a key.
std::optional<KeyItem> splitKeyItem(const QString& item);
// One "[" at the start and one "]" at the end go, as the viewer reads its items.
QString stripBrackets(QString item);

enum class Reading : uint8_t {
  Text,         // the value as it stands; a later item replaces an earlier one
  Date,         // "YYYY/M/D", read when 8 to 10 characters long and filled to "YYYY/MM/DD"
  Letter,       // by its first letter (blanks trimmed, any case) from the key's letters
  Own,          // left to the reader: rows of the tables it keeps, fields only it has
  Misspelling,  // a key written wrong: it reads as nothing but a finding
};

// The keys a reader reads itself (Reading::Own).
enum class OwnKey : uint8_t { None, GhostName, Surface, Alias, Sequential };

struct Letter {
  char16_t letter;  // lower case
  int16_t value;
  // Known only to the strict reading: a level the viewer does not have.
  bool strictOnly = false;
};

struct Key {
  QLatin1String name;
  Reading reading;
  QString mdlGhost::GhostRecord::*text = nullptr;    // Text, Date
  int16_t mdlGhost::GhostRecord::*number = nullptr;  // Letter
  std::span<const Letter> letters = {};
  // What a letter outside the list means to a reader that gives such letters a value.
  std::optional<int16_t> fallback = std::nullopt;
  OwnKey own = OwnKey::None;
  QLatin1String meant = {};  // Misspelling: the key it stands for
};

// Where the loader and the checker read a definition differently.
struct KeyRules {
  // Letters marked strictOnly count.
  bool strictLetters = false;
  // A letter outside the list takes the key's fallback; without, the field keeps its value.
  bool letterFallbacks = false;
  // Square brackets around a surface item are no part of it.
  bool bracketedItems = false;
  // A range end that is no 16-bit number but not above them either reads like any end below
  // the start (one surface); without, the item is no surface item.
  bool lowRangeEnds = false;
};
// The viewer plays what it can: "sakura-action" is OK unless it says NG.
inline constexpr KeyRules kViewerRules{
    .strictLetters = false, .letterFallbacks = true, .bracketedItems = true, .lowRangeEnds = true};
// The checker knows every level and reports what it cannot read instead of guessing.
inline constexpr KeyRules kStrictRules{
    .strictLetters = true, .letterFallbacks = false, .bracketedItems = false, .lowRangeEnds = false};

enum class Finding : uint8_t {
  None,
  NotTenCharacters,  // a Date that is not "YYYY/MM/DD" (still read when 8 or 9 characters long)
  UnknownLetter,     // a Letter value outside the key's letters (fallback or not)
  Misspelling,       // the key's `meant` is what the item stands for
};

struct KeyRead {
  const Key* key = nullptr;  // nullptr: no key of the table
  Finding finding = Finding::None;
};

// Reads the item into `g` as `rules` say; an Own key is left to the caller, who finds it in the
// result. Unknown keys read as nothing.
KeyRead readKey(const KeyItem& item, mdlGhost::GhostRecord& g, const KeyRules& rules);

// A surface item, alone or as the value of "surface": "N:S" gives surface N sprite S, "N-M:S"
// the whole range; "N-M:*" gives each surface its own number and "N-M:+" the sprites after the
// reader's last one.
struct SurfaceItem {
  enum class Sprite : uint8_t { Fixed, Same, Next };
  Sprite sprite = Sprite::Fixed;
  int16_t from = 0;
  int16_t to = 0;  // never below `from`
  int16_t fixed = 0;

  int rows() const { return to - from + 1; }
  // Next sprites past 16 bits make no rows.
  bool fitsAfter(int lastSprite) const;
  int16_t spriteOf(int surface, int lastSprite) const;
};
// Nothing when the item is none: no colon, or numbers that do not fit 16 bits.
std::optional<SurfaceItem> readSurfaceItem(const QString& raw, const KeyRules& rules);

}  // namespace definitionKeys
