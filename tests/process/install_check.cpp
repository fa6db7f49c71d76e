// What a desktop finds of an installed Sonaro: the icon its desktop entry names, and the song file
// type with its own icon, both looked up through the icon theme as a file manager does. Run by
// scripts/check-install.sh under a display, with XDG_DATA_DIRS naming the install's share folder.
// Usage: install_check DESKTOP_ENTRY SONG_FILE_NAME. Exit status 0 when everything is found.
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QSize>
#include <cstdio>

namespace {

// The sizes the install draws every icon at.
const int kSizes[] = {48, 128, 256};

QString desktopIcon(const QString &entry) {
    QFile f(entry);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1String("Icon="))) return line.mid(5);
    }
    return {};
}

bool themeHas(const QString &what, const QString &name) {
    const QIcon icon = QIcon::fromTheme(name);
    bool ok = !name.isEmpty() && !icon.isNull();
    for (int s : kSizes) {
        if (!icon.availableSizes().contains(QSize(s, s))) ok = false;
    }
    QString sizes;
    for (const QSize &s : icon.availableSizes()) sizes += QString::number(s.width()) + QLatin1Char(' ');
    std::printf("%s icon \"%s\" in theme \"%s\": %s(sizes %s)\n", qPrintable(what), qPrintable(name),
                qPrintable(QIcon::themeName()), ok ? "found " : "MISSING ", qPrintable(sizes.trimmed()));
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: install_check DESKTOP_ENTRY SONG_FILE_NAME\n");
        return 2;
    }
    bool ok = themeHas(QStringLiteral("program"), desktopIcon(QString::fromLocal8Bit(argv[1])));
    const QMimeType song = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(argv[2]),
                                                           QMimeDatabase::MatchExtension);
    const bool typed = song.name() == QLatin1String("application/x-sonaro-song");
    std::printf("%s is of type %s%s\n", argv[2], qPrintable(song.name()), typed ? "" : " (WRONG)");
    ok = typed && themeHas(QStringLiteral("song type"), song.iconName()) && ok;
    return ok ? 0 : 1;
}
