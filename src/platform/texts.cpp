/*
 * Maps keys to display texts read from per-language tab-separated tables, which are loaded on
 * first use into a process-wide cache. A key is looked up in the language in use, then in English,
 * then the caller's default is used. Keys written as text<> enroll themselves during static
 * initialisation, and enrolled() lists them sorted. setTableFolder drops the cache so later
 * lookups reread the tables, and installToolkitTexts swaps Qt's own translator to match the
 * language.
 */
#include "platform/texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <memory>
#include <set>

namespace sonaro::texts {

namespace {
struct State {
    QString language;  // empty: the system's
    QString folder = QStringLiteral(":/texts");
    QHash<QString, QHash<QString, QString>> tables;  // by language, read once
};
State &state() {
    static State s;
    return s;
}

// Reads <folder>/<lang>.tsv on the first request and caches the result; for example, "it" with the
// default folder reads ":/texts/it.tsv". A missing or unreadable file is cached as an empty table,
// so it is not tried again until setTableFolder clears the cache.
const QHash<QString, QString> &table(const QString &lang) {
    State &s = state();
    auto it = s.tables.find(lang);
    if (it == s.tables.end()) {
        QFile f(s.folder + QLatin1Char('/') + lang + QStringLiteral(".tsv"));
        QHash<QString, QString> t;
        if (f.open(QIODevice::ReadOnly)) t = parseTable(f.readAll());
        it = s.tables.insert(lang, t);
    }
    return *it;
}

// A backslash followed by any other character yields that character, so "\\" gives one backslash,
// and a lone backslash at the end of the text is kept as it is.
QString unescape(const QString &raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar n = raw[++i];
            if (n == QLatin1Char('r'))
                out += QChar(13);
            else if (n == QLatin1Char('t'))
                out += QChar(9);
            else if (n == QLatin1Char('n'))
                out += QChar(13);
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

// Lines are split on LF, and a trailing CR is dropped, so CRLF files parse the same. A line with
// no tab, or one starting with a tab (an empty key), is skipped. Everything after the first tab is
// the text, so further tabs stay in it. A later duplicate key replaces an earlier one.
QHash<QString, QString> parseTable(const QByteArray &utf8) {
    QHash<QString, QString> t;
    const QString all = QString::fromUtf8(utf8);
    for (QString line : all.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0) continue;
        t.insert(line.left(tab), unescape(line.mid(tab + 1)));
    }
    return t;
}

namespace {
// A function-local static, so the set is already built when keys enroll during the static
// initialisation of other files, whatever order those files initialise in.
std::set<std::string_view> &keys() {
    static std::set<std::string_view> k;
    return k;
}
}  // namespace

void enroll(std::string_view key) {
    keys().insert(key);
}

QStringList enrolled() {
    QStringList out;
    for (std::string_view k : keys()) out << QString::fromLatin1(k.data(), qsizetype(k.size()));
    return out;
}

void setLanguage(const QString &lang) {
    state().language = lang;
}

QString language() {
    const State &s = state();
    if (!s.language.isEmpty()) return s.language;
    // Keeps only the language part of the locale name: "it_IT" gives "it".
    return QLocale::system().name().section(QLatin1Char('_'), 0, 0);
}

void setTableFolder(const QString &folder) {
    State &s = state();
    s.folder = folder;
    // The cached tables came from the old folder; clearing them makes the next lookup read from
    // the new one.
    s.tables.clear();
}

bool installToolkitTexts() {
    // A QPointer turns null if the translator is deleted elsewhere, for instance with its parent
    // application, so it is never deleted twice.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto *app = QCoreApplication::instance();
    const QString lang = language();
    // The earlier translator is already removed, so English, or a language with no table of its
    // own, leaves Qt with its built-in English.
    if (!app || lang == QLatin1String("en") || table(lang).isEmpty()) return false;
    auto translator = std::make_unique<QTranslator>(app);
    if (!translator->load(QStringLiteral("qtbase_") + lang,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Ownership passes to the application, its parent, only once loading has worked; on failure
    // the unique_ptr deletes the translator.
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

QString lookup(const QString &key, const QString &englishDefault) {
    const QString lang = language();
    const auto &own = table(lang);
    if (auto it = own.find(key); it != own.end()) return *it;
    if (lang != QLatin1String("en")) {
        const auto &en = table(QStringLiteral("en"));
        if (auto it = en.find(key); it != en.end()) return *it;
    }
    return englishDefault;
}

}  // namespace sonaro::texts
