#include "documents/archivemenu.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "app/tidbits.h"
#include "documents/builtinsongs.h"
#include "documents/preferences.h"
#include "documents/songdocument.h"
#include "documents/songloader.h"
#include "mainwindow/mainwin.h"

namespace {

// A menu shows "&" as a shortcut mark; a name shows it as it is.
QString menuText(const QString &text) {
    QString t = text;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The main window when a song chosen from the Archive menu may go into it: never with another
// window in front. A tutorial window gives way first.
mainWin *windowForChoice() {
    if (!mainWin::exists()) return nullptr;
    mainWin &w = *mainWin::instance();
    w.closeTutorial();
    const QWidget *front = QApplication::activeWindow();
    if (front && front != &w) return nullptr;
    return w.feature<SongDocument>() ? &w : nullptr;
}

// The score makes way for a song that has been checked and may replace it.
void clearForSong(mainWin &w, const QString &document, const QString &shownName) {
    SongDocument *doc = w.feature<SongDocument>();
    w.EditField1()->setText(QString());
    w.dehighlighAll();
    doc->document = document;
    doc->theFileName = shownName;
}

}  // namespace

// ---- the song items ----

shortM::shortM(const QString &shownName, const QString &path, QObject *parent)
    : QAction(menuText(shownName), parent), text_(shownName), path_(path) {
    connect(this, &QAction::triggered, this, [this] { Event_Action(); });
}

bool shortM::Event_Action() {
    mainWin *w = windowForChoice();
    if (!w) return false;
    SongDocument *doc = w->feature<SongDocument>();
    // The song is read and checked before anything changes: a file that is gone, too large, not
    // UTF-8 or not a song is refused with its reason, and the window keeps its song, its document
    // and its unsaved work (so a later Save cannot overwrite the refused file).
    const songtext::FileText file = songtext::readFile(path_);
    if (!file.ok()) {
        w->showSheet(file.refusal, QString(), 1);
        return false;
    }
    const QString fileName = QFileInfo(path_).fileName();
    if (!songtext::read(file.text, fileName)) return doc->setTags(file.text, fileName);  // tells why
    if (doc->textChanged() && !doc->preOpener()) return false;

    clearForSong(*w, QFileInfo(path_).absoluteFilePath(), text_);
    if (!doc->setTags(file.text, fileName)) return false;
    w->setTitle(SongDocument::setName(fileName));
    doc->setTextChanged(false);
    w->ResultFld()->setText(QString());
    if (tidbits::pPlay)
        w->doPlay();
    else
        w->PlayBtn()->setEnabled(true);
    return true;
}

bool shortM::chooseBuiltin(const builtin::Tag &tag, const QString &title) {
    mainWin *w = windowForChoice();
    if (!w) return false;
    SongDocument *doc = w->feature<SongDocument>();
    const bool song = tag.kind == builtin::Tag::Kind::Song;
    if (song && !songtext::read(tag.song, title)) return doc->setTags(tag.song, title);  // tells why
    if (doc->textChanged() && !doc->preOpener()) return false;
    // A built-in song has no file: saving it asks for one.
    if (song) clearForSong(*w, QString(), title);
    return builtin::openBuiltin(*w, tag, title);
}

// ---- the listing ----

namespace archivelist {

QString entryName(const QFileInfo &item) {
    return SongDocument::setName(item.fileName());
}

QList<QFileInfo> visibleItems(const QString &folder) {
    // Without QDir::Hidden the dot-files stay out; a link stands for its target.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    QList<QFileInfo> items;
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.'))) continue;
        const QString target = entry.isSymLink() ? entry.canonicalFilePath() : entry.absoluteFilePath();
        if (target.isEmpty()) continue;  // a link whose target is gone
        // Files and folders only: no sockets, pipes or devices.
        const QFileInfo resolved(target);
        if (resolved.isFile() || resolved.isDir()) items.push_back(resolved);
    }
    // The folder's own order is arbitrary here: names in the order a person reads them.
    // The C locale compares code points and knows no numbers: a neutral language does.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // By the names the menu shows; two files shown alike keep the order of their own names.
    std::stable_sort(items.begin(), items.end(), [&collator](const QFileInfo &a, const QFileInfo &b) {
        const int shown = collator.compare(entryName(a), entryName(b));
        return shown != 0 ? shown < 0 : collator.compare(a.fileName(), b.fileName()) < 0;
    });
    return items;
}

}  // namespace archivelist

