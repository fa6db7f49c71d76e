#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <QFontDatabase>
#include <QGuiApplication>

namespace sonaro::fonts {

WarmUp::WarmUp()
    : thread_([] {
          FcInit();
          // Reading the configuration leaves its parse buffers free in this thread's own heap, where
          // no other thread would use them again: they go back to the system.
          malloc_trim(0);
      }) {}

void WarmUp::wait() {
    if (thread_.joinable()) thread_.join();
}

namespace {
QFont interfaceFont(int pixels) {
    // DejaVu Sans is part of the set-up; other machines fall back to the application's family.
    // Asked once: the font database is slow to ask for every control.
    static const QString family = [] {
        const QString dejavu = QStringLiteral("DejaVu Sans");
        return QFontDatabase::hasFamily(dejavu) ? dejavu : QGuiApplication::font().family();
    }();
    QFont f(family);
    f.setPixelSize(pixels);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
}  // namespace

QFont systemFont() {
    return interfaceFont(kSystemPixels);
}
QFont smallSystemFont() {
    return interfaceFont(kSmallSystemPixels);
}

QFont controlFont(const QString &family, int size, bool bold, bool italic, bool underline) {
    QFont f;
    const QString fam = family.toLower();
    if (fam.isEmpty() || fam == QLatin1String("smallsystem")) {
        f = smallSystemFont();
    } else if (fam == QLatin1String("system")) {
        f = systemFont();
    } else {
        f = QFont(family);
        f.setStyleHint(family.contains(QLatin1String("Times"), Qt::CaseInsensitive) ? QFont::Serif
                                                                                    : QFont::SansSerif);
        f.setPixelSize(kSystemPixels);
    }
    if (size > 0) f.setPixelSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

}  // namespace sonaro::fonts
