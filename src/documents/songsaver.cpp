#include "documents/songsaver.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#include "app/tidbits.h"
#include "documents/savewin.h"
#include "documents/songdocument.h"
#include "documents/songloader.h"
#include "mainwindow/mainwin.h"
#include "mainwindow/playchain.h"
#include "platform/dialogs.h"

namespace {

const QString kRingPrefix = QStringLiteral("cell_");

// The save dialog shows the songs as the open dialog does, under the same name.
QString songFilter() {
    return tidbits::text<"SongDocument.kSongFiles">(QStringLiteral("Sonaro songs")) +
           QStringLiteral(" (*.qo4c *.txt)");
}

// The extension of a song, without its dot.
QString songSuffix(bool plainText) {
    return plainText ? QStringLiteral("txt") : QStringLiteral("qo4c");
}

}  // namespace

QString SongSaver::kNotSaved() {
    return tidbits::text<"SongSaver.kNotSaved">(
        QStringLiteral("The song could not be saved. The file on disk has not been changed."));
}

QString SongSaver::kReplace() {
    return tidbits::text<"SongSaver.kReplace">(
        QStringLiteral("A file named “%1” already exists in this folder. Do you want to "
                       "replace it with this song?"));
}

QString SongSaver::kReplaceBtn() {
    return tidbits::text<"SongSaver.kReplaceBtn">(QStringLiteral("Replace"));
}

// ---- names ----

QString SongSaver::setFileName(const QString &name, bool ringMode) {
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = name.left(slash + 1);
    const QString file = name.mid(slash + 1);
    const int bar = file.indexOf(QLatin1Char('_'));
    QString renamed;
    if (bar >= 0)
        renamed = ringMode ? kRingPrefix + file.mid(bar + 1) : file.mid(bar + 1);
    else
        renamed = ringMode ? kRingPrefix + file : file;
    // "x_" in Music mode would leave no name at all: the file keeps the one it was given.
    if (renamed.isEmpty()) renamed = file;
    return folder + renamed;
}

QString SongSaver::setFileName(const QString &name) const {
    return setFileName(name, w_.targetBtn(1)->value());
}

QString SongSaver::suggestedName(const QString &theFileName, bool plainText) {
    QString name = theFileName.isEmpty() ? tidbits::kUntitled() : theFileName;
    // A short last field is taken for an extension and dropped; a longer one is part of the name.
    if (name.contains(QLatin1Char('.'))) {
        const QString last = name.section(QLatin1Char('.'), -1);
        if (last.size() < 5) {
            const QString ext = QLatin1Char('.') + last;
            name.remove(name.indexOf(ext), ext.size());
        }
    }
    name.replace(QLatin1Char(':'), QLatin1Char(' '));
    for (int i = 0; i < 3; ++i) name.replace(QLatin1String("  "), QLatin1String(" "));
    name.replace(QLatin1String("&&"), QLatin1String("&"));
    return name + QLatin1Char('.') + songSuffix(plainText);
}

QString SongSaver::archiveFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Sonaro Prefs/Sonaro Archive");
}

QString SongSaver::startFolder() const {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!tidbits::pPrompt) return desktop;
    if (QFileInfo(archiveFolder()).isDir()) return archiveFolder();
    const auto *doc = w_.feature<SongDocument>();
    if (!doc || doc->document.isEmpty()) return {};
    const QString folder = QFileInfo(doc->document).absolutePath();
    return QFileInfo(folder).isDir() ? folder : desktop;
}

// ---- writing ----

bool SongSaver::writeSong(const QString &path, const QByteArray &bytes, QString *why) {
    QSaveFile f(path);
    // Never write straight into the old file: a failure half-way would leave it cut.
    f.setDirectWriteFallback(false);
    const auto fail = [&] {
        if (why) *why = f.errorString();
        f.cancelWriting();
        return false;
    };
    if (QFileInfo(path).isDir()) {
        if (why)
            *why =
                tidbits::text<"SongSaver.kIsFolder">(QStringLiteral("A folder of that name is in the way."));
        return false;
    }
    // Unbuffered, so that a short write (a full disk) shows here: a buffered one is lost at commit.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail();
    // A short write is followed by another, which then tells why the rest did not go (a full disk).
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) return fail();
        done += n;
    }
    if (!f.commit()) {
        if (why) *why = f.errorString();
        return false;
    }
    return true;
}

// ---- the save ----

