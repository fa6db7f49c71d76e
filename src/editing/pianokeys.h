// The piano keyboard: the 61 keys can(0)…can(60) and their key-name labels Statics(0)…Statics(60),
// and note entry: a key, Insert Pause or Insert Bar written at the score field's caret.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <set>

#include "mainwindow/windowfeature.h"

class PianoKeys : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);
    ~PianoKeys() override;
    void opened() override;

    // The MIDI note a key plays: key 0 is C two octaves below the central C, key 33 the central A.
    static constexpr int noteOfKey(int key) { return key + 36; }
    static constexpr int kKeys = 61;
    // Codes setNote takes besides the key indexes 0 to 60.
    static constexpr int kPauseCode = 2000;
    static constexpr int kBarCode = 2500;

    // Sounds a key and writes its note (or a pause, code 2000, or a bar mark, 2500 and above) at the
    // score field's caret, with the duration the held modifier keys choose. The caller sets the
    // window's objEntered first when the user asked for it.
    void setNote(int code);
    // True when a note may not go in at the caret (a chord member where no note stands before it,
    // or a note after "*" without Z); it has then shown the message (when asked to), collapsed the
    // selection and repainted the keys at rest.
    bool checkChordInsert(bool withMessage);

    // Set when the last setNote was refused by the chord check: the matching release does nothing.
    bool blockMouseUp() const { return blockMouseUp_; }
    // Whether the key of the last setNote is a black key, so a label's release restores it.
    bool blackClr() const { return blackClr_; }
    // The key under the mouse pointer, -1 for none: Insert pressed there acts as a click.
    int hoveredKey() const;

    // A key's note as a screen reader says it, in the window's language: the note and the octave
    // it is written with ("C4", "F sharp 5"; "Do4", "Fa diesis 5" in Italian).
    static QString spokenName(int key);

    // The system beep (a bar refused in front of a bar or in chord mode); tests listen here.
    std::function<void()> beep;

  private:
    PianoKeys(mainWin &w, HandlerRegistry &r);
    void press(int key);
    void release(int key, bool onLabel);
    QString durationPrefix() const;
    void markChanged();
    class KeyboardPress;

    mainWin &w_;
    bool blockMouseUp_ = false;
    bool blackClr_ = false;
    std::set<int> sounding_;  // keys whose press started a note that their release has not ended
    std::unique_ptr<KeyboardPress> keyboardPress_;
};
