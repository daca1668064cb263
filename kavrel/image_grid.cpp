/*
 * Lays out and draws the image list's grid, and builds its texts and its file. Position p = ghost
 * index - 1 maps to column p % 10 and row p / 10. CellOrigin, ViewCellAt, GhostAt and ScrollMax
 * all use the same 50 by 66 pixel pitch. BuildGrid draws every ghost once into a back picture
 * sized for the last cell, while DrawCell can also grow a picture for a later ghost.
 */
#include "image_grid.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "kavrel/kavrel_state.h"
#include "shared/ghost_def.h"
#include "shared/sprite_sheet.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlImgList {
namespace {

// Floors instead of truncating, so a point just left of the first cell gives -1: x = 1 gives
// floor(-1 / 50) = -1, where integer division would give 0.
int floorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

QString relative(const QString& path, const QString& folder) {
  QString out = path;
  // An empty folder leaves the path unchanged.
  if (!folder.isEmpty()) out.replace(folder, QStringLiteral("./"));
  return out;
}

}  // namespace

// Position 13 lands at column 3, row 1: (3 * 50 + 2, 66 + 12) = (152, 78).
QPoint CellOrigin(int p) { return QPoint((p % kColumns) * kPitchX + 2, (p / kColumns) * kPitchY + 12); }

// Position 13 needs a picture 66 + 90 = 156 pixels high.
int BackHeightFor(int p) { return (p / kColumns) * kPitchY + 90; }

ViewCell ViewCellAt(int x, int y) { return ViewCell{floorDiv(x - 2, kPitchX), floorDiv(y - 12, kPitchY)}; }

// With scroll 2, column 3 of view row 1 shows ghost (2 + 1) * 10 + 3 + 1 = 34.
int GhostAt(int scroll, int c, int r) { return (scroll + r) * kColumns + c + 1; }

QRect HoverFrame(int c, int r) { return QRect(c * kPitchX, r * kPitchY + 10, 52, 68); }
QRect UpperZoneFrame() { return QRect(0, 0, 504, 12); }
QRect LowerZoneFrame() { return QRect(0, 408, 512, 12); }

// 75 ghosts fill rows 0 to 7, giving 7 - 5 = 2; with no ghosts floorDiv(-1, 10) is -1, and max
// keeps the result at 0.
int ScrollMax(int total) { return std::max(0, floorDiv(total - 1, kColumns) - 5); }

int ScrollAfterClick(int v, int min, int max, int r) {
  // A click above the cells (r < 0) pages back five rows and a click below the sixth row pages on
  // five, each clamped: value 3 with min 0 becomes 0.
  if (r < 0 && v > min) v = v > min + 5 ? v - 5 : min;
  if (r > 5 && v < max) v = v < max - 5 ? v + 5 : max;
  return v;
}

CellChoice ChooseSprite(int ghost, int choice) {
  CellChoice out;
  // The default choice keeps sprite 0 with no outline.
  if (choice == kDefaultChoice) return out;
  out.sprite = mdlGhost::ResolveSurface(ghost, -1, choice);
  // When the first lookup fails the cell is marked as a substitute; choices below 10 retry with 0
  // as the middle argument and 10 to 19 with 1, and anything still negative falls back to sprite
  // 0.
  if (out.sprite < 0) {
    out.substitute = true;
    if (choice < 10)
      out.sprite = mdlGhost::ResolveSurface(ghost, 0, choice);
    else if (choice <= 19)
      out.sprite = mdlGhost::ResolveSurface(ghost, 1, choice);
    if (out.sprite < 0) out.sprite = 0;
  }
  return out;
}

