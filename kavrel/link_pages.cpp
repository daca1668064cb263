/*
 * Builds static link pages for the installed ghosts and writes them into the "link" folder under
 * the program folder, with one bitmap per ghost. WriteLinkPages drives the whole job. It crops
 * each ghost's cell out of the sheet image and saves it under the name CellFileName derives from
 * the definition. It then asks BuildBlocks for the image and text fragments and wraps them with
 * the page builders. Each page is a list of lines that writePage joins with CRLF and encodes as
 * CP932. LogoImage paints the logo, which is stored as PNG, and ghost numbers run from 1 to
 * GhostCount throughout.
 */
#include "link_pages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "kavrel/image_grid.h"
#include "kavrel/kavrel_icon.h"
#include "kavrel/kavrel_state.h"
#include "platform/codepage.h"
#include "shared/datapath.h"
#include "shared/fonts.h"
#include "shared/ghost_def.h"
#include "shared/sprite_sheet.h"
#include "shared/textfile.h"

namespace mdlLinkPages {
namespace {

// Wraps every attribute value; the values themselves pass through EscapeHtml, so a quote inside
// them cannot end the attribute early.
const QString kQ = QStringLiteral("\"");
const QString kCrLf = QStringLiteral("\r\n");
// Pages are Shift_JIS; saying so spares the browser a guess that short pages can lose.
const QString kCharset = QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
// Shared by the list, text list, dummy and about pages so that they keep the same colours; the
// index page is a frameset and needs none.
const QString kBodyOpen = QStringLiteral("<BODY LINK=004060 VLINK=000060 ALINK=800000 BGCOLOR=DFFFFF>");

// home and logo turn the header's UTF-16 constants into file names used both as link targets in
// the pages and as the names the files are written under, so the two always agree.
QString home() { return QString::fromUtf16(kAboutPage); }
QString logo() { return QString::fromUtf16(kLogoPicture); }

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) { return text::writeBytesFile(path, bytes, error); }

// Every line, the last included, gets a CRLF, and the joined text is converted to CP932 as a whole
// to match the charset the meta tag declares; an empty list writes an empty file.
bool writePage(const QString& path, const QStringList& lines, QString* error) {
  QString text;
  for (const QString& line : lines) text += line + kCrLf;
  return writeWhole(path, platform::toCp932(text), error);
}

}  // namespace

// Only &, <, > and the double quote are replaced and a single quote passes through, which is
// enough here because every attribute is wrapped in double quotes. Example: a<b&"c" becomes
// a&lt;b&amp;&quot;c&quot;.
QString EscapeHtml(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      case '"': out += QStringLiteral("&quot;"); break;
      default: out += c;
    }
  }
  return out;
}

// Looks the definition up on disk first so that the actual file name is used when found; otherwise
// the native form of the given path is used. Every ".txt" becomes ".bmp", case-sensitively:
// "ghost.txt" gives "plg_ghost.bmp", while "ghost.TXT" keeps its extension. Both WriteLinkPages
// and BuildBlocks call this, so the saved bitmap and the img src always match.
QString CellFileName(const QString& definitionPath) {
  const QString found = text::findFile(definitionPath);
  QString name = text::fileNameOf(found.isEmpty() ? text::nativePath(definitionPath) : found);
  name.replace(QStringLiteral(".txt"), QStringLiteral(".bmp"));
  return QStringLiteral("plg_") + name;
}

// Every ghost adds an image tag. Only ghosts whose Url passes both tests below get an anchor round
// the image and a numbered entry in the text block; the others appear in the picture list unlinked
// and not at all in the text list.
Blocks BuildBlocks() {
  Blocks b;
  const int total = mdlGhost::GhostCount();
  for (int i = 1; i <= total; ++i) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    const QString tag = QStringLiteral("<img src=") + kQ + QStringLiteral("./") + EscapeHtml(CellFileName(g.DefinitionPath)) + kQ +
                        QStringLiteral(" alt=") + kQ + EscapeHtml(g.GhostId) + kQ + QStringLiteral(" border=2>");
    // The four letters alone would link "http.sh" or "http/../.." as files beside the page.
    if (g.Url.left(4) == QLatin1String("http") && mdlKavrel::HomePageAddress(g.Url)) {
      // target=plmain opens the site in the right-hand frame that IndexPage names.
      const QString href = QStringLiteral("<A href=") + kQ + EscapeHtml(g.Url) + kQ + QStringLiteral(" target=plmain>");
      b.images += href + tag + QStringLiteral("</A>") + kCrLf;
      b.texts += QStringLiteral("<LI>") + href + EscapeHtml(g.SakuraName);
      // When present, the home page's name follows the ghost's name in brackets inside the link,
      // as "Name [Site]".
      b.texts += g.HpName.isEmpty() ? QStringLiteral("</A>") + kCrLf
                                    : QStringLiteral(" [") + EscapeHtml(g.HpName) + QStringLiteral("]</A>") + kCrLf;
    } else {
      b.images += tag + kCrLf;
    }
  }
  return b;
}

