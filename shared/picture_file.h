#pragma once
// Loading a sprite sheet or any other picture file: PNG by its own decoder, the other kinds
// (BMP, GIF, JPEG) through the general picture reader.
#include <QImage>
#include <QString>
#include <optional>

namespace PNGLoader {

// The decoded picture, or nothing when the file cannot be read or decoded as PNG.
std::optional<QImage> LoadPngPicture(const QString& path);

}  // namespace PNGLoader

// False, with `area` left as it was, when the path is empty, no file is there or the general
// reader cannot read it. A name ending in ".png" (any case) always goes the PNG way: a file that
// does not decode still gives true and leaves `area` empty.
bool LoadPictureFile(QImage& area, const QString& path);
