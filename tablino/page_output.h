#pragma once
// The table cut into pages of business-card size, A4 size or one sheet, each framed, with the
// header on top and a bar along the bottom, saved as bitmap files.
#include <QImage>
#include <QString>
#include <QStringList>

namespace mdlPages {

// In the order of the option buttons `optPrint`.
enum class OutputSize { Card = 0, A4 = 1, One = 2 };

inline constexpr int kPageWidth = 502;
// Header, frame and bottom bar around the rows of a page.
inline constexpr int kPageExtraHeight = 45;
// Pages whose rows would start this far down the table cannot be cut out any more: the
// picture's coordinates are 16-bit.
inline constexpr int kCutOff = 32736;

// Rows per page; the one-sheet output takes all `rowCount` rows.
int RowsPerPage(OutputSize size, int rowCount);
QString BaseName(OutputSize size);
// How many pages are written for a table of `rowCount` rows, the cut-off included.
int PageCount(OutputSize size, int rowCount);

// Page `page` (from 0) of a table picture.
QImage PagePicture(const QImage& table, int rowCount, int page, int rowsPerPage);

struct PageOutput {
  QStringList Written;
  // The page that could not be saved, when one could not; writing stops there.
  QString Failed;
};
// Saves the pages into `folder` (ending in "/") as base name, page number and ".bmp".
PageOutput WritePages(const QImage& table, int rowCount, OutputSize size, const QString& folder);

// The box that lists what was written.
QString WrittenMessage(const QStringList& paths);

}  // namespace mdlPages
