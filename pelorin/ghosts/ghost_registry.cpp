/*
 * Looks up ghosts in the mdlGhost table by index from 1 to GhostCount, scanning from the end so
 * that the last enabled match wins. Ids are tried as GhostId, then as Sakura2Name and UnyuName
 * joined by a comma. Names are tried as SakuraName, then Sakura2Name. "*,*" and "*" pick at random
 * among the enabled ghosts whose SakuraAction is 1. ReloadGhosts runs the window's hooks around
 * reading the list, then queues the viewer's talk.
 */
#include "ghost_registry.h"

#include "pelorin/state/script_queue.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/text.h"

namespace mdlGhostRegistry {
namespace {

// The last enabled entry for which `match` holds.
template <class Match>
int lastEnabled(Match match) {
  for (int i = mdlGhost::GhostCount(); i >= 1; --i) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    if (g.Enabled && match(g)) return i;
  }
  return 0;
}

}  // namespace

int FindGhostById(const QString& id) {
  const QString t = text::trimBlanks(id);
  if (t.isEmpty()) return 0;
  if (t == QLatin1String("*,*")) return PickRandomGhost();
  // An exact GhostId match wins even when a name pair would match a later entry.
  if (int i = lastEnabled([&](const mdlGhost::GhostRecord& g) { return g.GhostId == t; })) return i;
  return lastEnabled([&](const mdlGhost::GhostRecord& g) {
    return g.Sakura2Name + QLatin1Char(',') + g.UnyuName == t;
  });
}

int FindGhostByName(const QString& name) {
  const QString t = text::trimBlanks(name);
  if (t.isEmpty()) return 0;
  if (t == QLatin1String("*")) return PickRandomGhost();
  if (int i = lastEnabled([&](const mdlGhost::GhostRecord& g) { return g.SakuraName == t; })) return i;
  return lastEnabled([&](const mdlGhost::GhostRecord& g) { return g.Sakura2Name == t; });
}

int PickRandomGhost() {
  QList<int> candidates;
  for (int i = 1; i <= mdlGhost::GhostCount(); ++i) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    if (g.Enabled && g.SakuraAction == 1) candidates << i;
  }
  if (candidates.isEmpty()) return 0;
  return candidates[mdlGhost::RandomPosition(static_cast<int>(candidates.size()))];
}

QString GhostIdForName(const QString& name) {
  if (name.isEmpty()) return name;
  if (name == QLatin1String("*")) return QStringLiteral("*,*");
  const int i = FindGhostByName(name);
  // For example, a name found on a ghost whose UnyuName is "B" gives "name,B"; an unknown name
  // comes back unchanged.
  return i ? name + QLatin1Char(',') + mdlGhost::GetGhost(i).UnyuName : name;
}

void ReloadGhosts(const QString& listPath, const ReloadHooks& hooks) {
  if (hooks.beforeLoad) hooks.beforeLoad();
  mdlGhostList::LoadGhostList(listPath);
  if (hooks.refreshFmo) hooks.refreshFmo();
  if (hooks.clearSurfaceCache) hooks.clearSurfaceCache();
  if (hooks.afterLoad) hooks.afterLoad();
  // The talk is queued after afterLoad, so it follows the completed reload.
  mdlSSTP::scriptQueue().PushOwnTalk(QStringLiteral(u"\\t\\h\\s[6]ゴースト設定ファイルをリロードしました。\\w4\\w8\\e"));
}

}  // namespace mdlGhostRegistry
