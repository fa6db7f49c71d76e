// The keys of the score field and of the main window: what a typed character does to the score
// (written as it stands, rewritten, refused) and the keys that act instead (play and stop, Test
// mode on X, chord mode on Z). Text that comes in by other ways, a paste, a drop or the input
// method, keeps to the same rules, and so does the song name to its own.
#pragma once

#include <QString>

class mainWin;

namespace scorekeys {

// What a typed character does to the score, once play, Test mode and the Command key are
// looked after.
enum class Typed {
    Refused,      // swallowed silently
    RingRefused,  // not in ring-tone mode: the message says so, nothing is written
    Chords,       // "z": chord mode
    Write,        // the text below replaces the selection
    Delete,       // backspace and forward delete: the field deletes, the song is changed
    Pass,         // arrows and a "•" typed as it is: the field takes the key
};
struct TypedKey {
    Typed what = Typed::Refused;
    QString text;  // for Write: what is written
};
TypedKey classify(const QString &key, bool ringTone);

// Text that comes into the score other than by a key, taken one character at a time as typing
// takes it: case put right, "/" written "•", whatever typing swallows left out. In ring-tone mode
// a text holding a character that the mode refuses is refused whole (ringRefused), so that a
// pasted song does not lose its durations or tags without a word.
struct Inserted {
    QString text;
    bool ringRefused = false;
};
Inserted filterInserted(const QString &text, bool ringTone);

// The song name takes no blank and no ":" (it ends the name in the saved song text).
bool titleRefuses(QChar c);
QString filterTitle(const QString &text);

}  // namespace scorekeys

// The two key handlers over the window's state. Both return True when the key is used (it then
// goes no further) and False to let the platform go on with it.
class KeyFilter {
  public:
    explicit KeyFilter(mainWin &w) : w_(w) {}
    // The score field's KeyDown.
    bool scoreKeyDown(const QString &key);
    // The window's KeyDown, for keys that no text field took.
    bool windowKeyDown(const QString &key);
    // Paste, drop and input method into the score (the refusal in ring-tone mode is told).
    QString filterScoreInsert(const QString &text);

  private:
    bool commandHeld() const;
    bool ringTone() const;
    void testMode();
    void chordMode();
    void markChanged();
    mainWin &w_;
};
