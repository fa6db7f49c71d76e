// Sonaro's own songs and ring-tone samples, under the Archive menu's "VelbiSoftware" item: the
// store they are kept in, how its records fall into the five Music groups, the Italian titles, and
// loading a sample into the main window.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class QAction;
class QMenu;
class mainWin;

namespace builtin {

inline constexpr int kGroups = 5;
inline constexpr int kSamples = 5;

// One record of a song store: "title$song text".
struct Record {
    QString title;
    QString song;  // empty for a record without "$": the loader refuses it when it is chosen
};

// The records of a store: line breaks removed, split at "$$", the part after the last "$$" dropped
// (so a store that does not end with "$$" loses its last record), each record cut at its first and
// second "$".
QList<Record> parseStore(QString store);

// The Music group of the record at a position of the store: 3, 4, 4 and 3 records for the first
// four groups, the rest to the last.
int groupOf(int record);

// Ordered text substitutions, matched without regard to case: the first replaceAll pairs replace
// every occurrence, the later ones only the first occurrence among all the titles.
struct Substitutions {
    QList<std::pair<QString, QString>> pairs;
    int replaceAll = 0;
};
// Applied to menu titles only, never to song texts: a pair that matched inside the notes would
// change the music.
QStringList translateTitles(QStringList titles, const Substitutions &subs);
const Substitutions &italianSongTitles();
const Substitutions &italianSampleTitles();

// The shipped content.
QString songStore();
QString sampleList();  // five titles separated by ","
struct Sample {
    QString text;       // plain RTTTL, no start values
    int instrumentRow;  // the row of instrumPop the sample starts on
};
std::optional<Sample> sample(int number);

// What a built-in menu item holds. Songs and samples are told apart by kind, never by the first
// letter of the text, so a song whose text begins with "j" is still a song.
struct Tag {
    enum class Kind { Song, Sample };
    Kind kind = Kind::Song;
    QString song;     // Kind::Song: the song text
    int sample = -1;  // Kind::Sample: its number
};
// The tag of an item that addVelbiTunes made; none for any other action.
std::optional<Tag> tagOf(const QAction *item);

// Fills extraItems with the Music submenu (the five groups of kKestro, with the built-in songs) and
// the ring-tone samples submenu. Titles are translated when tidbits::gItalian is set.
void addVelbiTunes(QMenu *extraItems);
// The same from given texts (groups as kKestro: five names separated by ",").
void addVelbiTunes(QMenu *extraItems, const QString &groups, const QString &store, const QString &samples,
                   bool italian);

// Loads a sample into the main window in ring-tone mode on its instrument and plays it when
// Autoplay is on (else enables Play). A number without a sample is refused with kNoTags, and the
// window keeps its instrument. False when refused.
bool playSamples(mainWin &w, int sample, const QString &name);

// What choosing a built-in item does once the window is ready for it: a song is loaded under its
// title (unmodified, status line empty, played or made ready), a sample goes to playSamples.
bool openBuiltin(mainWin &w, const Tag &tag, const QString &title);

}  // namespace builtin

Q_DECLARE_METATYPE(builtin::Tag)
