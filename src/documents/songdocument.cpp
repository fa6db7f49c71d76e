#include "documents/songdocument.h"

#include <QFileInfo>
#include <algorithm>

#include "app/loaderwin.h"
#include "app/tidbits.h"
#include "documents/songloader.h"
#include "engine/notation.h"
#include "mainwindow/mainwin.h"
#include "platform/dialogs.h"

namespace {

void setClamped(sonaro::Slider *s, int value) {
    s->setValue(std::clamp(value, s->minimum(), s->maximum()));
}

// A row of the start-instrument pop-up that names an instrument (not the separator before the
// drum kits, not a row past its end).
bool isInstrumentRow(const sonaro::PopupMenu *p, int row) {
    return row >= 0 && row < p->listCount() && p->rowTag(row).toInt() > 0;
}

// Base durations that a ring tone may have beside the crotchet and quaver of the base-note pop-up.
bool isOtherRingBase(int d) {
    return d == 1 || d == 2 || d == 16 || d == 32;
}

}  // namespace

std::unique_ptr<WindowFeature> SongDocument::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new SongDocument(w, r));
}

SongDocument::SongDocument(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.menu("_fileNew_Action", [this](int) { return fileNew(); });
    r.menu("_fileOpen_Action", [this](int) { return fileOpen(); });
}

void SongDocument::opened() {
    // A new window holds no unsaved work.
    setTextChanged(false);
}

void SongDocument::setTextChanged(bool changed) {
    textChanged_ = changed;
    tidbits::setWindowModified(&w_, changed);
}

// ---- loading ----

QString SongDocument::setName(const QString &fileName) {
    return songtext::shownName(fileName);
}

QString SongDocument::theWarningText(bool) {
    return mainWin::kWarningTxt();
}

bool SongDocument::setTags(const QString &songText, const QString &fileName) {
    // Everything is read before anything changes, so that a refusal leaves the window as it was.
    const std::optional<songtext::Reading> song = songtext::read(songText, fileName);
    if (!song) {
        w_.showSheet(mainWin::kNoTags(), QString(), 1);
        return false;
    }

    LoaderWin *notice = LoaderWin::instance(&w_);
    notice->show();
    notice->refresh();

    // Until the notes go in at the end, the change handlers that the settings run find no score:
    // they rewrite no notes, ask nothing, never refuse ring-tone mode and mark nothing modified.
    sonaro::EditField *score = w_.EditField1();
    score->setText(QString());
    w_.TitleFld()->setText(song->title);
    tempBaseOctave = song->octave;

    // The mode first: the base-note and tempo handlers follow the mode they find, so a ring tone's
    // quaver would become a crotchet, and a song's tempo be snapped, under the other one.
    if (song->mode == songtext::Mode::Music)
        w_.targetBtn(0)->setValue(true);
    else if (song->mode == songtext::Mode::RingTone)
        w_.targetBtn(1)->setValue(true);
    const bool ringTone = w_.targetBtn(1)->value();

    sonaro::PopupMenu *base = w_.popup("BasePop");
    if (song->baseDuration == 4)
        base->setListIndex(0);
    else if (song->baseDuration == 8)
        base->setListIndex(1);
    const QString octave = QStringLiteral("o=") + QString::number(tempBaseOctave);
    w_.Label(22)->setText(octave);
    w_.Label(23)->setText(octave);
    if (song->tempo) setClamped(w_.tempoSlider(), *song->tempo);

    // Rows that name no instrument are ignored; values go to their controls within range.
    sonaro::PopupMenu *instruments = w_.popup("instrumPop");
    if (song->prefixRow && *song->prefixRow >= 1 && isInstrumentRow(instruments, *song->prefixRow))
        instruments->setListIndex(*song->prefixRow);
    if (song->volume) setClamped(w_.VolSlider(), *song->volume);
    if (song->instrumentRow) {
        if (isInstrumentRow(instruments, *song->instrumentRow))
            instruments->setListIndex(*song->instrumentRow);
        if (base->listIndex() != 0) base->setListIndex(0);
    }

    // The duration labels say what the song is written in: a ring tone may have a base that the
    // pop-up does not offer; otherwise they follow the pop-up, also when its row did not change.
    const int d = song->baseDuration.value_or(0);
    const QString duration = ringTone && isOtherRingBase(d) ? QStringLiteral("d=") + QString::number(d)
                             : base->listIndex() == 1       ? QStringLiteral("d=8")
                                                            : QStringLiteral("d=4");
    w_.Label(14)->setText(duration);
    w_.Label(21)->setText(duration);

    score->setText(QString::fromStdString(notation::contentUpper(song->notes.toStdString())));
    w_.ResultFld()->setText(QString());
    // With Autoplay the preparation of the song colours it and closes the notice.
    if (!tidbits::pPlay) {
        w_.textColoring();
        LoaderWin::closeIfOpen();
    }
    w_.setTitle(setName(fileName));
    w_.setFocus();

    if (song->warning) {
        LoaderWin::closeIfOpen();
        w_.showSheet(theWarningText(song->warningRingTone), QString(), 1);
    }
    return true;
}

