// The piano keyboard: the 61 keys can(0)…can(60) and their key-name labels Statics(0)…Statics(60).
#pragma once

#include <memory>

#include "mainwindow/windowfeature.h"

class PianoKeys : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // The MIDI note a key plays: key 0 is C two octaves below the central C, key 33 the central A.
    static constexpr int noteOfKey(int key) { return key + 36; }
    static constexpr int kKeys = 61;

  private:
    PianoKeys(mainWin &w, HandlerRegistry &r);
    mainWin &w_;
};
