// The piano keys' rest colours, and the debugger's grey that resetCan takes away again.
#include <gtest/gtest.h>

#include "app/tidbits.h"
#include "mainwindow/mainwin.h"

namespace {

// The remainder within the octave, taken from key 0. The positions 1, 3, 6, 8 and 10 are the black
// keys of an octave that starts on C.
bool isBlackKey(int key) {
    const int inOctave = key % 12;
    return inOctave == 1 || inOctave == 3 || inOctave == 6 || inOctave == 8 || inOctave == 10;
}

TEST(KeyColours, ResetCanGivesEveryKeyItsRestColourAndTheCentralAItsMark) {
    const bool oldColor = tidbits::pColor;
    // Each pass, with the A mark off and then on, makes and deletes its own window. This is so the
    // colour setting is picked up when the window is built.
    for (const bool marked : {false, true}) {
        tidbits::pColor = marked;
        mainWin *w = mainWin::instance();
        // Both a black key (34) and the marked key (33) are greyed, so the reset must give back
        // each of the rest colours.
        for (int k : {0, 1, 33, 34, 60}) w->setGrey(k);
        // This checks that the grey really took hold, so the checks after the reset are not
        // passing trivially.
        EXPECT_EQ(w->can(34)->fillColor(), sonaro::Rgb{0xAAAAAA});
        w->resetCan();
        for (int k = 0; k <= 60; ++k) {
            const sonaro::Rgb want = isBlackKey(k)                ? sonaro::Rgb{0x000000}
                                     : (k == 33 && marked)        ? tidbits::theAclr
                                                                  : sonaro::Rgb{0xFFFFFF};
            EXPECT_EQ(w->can(k)->fillColor(), want) << "key " << k << (marked ? " marked" : "");
        }
        delete w;
    }
    // The shared colour setting is put back for later tests.
    tidbits::pColor = oldColor;
}

}  // namespace
