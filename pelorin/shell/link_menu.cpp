/*
 * Builds three parts of the viewer's menus: a Web link submenu, a four-slot history of URLs that
 * arrived in scripts, and the entries that launch companion programs. The link submenu is filled
 * from url.txt in the suite folder plus the addresses of installed ghosts. Link records are read
 * into LinkEntry values, then BuildLinkMenu reuses, creates or deletes QActions to match them,
 * with slot 0 as a placeholder. RememberUrl shifts the history down one slot for each new address.
 * Companion paths are resolved from CompanionPlaces on every call, so visibility and launching
 * follow the files on disk.
 */
#include "link_menu.h"

#include "pelorin/shell/menu_texts.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QUrl>
#include <optional>

#include "pelorin/playback/surface.h"
#include "pelorin/state/script_queue.h"
#include "pelorin/state/settings.h"
#include "platform/codepage.h"
#include "platform/suite_folder.h"
#include "shared/datapath.h"
#include "shared/ghost_def.h"
#include "shared/items.h"
#include "shared/mdl_func.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlLinks {
namespace {

// One caption per history slot; the count must equal kUrlHistorySize.
const QString kUrlCaptions[kUrlHistorySize] = {QStringLiteral(u"URLそのいち"), QStringLiteral(u"URLそのに"),
                                                QStringLiteral(u"URLそのさん"), QStringLiteral(u"URLそのよん")};

// A case-sensitive prefix test only: "https" passes and "HTTP" does not. IsWebAddress does the
// real parse.
bool beginsWithHttp(const QString& s) { return s.startsWith(QLatin1String("http"), Qt::CaseSensitive); }

// Menu texts are shown as written: a "&" is no mnemonic here.
QString menuText(const QString& caption) {
  QString t = caption;
  // Doubling each "&" makes "A&B" display as "A&B" instead of underlining "B".
  return t.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString withSlash(const QString& folder) {
  // An empty folder stays empty rather than becoming "/". "x" becomes "x/".
  return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void openAddress(const QString& address) {
  // Empty addresses, such as those of separators and missing programs, open nothing.
  if (!address.isEmpty()) mdlFunc::OpenWithShell(address);
}

}  // namespace

// --- the Web link menu ---------------------------------------------------------------------

std::vector<LinkEntry> ReadLinkList(const QString& path, const QString& programFolder) {
  // Each record is a kind item followed by two fields. A kind that is not recognised consumes only
  // that one item and produces nothing.
  std::vector<LinkEntry> entries;
  const QString found = text::findFile(path);
  if (found.isEmpty()) return entries;
  const std::optional<QString> content = text::readTextFile(found);
  if (!content) return entries;

  text::ItemReader reader(*content);
  // A record cut short at the end of the file ends the reading.
  auto fields = [&](QString& a, QString& b) {
    std::optional<QString> x = reader.next();
    if (!x) return false;
    std::optional<QString> y = reader.next();
    if (!y) return false;
    a = *x;
    b = *y;
    return true;
  };
  // Only produced entries count toward kMaxFileEntries; dropped records do not.
  while (static_cast<int>(entries.size()) < kMaxFileEntries) {
    const std::optional<QString> next = reader.next();
    if (!next) break;
    const QString kind = text::trimBlanks(*next);
    if (kind == QLatin1String("URL")) {
      QString name, address;
      if (!fields(name, address)) break;
      name = text::trimBlanks(name);
      address = text::trimBlanks(address);
      // A URL record with a non-http address is consumed but dropped.
      if (address.isEmpty() || !beginsWithHttp(address)) continue;
      entries.push_back({LinkKind::Url, name, address});
    } else if (kind == QLatin1String("APP")) {
      QString name, program;
      if (!fields(name, program)) break;
      // The program is looked up relative to programFolder. A missing program still gets an entry,
      // but with an empty address, which disables it in the menu.
      const QString exists = program.isEmpty() ? QString() : text::findFile(text::joinDataPath(programFolder, program));
      if (exists.isEmpty())
        entries.push_back({LinkKind::App, QStringLiteral(u"( ") + name + QStringLiteral(u" :見つかりません)"), QString()});
      else
        entries.push_back({LinkKind::App, QStringLiteral(u"( ! ) ") + name, exists});
    } else if (kind == QLatin1String("---")) {
      entries.push_back({LinkKind::Separator, QString(), QString()});
    }
  }
  return entries;
}

void AppendGhostLinks(std::vector<LinkEntry>& entries) {
  const int count = mdlGhost::GhostCount();
  // Ghost indices start at 2, as in the ghost list, so with fewer than two ghosts there is nothing
  // to add.
  if (count < 2) return;
  // A separator goes in only when there are file entries above it. It counts toward
  // kMaxLinkEntries, as do the file entries.
  if (!entries.empty()) entries.push_back({LinkKind::Separator, QString(), QString()});
  for (int i = 2; i <= count && static_cast<int>(entries.size()) < kMaxLinkEntries; ++i) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    // A ghost's address comes with a downloaded definition: only Web addresses are offered.
    if (!g.Enabled || g.Url.size() <= 4 || !beginsWithHttp(g.Url) || !IsWebAddress(g.Url)) continue;
    const QString page = g.HpName.isEmpty() ? QStringLiteral("... ") : g.HpName;
    // The caption reads "[SakuraName] page", with "... " standing in for an empty page name.
    entries.push_back({LinkKind::Url, QLatin1Char('[') + g.SakuraName + QLatin1String("] ") + page, g.Url});
  }
}

// Adds up the cp932Width of each character, keeping a surrogate pair whole, and stops once the
// total exceeds width − 2, then pads with spaces up to width. With width 10 and characters of
// width 1, nine characters fit and one space is added. With characters of width 2, five fit and no
// padding is added.
QString ShortenCaption(const QString& text, int width) {
  int bytes = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    qsizetype step = 1;
    if (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) step = 2;
    bytes += platform::cp932Width(text[end].unicode());
    end += step;
    if (bytes > width - 2) break;
  }
  QString out = text.left(end);
  if (bytes < width) out += QString(width - bytes, QLatin1Char(' '));
  return out;
}

