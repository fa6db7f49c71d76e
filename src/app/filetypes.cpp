/*
 * Keeps one registry of file types, filled by init() and searched by name. dialogFilter() and
 * matches() split a ";"-joined list, look each name up through byName() and use only that type's
 * extension.
 */
#include "app/filetypes.h"

#include <QFileInfo>
#include <memory>
#include <vector>

namespace FileTypes {

namespace {
std::vector<std::unique_ptr<FileType>> &registry() {
    static std::vector<std::unique_ptr<FileType>> r;
    return r;
}

FileType *make(const char *name, const char *ext, const char *type, const char *creator) {
    // A name already registered returns the existing type unchanged, which is why init() can run
    // again.
    for (auto &t : registry())
        if (t->Name == QLatin1String(name)) return t.get();
    auto t = std::make_unique<FileType>();
    t->Name = QString::fromLatin1(name);
    t->Extensions = QString::fromLatin1(ext);
    t->MacType = QString::fromLatin1(type);
    t->MacCreator = QString::fromLatin1(creator);
    t->registered = true;
    registry().push_back(std::move(t));
    return registry().back().get();
}
}  // namespace

void init() {
    pPrefs = make("Prefs", "", "pref", "DUde");
    pText = make("text", ".qo4c", "TZXW", "DUde");
    // Programs on Linux carry no extension: choosing one means choosing an executable file.
    pApplic = make("applic", "", "APPL", "");
    pAudyM = make("audyM", ".mp3", "MP3 ", "auDy");
    pAudyW = make("audyW", ".wav", "WAVE", "audy");
}

const FileType *byName(const QString &name) {
    for (const auto &t : registry())
        if (t->registered && t->Name == name) return t.get();
    return nullptr;
}

QString dialogFilter(const QString &names) {
    QStringList patterns;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const FileType *t = byName(n); t && !t->Extensions.isEmpty())
            patterns << QLatin1Char('*') + t->Extensions;
    // No known name with an extension (for example only "applic") gives a filter that shows every
    // file.
    if (patterns.isEmpty()) return QStringLiteral("*");
    // "audyM;audyW" becomes "(*.mp3 *.wav)".
    return QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

bool matches(const QString &fileName, const QString &names) {
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const FileType *t = byName(n);
        // Types without an extension never match; the comparison ignores case, so "SONG.MP3"
        // matches "audyM".
        if (t && !t->Extensions.isEmpty() && fileName.endsWith(t->Extensions, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

}  // namespace FileTypes
