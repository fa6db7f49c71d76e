// What a song document holds, worked out before any control of the window changes: the song text
// split into title, header, start values and notes, the mode its name and content choose, and the
// file's bytes read as a song or refused. The window only applies a reading that was accepted,
// so a refused text or file leaves it as it was.
#pragma once

#include <QString>
#include <optional>

namespace songtext {

enum class Mode { Unchanged, Music, RingTone };

// One song text as the loader takes it.
struct Reading {
    QString title;
    std::optional<int> baseDuration;   // the first header field's number, when the field holds "="
    int octave = 5;                    // the second field's number, 5 without one
    std::optional<int> tempo;          // the third field's number
    std::optional<int> volume;         // a "v=" start field
    std::optional<int> instrumentRow;  // an "i=" start field: a row of the start-instrument pop-up
    std::optional<int> prefixRow;      // the number in front of the name's "_", other than "cell"
    bool startValues = false;          // the notes began with "v=", "i=" or "k=" fields
    Mode mode = Mode::Unchanged;
    bool warning = false;          // a document of an older version
    bool warningRingTone = false;  // ...taken for a ring tone (else for a Music song)
    QString notes;                 // as stored: note letters in lower case
};

// Whether a song text can be loaded: exactly two ":" and the header tags ":d=", ",o=" and ",b=".
bool accepted(const QString &text);

// The reading of an accepted song text under a file name (with its extension); none when refused.
std::optional<Reading> read(const QString &text, const QString &fileName);

// The name the window title and the Archive menu show for a file name: the extension ".txt" or
// ".qo4c" removed, "&&" made "&", and of a name with "_" only the text between its first "_" and
// the next one; blanks trimmed.
QString shownName(const QString &fileName);

// A song title made from a file name for a song that has none: the shown name without blanks,
// dots and colons (a colon would make a song text that no open accepts), at most 10 characters.
QString titleFromName(const QString &fileName);

// The whole number at the start of a text, as the number conversion reads it ("12abc" 12,
// " -3.7" -3, "x" 0); held within the range of an int.
int leadingNumber(const QString &s);

// A song file read whole, or why it is not taken.
struct FileText {
    QString text;
    QString refusal;  // empty when the file was read
    bool ok() const { return refusal.isEmpty(); }
};

// No song comes anywhere near this; a file this large is something else.
inline constexpr qint64 kMaxSongBytes = 1 << 20;

// Reads a song document as UTF-8. Refuses, with a message for the user, what is not a regular
// file, cannot be read, is larger than kMaxSongBytes or is not UTF-8 text. A byte-order mark and
// line ends at the end, which editors elsewhere add, are dropped.
FileText readFile(const QString &path);

}  // namespace songtext
