/*
 * Cuts a rendered surface table into page bitmaps and saves them. RowsPerPage and PageCount decide
 * the rows per page and the number of pages. PagePicture draws one page from the table's header
 * and a slice of its rows. WritePages saves the pages in order as BMP files and stops at the first
 * one it cannot save.
 */
#include "page_output.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QBuffer>

#include "shared/fonts.h"
#include "shared/textfile.h"
#include "tablino/surface_table.h"

namespace mdlPages {

int RowsPerPage(OutputSize size, int rowCount) {
  switch (size) {
    case OutputSize::Card: return 4;
    case OutputSize::A4: return 10;
    case OutputSize::One: break;
  }
  // The one-sheet page takes every row, but at least one, so an empty table still gives a page
  // with a positive height.
  return std::max(1, rowCount);
}

QString BaseName(OutputSize size) {
  switch (size) {
    case OutputSize::Card: return QStringLiteral("surfaceCard");
    case OutputSize::A4: return QStringLiteral("surfaceSheet");
    case OutputSize::One: break;
  }
  return QStringLiteral("surfaceTable");
}

// Counts pages while rows remain and a page's first row starts above kCutOff. A4 with 25 rows
// tries pages 0, 1 and 2 (0, 10 and 20 are below 25) and stops at 3 (30), giving 3 pages, unless
// the cut-off stops it earlier. Pages past the cut-off are dropped even when rows remain. The
// qint64 keeps the product from overflowing.
int PageCount(OutputSize size, int rowCount) {
  const int perPage = RowsPerPage(size, rowCount);
  int pages = 0;
  while (pages * perPage < rowCount &&
         mdlTable::kHeaderHeight + static_cast<qint64>(pages) * perPage * mdlTable::kRowHeight < kCutOff)
    ++pages;
  return pages;
}

QImage PagePicture(const QImage& table, int rowCount, int page, int rowsPerPage) {
  // Room for a full page of rows plus the fixed extra; a short last page keeps the same height.
  const int height = rowsPerPage * mdlTable::kRowHeight + kPageExtraHeight;
  QImage picture(kPageWidth, height, QImage::Format_RGB32);
  picture.fill(QColor(255, 255, 255));
  QPainter p(&picture);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, kPageWidth - 1, height - 1);
  p.drawRect(1, 1, kPageWidth - 3, height - 3);

  // The bar fills what lies below the last row.
  const int barTop = 1 + mdlTable::kHeaderHeight + rowsPerPage * mdlTable::kRowHeight;
  p.fillRect(QRect(QPoint(0, barTop), QPoint(kPageWidth - 1, height - 1)), QColor(0, 0, 0));
  p.fillRect(QRect(QPoint(2, barTop + 2), QPoint(kPageWidth - 3, height - 3)), QColor(16, 16, 16));
  // The substitutions are registered before the font is created, so the named font can be
  // resolved.
  registerFontSubstitutions();
  QFont font(QString::fromUtf16(kPGothicFont));
  font.setPixelSize(pointsToPixels(8));
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.setPen(QColor(255, 255, 255));
  // The text starts 150 pixels from the right edge, with its top 12 pixels above the bottom.
  p.drawText(kPageWidth - 150, height - 12 + QFontMetrics(font).ascent(), QStringLiteral("Powered by PLG Tecnology"));

  // Every page repeats the table's header.
  p.drawImage(QPoint(1, 1), table, QRect(0, 0, mdlTable::kTableWidth, mdlTable::kHeaderHeight));
  const int first = page * rowsPerPage;
  // The last page may be short: 25 rows on A4 page 2 start at row 20 and copy 5 rows, and the rest
  // stays white. A page with no rows left copies nothing.
  const int rows = std::min(rowsPerPage, rowCount - first);
  if (rows > 0)
    p.drawImage(QPoint(1, 1 + mdlTable::kHeaderHeight), table,
                QRect(0, mdlTable::kHeaderHeight + first * mdlTable::kRowHeight, mdlTable::kTableWidth,
                      rows * mdlTable::kRowHeight));
  return picture;
}

PageOutput WritePages(const QImage& table, int rowCount, OutputSize size, const QString& folder) {
  PageOutput out;
  const int perPage = RowsPerPage(size, rowCount);
  const int pages = PageCount(size, rowCount);
  for (int page = 0; page < pages; ++page) {
    // Numbering starts at 1, so the first A4 page is folder + "surfaceSheet1.bmp".
    const QString path = folder + BaseName(size) + QString::number(page + 1) + QStringLiteral(".bmp");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Each page is encoded into memory first, so a failed encoding or a failed write both end the
    // loop with that path in Failed.
    if (!PagePicture(table, rowCount, page, perPage).save(&buffer, "BMP") || !text::writeBytesFile(path, bytes)) {
      out.Failed = path;
      break;
    }
    out.Written << path;
  }
  return out;
}

QString WrittenMessage(const QStringList& paths) {
  QString text;
  // Each path goes on its own line above the closing text.
  for (const QString& path : paths) text += path + QLatin1Char('\n');
  return text + QStringLiteral("を出力しました｡");
}

}  // namespace mdlPages