// The picture list for the left frame: its top link switches to list_chr.html, and the logo at the
// bottom opens the about page in the right frame.
QStringList ListPage(const QString& imageBlock) {
  return {QStringLiteral("<HTML><HEAD>") + kCharset + QStringLiteral("</HEAD>") + kBodyOpen,
          QStringLiteral(u"<small><A HREF=list_chr.html>▼text link</A></small><br>"),
          imageBlock,
          QStringLiteral("<DIV ALIGN=CENTER><HR><A HREF=") + kQ + home() + kQ + QStringLiteral(" target=plmain>"),
          QStringLiteral("<IMG SRC=") + kQ + logo() + kQ + QStringLiteral(" alt=Pelorin>"),
          QStringLiteral("</A></DIV></BODY></HTML>")};
}

// Same frame as ListPage, but the text block sits inside an OL so that each LI from BuildBlocks is
// numbered.
QStringList ListChrPage(const QString& textBlock) {
  return {QStringLiteral("<HTML><HEAD>") + kCharset + QStringLiteral("</HEAD>") + kBodyOpen,
          QStringLiteral(u"<small><A HREF=list.html>▼image link</A></small><br><OL>"),
          textBlock,
          QStringLiteral("</OL><DIV ALIGN=CENTER><HR><A HREF=") + kQ + home() + kQ + QStringLiteral(" target=plmain>"),
          QStringLiteral("by Pelorin"),
          QStringLiteral("</A></DIV></BODY></HTML>")};
}

// The entry page has a 250-pixel left frame named plsub holding list.html and a right frame named
// plmain that starts on dmy.html. Browsers without frames get a single link to the text list.
QStringList IndexPage() {
  return {QStringLiteral("<HTML><HEAD>") + kCharset + QStringLiteral("<TITLE>Pelorin's Link</TITLE>"),
          QStringLiteral("</HEAD><FRAMESET COLS=") + kQ + QStringLiteral("250,*") + kQ + QStringLiteral(" BORDERCOLOR=#004488>"),
          QStringLiteral("<FRAME SRC=") + kQ + QStringLiteral("list.html") + kQ + QStringLiteral(" NAME=") + kQ +
              QStringLiteral("plsub") + kQ + QStringLiteral(" MARGINWIDTH=3 MARGINHEIGHT=20>"),
          QStringLiteral("<FRAME SRC=") + kQ + QStringLiteral("dmy.html") + kQ + QStringLiteral(" NAME=") + kQ +
              QStringLiteral("plmain") + kQ + QStringLiteral("></FRAMESET>"),
          QStringLiteral(u"<NOFRAMES><BODY><A HREF=") + kQ + QStringLiteral("./list_chr.html") + kQ +
              QStringLiteral(u">□</A></BODY></NOFRAMES></HTML>")};
}

QStringList DummyPage() {
  return {QStringLiteral("<HTML><HEAD>") + kCharset + QStringLiteral("</HEAD>") + kBodyOpen,
          QStringLiteral(u"<DIV align=right>・このリンクは、個人な利用にのみ使用して下さい。"),
          QStringLiteral("</DIV></BODY></HTML>")};
}

// The page home() names, reached from the logo links of both list pages.
QStringList AboutPage() {
  return {QStringLiteral("<HTML><HEAD>") + kCharset + QStringLiteral("<TITLE>Pelorin</TITLE></HEAD>") + kBodyOpen,
          QStringLiteral("<DIV ALIGN=CENTER><IMG SRC=") + kQ + logo() + kQ + QStringLiteral(" alt=Pelorin></DIV>"),
          QStringLiteral(u"<H2>Pelorin</H2>"),
          QStringLiteral(u"<P>Pelorin は、SSTP で届いたスクリプトをゴーストに読み上げさせる軽いスクリプトビューワーです。</P>"),
          QStringLiteral(u"<P>このページは Kavrel（ゴースト管理）がインストール済みのゴーストから作成しました。"
                         u"左のリストからゴーストを選ぶと、そのゴーストの配布サイトがここに表示されます。</P>"),
          QStringLiteral("</BODY></HTML>")};
}