void SongSaver::putCaretBack(int caret) {
    ScoreField &f = w_.playChain().scoreField();
    caret = std::clamp(caret, 0, static_cast<int>(f.text().size()));
    f.setSelStart(caret);
    f.setScrollPosition(f.lineNumAtCharPos(caret));
}

bool SongSaver::saveFile(bool saveAs) {
    auto *doc = w_.feature<SongDocument>();
    if (!doc) return false;
    doc->saveFormat = 0;
    const bool ring = w_.targetBtn(1)->value();
    if (ring) {
        const QString score = w_.EditField1()->text();
        for (const QChar c : {QChar('*'), QChar('v'), QChar('t'), QChar('i'), QChar(0x2022)})
            if (score.contains(c)) {
                w_.showSheet(mainWin::kSaveScore(), QString(), 1);
                return false;
            }
        saveWin::showModal(&w_);
        if (!doc->saveFormat) return false;
    }
    w_.dehighlighAll();
    const int caret = w_.playChain().scoreField().selStart();

    doc->saving = true;
    // A refused score (a tag at the very start, a tag out of range) has told the user why; the song
    // text of an earlier preparation must not be written in its place.
    if (w_.playChain().preSet(true) == PresetResult::Refused) return false;
    QString content = w_.playChain().theContent();

    // The file: the current document, or one the user chooses.
    QString chosen;
    const bool resave = !doc->document.isEmpty() && !saveAs;
    if (resave) {
        chosen = doc->document;
    } else {
        const bool plainText = doc->saveFormat && doc->saveAsText;
        const QString name = suggestedName(doc->theFileName, plainText);
        const QString folder = startFolder();
        const QString suggested = folder.isEmpty() ? name : QDir(folder).filePath(name);
        // A name typed without an extension gets the one suggested, so that Open lists the song.
        chosen = sonaro::dialogs().saveFile(&w_, mainWin::kSaveYour(), suggested, songFilter(),
                                            songSuffix(plainText));
        if (chosen.isEmpty()) {
            putCaretBack(caret);
            return false;
        }
        chosen = QFileInfo(chosen).absoluteFilePath();
    }

    // The file is written straight under the name of the mode it is saved in. A song of that name
    // that is neither the chosen file (the dialog asked about that one) nor this document is only
    // replaced when the user says so.
    const QString target = setFileName(chosen);
    const QString current = doc->document.isEmpty() ? QString() : QFileInfo(doc->document).absoluteFilePath();
    if (target != chosen && target != current && QFileInfo::exists(target)) {
        sonaro::MessageSpec ask;
        ask.message = kReplace().arg(QFileInfo(target).fileName());
        ask.icon = 1;
        ask.actionCaption = kReplaceBtn();
        ask.cancelCaption = tidbits::kCancel();
        ask.cancelVisible = true;
        if (sonaro::dialogs().message(&w_, ask) != sonaro::Answer::Action) {
            putCaretBack(caret);
            return false;
        }
    }

    // The window title and the document's shown name come from the name as chosen.
    const QString title = SongDocument::setName(QFileInfo(chosen).fileName());
    const bool makeTitle = w_.TitleFld()->text().isEmpty();
    const QString songTitle = makeTitle ? songtext::titleFromName(QFileInfo(chosen).fileName()) : QString();
    if (makeTitle) content = songTitle + content;

    QString why;
    if (!writeSong(target, content.toUtf8(), &why)) {
        w_.showSheet(kNotSaved(), QDir::toNativeSeparators(target) + QStringLiteral(": ") + why, 1);
        putCaretBack(caret);
        return false;
    }
    // Saved again under the other mode's name, the document leaves its old name, as a rename would.
    if (!current.isEmpty() && target != current && (resave || chosen == current)) QFile::remove(current);

    // Only now, with the song safely on disk, does the window take the new name.
    w_.setTitle(title);
    doc->theFileName = title;
    doc->document = target;
    doc->theContent = content;
    if (makeTitle) w_.TitleFld()->setText(songTitle);
    doc->setTextChanged(false);
    putCaretBack(caret);
    return true;
}

// ---- menu commands ----

std::unique_ptr<WindowFeature> SaveCommands::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new SaveCommands(w, r));
}

SaveCommands::SaveCommands(mainWin &w, HandlerRegistry &r) : w_(w) {
    r.menu("_filesave_Action", [this](int) {
        SongSaver(w_).saveFile(false);
        return true;
    });
    r.menu("_fileSaveAs_Action", [this](int) {
        SongSaver(w_).saveFile(true);
        return true;
    });
}
