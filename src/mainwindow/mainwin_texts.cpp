// Texts of the main window that its layout shows: key "mainWin." and the constant's name, with the
// English default.
#include "app/tidbits.h"
#include "engine/scoretexts.h"
#include "mainwindow/mainwin.h"

// Defines the accessor mainWin::name() for one text. The preprocessor joins "mainWin." and the
// stringized name into one literal, which becomes the key passed as a template argument to
// tidbits::text, and the English literal becomes the default. For example, SONARO_TEXT(kSongName,
// "Song Name: ") defines mainWin::kSongName() with the key "mainWin.kSongName" and the default
// "Song Name: ". The key follows the C++ name, so renaming a constant also renames its key. Each
// name must also be declared as a member of mainWin, or the definition does not compile. Texts
// shared with the score engine use the second macro instead: its static_assert stops the build if
// the engine's key differs from the window's, and it builds the default from the engine's
// string_view with an explicit size.
#define SONARO_TEXT(name, english)                                       \
    QString mainWin::name() {                                            \
        return tidbits::text<"mainWin." #name>(QStringLiteral(english)); \
    }

// The texts that the score engine shows as well: one English default for both, the engine's.
#define SONARO_ENGINE_TEXT(name)                                                                        \
    static_assert(scoretexts::name.key == std::string_view("mainWin." #name));                          \
    QString mainWin::name() {                                                                           \
        return tidbits::text<"mainWin." #name>(QString::fromUtf8(                                       \
            scoretexts::name.english.data(), static_cast<qsizetype>(scoretexts::name.english.size()))); \
    }

// Each line below only defines one accessor, so the order of the lines does not matter, but a name
// listed twice would define the same function twice and fail to build. Long defaults are written
// as adjacent literals, which are joined into one default string. A '\r' inside a default is kept
// as a carriage return in the text. Both macros are undefined at the end of the list, so neither
// reaches code that comes after it in the same translation unit.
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
SONARO_TEXT(kNoSoundHint, "Start a sound server, then press Play.")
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

// Status line, dialogs and the find window's button.
SONARO_ENGINE_TEXT(kNote)
SONARO_ENGINE_TEXT(kBar)
SONARO_TEXT(kSelFile, "Select a Sonaro file")
SONARO_TEXT(kNoSonaro, "Non-Sonaro documents may be imported by drag-n-drop.")
SONARO_TEXT(kSaveYour, "Save your file")
SONARO_TEXT(kEnterName, "Enter a filename.")
SONARO_TEXT(kNextCerca, "Next")

// The Chords button's help tag and message, in pieces.
SONARO_TEXT(kHoldZ, "Hold down the 'Z' key while inserting notes to have them treated as one chord")
SONARO_TEXT(kButTxt, " (but the text-field below must contain at least one note)")
SONARO_TEXT(kSeeTut, " See Help -> Tutorial.")
SONARO_TEXT(kReleaseZ, "Release 'Z' key to turn Chords OFF.")
SONARO_TEXT(kButTxt2, "But the text-field below must contain at least one note!")

// Messages.
SONARO_TEXT(
    kMsgBasePop,
    "Sonaro supports auto code-conversion only when the ‘Base-Note’ is a Crotchet or a Quaver.\r\rThe "
    "selected Base-Note has been assigned: you have now to manually modify the score according to your "
    "needs.")
SONARO_TEXT(
    kAvoidVol,
    "To avoid possible errors, Volume-level changings may be auto-inserted only positioning the mouse "
    "cursor after a comma (,), an asterix (*), or a bar (•).")
SONARO_TEXT(kChangeVol,
            "To change the default Volume-level make use of the Audio slider (top-left of Sonaro window).")
SONARO_TEXT(
    kAvoidTempo,
    "To avoid possible errors, Tempo-variations may be auto-inserted only positioning the mouse cursor "
    "after a comma (,) or a bar (•).")
SONARO_TEXT(kChangeTempo,
            "To change the default Tempo make use of the Tempo slider (center-top of Sonaro window).")
SONARO_TEXT(kToAvoid,
            "To avoid possible errors, instrument-variations may be auto-inserted only after positioning the "
            "mouse cursor after a comma (,), an asterix (*), or a bar (•).")
SONARO_TEXT(kToChange,
            "To change the default Instrument make use of the Instrument Menu (top-right of Sonaro window).")
SONARO_TEXT(kDoYouWant, "Do you want to change all instances of ")
SONARO_TEXT(kInto, " into ")
SONARO_TEXT(kInstrCode, "Instruments’ code may be changed also by selecting Edit -> Find.")
SONARO_TEXT(kChange, "Change")
SONARO_TEXT(
    kPresentTarget,
    "The present score cannot be played in 'Cellphone-Rings' mode because it contains chords (*) and/or "
    "volume-changings (v) and/or Tempo-variations (t) and/or instrument-variations (i) and/or bars (•).")
SONARO_TEXT(kHoldX,
            "Holding down the 'X' key while clicking notes, such notes will be played but NOT added to the "
            "text-field below.")
SONARO_TEXT(
    kShouldRange,
    "Should the range of the piano-keyboard not be enough for your song, add notes modifying their "
    "octave.\rFor instance, if you need a graver 'C', click the last-left 'C' (you will get C2) and modify "
    "it "
    "into 'C1'. Apply the same procedure for highest notes: C7 will have to be modified into C8, and so on, "
    "but refrain from using '0' (ex. C0) or higher than 8 (ex. C9) values: your speakers may get "
    "ruined.\rThese notes will be played, but (of course!) will not be highlighted when the 'Debug' box is "
    "checked.")
