#pragma once
// The viewer's link pages: every ghost's picture from the image grid, linked to its home
// page, written into the folder "link" of the program folder.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

namespace mdlLinkPages {

inline constexpr char16_t kAboutPage[] = u"about.html";
inline constexpr char16_t kLogoPicture[] = u"logo.png";

// Text from a definition made safe for a page: & < > and " escaped.
QString EscapeHtml(const QString& text);
// The bitmap name of a ghost's cell: "plg_" and its definition's file name, ".txt" as ".bmp".
QString CellFileName(const QString& definitionPath);

struct Blocks {
  QString images;
  QString texts;
};
// The image and text blocks for ghosts 1..count.
Blocks BuildBlocks();

QStringList ListPage(const QString& imageBlock);
QStringList ListChrPage(const QString& textBlock);
QStringList IndexPage();
QStringList DummyPage();
QStringList AboutPage();
QImage LogoImage();

struct Result {
  bool ok = true;
  QString error;
};
// Writes every cell bitmap and the pages; `progress` (i, total) after each ghost. Files written
// before a failure stay.
Result WriteLinkPages(const QImage& back, const QString& programFolder, const std::function<void(int, int)>& progress = {},
                      const std::function<void()> beforePages = {});

QString IndexPath(const QString& programFolder);

}  // namespace mdlLinkPages
