/*
 * Supplies the built-in songs and ring-tone samples that the Archive menu's built-in holder lists,
 * and loads one into the main window when it is chosen. addVelbiTunes parses the song store into
 * records, sorts them into five Music groups by position, translates the titles when Italian is
 * on, and stores a Tag in each menu item. tagOf reads that Tag back when an item is triggered, and
 * openBuiltin either loads the song text or passes the sample number to playSamples. The shipped
 * samples and the sample title list are linked only by position.
 */
#include "documents/builtinsongs.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QVariant>

#include "app/tidbits.h"
#include "documents/songdocument.h"
#include "mainwindow/mainwin.h"

namespace builtin {

namespace {

// The samples are plain ring tones, so that they also show what a phone would play.
struct ShippedSample {
    const char *text;
    int instrumentRow;  // Strings (1), Harpsichord, Grand Piano, Violin, Bambu Flute
};
// Entry i is sample number i. It pairs with the i-th title of sampleList, because addVelbiTunes
// gives the i-th sample item the number i.
constexpr ShippedSample kShippedSamples[kSamples] = {
    {"Morning:d=4,o=5,b=125:8g5,8e5,8d5,8c5,8d5,8e5,8g5,8e5,8d5,8c5,16d5,16e5,16d5,16e5,4g5,8e5,8g5,8a6,"
     "8e5,8a6,8g5,8e5,8d5,2c5",
     33},
    {"Toccata:d=4,o=5,b=100:16a6,16g5,2a6,32g5,32f5,32e5,32d5,4c#5,2d5,16a5,16g4,2a5,8e4,8f4,8c#4,2d4", 6},
    {"Ragtime:d=4,o=5,b=112:16d5,16d#5,16e5,8c6,16e5,8c6,16e5,4c.6,16c6,16d6,16d#6,16e6,16c6,16d6,8e6,16b6,"
     "8d6,4c6",
     0},
    {"Spring:d=4,o=5,b=140:4e5,4g#5,4g#5,4g#5,8f#5,8e5,2b6,8b6,8a6,4g#5,4g#5,4g#5,8f#5,8e5,2b6", 25},
    {"Frere:d=4,o=5,b=160:4c5,4d5,4e5,4c5,4c5,4d5,4e5,4c5,4e5,4f5,2g5,4e5,4f5,2g5,8g5,8a6,8g5,8f5,4e5,4c5,"
     "4c5,4g4,2c5",
     53},
};

// What kKestro holds in English: used for a translation that names fewer than five groups.
const QStringList &defaultGroups() {
    // Built on the first call and kept. It has exactly kGroups names, so indexing it with any
    // group below five is in range.
    static const QStringList names =
        QStringLiteral("Bach,Mozart,Beethoven,Chopin,Others...").split(QLatin1Char(','));
    return names;
}

// The Tag goes into the action's data as a QVariant. tagOf later accepts only an action whose data
// holds exactly this type.
QAction *addItem(QMenu *menu, const QString &title, const Tag &tag) {
    QAction *a = menu->addAction(title);
    a->setData(QVariant::fromValue(tag));
    return a;
}

}  // namespace

// Example: "A$x$$B$y$$" splits into "A$x", "B$y" and "", and the empty last part is dropped,
// giving two records. An empty store splits into one empty part, so it yields no records. In
// "A$x$y" the text after the second "$" is lost, so the song is "x".
QList<Record> parseStore(QString store) {
    store.remove(QLatin1Char('\n'));
    store.remove(QLatin1Char('\r'));
    QStringList parts = store.split(QStringLiteral("$$"));
    parts.removeLast();  // what follows the last "$$" is never a record
    QList<Record> records;
    records.reserve(parts.size());
    for (const QString &part : parts) {
        const QStringList fields = part.split(QLatin1Char('$'));
        records.push_back({fields.value(0), fields.value(1)});
    }
    return records;
}

// Positions 0–2 go to group 0, 3–6 to group 1, 7–10 to group 2, 11–13 to group 3, and 14 onward to
// group 4. Record 12, for example, lands in group 3.
int groupOf(int record) {
    if (record <= 2) return 0;
    if (record <= 6) return 1;
    if (record <= 10) return 2;
    if (record <= 13) return 3;
    return 4;
}

QStringList translateTitles(QStringList titles, const Substitutions &subs) {
    for (int p = 0; p < subs.pairs.size(); ++p) {
        const auto &[from, to] = subs.pairs[p];
        // The pairs below replaceAll are applied to every occurrence in every title.
        if (p < subs.replaceAll) {
            for (QString &t : titles) t.replace(from, to, Qt::CaseInsensitive);
            continue;
        }
        for (QString &t : titles) {
            // A later pair changes only its first match in the first title that contains it. The
            // break then stops it from touching any other title.
            const qsizetype at = t.indexOf(from, 0, Qt::CaseInsensitive);
            if (at < 0) continue;
            t.replace(at, from.size(), to);
            break;
        }
    }
    return titles;
}

// The first nine pairs, from "&&" to "nocturne op.", apply everywhere. Example: "Minuet in G"
// becomes "Minuetto in G" through pair 2, then "Minuetto in sol maggiore" through the single-use
// "minuetto in g" pair.
const Substitutions &italianSongTitles() {
    // Written in lower case: they match the titles whatever their case. Later pairs see the
    // result of the earlier ones ("Turkish March" is "Turkish Marcia" by then). Keys are named
    // the Italian way ("sol maggiore" for G), so that a title with a key is Italian throughout.
    static const Substitutions s{{{"&&", "e"},
                                  {"symphony", "Sinfonia"},
                                  {"minuet", "Minuetto"},
                                  {"march", "Marcia"},
                                  {"prelude", "Preludio"},
                                  {"variations on", "Variazioni su"},
                                  {" minor", " minore"},
                                  {" no. ", " n. "},
                                  {"nocturne op.", "Notturno op."},
                                  {"ode to joy", "Inno alla gioia"},
                                  {"turkish marcia", "Marcia turca"},
                                  {"funeral marcia", "Marcia funebre"},
                                  {"für elise", "Per Elisa"},
                                  {"moonlight sonata", "Sonata al chiaro di luna"},
                                  {"brahms' lullaby", "Ninna nanna di Brahms"},
                                  {"minuetto in g", "Minuetto in sol maggiore"},
                                  {"preludio in c", "Preludio in do maggiore"},
                                  {"preludio in e minore", "Preludio in mi minore"},
                                  {"canon in d", "Canone in re maggiore"}},
                                 9};
    return s;
}

const Substitutions &italianSampleTitles() {
    // Only "spring" replaces every occurrence. The other three pairs each rename one title, for
    // example "Toccata in D minor" becoming "Toccata e fuga in re minore".
    static const Substitutions s{{{"spring", "La primavera"},
                                  {"morning mood", "Il mattino"},
                                  {"frere jacques", "Fra Martino"},
                                  {"toccata in d minor", "Toccata e fuga in re minore"}},
                                 1};
    return s;
}

QString songStore() {
    QFile f(QStringLiteral(":/songs/builtin.txt"));
    // When the resource cannot be opened, the store is empty, and the Music groups get no songs.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QString sampleList() {
    return QStringLiteral("Morning Mood,Toccata in D minor,The Entertainer,Spring,Frere Jacques");
}

// Numbers outside 0 to kSamples−1 get no sample, and playSamples then hands an empty text to the
// loader.
std::optional<Sample> sample(int number) {
    if (number < 0 || number >= kSamples) return std::nullopt;
    return Sample{QString::fromLatin1(kShippedSamples[number].text), kShippedSamples[number].instrumentRow};
}

std::optional<Tag> tagOf(const QAction *item) {
    if (!item || !item->data().canConvert<Tag>()) return std::nullopt;
    // canConvert alone is not enough here. Only data whose stored type is exactly Tag marks an
    // item made by addItem.
    if (item->data().metaType() != QMetaType::fromType<Tag>()) return std::nullopt;
    return item->data().value<Tag>();
}

void addVelbiTunes(QMenu *extraItems) {
    addVelbiTunes(extraItems, mainWin::kKestro(), songStore(), sampleList(), tidbits::gItalian);
}

void addVelbiTunes(QMenu *extraItems, const QString &groups, const QString &store, const QString &samples,
                   bool italian) {
    QMenu *music = extraItems->addMenu(tidbits::kMusic());
    QMenu *rings = extraItems->addMenu(tidbits::kCellR());

    // Extra names beyond five are ignored, and missing ones come from defaultGroups. Example:
    // "Bach,Mozart" takes the last three group names from the defaults.
    const QStringList names = groups.split(QLatin1Char(','));
    QMenu *group[kGroups];
    for (int i = 0; i < kGroups; ++i)
        group[i] = music->addMenu(i < names.size() ? names[i] : defaultGroups()[i]);

    const QList<Record> records = parseStore(store);
    QStringList titles;
    for (const Record &r : records) titles.push_back(r.title);
    // Translation neither adds nor removes titles, so titles[i] still belongs to records[i].
    if (italian) titles = translateTitles(titles, italianSongTitles());
    for (int i = 0; i < records.size(); ++i)
        addItem(group[groupOf(i)], titles[i], {Tag::Kind::Song, records[i].song, -1});

    // The list is padded with empty titles and cut to exactly five. Example: "A,B" becomes A, B
    // and three empty titles, so every sample number gets an item.
    QStringList sampleTitles = samples.split(QLatin1Char(','));
    while (sampleTitles.size() < kSamples) sampleTitles.push_back(QString());
    sampleTitles = sampleTitles.mid(0, kSamples);
    if (italian) sampleTitles = translateTitles(sampleTitles, italianSampleTitles());
    for (int i = 0; i < kSamples; ++i) addItem(rings, sampleTitles[i], {Tag::Kind::Sample, QString(), i});
}

bool playSamples(mainWin &w, int number, const QString &name) {
    SongDocument *doc = w.feature<SongDocument>();
    const QString fileName = QStringLiteral("cell_") + name;
    const std::optional<Sample> s = sample(number);
    // The loader shows the refusal; the instrument is left as it was.
    if (!s) return doc->setTags(QString(), fileName);
    // The instrument row is chosen before the text is loaded.
    w.popup("instrumPop")->setListIndex(s->instrumentRow);
    if (!doc->setTags(s->text, fileName)) return false;
    // A built-in sample is marked unmodified, so leaving it does not prompt to save.
    doc->setTextChanged(false);
    if (tidbits::pPlay)
        w.doPlay();
    else
        w.PlayBtn()->setEnabled(true);
    return true;
}

bool openBuiltin(mainWin &w, const Tag &tag, const QString &title) {
    // A sample goes to playSamples, which leaves the result field alone. Only the song path below
    // clears it.
    if (tag.kind == Tag::Kind::Sample) return playSamples(w, tag.sample, title);
    SongDocument *doc = w.feature<SongDocument>();
    if (!doc->setTags(tag.song, title)) return false;
    doc->setTextChanged(false);
    w.ResultFld()->setText(QString());
    if (tidbits::pPlay)
        w.doPlay();
    else
        w.PlayBtn()->setEnabled(true);
    return true;
}

}  // namespace builtin