SONARO_TEXT(kBarIns, "Bars can be auto-inserted only after a comma (,).")
SONARO_TEXT(kMsgChord, "Chords may be inserted only on the right of an existing note.")
SONARO_TEXT(kAfterAst, "After an asterix (*), notes and pauses may be inserted only holding down 'Z' key.")
SONARO_ENGINE_TEXT(kInCell)
SONARO_ENGINE_TEXT(kPresent)
SONARO_ENGINE_TEXT(kPlayPart)
SONARO_ENGINE_TEXT(kModifications)
SONARO_ENGINE_TEXT(kError1)
SONARO_ENGINE_TEXT(kError2)
// In English, like the other range messages (the key is the one every localization uses).
SONARO_ENGINE_TEXT(kVolTemp)
SONARO_ENGINE_TEXT(kVolTemp2)
SONARO_ENGINE_TEXT(kValTempo)
SONARO_ENGINE_TEXT(kValTempo2)
SONARO_ENGINE_TEXT(kValInstr)
SONARO_ENGINE_TEXT(kValInstr2)
SONARO_TEXT(
    kSaveScore,
    "The present score cannot be saved in 'Cellphone-Rings' mode because it contains chords (*) and/or "
    "volume-changings (v) and/or Tempo-variations (t) and/or instrument-variations (i) and/or bars (•).")
SONARO_TEXT(kNoTags, "This file cannot be played because it does not contain the tags required.")
SONARO_TEXT(kSaveFirst,
            "You have first to save your working-file.\rOr click the ‘Open’ button to close the present "
            "document without saving its changings.")
SONARO_TEXT(
    kHexpl,
    "Headers (and the Base-Note and Octave submenus) are available only when the Cellphone-Rings button is "
    "selected, because for tunes not intended for a cellphone, Sonaro relies on a different "
    "encoding.\rHeaders contain the information needed by Sonaro (or by a cellphone) to correctly play a "
    "tune. When a file is saved, Sonaro automatically gathers the necessary headers and saves them to file. "
    "Therefore, even if in the Preferences there is an option to show the headers, one should not bother at "
    "all about them.\rThe Base-Note and Octave sub-menus too should never be necessary; in fact, the most "
    "useful base-notes are dealt with by Sonaro automatically (one has only to select a base-note in the "
    "main window), while when selecting the remaining ones (minim, semi-quaver, demisemi-quaver) you will "
    "have to resort to test and trials to find out the right way to code the songs.\"\rAs for the 'Octave' "
    "submenus: octave 4 produces an A = 440Hz, octave 5 an A = 880, octave 6 an A = 1.76kHz, and octave 7 "
    "an A = 3.52kHz; but please keep in mind that whatever octave you select, Sonaro will play it back "
    "using octave 5; only a cellphone will correctly honor your choice of a different octave.")
SONARO_TEXT(kBypassExpl,
            "To avoid this message, hold down Option/Alt or Shift or Ctrl key while selecting the ‘Create "
            "MP3/AIFF audio-file’ menu.")

// The note-duration table with the helper box checked.
SONARO_TEXT(k4ForBase, "4*Base: Apple Key")
SONARO_TEXT(k2forBase, "2*Base: Apple+Opt Key")
SONARO_TEXT(kHalfBase, "1/2 Base: Option Key")
SONARO_TEXT(k4Base, "1/4 Base: Ctrl Key")
SONARO_TEXT(k8Base, "1/8 Base: Opt+Ctrl Key")
SONARO_TEXT(k8forBase, "8*Base: Apple Key")
SONARO_TEXT(k8KforBase, "4*Base: Apple+Opt Key")
SONARO_TEXT(k2kForBase, "2*Base: Option Key")
SONARO_TEXT(k2kBase, "1/2 Base: Ctrl Key")
SONARO_TEXT(k4kBase, "1/4 Base: Opt+Ctrl Key")
SONARO_TEXT(kkNoKey, "Base-Note: no key")
SONARO_TEXT(k16Base, "1/16 Base: Apple+Ctrl Key")
// On the quaver base the same keys write 1/8 of it (a 64th), not 1/16.
SONARO_TEXT(k8kBase, "1/8 Base: Apple+Ctrl Key")
SONARO_TEXT(kkShift, "(dotted note): Shift Key")

// The groups of built-in songs: five names split at ",".
SONARO_TEXT(kKestro, "Bach,Mozart,Beethoven,Chopin,Others...")

SONARO_TEXT(
    kWarningTxt,
    "It seems this document was created with an older version of Sonaro.\rIt is recommended to save the "
    "document selecting the File -> Save as Menu: the new document will bear an encoding and a file-name "
    "appropriate to this version of Sonaro.\rOtherwise, making changings to the music-score and saving them, "
    "the original document will be lost.\r\rMoreover, if the song is meant to be a Cellphone-Ring, make sure "
    "you check the 'Cellphone-Rings' box (in the Sonaro window), otherwise, make sure you uncheck it.")

#undef SONARO_ENGINE_TEXT
#undef SONARO_TEXT
