// Texts of the main window that its layout shows: key "mainWin." and the constant's name, with the
// English default.
#include "app/tidbits.h"
#include "mainwindow/mainwin.h"

#define SONARO_TEXT(name, english)                                       \
    QString mainWin::name() {                                            \
        return tidbits::text("mainWin." #name, QStringLiteral(english)); \
    }

SONARO_TEXT(kBaseNoteP, "Base-Note: ")
SONARO_TEXT(
    kBasePopTag,
    "Different values selectable in the Headers menu. See ‘About Headers’ menu and Help -> Tutorial menu.")
SONARO_TEXT(kInsVol, "Insert different Volume-values.")
SONARO_TEXT(kInsTempo, "Insert different Tempo-values (but not inside a chord).")
SONARO_TEXT(kInsertDifferent, "Insert a different Instrument tag.")
SONARO_TEXT(kSongName, "Song Name: ")
SONARO_TEXT(
    kItRefers,
    "It refers to the name (max 10 char.) that will show up in a cellphone. Useless for tunes not to be "
    "loaded "
    "on a cellphone.\rYou yourself may enter a name, or just leave to Sonaro to make it up for you when you "
    "register a document.")
SONARO_TEXT(
    kTagRefer,
    "Tag referring to the ‘Duration’ header. It changes according to the selected Base-Note. See ‘About "
    "Headers’ menu and Help -> Tutorial menu.")
SONARO_TEXT(
    kTagOctave,
    "Tag referring to the ‘Octave’ header. It changes according to the Octave selected in the Octave "
    "Menu.\rMeaningfull only for tunes to be loaded on a cellphone. Ignored by Sonaro. See ‘About Headers’ "
    "menu and Help -> Tutorial menu.")
SONARO_TEXT(kkCrot, "Crochet")
SONARO_TEXT(kkQuaver, "Quaver")
SONARO_TEXT(kPlayTag, "Play/Stop: Space Bar.")
SONARO_TEXT(kClrTag, "Re-apply colors to Volume, Tempo, Instrument and Bar tags.")
SONARO_TEXT(kDontUnder, "I don’t understand...")
SONARO_TEXT(kDebugger, "Debug")
SONARO_TEXT(kDebugTag, "Look for wrong notes.")
SONARO_TEXT(kToStop, "To stop playback, hold down the Esc key.")
SONARO_TEXT(kReapplyClr, "Re-applying colors to text...")
SONARO_TEXT(kUsual, "usual range of cellphone-rings")
SONARO_TEXT(kSetHere,
            "Set here the song’s starting Volume.\rWhile writing a song, Volume may be modified thru the "
            "Volume-cursor available under the piano-keyboard.")
SONARO_TEXT(
    kStartTempo,
    "Set here the song’s starting Tempo.\rWhile writing a song, Tempo may be modified thru the Tempo-cursor "
    "available under the piano-keyboard.")
SONARO_TEXT(
    kSelectHere,
    "Select here the song’s starting Instrument.\rWhile writing a song, the Instrument may be modified thru "
    "the Instrument-menu available under the piano-keyboard.")
SONARO_TEXT(
    kAllowMod,
    "Allows modification of initial Volume, Instrument etc. inside the song (in such case, the song may no "
    "more be used as a RTTTL ringtone).")
SONARO_TEXT(
    kEnableBase,
    "Enables ‘Base-Note’ and ‘Octave’ in the Headers Menu.\rSelect ‘Music’ to create ringtones for modern "
    "cellphones (see Sonaro Help).")
SONARO_TEXT(kDrumKit, "Drum Kit #")
SONARO_TEXT(kTableDur, "Note-duration Table")
SONARO_TEXT(kShift, "Shift Key")
SONARO_TEXT(kApple, "Apple Key")
SONARO_TEXT(kAppleOpt, "Apple+Option Key")
SONARO_TEXT(kNoKey, "no Key")
SONARO_TEXT(kOptKey, "Option Key")
SONARO_TEXT(kCtrlKey, "Ctlr Key")
SONARO_TEXT(kOptCtrl, "Opt+Ctrl Key")
SONARO_TEXT(kAppleCtrl, "Apple+Contr Key")
SONARO_TEXT(kInsBar, "Insert Bar")
SONARO_TEXT(
    kBarTag,
    "Usefull when selecting the 'Go to Note/Bar' menu or debugging a song (see Help -> Tutorial).\r'/' key "
    "may be used.")
SONARO_TEXT(kPauseTag, "Hold down Option, Control etc. keys, if necessary.")
SONARO_TEXT(kInsPause, "Insert Pause")
SONARO_TEXT(kChordZ, "Chords (Z)")
SONARO_TEXT(kChordsOn, "Chords ON")
SONARO_TEXT(kExtraKeys, "Extra Keys")
SONARO_TEXT(kNormal, "Normal")
SONARO_TEXT(kSlow, "Slow")
SONARO_TEXT(kSlower, "Slower")

#undef SONARO_TEXT
