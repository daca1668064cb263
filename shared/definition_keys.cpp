/*
 * Reads key=value items of a ghost definition into a GhostRecord, and parses surface items.
 * splitKeyItem cuts an item into a lowercased key and an unquoted value. readKey then finds the
 * key in kKeys and, by its Reading, stores text, a padded date or the number of a letter. For Own
 * and Misspelling keys it stores nothing and only returns the key, plus a Finding for Misspelling.
 * readSurfaceItem parses "from[-to]:sprite" items, and SurfaceItem places sprite numbers after the
 * last sprite used, under the switches of KeyRules.
 */
#include "definition_keys.h"

#include <limits>

#include "shared/text.h"

namespace definitionKeys {
namespace {

using mdlGhost::GhostRecord;

// Upper bound of int16, which a Next sprite's rows must not pass.
constexpr int kMax16 = std::numeric_limits<int16_t>::max();

// readLetter tries these in order against the lowercased first character of the value.
constexpr Letter kSupportedLetters[] = {{u'f', 2}, {u'e', 3, true}, {u'c', 1}, {u'n', 0}};
constexpr Letter kActionLetters[] = {{u'n', 2}, {u'o', 1}};

constexpr Key kKeys[] = {
    {.name = QLatin1String("sakura"), .reading = Reading::Text, .text = &GhostRecord::SakuraName},
    {.name = QLatin1String("unyu"), .reading = Reading::Text, .text = &GhostRecord::UnyuName},
    {.name = QLatin1String("sakura2"), .reading = Reading::Text, .text = &GhostRecord::Sakura2Name},
    {.name = QLatin1String("ghostname"), .reading = Reading::Own, .own = OwnKey::GhostName},
    {.name = QLatin1String("user"), .reading = Reading::Text, .text = &GhostRecord::UserName},
    {.name = QLatin1String("craftman"), .reading = Reading::Text, .text = &GhostRecord::Craftman},
    {.name = QLatin1String("inform"), .reading = Reading::Text, .text = &GhostRecord::Inform},
    {.name = QLatin1String("hpname"), .reading = Reading::Text, .text = &GhostRecord::HpName},
    {.name = QLatin1String("url"), .reading = Reading::Text, .text = &GhostRecord::Url},
    {.name = QLatin1String("surfacefile"), .reading = Reading::Text, .text = &GhostRecord::SurfaceFilePath},
    {.name = QLatin1String("update"), .reading = Reading::Date, .text = &GhostRecord::UpdateDate},
    {.name = QLatin1String("supported"),
     .reading = Reading::Letter,
     .number = &GhostRecord::SupportLevel,
     .letters = kSupportedLetters},
    {.name = QLatin1String("sakura-action"),
     .reading = Reading::Letter,
     .number = &GhostRecord::SakuraAction,
     .letters = kActionLetters,
     .fallback = 1},
    {.name = QLatin1String("sakura_action"), .reading = Reading::Misspelling, .meant = QLatin1String("sakura-action")},
    {.name = QLatin1String("surface"), .reading = Reading::Own, .own = OwnKey::Surface},
    {.name = QLatin1String("alias"), .reading = Reading::Own, .own = OwnKey::Alias},
    {.name = QLatin1String("sequential"), .reading = Reading::Own, .own = OwnKey::Sequential},
};

// Linear search with exact comparison. splitKeyItem has already lowercased the name, so only
// lowercase names here can match.
const Key* findKey(const QString& name) {
  for (const Key& k : kKeys)
    if (name == k.name) return &k;
  return nullptr;
}

// Only lengths 8 to 10 are stored, but any length other than 10 is reported, even one that is
// padded afterwards. A slash at index 6 means a one-digit middle part: "YYYY/M/D" becomes
// "YYYY/0M/D", which is still 9 long and becomes "YYYY/0M/0D". "YYYY/MM/D" gets only the second 0.
Finding readDate(const QString& value, QString& field) {
  QString t = text::trimBlanks(value);
  const Finding finding = t.size() == 10 ? Finding::None : Finding::NotTenCharacters;
  if (t.size() < 8 || t.size() > 10) return finding;
  if (t[6] == QLatin1Char('/')) t.insert(5, QLatin1Char('0'));
  if (t.size() == 9) t.insert(8, QLatin1Char('0'));
  field = t;
  return finding;
}

std::optional<int16_t> number16(QStringView s) { return text::toInt16(text::leadingNumber(s)); }

Finding readLetter(const Key& key, const QString& value, int16_t& field, const KeyRules& rules) {
  const QString t = text::trimBlanks(value);
  // A blank value gives a null QChar, which matches no letter.
  const QChar c = t.isEmpty() ? QChar() : t[0].toLower();
  for (const Letter& l : key.letters) {
    // Letters marked strictOnly count only when rules.strictLetters is set.
    if (c != QChar(l.letter) || (l.strictOnly && !rules.strictLetters)) continue;
    field = l.value;
    return Finding::None;
  }
  // Without a match the field keeps its value, unless the key has a fallback and
  // rules.letterFallbacks is set. UnknownLetter is reported either way.
  if (key.fallback && rules.letterFallbacks) field = *key.fallback;
  return Finding::UnknownLetter;
}

}  // namespace

QString stripBrackets(QString item) {
  if (item.startsWith(QLatin1Char('['))) item.remove(0, 1);
  if (item.endsWith(QLatin1Char(']'))) item.chop(1);
  return item;
}

std::optional<KeyItem> splitKeyItem(const QString& item) {
  const QString t = text::trimBlanks(item);
  const qsizetype eq = t.indexOf(QLatin1Char('='));
  if (eq < 0) return std::nullopt;
  QString value = t.mid(eq + 1);
  if (value.startsWith(QLatin1Char('"'))) value.remove(0, 1);
  if (value.endsWith(QLatin1Char('"'))) value.chop(1);
  // One quote is stripped at each end. An item without "=" or with nothing left as its value gives
  // nothing. The value keeps its case.
  if (value.isEmpty()) return std::nullopt;
  return KeyItem{t.left(eq).toLower(), value};
}

KeyRead readKey(const KeyItem& item, GhostRecord& g, const KeyRules& rules) {
  const Key* key = findKey(item.key);
  // An unknown key gives an empty KeyRead without a key.
  if (!key) return {};
  switch (key->reading) {
    case Reading::Text: g.*key->text = item.value; return {key};
    case Reading::Date: return {key, readDate(item.value, g.*key->text)};
    case Reading::Letter: return {key, readLetter(*key, item.value, g.*key->number, rules)};
    // Own keys are only recognised here; their values are not stored.
    case Reading::Own: return {key};
    case Reading::Misspelling: return {key, Finding::Misspelling};
  }
  return {key};
}

bool SurfaceItem::fitsAfter(int lastSprite) const {
  // Only a Next sprite needs room: its rows take lastSprite+1 up to lastSprite+rows(). For
  // example, lastSprite 32760 with rows() 8 reaches 32768 and does not fit.
  return sprite != Sprite::Next || lastSprite + rows() <= kMax16;
}

int16_t SurfaceItem::spriteOf(int surface, int lastSprite) const {
  switch (sprite) {
    // Same reuses the surface's number, Next takes the one after lastSprite, and Fixed the number
    // after the colon.
    case Sprite::Same: return static_cast<int16_t>(surface);
    case Sprite::Next: return static_cast<int16_t>(lastSprite + 1);
    case Sprite::Fixed: break;
  }
  return fixed;
}

std::optional<SurfaceItem> readSurfaceItem(const QString& raw, const KeyRules& rules) {
  QString item = text::trimBlanks(raw);
  if (rules.bracketedItems) item = stripBrackets(item);
  const qsizetype colon = item.indexOf(QLatin1Char(':'));
  if (colon < 0) return std::nullopt;
  const QStringView before = QStringView(item).left(colon);
  const qsizetype dash = before.indexOf(QLatin1Char('-'));
  // A range is split at its first dash. With none, from and to are the same: "7:3" gives 7 to 7
  // with sprite 3.
  const std::optional<int16_t> from = number16(dash < 0 ? before : before.left(dash));
  if (!from) return std::nullopt;
  SurfaceItem s;
  s.from = s.to = *from;
  if (dash >= 0) {
    const QStringView endText = before.mid(dash + 1);
    const std::optional<int16_t> end = number16(endText);
    if (end) {
      // A reversed range collapses to its start: "9-5:3" gives 9 to 9.
      if (*end > *from) s.to = *end;
    } else if (!rules.lowRangeEnds || text::roundHalfEven(text::leadingNumber(endText)) > kMax16) {
      return std::nullopt;
    }
  }
  // ":*" and ":+" are tested on the item's end. Anything else must read as a number after the
  // first colon.
  if (item.endsWith(QLatin1String(":*"))) {
    s.sprite = SurfaceItem::Sprite::Same;
  } else if (item.endsWith(QLatin1String(":+"))) {
    s.sprite = SurfaceItem::Sprite::Next;
  } else {
    const std::optional<int16_t> v = number16(QStringView(item).mid(colon + 1));
    if (!v) return std::nullopt;
    s.fixed = *v;
  }
  return s;
}

}  // namespace definitionKeys