LinkSources CurrentLinkSources() {
  LinkSources s;
  s.programFolder = platform::suiteFolder();
  // The path is plain concatenation, so it depends on suiteFolder's own ending.
  s.linkFile = s.programFolder + QStringLiteral("url.txt");
  s.showGhostLink = mdlSettings::GetSettings().ShowGhostLink;
  return s;
}

void BuildLinkMenu(LinkMenu& menu, const LinkSources& sources) {
  // Without a submenu nothing changes, not even the stored entries.
  if (!menu.mnuSURLs) return;
  menu.entries = ReadLinkList(sources.linkFile, sources.programFolder);
  if (sources.showGhostLink) AppendGhostLinks(menu.entries);

  if (menu.mnuSU.empty()) {
    // Slot 0 is created once, has no triggered handler, and serves as the placeholder shown for an
    // empty list.
    menu.mnuSU.push_back(new QAction(menu.mnuSURLs));
    menu.mnuSURLs->addAction(menu.mnuSU[0]);
  }
  // One action per entry, plus the placeholder in slot 0.
  const size_t wanted = menu.entries.size() + 1;
  while (menu.mnuSU.size() > wanted) {
    // Surplus actions are deleted from the back. Deleting a QAction removes it from its menu.
    delete menu.mnuSU.back();
    menu.mnuSU.pop_back();
  }
  while (menu.mnuSU.size() < wanted) {
    QAction* a = new QAction(menu.mnuSURLs);
    // The handler reads the action's data when triggered, so a reused action opens its current
    // address. Using the action as the context object ends the connection with the action.
    QObject::connect(a, &QAction::triggered, a, [a] { openAddress(a->data().toString()); });
    menu.mnuSURLs->addAction(a);
    menu.mnuSU.push_back(a);
  }
  for (size_t k = 1; k < wanted; ++k) {
    const LinkEntry& e = menu.entries[k - 1];
    QAction* a = menu.mnuSU[k];
    a->setSeparator(e.Kind == LinkKind::Separator);
    a->setText(e.Kind == LinkKind::Separator ? QString()
                                             : menuText(text::trimBlanks(ShortenCaption(e.Caption, kCaptionBytes))));
    a->setData(e.Address);
    // Separators stay enabled; only entries without an address are greyed.
    a->setEnabled(e.Kind == LinkKind::Separator || !e.Address.isEmpty());
    a->setVisible(true);
  }
  const bool any = !menu.entries.empty();
  // The placeholder is visible only when the list is empty, and the whole submenu is visible only
  // when it is not.
  menu.mnuSU[0]->setVisible(!any);
  menu.mnuSURLs->menuAction()->setVisible(any);
}

