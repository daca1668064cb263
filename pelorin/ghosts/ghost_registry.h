#pragma once
// How requests and scripts find their ghost in the ghost table: by id, by name, or at random
// among the ghosts that can read scripts written for さくら.
#include <QString>
#include <functional>

namespace mdlGhostRegistry {

inline constexpr char16_t kBuiltInGhostId[] = u"ＰＬたん,うにゅうモドキ";

// Only enabled entries 1..count are found; 0 means nothing was found.
int FindGhostById(const QString& id);
int FindGhostByName(const QString& name);
int PickRandomGhost();
QString GhostIdForName(const QString& name);

// What a reload of the ghost list does besides reading the list, supplied by the window.
struct ReloadHooks {
  std::function<void()> beforeLoad;  // hide the surface view, wait cursor
  std::function<void()> refreshFmo;
  std::function<void()> clearSurfaceCache;
  std::function<void()> afterLoad;  // the normal cursor again
};
// Reads the ghost list again from `listPath` and reports it with a talk of the viewer.
void ReloadGhosts(const QString& listPath, const ReloadHooks& hooks);

}  // namespace mdlGhostRegistry
