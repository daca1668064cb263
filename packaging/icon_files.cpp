/*
 * Draws a programIcon::Mark as SVG text through a QSvgGenerator writing into a memory buffer, and
 * as PNG images at each of kPngSizes, then saves each through QSaveFile after making its folder.
 * write() goes in a fixed order, the SVG first and then the PNGs from smallest to largest, and
 * stops at the first failure. The returned list therefore holds just the files finished before
 * that point.
 */
#include "icon_files.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

namespace iconFiles {

QByteArray svg(const programIcon::Mark& mark, const QString& title, int size) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(size, size));
  generator.setViewBox(QRect(0, 0, size, size));
  generator.setTitle(title);
  {
    // The painter is scoped so that it ends, and the generator finishes the SVG text, before the
    // buffer is read.
    QPainter p(&generator);
    programIcon::paint(p, mark, size);
  }
  // The generator gives the page in millimetres; icon themes expect plain pixel sizes.
  QByteArray text = buffer.data();
  // Static so the pattern is compiled once; only the root element's width and height attributes
  // match, and a size of 256 gives width="256" height="256".
  static const QRegularExpression page(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
  return QString::fromUtf8(text).replace(page, QStringLiteral("<svg width=\"%1\" height=\"%1\"").arg(size)).toUtf8();
}

namespace {

bool save(const QString& path, const QByteArray& bytes, QString* error) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    *error = QStringLiteral("cannot make the folder of %1").arg(path);
    return false;
  }
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and only commit() replaces the target, so a failed open
  // or short write leaves any earlier file at that path as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace

QStringList write(const QString& root, const QString& name, const programIcon::Mark& mark, QString* error) {
  QStringList written;
  const QString svgPath = QStringLiteral("%1/scalable/apps/%2.svg").arg(root, name);
  if (!save(svgPath, svg(mark, name), error)) return written;
  written << svgPath;
  for (int size : kPngSizes) {
    const QString pngPath = QStringLiteral("%1/%2x%2/apps/%3.png").arg(root).arg(size).arg(name);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!programIcon::image(mark, size).save(&buffer, "PNG")) {
      *error = QStringLiteral("cannot encode %1").arg(pngPath);
      return written;
    }
    if (!save(pngPath, png, error)) return written;
    written << pngPath;
  }
  return written;
}

}  // namespace iconFiles