void DrawCell(QImage& back, int index, int choice) {
  const int p = index - 1;
  const int height = BackHeightFor(p);
  // A grown picture is filled black, and the old one is copied in with Source composition, so
  // cells already drawn survive.
  if (back.isNull() || back.height() < height) {
    QImage grown(kBackWidth, height, QImage::Format_RGB32);
    grown.fill(Qt::black);
    if (!back.isNull()) {
      QPainter gp(&grown);
      gp.setCompositionMode(QPainter::CompositionMode_Source);
      gp.drawImage(0, 0, back);
    }
    back = std::move(grown);
  }
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(index);
  QImage sheet;
  const bool loaded = mdlKavrel::LoadSurfacePicture(sheet, g.SurfaceFilePath);
  const CellChoice cell = ChooseSprite(index, choice);
  const QPoint at = CellOrigin(p);
  QPainter painter(&back);
  // Source composition replaces pixels instead of blending them with the black ground.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (loaded) {
    const QRect src = spriteSheet::cellOf(cell.sprite, sheet.width());
    // If the sheet failed to load, or the source rectangle is empty, the cell stays black.
    if (!src.isEmpty()) painter.drawImage(QRect(at, QSize(spriteSheet::kCellWidth, spriteSheet::kCellHeight)), sheet, src);
  }
  if (cell.substitute) {
    painter.setPen(kSubstituteOutline);
    painter.setBrush(Qt::NoBrush);
    // This grey frame marks a cell that shows a replacement sprite.
    painter.drawRect(at.x() + 1, at.y() + 1, 45, 61);
  }
}

QImage BuildGrid(int choice, const std::function<void(int, int)>& progress) {
  // With no ghosts the picture is still 90 pixels high, the height for position 0.
  const int total = mdlGhost::GhostCount();
  // The grid's final height at once, so that growing it never copies what is drawn.
  QImage back(kBackWidth, BackHeightFor(std::max(0, total - 1)), QImage::Format_RGB32);
  back.fill(Qt::black);
  for (int i = 1; i <= total; ++i) {
    DrawCell(back, i, choice);
    if (progress) progress(i, total);
  }
  return back;
}

QStringList SurfaceItems() {
  QStringList items{QStringLiteral("--")};
  // The list holds 32 items, and single digits are padded with a space so they line up.
  for (int n = 0; n <= 30; ++n) items << (n < 10 ? QLatin1Char(' ') + QString::number(n) : QString::number(n));
  return items;
}

std::optional<int16_t> ReadSurfaceChoice(const QString& typed) {
  const std::optional<double> v = text::wholeNumber(text::trimBlanks(typed));
  if (!v) return std::nullopt;
  return text::toInt16(*v);
}

QString Caption(int choice) {
  if (choice == kDefaultChoice) return QStringLiteral("PLG ImagList");
  return QStringLiteral("PLG ImagList - [surface") + QString::number(choice) + QLatin1Char(']');
}

QString LoadingCaption(int i, int total) {
  return QStringLiteral("Loading .. ") + text::plainNumber(i) + QStringLiteral(" /") + text::plainNumber(total);
}

HoverTexts HoverOf(int ghost, const QString& programFolder) {
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(ghost);
  HoverTexts h;
  h.tip = g.SakuraName;
  // A ghost without an id shows "(NoGhost)" instead of its two names.
  h.names = g.GhostId.isEmpty() ? QStringLiteral("(NoGhost)") : g.SakuraName + QStringLiteral(u"＆") + g.UnyuName;
  if (!g.Craftman.isEmpty()) h.maker = QStringLiteral("  by ") + g.Craftman;
  if (!g.Url.isEmpty()) h.maker += QStringLiteral(u"\r\n    ＠ ") + g.Url;
  h.defPath = QStringLiteral(u"右クリック／Def－　") + relative(g.DefinitionPath, programFolder);
  h.sufPath = QStringLiteral(u"左クリック／Suf－　") + relative(g.SurfaceFilePath, programFolder);
  return h;
}

QString GridImagePath(const QString& programFolder, int choice) {
  // Every negative choice, the default among them, shares the file name without a number.
  if (choice < 0) return programFolder + QStringLiteral("ghostList.bmp");
  return programFolder + QStringLiteral("ghostList") + QString::number(choice) + QStringLiteral(".bmp");
}

bool SaveBitmap(const QImage& picture, const QString& path, QString* error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The picture is encoded to 24-bit colour in memory first, so the file is written only after the
  // whole picture has encoded.
  if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) {
    if (error) *error = QStringLiteral("The picture could not be encoded.");
    return false;
  }
  return text::writeBytesFile(path, bytes, error);
}

}  // namespace mdlImgList
