#include "documents/songloader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <limits>

#include "app/tidbits.h"

namespace songtext {

namespace {

// The program writes every tag of a document in lower case. The header tags, the ring-tone
// prefix and the extensions are also taken in capitals, as ring tones written elsewhere have
// them; the start-value fields and the notes are the program's own and are taken as written.
constexpr Qt::CaseSensitivity kTags = Qt::CaseInsensitive;

void removeFirst(QString &s, QLatin1StringView what) {
    const qsizetype at = s.indexOf(what, 0, kTags);
    if (at >= 0) s.remove(at, what.size());
}

// A header field's number: the text after its first "=", when the field holds one.
std::optional<int> headerNumber(const QStringList &fields, int i) {
    if (i >= fields.size()) return std::nullopt;
    const QString &f = fields[i];
    const qsizetype eq = f.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    return leadingNumber(f.mid(eq + 1));
}

template <sonaro::texts::Key K>
QString fileText(const QString &english, const QString &path) {
    return tidbits::text<K>(english).arg(QFileInfo(path).fileName());
}

}  // namespace

int leadingNumber(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        negative = s[i++] == QLatin1Char('-');
    long long n = 0;
    constexpr long long kCap = std::numeric_limits<int>::max();
    for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i)
        n = std::min(kCap, n * 10 + (s[i].unicode() - '0'));
    // A fraction is cut off: documents hold whole numbers.
    return static_cast<int>(negative ? -n : n);
}

bool accepted(const QString &text) {
    return text.count(QLatin1Char(':')) == 2 && text.contains(QLatin1String(":d="), kTags) &&
           text.contains(QLatin1String(",o="), kTags) && text.contains(QLatin1String(",b="), kTags);
}

std::optional<Reading> read(const QString &text, const QString &fileName) {
    if (!accepted(text)) return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(':'));
    Reading r;
    r.title = parts[0];

    // The header is read by position, whatever its fields are called.
    const QStringList header = parts[1].split(QLatin1Char(','));
    r.baseDuration = headerNumber(header, 0);
    if (const auto octave = headerNumber(header, 1)) r.octave = *octave;
    r.tempo = headerNumber(header, 2);

    // The name's prefix tells the mode: "cell_" a ring tone, any other one an older Music song,
    // whose prefix may be the number of its instrument row.
    const bool prefixed = fileName.contains(QLatin1Char('_'));
    if (prefixed) {
        const QString prefix = fileName.section(QLatin1Char('_'), 0, 0);
        if (prefix.compare(QLatin1String("cell"), kTags) == 0) {
            r.mode = Mode::RingTone;
        } else {
            r.mode = Mode::Music;
            r.warning = true;
            r.prefixRow = leadingNumber(prefix);
        }
    }

    // Start values, only at the very front of the notes and only in this order: volume,
    // instrument, and an older field that is dropped. A start volume makes the song a Music song.
    QString notes = parts[2];
    if (notes.contains(QLatin1Char(','))) {
        QStringList fields = notes.split(QLatin1Char(','));
        if (!fields.isEmpty() && fields.front().startsWith(QLatin1String("v="))) {
            r.startValues = true;
            r.volume = leadingNumber(fields.front().mid(2));
            fields.removeFirst();
            r.mode = Mode::Music;
        }
        if (!fields.isEmpty() && fields.front().startsWith(QLatin1String("i="))) {
            r.startValues = true;
            r.instrumentRow = leadingNumber(fields.front().mid(2));
            fields.removeFirst();
        }
        if (!fields.isEmpty() && fields.front().startsWith(QLatin1String("k="))) {
            r.startValues = true;
            fields.removeFirst();
        }
        notes = fields.join(QLatin1Char(','));
    }

    // No start values, no prefix, no chord and no tempo tag: an older document taken for a ring tone.
    if (!r.startValues && !prefixed && !notes.contains(QLatin1Char('*')) &&
        !notes.contains(QLatin1Char('t'))) {
        r.mode = Mode::RingTone;
        r.warning = true;
        r.warningRingTone = true;
    }
    r.notes = notes;
    return r;
}

QString shownName(const QString &fileName) {
    QString n = fileName;
    removeFirst(n, QLatin1String(".txt"));
    removeFirst(n, QLatin1String(".qo4c"));
    n.replace(QLatin1String("&&"), QLatin1String("&"));
    if (n.contains(QLatin1Char('_'))) return n.section(QLatin1Char('_'), 1, 1).trimmed();
    return n.trimmed();
}

QString titleFromName(const QString &fileName) {
    QString t = shownName(fileName);
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char(':'));
    return t.left(10);
}

FileText readFile(const QString &path) {
    FileText r;
    const QFileInfo info(path);
    if (info.isDir()) {
        r.refusal = fileText<"SongDocument.kIsFolder">(
            QStringLiteral("“%1” is a folder, not a song document."), path);
        return r;
    }
    if (!info.exists()) {
        r.refusal = fileText<"SongDocument.kNoFile">(QStringLiteral("“%1” could not be found."), path);
        return r;
    }
    // A device or a pipe could be read for ever or never end.
    if (!info.isFile()) {
        r.refusal = fileText<"SongDocument.kNotFile">(QStringLiteral("“%1” is not a song document."), path);
        return r;
    }
    const QString tooLarge = fileText<"SongDocument.kTooLarge">(
        QStringLiteral("“%1” is not a song document: it is larger than any song could be."), path);
    if (info.size() > kMaxSongBytes) {
        r.refusal = tooLarge;
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.refusal = fileText<"SongDocument.kUnreadable">(QStringLiteral("“%1” could not be read: "), path) +
                    f.errorString();
        return r;
    }
    // The size may have changed since it was asked for: read no more than a song can hold.
    const QByteArray bytes = f.read(kMaxSongBytes + 1);
    if (bytes.size() > kMaxSongBytes) {
        r.refusal = tooLarge;
        return r;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        r.refusal = fileText<"SongDocument.kNotUtf8">(
            QStringLiteral("“%1” is not a song document: it does not hold UTF-8 text."), path);
        return r;
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    r.text = text;
    return r;
}

}  // namespace songtext