void BuildLinkMenu(LinkMenu& menu) { BuildLinkMenu(menu, CurrentLinkSources()); }

bool mnuSU_Click(const LinkMenu& menu, int k) {
  // k follows the action slots: 1 maps to entries[0], and 0, the placeholder, is rejected.
  if (k < 1 || k > static_cast<int>(menu.entries.size())) return false;
  const QString& address = menu.entries[k - 1].Address;
  if (address.isEmpty()) return false;
  openAddress(address);
  return true;
}

// --- the URL history -----------------------------------------------------------------------

UrlMenu CreateUrlMenu(QMenu* parent) {
  UrlMenu m;
  QMenu* sub = parent->addMenu(QStringLiteral(u"URLジャンプ"));
  m.mnuURLs = sub->menuAction();
  // The submenu stays hidden, and only slot 0 is visible, until RememberUrl stores a first
  // address.
  m.mnuURLs->setVisible(false);
  for (int k = 0; k < kUrlHistorySize; ++k) {
    QAction* a = sub->addAction(kUrlCaptions[k]);
    a->setCheckable(true);
    a->setVisible(k == 0);
    m.mnuURL[k] = a;
  }
  for (int k = 0; k < kUrlHistorySize; ++k)
    QObject::connect(m.mnuURL[k], &QAction::triggered, m.mnuURL[k], [m, k]() mutable { mnuURL_Click(m, k); });
  return m;
}

QString ShownAddress(const QString& address) {
  QString shown = address;
  const qsizetype q = shown.indexOf(QLatin1Char('?'));
  if (q >= 0) shown = shown.left(q + 1) + QStringLiteral("& ");
  // Longer results keep 18 characters at each end around an ellipsis, 37 characters in all.
  if (shown.size() > 40) shown = shown.left(18) + QChar(0x2026) + shown.right(18);
  return shown;
}

