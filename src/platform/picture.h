// A picture loaded once and shared: users compare pictures by identity (the same object).
#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace sonaro {

struct Picture {
    QImage image;
};

// Reads a PNG; null when the file is missing or unreadable. With `whiteIsClear` white pixels
// are made see-through, as the transparent pictures of the program are drawn.
std::unique_ptr<Picture> loadPicture(const QString &path, bool whiteIsClear);

}  // namespace sonaro
