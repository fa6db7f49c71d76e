// A picture loaded once and shared: users compare pictures by identity (the same object).
#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace sonaro {

struct Picture {
    // At its own size.
    QImage image;
    // The image to paint on a device of this pixel ratio; either way it covers image.size() pixels.
    // Screens with two device pixels to the pixel get the same picture drawn at twice the size when
    // there is one; it is read the first time such a screen asks for it, so that a start on an
    // ordinary screen reads and keeps only the pictures it shows.
    const QImage &forRatio(qreal devicePixelRatio) const;

    // Where the double is read from (empty: none), and whether its white is see-through.
    QString doublePath;
    bool whiteIsClear = false;

  private:
    mutable QImage double_;
    mutable bool doubleRead_ = false;
};

// Reads a PNG, and notes the file of the same name ending in "@2x" as its double, read when a
// screen first asks for it (Picture::forRatio); null when the file is missing or unreadable. With
// `whiteIsClear` white pixels are made see-through, as the transparent pictures of the program are
// drawn.
std::unique_ptr<Picture> loadPicture(const QString &path, bool whiteIsClear);

}  // namespace sonaro
