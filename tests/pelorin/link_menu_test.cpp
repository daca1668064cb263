/*
 * Tests the link menu code: reading the link list file into entries, building the Web link submenu
 * from that list and from ghosts' own url lines, cutting captions to a byte width, the URL history
 * submenu and its shortened addresses, and finding and starting companion programs. Anything that
 * would be opened goes through platform::setDesktopOpener, which DesktopSpy replaces so URLs are
 * recorded instead. Companion tests write fake shell scripts that record their arguments and
 * working folder in files the test polls for. LinkMenuTest shares the global ghost table with the
 * list loader and resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QThread>
#include <QUrl>

#include <vector>

#include "pelorin/shell/link_menu.h"
#include "platform/shell.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "queue_test_support.h"
#include "test_support.h"

using namespace mdlLinks;
using testing_support::TempHome;

namespace {

// Separators are written as ---, so one string comparison checks both the order and the kind of
// every entry.
QString captionsOf(const std::vector<LinkEntry>& entries) {
  QStringList out;
  for (const LinkEntry& e : entries) out << (e.Kind == LinkKind::Separator ? QStringLiteral("---") : e.Caption);
  return out.join(QLatin1Char('|'));
}

// Captures what would be handed to the desktop.
class DesktopSpy {
 public:
  DesktopSpy() {
    // The recorder stays in place for the spy's lifetime and reports success for every URL, so
    // callers act as if the open worked.
    platform::setDesktopOpener([this](const QUrl& u) {
      opened.push_back(u);
      return true;
    });
  }
  // Clears the opener so later tests record nothing here.
  ~DesktopSpy() { platform::setDesktopOpener(nullptr); }
  std::vector<QUrl> opened;
};

class LinkMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mdlGhost::SetGhostTableOptions({});
    mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
    // The table is reset so that loadGhosts starts from an empty table.
    mdlGhost::ResetGhostTable();
  }
  void TearDown() override {
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
  }
  // Reads url.txt from the temporary home and resolves relative programs against it; with ghosts
  // set, the loaded ghosts' url lines are taken too.
  LinkSources sources(bool ghosts = true) const { return {home.file("url.txt"), home.path(), ghosts}; }

  // Ghosts 2.. with the given url and hpname lines; the third is disabled.
  void loadGhosts() {
    struct G {
      const char* file;
      QString keys;
      bool enabled;
    };
    const std::vector<G> ghosts = {
        {"a.txt", QStringLiteral(u"sakura=あかね\nunyu=a\nurl=http://example.org/akane/\nhpname=あかねの部屋"), true},
        {"b.txt", QStringLiteral(u"sakura=ぶどう\nunyu=b\nurl=https://example.org/budou/"), true},
        {"c.txt", QStringLiteral(u"sakura=ちらり\nunyu=c\nurl=http://example.org/hidden/"), false},
        {"d.txt", QStringLiteral(u"sakura=でんわ\nunyu=d\nurl=http/../../.local/share/evil.desktop"), true},
        {"e.txt", QStringLiteral(u"sakura=えんぴつ\nunyu=e\nurl=HTTP://EXAMPLE.ORG/"), true},
        {"f.txt", QStringLiteral(u"sakura=ふえ\nunyu=f\nurl=http"), true},
        {"g.txt", QStringLiteral(u"sakura=がっこう\nunyu=g\nurl=httpx://example.org/"), true},
    };
    QString list;
    for (const G& g : ghosts) {
      home.write(QStringLiteral("Ghost/") + g.file, "PLG3:Pelorin-Ghost for Ver.3\n" + g.keys + "\n0-11:*\n/EOF\n");
      list += QString(g.enabled ? "GHOST" : "#GHOST") + ",x,,\"Ghost\\" + g.file + "\"\n";
    }
    ASSERT_EQ(mdlGhostList::LoadGhostList(home.write("ghost.txt", list + "\n/EOF\n")), 8);
  }

  TempHome home;
};

TEST_F(LinkMenuTest, LinkListEntriesAreReadAsTheFileSays) {
  home.write("Tools/Run.sh", "#!/bin/sh\n");
  // Line by line: surrounding spaces are trimmed, a missing, ftp or upper-case address drops the
  // line, --- becomes a separator, a missing program is kept with a not-found caption and no
  // address, a relative program is found despite backslash and case and is marked, quoted fields
  // keep their commas, an extra trailing field is ignored, and an unfinished last line is dropped.
  home.write("url.txt", QStringLiteral(u"URL, ホーム , http://example.org/ \n"
                                       u"URL,空,\n"
                                       u"URL,ftp,ftp://example.org/\n"
                                       u"URL,大文字,HTTP://EXAMPLE.ORG/\n"
                                       u"---\n"
                                       u"APP,メモ帳,C:\\notfound.exe\n"
                                       u"APP,ツール,tools\\run.sh\n"
                                       u"JUNK,URL,\"名前, カンマ入り\",\"http://example.org/?a=1,2\"\n"
                                       u"URL,後ろ,http://example.org/a,extra\n"
                                       u"URL,切れた"));
  const std::vector<LinkEntry> e = ReadLinkList(home.file("url.txt"), home.path());
  EXPECT_EQ(captionsOf(e), QStringLiteral(u"ホーム|---|( メモ帳 :見つかりません)|( ! ) ツール|名前, カンマ入り|後ろ"));
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].Address, QStringLiteral("http://example.org/"));
  EXPECT_EQ(e[2].Kind, LinkKind::App);
  EXPECT_TRUE(e[2].Address.isEmpty());
  // tools\run.sh resolves to the existing Tools/Run.sh.
  EXPECT_EQ(e[3].Address, home.file("Tools/Run.sh"));
  EXPECT_EQ(e[4].Address, QStringLiteral("http://example.org/?a=1,2"));
  EXPECT_EQ(e[5].Address, QStringLiteral("http://example.org/a"));

  // A missing list file gives no entries.
  EXPECT_TRUE(ReadLinkList(home.file("none.txt"), home.path()).empty());
}

TEST_F(LinkMenuTest, ReadingStopsAfter108Entries) {
  QString text;
  // Each round adds a link, a separator and a BAD line that yields nothing. Reading stops at 108
  // entries, so index 106 is the 54th link and index 107 its separator.
  for (int i = 1; i <= 130; ++i) text += QStringLiteral("URL,n%1,http://example.org/%1\n---\nBAD\n").arg(i);
  home.write("url.txt", text);
  const std::vector<LinkEntry> e = ReadLinkList(home.file("url.txt"), home.path());
  ASSERT_EQ(e.size(), 108u);
  EXPECT_EQ(e[106].Caption, QStringLiteral("n54"));
  EXPECT_EQ(e[107].Kind, LinkKind::Separator);
}

TEST_F(LinkMenuTest, UnreadableBytesGiveNoCrash) {
  QByteArray junk;
  // An unterminated quote followed by 200000 bytes, and invalid lead bytes in the caption, must
  // not crash the reader; the first line's address is still read.
  for (int i = 0; i < 200000; ++i) junk += static_cast<char>((i * 7919) % 256);
  home.writeBytes("url.txt", "URL,\x81\x81\xff,http://example.org/\r\n\"" + junk);
  const std::vector<LinkEntry> e = ReadLinkList(home.file("url.txt"), home.path());
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0].Address, QStringLiteral("http://example.org/"));
}

TEST_F(LinkMenuTest, GhostLinksFollowTheFileEntries) {
  loadGhosts();
  home.write("url.txt", "URL,site,http://example.org/\n");
  QMenu root;
  LinkMenu menu{root.addMenu(QStringLiteral(u"Webリンク")), {}, {}};
  BuildLinkMenu(menu, sources());
  // Ghost links come after the file's entries behind a separator, captioned with the bracketed
  // sakura name and hpname, or ... when hpname is missing. Disabled ghosts and non-web url values
  // give none.
  EXPECT_EQ(captionsOf(menu.entries), QStringLiteral(u"site|---|[あかね] あかねの部屋|[ぶどう] ... "));
  // Action 0 stays hidden while there are entries, and entry k takes action k+1, so the separator
  // is action 2 and the ghost link without hpname is action 4.
  ASSERT_EQ(menu.mnuSU.size(), 5u);
  EXPECT_FALSE(menu.mnuSU[0]->isVisible());
  EXPECT_TRUE(menu.mnuSURLs->menuAction()->isVisible());
  EXPECT_TRUE(menu.mnuSU[2]->isSeparator());
  EXPECT_EQ(menu.mnuSU[4]->text(), QStringLiteral(u"[ぶどう] ..."));  // trimmed

  // Without the setting, and then without any entry at all.
  BuildLinkMenu(menu, sources(false));
  // Rebuilding the same menu replaces its actions: without ghost links, action 0 and the site link
  // remain.
  EXPECT_EQ(menu.mnuSU.size(), 2u);
  EXPECT_EQ(menu.mnuSURLs->actions().size(), 2);
  QFile::remove(home.file("url.txt"));
  BuildLinkMenu(menu, sources(false));
  // With no file and no ghosts only action 0 is left, now visible, and the submenu itself is
  // hidden.
  EXPECT_EQ(menu.mnuSU.size(), 1u);
  EXPECT_TRUE(menu.mnuSU[0]->isVisible());
  EXPECT_FALSE(menu.mnuSURLs->menuAction()->isVisible());

  // Ghost links alone come without a separator.
  BuildLinkMenu(menu, sources());
  // The separator is added only between file entries and ghost links.
  EXPECT_EQ(captionsOf(menu.entries), QStringLiteral(u"[あかね] あかねの部屋|[ぶどう] ... "));
}

TEST_F(LinkMenuTest, MenuItemsOpenTheirEntryAndMissingProgramsDoNothing) {
  home.write("url.txt", QStringLiteral(u"URL,site,http://example.org/x\nAPP,メモ帳,C:\\notfound.exe\n"
                                       u"URL,とても長い名前のリンクでメニューの幅を越えてしまうものの例です,http://example.org/long\n"));
  QMenu root;
  LinkMenu menu{root.addMenu(QStringLiteral(u"Webリンク")), {}, {}};
  BuildLinkMenu(menu, sources(false));
  ASSERT_EQ(menu.mnuSU.size(), 4u);
  // The missing program keeps its not-found caption and is disabled.
  EXPECT_EQ(menu.mnuSU[2]->text(), QStringLiteral(u"( メモ帳 :見つかりません)"));
  EXPECT_FALSE(menu.mnuSU[2]->isEnabled());
  // Cut by ShortenCaption to fit the menu width.
  EXPECT_EQ(menu.mnuSU[3]->text(), QStringLiteral(u"とても長い名前のリンクでメニューの幅を越えてしま"));

  DesktopSpy desktop;
  // The disabled entry's click returns false and triggering it opens nothing; triggering action 1
  // and clicking action 3 pass their addresses to the desktop in that order.
  EXPECT_FALSE(mnuSU_Click(menu, 2));
  menu.mnuSU[2]->trigger();
  EXPECT_TRUE(desktop.opened.empty());
  menu.mnuSU[1]->trigger();
  EXPECT_TRUE(mnuSU_Click(menu, 3));
  EXPECT_EQ(desktop.opened, (std::vector<QUrl>{QUrl("http://example.org/x"), QUrl("http://example.org/long")}));

  // Shows the menu and saves a picture of it to the test output folder for a visual check; nothing
  // is asserted about it.
  menu.mnuSURLs->popup(QPoint(0, 0));
  menu.mnuSURLs->grab().save(testing_support::outputPath("link_menu.png"));
}

// Half-width and ASCII characters count one byte, full-width ones and characters outside the code
// page two. Text that fits is padded with spaces to the width. Otherwise characters are taken
// while the bytes taken so far do not exceed width − 2, then the result is padded: for "abcdefgh"
// at 6, e starts at byte 4 and is taken, giving 5 bytes and one space. For the last case, 21 bytes
// plus 27 spaces give 48.
TEST(ShortenCaption, CutsAfterWidthLessTwoBytesAndPads) {
  struct Case {
    QString text;
    int width;
    QString want;
  } cases[] = {
      {"abc", 6, "abc   "},
      {"abcdefgh", 6, "abcde "},
      {QStringLiteral(u"ああああ"), 6, QStringLiteral(u"あああ")},
      {QStringLiteral(u"aああ"), 6, QStringLiteral(u"aああ ")},
      {QStringLiteral(u"ｱｲｳｴｵｶｷ"), 6, QStringLiteral(u"ｱｲｳｴｵ ")},
      {"", 4, "    "},
      {QStringLiteral(u"😀😀😀😀"), 6, QStringLiteral(u"😀😀😀")},
      {QStringLiteral(u"[あかね] あかねの部屋"), 48, QStringLiteral(u"[あかね] あかねの部屋") + QString(27, ' ')},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenCaption(c.text, c.width), c.want) << c.text.toStdString();
}

// Each test builds a fresh history submenu under a root menu of its own.
class UrlHistory : public ::testing::Test {
 protected:
  QString caption(int k) const { return menu.mnuURL[k]->text(); }
  // The stored address is the action's data, which differs from the caption text.
  QString address(int k) const { return menu.mnuURL[k]->data().toString(); }
  QMenu root;
  UrlMenu menu = CreateUrlMenu(&root);
};

// A new history menu is hidden and its slots carry fixed captions.
TEST_F(UrlHistory, StartsHiddenWithItsCaptions) {
  EXPECT_FALSE(menu.mnuURLs->isVisible());
  EXPECT_EQ(menu.mnuURLs->text(), QStringLiteral(u"URLジャンプ"));
  EXPECT_EQ(caption(0), QStringLiteral(u"URLそのいち"));
  EXPECT_EQ(caption(3), QStringLiteral(u"URLそのよん"));
}

TEST_F(UrlHistory, OnlyWebAddressesAreKept) {
  // Only lower-case http or https addresses with a host are kept; each rejected value returns
  // false and leaves the menu hidden and slot 0 without an address.
  for (const char* bad : {"", "htt", "yes", "ftp://example.org/", "HTTP://EXAMPLE.ORG/", "http", "http/../../evil.desktop",
                          "httpx://example.org/", "http:///nohost", "file:///etc/passwd"})
    EXPECT_FALSE(RememberUrl(menu, QString::fromLatin1(bad), "a,b")) << bad;
  EXPECT_FALSE(menu.mnuURLs->isVisible());
  EXPECT_TRUE(address(0).isEmpty());
}

TEST_F(UrlHistory, NewAddressesShiftTheOlderOnesDown) {
  // The address is stored trimmed; the caption is the first name of the comma list followed by the
  // address in brackets with spaces.
  ASSERT_TRUE(RememberUrl(menu, "  http://example.org/1 ", QStringLiteral(u"霧島キリ,ぽこ")));
  EXPECT_EQ(caption(0), QStringLiteral(u"霧島キリ[ http://example.org/1 ]"));
  EXPECT_EQ(address(0), QStringLiteral("http://example.org/1"));
  // A newly added slot is checked, that is, not yet opened; only filled slots are visible.
  EXPECT_TRUE(menu.mnuURL[0]->isChecked());
  EXPECT_TRUE(menu.mnuURLs->isVisible());
  EXPECT_FALSE(menu.mnuURL[1]->isVisible());
  // Repeating the newest address adds nothing and returns false.
  EXPECT_FALSE(RememberUrl(menu, "http://example.org/1", "x,y")) << "same as the newest";

  DesktopSpy desktop;
  // Opening a slot hands its address to the desktop and clears its check.
  EXPECT_TRUE(mnuURL_Click(menu, 0));
  EXPECT_FALSE(menu.mnuURL[0]->isChecked());
  EXPECT_EQ(desktop.opened, (std::vector<QUrl>{QUrl("http://example.org/1")}));

  // Four more addresses push the older ones down; with four slots the first address falls off. The
  // sender (N/A) leaves no name before the brackets.
  for (int i = 2; i <= 5; ++i) ASSERT_TRUE(RememberUrl(menu, QStringLiteral("https://example.org/%1").arg(i), "(N/A)"));
  EXPECT_EQ(address(0), QStringLiteral("https://example.org/5"));
  EXPECT_EQ(address(1), QStringLiteral("https://example.org/4"));
  EXPECT_EQ(address(3), QStringLiteral("https://example.org/2"));
  EXPECT_EQ(caption(3), QStringLiteral("[ https://example.org/2 ]"));
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(menu.mnuURL[k]->isVisible());
    EXPECT_TRUE(menu.mnuURL[k]->isChecked()) << k;
  }

  // An opened entry keeps its cleared mark as it moves down.
  menu.mnuURL[1]->trigger();
  EXPECT_FALSE(menu.mnuURL[1]->isChecked());
  ASSERT_TRUE(RememberUrl(menu, "http://example.org/6", QStringLiteral(u"キリ")));
  // A sender without a comma gets a ？ after the name.
  EXPECT_EQ(caption(0), QStringLiteral(u"キリ？[ http://example.org/6 ]"));
  EXPECT_FALSE(menu.mnuURL[2]->isChecked());
  EXPECT_EQ(address(2), QStringLiteral("https://example.org/4"));
  EXPECT_EQ(desktop.opened.back(), QUrl("https://example.org/4"));
}

TEST(ShownAddress, LongAddressesAndQueriesAreShortened) {
  // 19 characters of scheme and host, 31 a's and 10 digits make 60.
  const QString sixty = QStringLiteral("http://example.org/") + QString(41 - 10, 'a') + QStringLiteral("0123456789");
  ASSERT_EQ(sixty.size(), 60);
  struct Case {
    QString address;
    QString shown;
  } cases[] = {
      {sixty, sixty.left(18) + QChar(0x2026) + sixty.right(18)},
      {"http://example.org/x?id=1&b=2", "http://example.org/x?& "},
      {QStringLiteral("http://example.org/") + QString(21, 'b'), QStringLiteral("http://example.org/") + QString(21, 'b')},
      {QStringLiteral("http://example.org/") + QString(22, 'b'), QStringLiteral("http://example.org") + QChar(0x2026) + QString(18, 'b')},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownAddress(c.address), c.shown) << c.address.toStdString();

  QMenu root;
  UrlMenu menu = CreateUrlMenu(&root);
  ASSERT_TRUE(RememberUrl(menu, sixty, "a,b"));
  // The shortened form is also used in the history caption.
  EXPECT_EQ(menu.mnuURL[0]->text(), QStringLiteral("a[ ") + sixty.left(18) + QChar(0x2026) + sixty.right(18) + " ]");
  // A "&" of the caption is shown, not taken as a shortcut mark.
  ASSERT_TRUE(RememberUrl(menu, "http://example.org/?q=1", "a,b"));
  EXPECT_EQ(menu.mnuURL[0]->text(), QStringLiteral("a[ http://example.org/?&&  ]"));
}

// bin stands for the program folder, suite for the suite folder, lists for the folder of a
// separate list file, and out receives what the fakes write.
class Companions : public ::testing::Test {
 protected:
  void SetUp() override {
    places.programFolder = bin.path();
    places.suiteFolder = suite.path();
    // Each fake writes its arguments and working folder where the test can see them.
    for (const char* name : {"kavrel", "glyphane", "xxx"}) fake(bin, name);
    // Present but not executable, so it must count as missing.
    bin.write("ferrund", "not a program\n");
  }
  void fake(const TempHome& where, const QString& name) {
    // Writes to a .tmp file and renames it, so ranWith never reads half-written output.
    const QString script = QStringLiteral("#!/bin/sh\n{ echo \"$@\"; pwd; } > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n")
                               .arg(out.file(name + ".out"));
    QFile::setPermissions(where.writeBytes(name, script.toUtf8()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // What the started fake wrote; waits for the detached process to finish.
  QString ranWith(const QString& name) {
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(out.file(name + ".out")) && !deadline.hasExpired()) QThread::msleep(20);
    return out.read(name + ".out");
  }
  TempHome bin, suite, lists, out;
  CompanionPlaces places;
};

// Only executable files beside the program count; xxx stops counting once it is removed.
TEST_F(Companions, ExecutablesAreLookedForBesideTheProgram) {
  struct Case {
    Companion which;
    bool exists;
  } cases[] = {{Companion::Kavrel, true}, {Companion::Glyphane, true}, {Companion::Ferrund, false}, {Companion::Xxx, true}};
  for (const Case& c : cases) EXPECT_EQ(CompanionExists(c.which, places), c.exists) << static_cast<int>(c.which);
  EXPECT_EQ(LocateCompanion(Companion::Glyphane, places).program, bin.file("glyphane"));
  EXPECT_EQ(LocateCompanion(Companion::Glyphane, places).home, suite.path());
  QFile::remove(bin.file("xxx"));
  EXPECT_FALSE(CompanionExists(Companion::Xxx, places));

  // With a list file of its own, the ghost manager is looked for and works beside it.
  places.ghostSettingFile = lists.file("ghost.txt");
  // With a separate list file set, the ghost manager is looked for in that file's folder and is
  // given it as home, so it counts as missing until a fake is written there.
  EXPECT_EQ(LocateCompanion(Companion::Kavrel, places).program, lists.file("kavrel"));
  EXPECT_EQ(LocateCompanion(Companion::Kavrel, places).home, lists.path());
  EXPECT_FALSE(CompanionExists(Companion::Kavrel, places));
  fake(lists, "kavrel");
  EXPECT_TRUE(CompanionExists(Companion::Kavrel, places));

  QMenu root;
  CompanionMenu items{root.addAction("a"), root.addAction("b"), root.addAction("c"), root.addAction("d")};
  // Two items stay visible and two are hidden, matching which companions exist at this point.
  HideMissingCompanions(items, places);
  EXPECT_TRUE(items.mnuRun_PLGC->isVisible());
  EXPECT_TRUE(items.mnuRun_Font->isVisible());
  EXPECT_FALSE(items.mnuRun_Rec->isVisible());
  EXPECT_FALSE(items.mnuRun_XXX->isVisible());
}

TEST_F(Companions, StartedWithTheSuiteFolderAsHome) {
  ASSERT_TRUE(StartCompanion(Companion::Glyphane, places));
  QString home = suite.path();
  // The fake's pwd prints the folder without the trailing separator and with links resolved, so
  // the expected working folder is chopped and canonicalised.
  home.chop(1);
  EXPECT_EQ(ranWith("glyphane"), "--home " + suite.path() + "\n" + QFileInfo(home).canonicalFilePath() + "\n");
  // Not executable, so it cannot be started.
  EXPECT_FALSE(StartCompanion(Companion::Ferrund, places));

  places.ghostSettingFile = lists.file("ghost.txt");
  fake(lists, "kavrel");
  ASSERT_TRUE(StartCompanion(Companion::Kavrel, places));
  EXPECT_TRUE(ranWith("kavrel").startsWith("--home " + lists.path() + "\n"));
}

TEST_F(Companions, MenuActionsTalkAndAdvise) {
  std::vector<QString> talks, boxes;
  CompanionHooks hooks;
  mdlSSTP::scriptQueue().Reset();
  // The viewer's own talks the actions queued since the last look.
  auto collect = [&] {
    for (const queue_testing::Queued& q : queue_testing::takeQueued())
      if (q.own) talks.push_back(q.script);
  };
  hooks.messageBox = [&](const QString& text, const QString& title) { boxes.push_back(title + ":" + text); };
  // A preset of 2 makes starting glyphane show an advice box; with 0 none is shown.
  hooks.designPreset = 2;

  EXPECT_TRUE(RunCompanion(Companion::Xxx, places, hooks));
  collect();
  ASSERT_EQ(talks.size(), 1u);
  // Starting xxx queues one own talk.
  EXPECT_EQ(talks[0], QStringLiteral(u"\\t\\h\\s[2]！！\\w4\\s[-1]\\w8\\n\\u\\s[11]まて！\\w8わいも逃げる！\\w8\\s[-1]\\w8\\-\\e"));
  // Waits for the fake to finish before it is removed.
  ranWith("xxx");
  QFile::remove(bin.file("xxx"));
  EXPECT_FALSE(RunCompanion(Companion::Xxx, places, hooks));
  collect();
  EXPECT_EQ(talks.size(), 1u) << "no talk when nothing ran away";

  EXPECT_TRUE(RunCompanion(Companion::Glyphane, places, hooks));
  ranWith("glyphane");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], QStringLiteral(u"Pelorin:オリジナルフォントを使用するには、デザインの[プリセット]を[オリジナル]にしてください。"));
  hooks.designPreset = 0;
  // Removed so that ranWith waits for the new run's output.
  QFile::remove(out.file("glyphane.out"));
  EXPECT_TRUE(RunCompanion(Companion::Glyphane, places, hooks));
  ranWith("glyphane");
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
