#include "platform/picture.h"

#include <QFile>
#include <QImageReader>

namespace sonaro {

std::unique_ptr<Picture> loadPicture(const QString &path, bool whiteIsClear) {
    if (!QFile::exists(path)) return nullptr;
    // Naming the format spares the reader its search through the image plugins.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage img = reader.read();
    if (img.isNull()) return nullptr;
    img = img.convertToFormat(QImage::Format_ARGB32);
    if (whiteIsClear) {
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF) line[x] = 0;
        }
    }
    auto pic = std::make_unique<Picture>();
    pic->image = std::move(img);
    return pic;
}

}  // namespace sonaro