bool IsWebAddress(const QString& address) {
  // StrictMode rejects malformed addresses that the tolerant parser would repair. "httpx:foo"
  // passes beginsWithHttp but fails the scheme test here.
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool RememberUrl(UrlMenu& menu, const QString& address, const QString& ghostText) {
  const QString a = text::trimBlanks(address);
  if (a.size() <= 3 || !beginsWithHttp(a)) return false;
  // Scripts arrive from other programs; only Web addresses are offered to be opened.
  if (!IsWebAddress(a)) return false;
  // All four slots must exist before any are touched.
  for (QAction* item : menu.mnuURL)
    if (!item) return false;
  // Only the newest slot is compared, so an address that sits further down is added again at the
  // top.
  if (menu.mnuURL[0]->data().toString() == a) return false;

  // The check mark (not yet opened) moves with its address.
  for (int k = kUrlHistorySize - 1; k >= 1; --k) {
    QAction* to = menu.mnuURL[k];
    const QAction* from = menu.mnuURL[k - 1];
    to->setText(from->text());
    to->setData(from->data());
    to->setChecked(from->isChecked());
  }
  // The caption combines the ghost id part taken from ghostText with the shortened address,
  // escaped for "&".
  menu.mnuURL[0]->setText(menuText(mdlSurface::GhostIdPart(ghostText, 0) + QStringLiteral("[ ") + ShownAddress(a) +
                                   QStringLiteral(" ]")));
  menu.mnuURL[0]->setData(a);
  menu.mnuURL[0]->setChecked(true);
  menu.mnuURL[0]->setVisible(true);
  // Older slots are shown only once they hold an address.
  for (int k = 1; k < kUrlHistorySize; ++k) menu.mnuURL[k]->setVisible(!menu.mnuURL[k]->data().toString().isEmpty());
  if (menu.mnuURLs) menu.mnuURLs->setVisible(true);
  return true;
}

bool mnuURL_Click(UrlMenu& menu, int k) {
  if (k < 0 || k >= kUrlHistorySize || !menu.mnuURL[k]) return false;
  QAction* item = menu.mnuURL[k];
  // The check mark is cleared even when the slot has no address to open.
  item->setChecked(false);
  const QString address = item->data().toString();
  if (address.isEmpty()) return false;
  openAddress(address);
  return true;
}

// --- companion programs ----------------------------------------------------------------------

CompanionPlaces CurrentPlaces() {
  CompanionPlaces p;
  p.programFolder = withSlash(QCoreApplication::applicationDirPath());
  p.suiteFolder = platform::suiteFolder();
  p.ghostSettingFile = mdlSettings::GetSettings().GhostSettingFile;
  return p;
}

CompanionLaunch LocateCompanion(Companion which, const CompanionPlaces& places) {
  // Indexed by the Companion value, so the enum's order must match this array.
  static const char* const kNames[] = {"kavrel", "glyphane", "ferrund", "xxx"};
  const QString name = QString::fromLatin1(kNames[static_cast<int>(which)]);
  CompanionLaunch launch;
  launch.home = withSlash(places.suiteFolder);
  QString folder = withSlash(places.programFolder);
  // The ghost manager works beside the ghost list it shares with the viewer.
  if (which == Companion::Kavrel && !places.ghostSettingFile.isEmpty()) {
    // The ghost setting file is resolved against the suite folder, and its folder serves as both
    // program folder and home.
    folder = text::folderOf(text::joinDataPath(launch.home, places.ghostSettingFile));
    launch.home = folder;
  }
  launch.program = folder + name;
  return launch;
}

bool CompanionExists(Companion which, const CompanionPlaces& places) {
  const QFileInfo fi(LocateCompanion(which, places).program);
  // Exists only as an executable regular file; a directory with that name does not count.
  return fi.isFile() && fi.isExecutable();
}

bool StartCompanion(Companion which, const CompanionPlaces& places) {
  if (!CompanionExists(which, places)) return false;
  const CompanionLaunch launch = LocateCompanion(which, places);
  // Starts the program detached, with "--home" and the home folder as arguments and the home
  // folder as its working directory.
  return QProcess::startDetached(launch.program, {QStringLiteral("--home"), launch.home}, launch.home);
}

bool RunCompanion(Companion which, const CompanionPlaces& places, const CompanionHooks& hooks) {
  const bool started = StartCompanion(which, places);
  // The font preset message is shown whether or not the start succeeded.
  if (which == Companion::Glyphane && hooks.designPreset != 0 && hooks.messageBox)
    hooks.messageBox(QString::fromUtf16(mdlMenuTexts::kFontPresetMessage), QStringLiteral("Pelorin"));
  // The talk is queued only when the program actually started.
  if (which == Companion::Xxx && started) mdlSSTP::scriptQueue().PushOwnTalk(QString::fromUtf16(mdlMenuTexts::kXxxTalk));
  return started;
}

void HideMissingCompanions(const CompanionMenu& menu, const CompanionPlaces& places) {
  const std::pair<QAction*, Companion> items[] = {{menu.mnuRun_PLGC, Companion::Kavrel},
                                                  {menu.mnuRun_Font, Companion::Glyphane},
                                                  {menu.mnuRun_Rec, Companion::Ferrund},
                                                  {menu.mnuRun_XXX, Companion::Xxx}};
  for (const auto& [action, which] : items)
    if (action) action->setVisible(CompanionExists(which, places));
}

}  // namespace mdlLinks