void SongDocument::refuse(const QString &why) {
    w_.showSheet(why, QString(), 1);
}

bool SongDocument::openFile(const QString &path) {
    const songtext::FileText file = songtext::readFile(path);
    if (!file.ok()) {
        refuse(file.refusal);
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    // A refused text changes nothing, not even the debugger settings below.
    if (!songtext::accepted(file.text)) return setTags(file.text, name);

    // What the load sets is the program's doing, not the user's.
    w_.objEntered = false;
    if (tidbits::pUncheck) w_.debugBox()->setValue(false);
    sonaro::BevelButton *speed = w_.DebugMenu();
    const int row = std::clamp(tidbits::pDebugMenu, 0, std::max(0, speed->listCount() - 1));
    speed->setMenuValue(row);
    speed->setCaption(speed->list(row));
    speed->setEnabled(w_.debugBox()->value());
    w_.closeTutorial();
    if (!setTags(file.text, name)) return false;

    theFileName = setName(name);
    w_.setTitle(theFileName);
    document = QFileInfo(path).absoluteFilePath();
    setTextChanged(false);
    if (tidbits::pPlay)
        w_.doPlay();
    else
        w_.PlayBtn()->setEnabled(true);
    w_.show();
    return true;
}

bool SongDocument::openDocument(const QString &path) {
    // Whatever cannot be loaded is refused before the question, so the user's work stays.
    const songtext::FileText file = songtext::readFile(path);
    if (!file.ok()) {
        refuse(file.refusal);
        return false;
    }
    if (!songtext::accepted(file.text)) return setTags(file.text, QFileInfo(path).fileName());
    if (textChanged() && !preOpener()) return false;
    openNew();
    return openFile(path);
}

// ---- new document and the save-first question ----

void SongDocument::openNew() {
    w_.closeTutorial();
    w_.setTitle(tidbits::kUntitled());
    // The score goes first: the base note's handler then has no notes to rewrite and no reason to
    // refuse a ring tone's other base.
    w_.EditField1()->setText(QString());
    w_.popup("BasePop")->setListIndex(0);
    w_.TitleFld()->setText(QString());
    w_.Label(14)->setText(QStringLiteral("d=4"));
    w_.Label(21)->setText(QStringLiteral("d=4"));
    w_.debugBox()->setValue(false);
    sonaro::BevelButton *speed = w_.DebugMenu();
    const int row = std::clamp(tidbits::pDebugMenu, 0, std::max(0, speed->listCount() - 1));
    speed->setEnabled(false);
    speed->setMenuValue(row);
    speed->setCaption(speed->list(row));
    w_.targetBtn(tidbits::pStartup ? 0 : 1)->setValue(true);
    setTextChanged(false);
    document.clear();
    w_.show();
    w_.setFocus();
}

bool SongDocument::preOpener() {
    sonaro::MessageSpec ask;
    ask.icon = 1;
    ask.message = mainWin::kSaveFirst();
    ask.actionCaption = tidbits::kOpen().remove(QLatin1Char('.'));
    ask.cancelVisible = true;
    return sonaro::dialogs().message(&w_, ask) == sonaro::Answer::Action;
}

// ---- File menu ----

bool SongDocument::fileNew() {
    // Unsaved work is replaced only when the user says so.
    if (textChanged() && !preOpener()) return true;
    openNew();
    return true;
}

bool SongDocument::fileOpen() {
    const QString folder = document.isEmpty() ? QString() : QFileInfo(document).absolutePath();
    const QString filter = tidbits::text<"SongDocument.kSongFiles">(QStringLiteral("Sonaro songs")) +
                           QStringLiteral(" (*.qo4c *.txt)");
    const QString path = sonaro::dialogs().openFile(&w_, mainWin::kSelFile(), folder, filter);
    if (path.isEmpty()) return true;
    // The song shown already: the window comes to the front and keeps what it has.
    if (!document.isEmpty() && QFileInfo::exists(document) && QFileInfo(document) == QFileInfo(path)) {
        w_.show();
        w_.raise();
        w_.activateWindow();
        return true;
    }
    // Unsaved work is replaced only when the user says so.
    openDocument(path);
    return true;
}
