// Files a test puts in place before the program reads them. Header only.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace sonaro {

// Writes `bytes` as the whole file at `path`, replacing what was there. A file that cannot be
// written fails the test; true when it was written.
inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    if (!written) ADD_FAILURE() << "could not write " << path.toStdString();
    return written;
}

}  // namespace sonaro
