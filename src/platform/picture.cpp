/*
 * loadPicture reads a PNG into ARGB32, optionally clears its white, and notes the path of its
 * "@2x" double. forRatio reads that double at most once, on first request from a high-ratio
 * screen, and keeps it only when it is exactly twice the size.
 */
#include "platform/picture.h"

#include <QFile>
#include <QImageReader>

namespace sonaro {

namespace {
QImage readPng(const QString &path, bool whiteIsClear) {
    if (!QFile::exists(path)) return QImage();
    // Naming the format spares the reader its search through the image plugins.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage img = reader.read();
    if (img.isNull()) return img;
    img = img.convertToFormat(QImage::Format_ARGB32);
    // Every pixel whose RGB is pure white becomes fully transparent (0), whatever its alpha was.
    if (whiteIsClear) {
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF) line[x] = 0;
        }
    }
    return img;
}
}  // namespace

std::unique_ptr<Picture> loadPicture(const QString &path, bool whiteIsClear) {
    QImage img = readPng(path, whiteIsClear);
    if (img.isNull()) return nullptr;
    auto pic = std::make_unique<Picture>();
    pic->image = std::move(img);
    pic->whiteIsClear = whiteIsClear;
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        pic->doublePath = path;
        pic->doublePath.insert(path.size() - 4, QLatin1String("@2x"));
    }
    return pic;
}

const QImage &Picture::forRatio(qreal devicePixelRatio) const {
    if (devicePixelRatio <= 1.0) return image;
    if (!doubleRead_) {
        // The flag is set before reading, so a missing or wrong-sized double is tried only once.
        doubleRead_ = true;
        QImage big = doublePath.isEmpty() ? QImage() : readPng(doublePath, whiteIsClear);
        // A file of any other size is not this picture's double: it is left unused.
        if (big.size() == image.size() * 2) {
            // With a ratio of 2 the double paints over the same area as image.
            big.setDevicePixelRatio(2.0);
            double_ = std::move(big);
        }
    }
    return double_.isNull() ? image : double_;
}

}  // namespace sonaro
