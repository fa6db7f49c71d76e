// A picture loaded once and shared: users compare pictures by identity (the same object).
#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace sonaro {

struct Picture {
    // At its own size; `image2x` is the same picture drawn at twice the size for screens with two
    // device pixels to the pixel (null when there is none).
    QImage image;
    QImage image2x;
    // The image to paint on a device of this pixel ratio; either way it covers image.size() pixels.
    const QImage &forRatio(qreal devicePixelRatio) const {
        return devicePixelRatio > 1.0 && !image2x.isNull() ? image2x : image;
    }
};

// Reads a PNG, and beside it the file of the same name ending in "@2x" when there is one; null when
// the file is missing or unreadable. With `whiteIsClear` white pixels are made see-through, as the
// transparent pictures of the program are drawn.
std::unique_ptr<Picture> loadPicture(const QString &path, bool whiteIsClear);

}  // namespace sonaro
