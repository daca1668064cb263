/*
 * Turns a checked ghost's fields into the captions and tips of the main window's data frame.
 * SakuraActionWord and SupportWord map numeric codes to a short word plus a tooltip. ShowGhostData
 * gathers every caption into one GhostDataTexts value, and GhostPair builds the surface-test
 * address. No state is shared, and the functions can be called in any order.
 */
#include "ghost_data.h"

namespace mdlGhostData {

// Only 1 and 2 have their own words; every other value, zero and negatives included, gives "--".
WordWithTip SakuraActionWord(int value) {
  switch (value) {
    case 1: return {QStringLiteral("OK"), QStringLiteral("さくらとの互換性「あり」")};
    case 2: return {QStringLiteral("NG"), QStringLiteral("さくらとの互換性「なし」")};
    default: return {QStringLiteral("--"), QStringLiteral("さくらとの互換性不明")};
  }
}

// Codes 1 to 3 give COMPACT, FULLSURFACE and EXPAND; any other value gives "--".
WordWithTip SupportWord(int value) {
  switch (value) {
    case 1: return {QStringLiteral("COMPACT"), QStringLiteral("コンパクト（サーフィスセットにPLG作者による修正があります）")};
    case 2:
      return {QStringLiteral("FULLSURFACE"), QStringLiteral("フルサーフィス（アニメ等を除き、すべてのサーフィスがサポートされています）")};
    case 3:
      return {QStringLiteral("EXPAND"),
              QStringLiteral("エキスパンド（過去・未来互換のため、本来のシェルにないサーフィスまでサポートされています）")};
    default: return {QStringLiteral("--"), QStringLiteral("サポートレベルの記述なし")};
  }
}

GhostDataTexts ShowGhostData(const mdlChecker::GhostUnderTest& ghost, const QString& path) {
  GhostDataTexts t;
  t.FileName = path;
  t.GhostName = ghost.GhostName;
  t.Name[0] = ghost.SakuraName;
  t.Name[1] = ghost.UnyuName;
  // An empty user name sets the flag and puts the placeholder "%username" in the third name slot.
  t.UserNameDefault = ghost.UserName.isEmpty();
  t.Name[2] = t.UserNameDefault ? QStringLiteral("%username") : ghost.UserName;
  // Sakura2 stays empty when no second name is given, so its label shows nothing.
  if (!ghost.Sakura2Name.isEmpty()) t.Sakura2 = QStringLiteral("truename=") + ghost.Sakura2Name;
  t.Craftman = ghost.Craftman;
  t.Url = ghost.Url;
  t.Update = ghost.UpdateDate;
  t.Surface = ghost.SurfaceFilePath;
  // The brackets are added even to an empty name, giving "[  ]".
  t.HpName = QStringLiteral("[ ") + ghost.HpName + QStringLiteral(" ]");
  t.SakuraAct = SakuraActionWord(ghost.SakuraAction);
  t.Support = SupportWord(ghost.SupportLevel);
  return t;
}

// Sakura "A" and unyu "B" give "A,B".
QString GhostPair(const mdlChecker::GhostUnderTest& ghost) { return ghost.SakuraName + QLatin1Char(',') + ghost.UnyuName; }

}  // namespace mdlGhostData
