// The score field EditField1 and the song-name field TitleFld: their events, the key filter of the
// score and the window's own keys, the tools that the score's content makes sensible, and the
// status line's and the field's refresh timers.
#pragma once

#include <QString>
#include <memory>

#include "editing/keyfilter.h"
#include "mainwindow/windowfeature.h"

class ScoreFieldEvents : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);
    ~ScoreFieldEvents() override;
    void opened() override;

    // Enables the editing tools that the mode and the score's content make sensible (the score
    // field's selection-change rule); nothing is enabled while a song plays.
    void updateTools();
    // The score's text changed: the base note and the chord and bar tools follow the mode.
    void afterTextChange();

    // The song-name field was used since the score field last got the focus: Select All and Cut
    // of the Edit menu then act on the song name.
    bool titleSelected() const { return titleSelected_; }

    KeyFilter &keys() { return keys_; }

  private:
    ScoreFieldEvents(mainWin &w, HandlerRegistry &r);
    bool titleKeyDown(const QString &key);
    void titleSelChange();
    void titleTextChange();
    void markChanged(bool changed);

    mainWin &w_;
    KeyFilter keys_;
    bool titleSelected_ = false;
    // What the enabling rules ask of the score, worked out once per change of its text: a caret
    // move in a long score then walks no text.
    struct Facts {
        bool empty = true, comma = false, chord = false, tags = false;
    };
    const Facts &facts();
    Facts facts_;
    bool factsStale_ = true;
};
