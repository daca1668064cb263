#include "picture_file.h"

#include <QImageReader>

#include "platform/regular_file.h"
#include "shared/datapath.h"

namespace PNGLoader {

std::optional<QImage> LoadPngPicture(const QString& path) {
  if (path.isEmpty() || !platform::isRegularFile(path)) return std::nullopt;
  QImageReader reader(path, "png");
  // A file that only claims to be PNG must not be read by whatever decoder its bytes suit.
  reader.setAutoDetectImageFormat(false);
  QImage picture = reader.read();
  if (picture.isNull()) return std::nullopt;
  return picture;
}

}  // namespace PNGLoader

bool LoadPictureFile(QImage& area, const QString& path) {
  if (path.isEmpty()) return false;
  const QString found = text::findFile(path);
  if (found.isEmpty()) return false;
  if (path.right(4).toUpper() == QLatin1String(".PNG")) {
    area = PNGLoader::LoadPngPicture(found).value_or(QImage());
    return true;
  }
  // The reader would wait for a FIFO's writer for ever.
  if (!platform::isRegularFile(found)) return false;
  // Only the kinds the general reader stands for, whatever else the decoders could read.
  const QByteArray kind = QImageReader::imageFormat(found);
  if (kind != "bmp" && kind != "gif" && kind != "jpeg") return false;
  QImageReader reader(found, kind);
  QImage picture = reader.read();
  if (picture.isNull()) return false;
  area = std::move(picture);
  return true;
}