// ---- the menu ----

std::unique_ptr<WindowFeature> ArchiveMenu::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new ArchiveMenu(w, r));
}

ArchiveMenu::ArchiveMenu(mainWin &w, HandlerRegistry &) : w_(w) {}

void ArchiveMenu::opened() {
    if (QMenu *m = menu()) QObject::connect(m, &QMenu::aboutToShow, m, [this] { rebuild(); });
    if (QMenu *holder = builtInItems()) {
        builtin::addVelbiTunes(holder);
        // The built-in items are made by their store; choosing one comes here, through the holder.
        QObject::connect(holder, &QMenu::triggered, holder, [](QAction *item) {
            if (const std::optional<builtin::Tag> tag = builtin::tagOf(item))
                shortM::chooseBuiltin(*tag, item->text());
        });
    }
}

QMenu *ArchiveMenu::builtInItems() const {
    QMenu *archive = menu();
    return archive ? archive->findChild<QMenu *>(QStringLiteral("extraItems")) : nullptr;
}

QMenu *ArchiveMenu::menu() const {
    QMenuBar *bar = w_.menuBar();
    return bar ? bar->findChild<QMenu *>(QStringLiteral("CustomTunes")) : nullptr;
}

namespace {

// Takes the item at a position out of a menu, with the submenu it holds.
void removeItem(QMenu *menu, int position) {
    QAction *a = menu->actions().at(position);
    menu->removeAction(a);
    if (QMenu *sub = a->menu())
        delete sub;  // takes its own menu action along
    else
        delete a;
}

}  // namespace

void ArchiveMenu::rebuild() {
    QMenu *archive = menu();
    if (!archive) return;
    // The last rebuild's entries go, the last first; the fixed head stays.
    for (int n = static_cast<int>(archive->actions().size()); n - 1 >= kFixedItems; --n)
        removeItem(archive, n - 1);
    const QString folder = prefsfile::archiveFolder();
    if (!QFileInfo(folder).isDir()) return;
    levelPass(folder, archive, [this](const QString &sub, int) { addFirstLevel(sub); });
}

QMenu *ArchiveMenu::folderEntry(QMenu *parent, int position) const {
    if (!parent) return nullptr;
    const QList<QAction *> items = parent->actions();
    if (position < 0 || position >= items.size()) return nullptr;
    return items.at(position)->menu();
}

void ArchiveMenu::addFirstLevel(const QString &folder) {
    QMenu *archive = menu();
    if (!archive || archive->actions().isEmpty()) return;
    QMenu *parent = archive->actions().last()->menu();
    if (!parent) return;
    levelPass(folder, parent, [this](const QString &sub, int k) { addSecondLevel(sub, k); });
}

void ArchiveMenu::addSecondLevel(const QString &folder, int a) {
    QMenu *archive = menu();
    if (!archive || archive->actions().isEmpty()) return;
    QMenu *parent = folderEntry(archive->actions().last()->menu(), a);
    if (!parent) return;
    levelPass(folder, parent, [this, a](const QString &sub, int k) { addThirdLevel(sub, a, k); });
}

void ArchiveMenu::addThirdLevel(const QString &folder, int a, int b) {
    QMenu *archive = menu();
    if (!archive || archive->actions().isEmpty()) return;
    QMenu *parent = folderEntry(folderEntry(archive->actions().last()->menu(), a), b);
    if (!parent) return;
    // The deepest level lists files only.
    levelPass(folder, parent, {});
}

void ArchiveMenu::levelPass(const QString &folder, QMenu *parent,
                            const std::function<void(const QString &, int)> &fill) {
    int k = static_cast<int>(parent->actions().size()) - 1;
    for (const QFileInfo &item : archivelist::visibleItems(folder)) {
        const QString name = archivelist::entryName(item);
        if (!item.isDir()) {
            parent->addAction(new shortM(name, item.absoluteFilePath(), parent));
            ++k;
            continue;
        }
        if (!fill) continue;
        // A folder entry is appended before it is filled, so the next level finds it by position.
        QMenu *sub = new QMenu(menuText(name), parent);
        parent->addMenu(sub);
        ++k;
        fill(item.absoluteFilePath(), k);
        // A folder that lists nothing would be an entry that loads nothing.
        if (sub->actions().isEmpty()) {
            removeItem(parent, k);
            --k;
        }
    }
}