// Paints a 200 by 60 badge: a rounded plate with a vertical gradient and a light border, the
// 48-pixel icon at the left, and bold 28-pixel text centred vertically in the remaining 136
// pixels. The transparent fill keeps the corners outside the rounded plate clear in the PNG.
QImage LogoImage() {
  QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, 0, 60);
  band.setColorAt(0, QColor(0, 96, 150));
  band.setColorAt(1, QColor(0, 52, 100));
  QPainterPath plate;
  plate.addRoundedRect(QRectF(1, 1, 198, 58), 12, 12);
  p.fillPath(plate, band);
  p.setPen(QPen(QColor(223, 255, 255), 2));
  p.drawPath(plate);
  p.drawImage(QRect(8, 6, 48, 48), KavrelIconImage(48));
  QFont font(QString::fromUtf16(kPGothicFont));
  font.setPixelSize(28);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(255, 255, 255));
  p.drawText(QRect(60, 0, 136, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Pelorin"));
  return image;
}

// The relative part is appended to programFolder as it stands, so programFolder must already end
// with a separator, as WriteLinkPages also assumes.
QString IndexPath(const QString& programFolder) { return programFolder + QStringLiteral("link/index.html"); }

Result WriteLinkPages(const QImage& back, const QString& programFolder, const std::function<void(int, int)>& progress,
                      const std::function<void()> beforePages) {
  Result r;
  const QString folder = programFolder + QStringLiteral("link/");
  // An existing folder is used as is, and mkpath also creates any missing parents; when this
  // fails, nothing has been written yet.
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
    r.ok = false;
    r.error = QStringLiteral("The folder %1 could not be created.").arg(folder);
    return r;
  }
  const int total = mdlGhost::GhostCount();
  // One cell buffer serves every ghost. It is refilled black on each pass so that a cell reaching
  // past the edge of back shows black rather than the previous ghost's pixels.
  QImage cell(spriteSheet::kCellWidth, spriteSheet::kCellHeight, QImage::Format_RGB32);
  for (int i = 1; i <= total; ++i) {
    cell.fill(Qt::black);
    // Ghost i sits in grid cell i - 1 because the grid counts from zero.
    const QPoint at = mdlImgList::CellOrigin(i - 1);
    {
      QPainter p(&cell);
      // Source mode copies the sheet's pixels as they are instead of blending them over the black
      // fill.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(QPoint(0, 0), back, QRect(at, cell.size()));
    }
    const QString name = CellFileName(mdlGhost::GetGhost(i).DefinitionPath);
    // Stops at the first bitmap that fails, with SaveBitmap's message in r.error; the bitmaps
    // already saved stay on disk.
    if (!mdlImgList::SaveBitmap(cell, folder + name, &r.error)) {
      r.ok = false;
      return r;
    }
    if (progress) progress(i, total);
  }
  // Runs exactly once, after all bitmaps are saved and before any page is built.
  if (beforePages) beforePages();
  const Blocks blocks = BuildBlocks();
  // The logo is encoded to PNG in memory first so that it can go through the same whole-file
  // writer as the pages.
  QByteArray logoBytes;
  {
    QBuffer buffer(&logoBytes);
    buffer.open(QIODevice::WriteOnly);
    LogoImage().save(&buffer, "PNG");
  }
  // The && chain stops at the first failing write and leaves that write's message in r.error, and
  // no later file is written. The order is list, text list, index, dummy, about page, then logo.
  const bool written = writePage(folder + QStringLiteral("list.html"), ListPage(blocks.images), &r.error) &&
                       writePage(folder + QStringLiteral("list_chr.html"), ListChrPage(blocks.texts), &r.error) &&
                       writePage(folder + QStringLiteral("index.html"), IndexPage(), &r.error) &&
                       writePage(folder + QStringLiteral("dmy.html"), DummyPage(), &r.error) &&
                       writePage(folder + home(), AboutPage(), &r.error) &&
                       writeWhole(folder + logo(), logoBytes, &r.error);
  r.ok = written;
  return r;
}

}  // namespace mdlLinkPages
