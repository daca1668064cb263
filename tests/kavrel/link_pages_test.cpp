/*
 * Tests mdlLinkPages, which writes a "link" folder under the home: a frameset index.html, a
 * picture-link list.html, a text-link list_chr.html, dmy.html, about.html and a logo, plus one
 * picture per ghost cut from the image grid. The LinkPages fixture writes each Ghost with its own
 * two-cell sheet, lists them and loads Kavrel's table. Tests then compare page text exactly, check
 * which definition addresses become links, and test the case of a failed write. When
 * /usr/bin/chromium is executable, the pages are also loaded headless, to check that pictures
 * decode, that Japanese text shows, and which hrefs the browser resolves. Probe copies are written
 * in CP932, the same Shift_JIS encoding the pages declare.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "kavrel/image_grid.h"
#include "kavrel/link_pages.h"
#include "kavrel_test_support.h"
#include "platform/codepage.h"
#include "save_targets.h"

using testing_support::TempHome;

namespace {

// A ghost for load(); when `folder` is empty, the definition's own file name also serves as its
// folder name.
struct Ghost {
  QString name;  // file and folder name
  QString sakura;
  QString keys;
  QString folder = {};  // another folder than the name's
};

class LinkPages : public ::testing::Test {
 protected:
  // Seeds count up from 1 in list order, so cellColour(n, 0) is the first cell of the nth ghost.
  // Each sheet is 96 x 64 with two cells, and each definition declares surfaces 0-1. The load must
  // return one ghost per entry.
  void load(const std::vector<Ghost>& ghosts) {
    QStringList lines;
    int seed = 0;
    for (const Ghost& g : ghosts) {
      const QString folder = "ghosts/" + (g.folder.isEmpty() ? g.name : g.folder) + "/";
      QDir().mkpath(home.file(folder));
      kavrelTest::makeSheet(++seed, 2, 1).save(home.file(folder + "s.png"), "PNG");
      home.write(folder + g.name, "PLG3:Pelorin-Ghost for Ver.3\nsakura=" + g.sakura + "\nunyu=" + u"ぽち"_qs +
                                      "\nsurfacefile=s.png\n" + g.keys + "\n0-1:*\n/EOF\n");
      // The list names paths relative to the home with backslashes, so the folder "ghosts/one/"
      // and the name "same.txt" give "ghosts\one\same.txt".
      lines << "GHOST,x,FMO,\"" + QString(folder).replace('/', '\\') + g.name + "\"";
    }
    kavrelTest::writeList(home, lines);
    ASSERT_EQ(kavrelTest::loadHome(home), static_cast<int>(ghosts.size()));
  }
  QString page(const QString& name) const { return home.read("link/" + name); }
  // Headless Chromium's standard output for `url` (the DOM or nothing, as `extra` asks).
  static QString chromium(const QStringList& extra, const QString& url) {
    QTemporaryDir profile;
    QProcess p;
    p.start(kChromium, QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--user-data-dir=" + profile.path()} +
                           extra + QStringList{url});
    EXPECT_TRUE(p.waitForFinished(90000));
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  static bool haveChromium() { return QFileInfo(kChromium).isExecutable(); }
  // Copies `page` with a script that, once loaded, writes what the page shows into body attributes.
  QString probe(const QString& name, const QString& script) {
    QString text = page(name);
    // The match is case sensitive on "</BODY>", the end tag that the pages write. The probe is
    // saved in the same folder so that the page's relative picture links still resolve.
    text.replace("</BODY>", "<script>window.addEventListener('load',()=>{" + script + "});</script></BODY>");
    home.writeBytes("link/probe_" + name, platform::toCp932(text));
    return QUrl::fromLocalFile(home.file("link/probe_" + name)).toString();
  }
  static inline const QString kChromium = "/usr/bin/chromium";
  TempHome home;
};

// The ghost links of a written page, unescaped, in page order.
QStringList ghostLinks(const QString& html) {
  QStringList out;
  // Only anchors with target=plmain count, which leaves out the page's own navigation links.
  // "&amp;" is unescaped last, so a written "&amp;quot;" comes back as "&quot;" and not as a
  // quote.
  const QRegularExpression href(R"re(<A href="([^"]*)" target=plmain>)re");
  for (const QRegularExpressionMatch& m : href.globalMatch(html)) {
    QString h = m.captured(1);
    h.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    out << h;
  }
  return out;
}

}  // namespace

TEST_F(LinkPages, BlocksLinkOnlyAddressesStartingWithHttpAndEscapeDefinitionText) {
  load({{"a.txt", u"エー"_qs, "url=http://a.example/\nhpname=A's <home>"},
        {"b.txt", u"ビー"_qs, "url=HTTP://b.example/"},
        {"c.txt", u"シー"_qs, "url=https://c.example/?a=\"b\"&c"},
        {"d.txt", "<script>alert(1)</script>", ""}});
  const mdlLinkPages::Blocks b = mdlLinkPages::BuildBlocks();
  EXPECT_EQ(b.images.toStdString(),
            u"<A href=\"http://a.example/\" target=plmain><img src=\"./plg_a.bmp\" alt=\"エー,ぽち\" border=2></A>\r\n"
            u"<img src=\"./plg_b.bmp\" alt=\"ビー,ぽち\" border=2>\r\n"
            u"<A href=\"https://c.example/?a=&quot;b&quot;&amp;c\" target=plmain><img src=\"./plg_c.bmp\" alt=\"シー,ぽち\" border=2></A>\r\n"
            u"<img src=\"./plg_d.bmp\" alt=\"&lt;script&gt;alert(1)&lt;/script&gt;,ぽち\" border=2>\r\n"_qs.toStdString());
  EXPECT_EQ(b.texts.toStdString(),
            u"<LI><A href=\"http://a.example/\" target=plmain>エー [A's &lt;home&gt;]</A>\r\n"
            u"<LI><A href=\"https://c.example/?a=&quot;b&quot;&amp;c\" target=plmain>シー</A>\r\n"_qs.toStdString());
}

TEST_F(LinkPages, CellFileNamesKeepTheirCaseAndShareOneFileForOneName) {
  // Two definitions named "same.txt" in different folders map to one cell file, and the uppercase
  // name keeps its case and its extension in the file name.
  load({{"same.txt", u"一"_qs, "", "one"}, {"same.txt", u"二"_qs, "", "two"}, {"BIG.TXT", u"大"_qs, ""}});
  EXPECT_EQ(mdlLinkPages::CellFileName(mdlGhost::GetGhost(3).DefinitionPath), "plg_BIG.TXT");
  const QImage grid = mdlImgList::BuildGrid(mdlImgList::kDefaultChoice);
  const mdlLinkPages::Result r = mdlLinkPages::WriteLinkPages(grid, home.path());
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // The later ghost's picture is the one that stays.
  const QImage shared(home.file("link/plg_same.bmp"));
  ASSERT_FALSE(shared.isNull());
  EXPECT_EQ(shared.size(), QSize(48, 64));
  // Ghost 2 has seed 2, so the shared file holds the later ghost's first cell, a 48 x 64 picture.
  EXPECT_EQ(shared.pixelColor(20, 20), kavrelTest::cellColour(2, 0));
  // QImage finds the format from the file's content, since the ".TXT" suffix says nothing about
  // it.
  EXPECT_EQ(QImage(home.file("link/plg_BIG.TXT")).pixelColor(20, 20), kavrelTest::cellColour(3, 0));
}

TEST_F(LinkPages, PagesAreShiftJisWithTheirLinesAndAnEmptyTableGivesEmptyBlocks) {
  // With an empty table, the per-ghost progress callback is never called, but the callback that
  // marks the start of page writing still runs.
  ASSERT_EQ(kavrelTest::loadHome(home), 0);
  std::vector<int> progress;
  bool pagesStarted = false;
  const mdlLinkPages::Result r = mdlLinkPages::WriteLinkPages(
      mdlImgList::BuildGrid(mdlImgList::kDefaultChoice), home.path(), [&](int i, int) { progress.push_back(i); },
      [&] { pagesStarted = true; });
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(pagesStarted);
  const QString charset = "<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">";
  EXPECT_EQ(page("list.html"),
            "<HTML><HEAD>" + charset + "</HEAD><BODY LINK=004060 VLINK=000060 ALINK=800000 BGCOLOR=DFFFFF>\r\n" +
                u"<small><A HREF=list_chr.html>▼text link</A></small><br>\r\n"_qs + "\r\n" +
                "<DIV ALIGN=CENTER><HR><A HREF=\"about.html\" target=plmain>\r\n<IMG SRC=\"logo.png\" alt=Pelorin>\r\n"
                "</A></DIV></BODY></HTML>\r\n");
  EXPECT_EQ(page("index.html"),
            "<HTML><HEAD>" + charset + "<TITLE>Pelorin's Link</TITLE>\r\n" +
                "</HEAD><FRAMESET COLS=\"250,*\" BORDERCOLOR=#004488>\r\n"
                "<FRAME SRC=\"list.html\" NAME=\"plsub\" MARGINWIDTH=3 MARGINHEIGHT=20>\r\n"
                "<FRAME SRC=\"dmy.html\" NAME=\"plmain\"></FRAMESET>\r\n" +
                u"<NOFRAMES><BODY><A HREF=\"./list_chr.html\">□</A></BODY></NOFRAMES></HTML>\r\n"_qs);
  EXPECT_TRUE(page("dmy.html").contains(u"<DIV align=right>・このリンクは、個人な利用にのみ使用して下さい。\r\n"_qs));
  EXPECT_TRUE(page("list_chr.html").contains(u"▼image link</A></small><br><OL>\r\n\r\n</OL>"_qs));
  // Shift_JIS on disk: the triangle is two bytes.
  EXPECT_TRUE(home.readBytes("link/list.html").contains(platform::toCp932(u"▼text link"_qs)));
  EXPECT_FALSE(QImage(home.file("link/logo.png")).isNull());
  EXPECT_TRUE(page("about.html").contains("logo.png"));
}

TEST_F(LinkPages, AFailureStopsAndSaysWhy) {
  load({{"a.txt", u"エー"_qs, ""}});
  // A plain file at "link" stops the folder from being created, so the write must fail and give a
  // reason.
  home.write("link", "a file where the folder should be\n");
  const mdlLinkPages::Result r = mdlLinkPages::WriteLinkPages(mdlImgList::BuildGrid(-2), home.path());
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
}

// The pages in a real browser: both frames, every picture loaded, Japanese as written.
TEST_F(LinkPages, PagesRenderInHeadlessChromium) {
  if (!haveChromium()) GTEST_SKIP() << "chromium is not installed";
  kavrelTest::copySamples(home);
  ASSERT_EQ(kavrelTest::loadHome(home), 3);
  const QImage grid = mdlImgList::BuildGrid(mdlImgList::kDefaultChoice);
  ASSERT_TRUE(mdlLinkPages::WriteLinkPages(grid, home.path()).ok);

  const auto run = &LinkPages::chromium;
  const QString link = QUrl::fromLocalFile(home.file("link/")).toString();

  // A copy of the picture frame that reports pictures the browser could not decode.
  QString probe = page("list.html");
  // The script counts every picture and those that didn't decode, then records both counts as body
  // attributes that --dump-dom prints.
  probe.replace("</BODY>",
                "<script>window.addEventListener('load',()=>{const b=[...document.images].filter(i=>!i.complete||i.naturalWidth===0);"
                "document.body.setAttribute('data-images',document.images.length);"
                "document.body.setAttribute('data-broken',b.length);});</script></BODY>");
  home.writeBytes("link/probe.html", platform::toCp932(probe));
  // The virtual time budget gives the load event time to fire before the DOM is dumped.
  const QString dom = run({"--dump-dom", "--virtual-time-budget=5000"}, link + "probe.html");
  EXPECT_TRUE(dom.contains("data-images=\"4\"")) << dom.toStdString();  // three ghosts and the logo
  EXPECT_TRUE(dom.contains("data-broken=\"0\"")) << dom.toStdString();
  EXPECT_TRUE(dom.contains(u"▼text link"_qs)) << dom.toStdString();

  const QString chr = run({"--dump-dom"}, link + "list_chr.html");
  EXPECT_TRUE(chr.contains(u"霧島キリ [キリのおうち]"_qs)) << chr.toStdString();
  const QString dmy = run({"--dump-dom"}, link + "dmy.html");
  EXPECT_TRUE(dmy.contains(u"・このリンクは、個人な利用にのみ使用して下さい。"_qs)) << dmy.toStdString();

  const QString shot = testing_support::outputPath("kavrel_link_pages.png");
  QFile::remove(shot);
  // The screenshot shows the frameset at 800 x 600, with the picture list in the 250-pixel left
  // frame.
  run({"--screenshot=" + shot, "--window-size=800,600", "--hide-scrollbars"}, link + "index.html");
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  // The left frame's background and kiri's first sprite inside it.
  EXPECT_EQ(image.pixelColor(100, 590), QColor(0xDF, 0xFF, 0xFF));
  // The reference colour is taken 2 px inside cell 0 of the grid. Two neighbouring pixels must
  // both match in the top-left 250 x 300 area, so a single stray pixel of that colour doesn't
  // count.
  const QColor corner = grid.pixelColor(mdlImgList::CellOrigin(0) + QPoint(2, 2));
  bool found = false;
  for (int y = 0; y < 300 && !found; ++y)
    for (int x = 0; x < 250 && !found; ++x) found = image.pixelColor(x, y) == corner && image.pixelColor(x + 1, y) == corner;
  EXPECT_TRUE(found);
}

// A definition's address is linked only when it is a web address with a host: "http.sh" or
// "http/../.." beside the page would open local files from the viewer's frame.
TEST_F(LinkPages, OnlyWebAddressesWithAHostAreLinked) {
  struct Case {
    QString url;
    bool linked;
  };
  const std::vector<Case> cases = {
      {"http://a.example/", true},
      {"https://b.example/x?y=1&z=\"q\"&w", true},
      {"httpS://mixed.example/", true},
      {"http.sh", false},
      {"http/../../../../etc/passwd", false},
      {"https:evil.desktop", false},
      {"http:///etc/passwd", false},
      {"http:\\\\evil.example\\x", false},
      {"http:evil.example", false},
      {"HTTP://caps.example/", false},  // the four letters are compared exactly
      {"javascript:alert(1)", false},
  };
  std::vector<Ghost> ghosts;
  QStringList expected;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Ghost i gets the file "g<i>.txt" and the name "G<i>", with the case's address as its url
    // key.
    ghosts.push_back({QStringLiteral("g%1.txt").arg(i), QStringLiteral("G%1").arg(i), "url=" + cases[i].url});
    if (cases[i].linked) expected << cases[i].url;
  }
  load(ghosts);
  ASSERT_TRUE(mdlLinkPages::WriteLinkPages(mdlImgList::BuildGrid(mdlImgList::kDefaultChoice), home.path()).ok);
  EXPECT_EQ(ghostLinks(page("list.html")), expected);
  EXPECT_EQ(ghostLinks(page("list_chr.html")), expected);
  // Every ghost keeps its picture, linked or not.
  EXPECT_EQ(page("list.html").count("<img src="), static_cast<int>(cases.size()));

  // The checks on the page files above have already run when the browser part is skipped.
  if (!haveChromium()) GTEST_SKIP() << "chromium is not installed";
  // What the browser makes of every link of both frames, the page's own links left out.
  const QString collect =
      "document.body.setAttribute('data-links',[...document.links].map(a=>a.href)"
      ".filter(h=>!/[/](about|list|list_chr)[.]html$/.test(h)).join(' '));";
  // The browser lowercases the mixed-case scheme and percent-encodes the quotes, and the dumped
  // attribute shows each "&" as "&amp;".
  const QString browserExpected = "http://a.example/ https://b.example/x?y=1&amp;z=%22q%22&amp;w https://mixed.example/";
  for (const QString name : {"list.html", "list_chr.html"}) {
    const QString dom = chromium({"--dump-dom"}, probe(name, collect));
    EXPECT_TRUE(dom.contains("data-links=\"" + browserExpected + "\"")) << name.toStdString() << "\n" << dom.toStdString();
  }
}

TEST_F(LinkPages, PagesSaveOnlyWhereARegularFileMayStand) {
  load({{"a.txt", u"エー"_qs, ""}});
  const QImage grid = mdlImgList::BuildGrid(mdlImgList::kDefaultChoice);
  ASSERT_TRUE(mdlLinkPages::WriteLinkPages(grid, home.path()).ok);
  // checkSaveTargets gets the index page's path and a callback that writes the pages again and
  // reports whether that worked.
  save_targets::checkSaveTargets(mdlLinkPages::IndexPath(home.path()), [&] { return mdlLinkPages::WriteLinkPages(grid, home.path()).ok; });
}
