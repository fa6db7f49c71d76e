// The piano keys' colours: rest, pressed and the debugger's grey.
#include "app/tidbits.h"
#include "mainwindow/mainwin.h"

using sonaro::Rgb;

// Keys taller than 60 pixels (white, 68) go white, or theAclr for key 33 when pColor is set; keys
// shorter (black, 44) then go black. Every index 0 to 60 must exist.
void mainWin::resetCan() {
    for (int i = 0; i <= 60; ++i) {
        sonaro::Rectangle *k = can(i);
        if (k->height() > 60) k->setFillColor(i == 33 && tidbits::pColor ? tidbits::theAclr : Rgb{0xFFFFFF});
    }
    for (int i = 0; i <= 60; ++i) {
        sonaro::Rectangle *k = can(i);
        if (k->height() < 60) k->setFillColor(Rgb{0x000000});
    }
}

void mainWin::setGrey(int key) {
    // A missing key is skipped.
    if (sonaro::Rectangle *k = can(key)) k->setFillColor(Rgb{0xAAAAAA});
}

void mainWin::dehighlighAll() {
    if (!playing()) EditField1()->setSelLength(0);
    resetCan();
}

void mainWin::forceDehighlight() {
    resetCan();
}
