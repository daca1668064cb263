#pragma once
// The viewer's ways out to the rest of the desktop: the Web link menu (the link list file and
// the ghosts' home pages), the history of addresses met in scripts, and the companion
// programs of the suite.
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace mdlLinks {

inline constexpr int kMaxFileEntries = 108;
inline constexpr int kMaxLinkEntries = 620;
inline constexpr int kCaptionBytes = 48;
inline constexpr int kUrlHistorySize = 4;

// --- the Web link menu ---------------------------------------------------------------------

enum class LinkKind { Url, App, Separator };

struct LinkEntry {
  LinkKind Kind = LinkKind::Url;
  QString Caption;
  QString Address;  // an address or a program's path; empty for what cannot be opened
};

// The entries of the link list file (code page 932) at `path`; program paths are joined to
// `programFolder`. A missing or unreadable file gives none.
std::vector<LinkEntry> ReadLinkList(const QString& path, const QString& programFolder);

// Appends the home pages of the enabled ghosts of the ghost table (a separator first when
// `entries` is not empty), while fewer than kMaxLinkEntries entries are held.
void AppendGhostLinks(std::vector<LinkEntry>& entries);

// The first prefix of `text` longer than width - 2 code page 932 bytes (or the whole text),
// padded with blanks to `width` bytes.
QString ShortenCaption(const QString& text, int width);

// The submenu "Webリンク" and its items: mnuSU[0] is the placeholder, mnuSU[k] shows
// entries[k - 1]. Owned by the window; the actions are children of the submenu.
struct LinkMenu {
  QMenu* mnuSURLs = nullptr;
  std::vector<QAction*> mnuSU;
  std::vector<LinkEntry> entries;
};

struct LinkSources {
  QString linkFile;  // "url.txt" in the program folder
  QString programFolder;
  bool showGhostLink = true;
};
// The suite folder's link list and the setting ShowGhostLink.
LinkSources CurrentLinkSources();

// Rebuilds the entries and the items of `menu` (creating the placeholder on first use).
void BuildLinkMenu(LinkMenu& menu, const LinkSources& sources);
void BuildLinkMenu(LinkMenu& menu);
// Opens entry k (1-based, as mnuSU(k)); false when it has nothing to open.
bool mnuSU_Click(const LinkMenu& menu, int k);

// --- the URL history -----------------------------------------------------------------------

// The submenu "URLジャンプ" and its four items, created by the window (or CreateUrlMenu).
// Each item keeps its address as the action's data.
struct UrlMenu {
  QAction* mnuURLs = nullptr;  // the submenu's own action
  std::array<QAction*, kUrlHistorySize> mnuURL{};
};

// Adds "URLジャンプ" with "URLそのいち" ... "URLそのよん" to `parent`, hidden until an address
// is remembered; the items open their address when triggered.
UrlMenu CreateUrlMenu(QMenu* parent);

// Keeps a Web address met in a script as entry 0 of the history; `ghostText` identifies the
// ghost of the running request (as mdlSurface::State().GhostText). False when not kept.
bool RememberUrl(UrlMenu& menu, const QString& address, const QString& ghostText);
// Opens history entry k and removes its check mark; false when it holds no address.
bool mnuURL_Click(UrlMenu& menu, int k);

// The address as the history shows it.
QString ShownAddress(const QString& address);

// An http or https address with a host: what may be opened when it came from outside (a
// script, a ghost definition).
bool IsWebAddress(const QString& address);

// --- companion programs ----------------------------------------------------------------------

enum class Companion { Kavrel, Glyphane, Ferrund, Xxx };

struct CompanionPlaces {
  QString programFolder;     // where the running executable lies, ending in "/"
  QString suiteFolder;       // ending in "/"
  QString ghostSettingFile;  // the setting GhostSettingFile, may be empty
};
// The running executable's folder, the suite folder and the current settings.
CompanionPlaces CurrentPlaces();

struct CompanionLaunch {
  QString program;  // full path of the executable
  QString home;     // passed as --home and used as working folder
};
CompanionLaunch LocateCompanion(Companion which, const CompanionPlaces& places);
// The executable is there and may be run.
bool CompanionExists(Companion which, const CompanionPlaces& places);
// Starts the companion detached; false when it is missing or could not be started.
bool StartCompanion(Companion which, const CompanionPlaces& places);

// What the menu actions need besides starting the program.
struct CompanionHooks {
  std::function<void(const QString& text, const QString& title)> messageBox;
  int designPreset = 0;  // the preset in use; 0 is "オリジナル"
};
// The menu items' action: starts the program when it exists, then the font tool's advice
// about the preset, or the self-destruct talk.
bool RunCompanion(Companion which, const CompanionPlaces& places, const CompanionHooks& hooks);

// The companion menu items; a missing program's item is hidden.
struct CompanionMenu {
  QAction* mnuRun_PLGC = nullptr;
  QAction* mnuRun_Font = nullptr;
  QAction* mnuRun_Rec = nullptr;
  QAction* mnuRun_XXX = nullptr;
};
void HideMissingCompanions(const CompanionMenu& menu, const CompanionPlaces& places);

}  // namespace mdlLinks
