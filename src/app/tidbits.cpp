/*
 * Implements the shared helpers and every text of the shared module. Each text is a function made
 * by SONARO_TEXT that looks up its key, "tidbits." plus the function name, at every call, with the
 * English string as the default. A change of language therefore shows at the next call.
 * setWindowModified and italianInUse are small helpers built on Qt's window title and on the File
 * menu's text.
 */
#include "app/tidbits.h"

#include <QWidget>

#include "platform/texts.h"

namespace tidbits {

// Works on the top-level window, so any child widget can be passed; null does nothing. The
// contains test stops a second "[*]" from being appended, and Qt shows the mark in the
// placeholder's place only while modified is true.
void setWindowModified(QWidget *window, bool modified) {
    if (!window) return;
    QWidget *w = window->window();
    const QString title = w->windowTitle();
    if (!title.contains(QLatin1String("[*]"))) w->setWindowTitle(title + QLatin1String("[*]"));
    w->setWindowModified(modified);
}

// Reads the File title through the text lookup, so the answer follows the texts in use at the
// moment of the call, not the gItalian flag.
bool italianInUse() {
    return kFile() == QLatin1String("Archivio");
}

// #name turns the function name into the key's suffix, so kFile looks up "tidbits.kFile", and the
// English literal becomes the default.
#define SONARO_TEXT(name, english)                              \
    QString name() {                                            \
        return text<"tidbits." #name>(QStringLiteral(english)); \
    }

SONARO_TEXT(kFile, "File")
SONARO_TEXT(kEdit, "Edit")
SONARO_TEXT(kSize, "Size")
SONARO_TEXT(kCustom, "Archive")
SONARO_TEXT(kWindow, "Window")
SONARO_TEXT(kHelp, "Help")
SONARO_TEXT(kNew, "New")
SONARO_TEXT(kOpen, "Open...")
SONARO_TEXT(kClose, "Close Window")
SONARO_TEXT(kSave, "Save")
SONARO_TEXT(kSaveAs, "Save As...")
SONARO_TEXT(kSaveAudacity, "Create MP3/AIFF audio-file")
SONARO_TEXT(kMakeITunes, "Match file to iTunes")
SONARO_TEXT(kQuit, "Quit")
SONARO_TEXT(kCut, "Cut")
SONARO_TEXT(kCopy, "Copy")
SONARO_TEXT(kPaste, "Paste")
SONARO_TEXT(kClear, "Clear")
SONARO_TEXT(kSelAll, "Select All")
SONARO_TEXT(kFind, "Find")
SONARO_TEXT(kFindNext, "Find Next")
SONARO_TEXT(kGoBar, "Go to Note/Bar...")
SONARO_TEXT(kPref, "Preferences...")
SONARO_TEXT(kAboutH, "About Headers...")
SONARO_TEXT(kBaseNote, "Base-Note...")
SONARO_TEXT(kMinim, "Minim (1/2)")
SONARO_TEXT(kCrot, "Crotchet (1/4)")
SONARO_TEXT(kQuaver, "Quaver (1/8)")
SONARO_TEXT(kSemiQ, "Semi-quaver (1/16)")
SONARO_TEXT(kDemi, "Demisemi-quaver (1/32)")
SONARO_TEXT(kOctave, "Octave...")
SONARO_TEXT(kAManager, "Archive Manager")
SONARO_TEXT(kMinimize, "Minimize")
SONARO_TEXT(kTutorial, "Tutorial")
SONARO_TEXT(kZohelp, "Sonaro Help")
SONARO_TEXT(kAbout, "About Sonaro")
SONARO_TEXT(kCheckUp, "Check for Updates")
SONARO_TEXT(kIntro, "Introduction")
SONARO_TEXT(kDebug, "Debugger Mode")
SONARO_TEXT(kBaseNoteL, "Base-Note")
SONARO_TEXT(kInserBar, "Inserting Bars")
SONARO_TEXT(kInsInstr, "Inserting Instruments etc.")
SONARO_TEXT(kAboutCh, "About Chords")
SONARO_TEXT(kFullCh, "Full Chords")
SONARO_TEXT(kArp1, "Arpeggio Chords 1")
SONARO_TEXT(kArp2, "Arpeggio Chords 2")
SONARO_TEXT(kArp3, "Arpeggio Chords 3")
SONARO_TEXT(kTxtOnly, "Text only")
SONARO_TEXT(kCancel, "Cancel")
SONARO_TEXT(kDontSave, "Don’t Save")
SONARO_TEXT(kSaveQuery, "Do you want to save changes to this document before closing?")
SONARO_TEXT(kIfNotSave, "If you don’t save, your changes will be lost.")
SONARO_TEXT(kUntitled, "Untitled")
SONARO_TEXT(kMusic, "Music")
SONARO_TEXT(kCellR, "RTTTL Ringtones")
SONARO_TEXT(kAudacityFailed,
            "The application ‘Audacity’ could not be found.\rDo you want to locate the application?")
SONARO_TEXT(
    kAudacityFaildedExpl,
    "I you don’t have it, click the Download button, then --after downloading Audacity and the relevant "
    "Lame MP3 library-- follow the instructions to install them.")
SONARO_TEXT(kLocate, "Locate")
SONARO_TEXT(kDownload, "Download")
SONARO_TEXT(kSelAudacity, "Select ‘Audacity’ application")
SONARO_TEXT(
    kAudacityMsg,
    "The helper application ‘Audacity’ has been launched: after clicking the ‘Record’ button in Audacity, "
    "start playing an Sonaro music.\rAt the end, after clicking the ‘Stop’ button in Audacity and cutting "
    "the dead parts at the beginning and end of the audio graphics, select an ‘Export as...’ menu in the "
    "File menu of Audacity.")
SONARO_TEXT(
    kAudacityExpl,
    "After exporting from Audacity, to have the new file open in iTunes, select the ‘Match to iTunes’ menu "
    "in the File menu of Sonaro.")
SONARO_TEXT(
    kWireMsg,
    "The helper application ‘WireTap’ has been launched: after clicking the ‘Record’ button in WireTap, "
    "start playing an Sonaro music.")
SONARO_TEXT(kSet4iTunes, "Select the Audacity audio-file to be opened by iTunes.")
QString instrListEnglish() {
    // All the names in one comma-separated string. A name may contain a space, and the adjacent
    // literals join with no separator between them, so "Jazz " and "Guitar" make "Jazz Guitar".
    return QStringLiteral(
        "Grand Piano,Bright Piano,Electric Piano,Honky-tonk Piano,Rhodes Piano,Chorused Piano,Harpsichord,"
        "Celesta,Glockenspiel,Vibraphone,Marimba,Xylophone,Tubular Bells,Dulcimeter,Percussive Organ,"
        "Rock Organ,Church Organ,Harmonium,Accordion,Harmonica,Nylon Guitar,Steel Guitar,Jazz "
        "Guitar,Electric Bass "
        "Fingered,Electric Bass Picked,Violin,Viola,Cello,Contrabass,Tremolo Strings,Pizzicato Strings,Harp,"
        "Timpani,Strings (1),Strings (2),Strings (3),Aah Chorus,Ooh Chorus,Orchestra Hit,Trumpet,Trombone,"
        "Tuba,French Horn,Brass Section,Soprano Sax,Alto Sax,Tenor Sax,Baritone Sax,Oboe,English Horn,"
        "Bassoon,Clarinet,Flute,Bambu Flute,Sitar");
}
// The list looked up under the key "tidbits.instrList", with the English names as its default;
// callers split it at the commas.
QString instrList() {
    return text<"tidbits.instrList">(instrListEnglish());
}

#undef SONARO_TEXT

}  // namespace tidbits
