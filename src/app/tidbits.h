// The shared state of the program, its preference globals and the texts of the shared module.
#pragma once

#include <QString>

#include "platform/layoutrecord.h"
#include "platform/picture.h"
#include "platform/texts.h"

class QWidget;

namespace tidbits {

// State shared by the windows.
inline bool gItalian = false;  // the Italian texts are in use (File menu titled "Archivio")
inline const sonaro::Picture *btnStart = nullptr;  // play picture of PlayBtn, kept at start-up
inline const sonaro::Picture *btnStop = nullptr;   // stop picture of PlayBtn, kept at start-up

// Preferences, as read from the preferences file (false, 0 or empty until then).
inline bool pColor = false;  // key 33 has its own colour
inline sonaro::Rgb theAclr{0};
inline bool pInsert = false, pPlay = false, pStartup = false, theLiteral = false, pUncheck = false;
inline bool pHeader = false, pPrompt = false, pForceHighligh = false;
inline int pMP3 = 0, pDebugMenu = 0;
inline QString pHelperAudacity, pHelperWire, pHelperOther;

// Sounds one note on a note player of its own and returns when `duration` microseconds have passed.
void playOther(int note, int instrument, int velocity, long long duration);

// Sets or clears the unsaved-changes mark of the window that holds `window` (Qt's "[*]" in the
// title); a title without the placeholder gets it at its end so that the mark can show.
void setWindowModified(QWidget *window, bool modified);

// Looks a text up by its key (text<"tidbits.kFile">, text<"mainWin.kInsBar">) with its English
// default; afresh at every call. The key joins the list of the program's texts.
template <sonaro::texts::Key K>
QString text(const QString &englishDefault) {
    return sonaro::texts::text<K>(englishDefault);
}

// Whether the Italian texts are in use: the File menu's title is "Archivio" (read at start-up into gItalian).
bool italianInUse();

// Menu titles.
QString kFile();
QString kEdit();
QString kSize();
QString kCustom();
QString kWindow();
QString kHelp();
// Menu items.
QString kNew();
QString kOpen();
QString kClose();
QString kSave();
QString kSaveAs();
QString kSaveAudacity();
QString kMakeITunes();
QString kQuit();
QString kCut();
QString kCopy();
QString kPaste();
QString kClear();
QString kSelAll();
QString kFind();
QString kFindNext();
QString kGoBar();
QString kPref();
QString kAboutH();
QString kBaseNote();
QString kMinim();
QString kCrot();
QString kQuaver();
QString kSemiQ();
QString kDemi();
QString kOctave();
QString kAManager();
QString kMinimize();
QString kTutorial();
QString kZohelp();
QString kAbout();
QString kCheckUp();
// Tutorial items.
QString kIntro();
QString kDebug();
QString kBaseNoteL();
QString kInserBar();
QString kInsInstr();
QString kAboutCh();
QString kFullCh();
QString kArp1();
QString kArp2();
QString kArp3();
QString kTxtOnly();
// Words of dialogs and windows.
QString kCancel();
QString kDontSave();
QString kSaveQuery();
QString kIfNotSave();
QString kUntitled();
QString kMusic();
QString kCellR();
// Audio export.
QString kAudacityFailed();
QString kAudacityFaildedExpl();
QString kLocate();
QString kDownload();
QString kSelAudacity();
QString kAudacityMsg();
QString kAudacityExpl();
QString kWireMsg();
QString kSet4iTunes();
// The 55 instrument names, separated by ",".
QString instrList();
// The English names, which were written for the program numbers of kInstrPrograms: a translation
// with another number of names falls back to them.
QString instrListEnglish();
// The General MIDI program numbers that go with the names of instrList, in the same order.
inline constexpr const char *kInstrPrograms =
    "1,2,3,4,5,6,7,9,10,12,13,14,15,16,18,19,20,21,22,23,25,26,27,34,35,41,42,43,44,45,46,47,48,49,50,51,53,"
    "54,56,57,58,59,61,62,65,66,67,68,69,70,71,72,74,76,105";

}  // namespace tidbits
