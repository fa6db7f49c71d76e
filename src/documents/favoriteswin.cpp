#include "documents/favoriteswin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/pictures.h"
#include "app/tidbits.h"
#include "documents/archivemenu.h"
#include "documents/favoriteslist.h"
#include "documents/preferences.h"
#include "documents/recording.h"
#include "mainwindow/mainwin.h"
#include "platform/dialogs.h"
#include "platform/keys.h"

using sonaro::ControlSpec;
using sonaro::controlSpec;
using sonaro::kNoIndex;
using sonaro::PushButton;
using sonaro::RecordWriter;

namespace {

QPointer<FavoritesWin> &openWin() {
    static QPointer<FavoritesWin> w;
    return w;
}

// ---- the file system ----

bool realRemoveFile(const QString &path) {
    // Unlinks the entry itself: a link goes, what it points to stays.
    return QFile::remove(path);
}

bool realRemoveFolder(const QString &path) {
    // An empty folder only; anything left in it makes this fail.
    return QDir().rmdir(path);
}

FavoritesWin::Deleter &deleter() {
    static FavoritesWin::Deleter d{realRemoveFile, realRemoveFolder};
    return d;
}

// Nothing of that name is left, not even a link whose target is gone.
bool gone(const QString &path) {
    const QFileInfo f(path);
    return !f.exists() && !f.isSymLink();
}

bool removeFile(const QString &path) {
    return deleter().removeFile(path) || gone(path);
}

// A folder of its own, not a link to one: only such a folder is stepped into or emptied.
bool isRealFolder(const QFileInfo &f) {
    return !f.isSymLink() && f.isDir();
}

// The Archive folder when it and the folder of the preferences exist, both looked up anew.
QString archiveIfThere() {
    if (!QFileInfo(prefsfile::prefsFolder()).isDir()) return QString();
    const QString archive = prefsfile::archiveFolder();
    return QFileInfo(archive).isDir() ? archive : QString();
}

// ---- the controls ----

RecordWriter place(const char *name, int index, int l, int t, int w, int h, int tabIndex, const char *family,
                   bool enabled = true) {
    return withFont(sonaro::controlPlace(name, index, l, t, w, h, tabIndex, enabled), family);
}

ControlSpec pushButton(const char *name, int left, int width, int tabIndex, bool enabled,
                       QString (*caption)(), const char *handler) {
    RecordWriter r = place(name, kNoIndex, left, 428, width, 20, tabIndex, "System", enabled);
    r.b("TabStop", true);
    ControlSpec s = controlSpec("PushButton", name, kNoIndex, r, {{"Action", handler}});
    s.caption = caption;
    return s;
}

// ---- the list's order ----

// The name a row shows: a file's as the Archive menu lists it (a song without its extension), a
// folder's as it is, since a folder has no extension to hide.
QString shownName(const QFileInfo &entry) {
    return entry.isDir() ? entry.fileName() : archivelist::entryName(entry);
}

// Folders on Linux come in no particular order: the rows are in the order a person reads the
// names, as the Archive menu lists them.
void sortByShownName(std::vector<std::pair<QFileInfo, QFileInfo>> &rows) {
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&collator](const auto &a, const auto &b) {
        const int shown = collator.compare(shownName(a.second), shownName(b.second));
        return shown != 0 ? shown < 0 : collator.compare(a.first.fileName(), b.first.fileName()) < 0;
    });
}

}  // namespace

// ---- texts ----

QString FavoritesWin::kRemFld() {
    return tidbits::text<"FavoritesWin.kRemFld">(
        QStringLiteral("Removing a folder, all its content will be removed.\r"
                       "To remove from a folder some items only, double-click it."));
}
QString FavoritesWin::kFolderName() {
    return tidbits::text<"FavoritesWin.kFolderName">(QStringLiteral("Folder"));
}
QString FavoritesWin::kContents() {
    return tidbits::text<"FavoritesWin.kContents">(QStringLiteral("Songs and Folders"));
}
QString FavoritesWin::kHelpName() {
    return tidbits::text<"FavoritesWin.kHelpName">(QStringLiteral("Help"));
}
QString FavoritesWin::kSongRow() {
    return tidbits::text<"FavoritesWin.kSongRow">(QStringLiteral("Song"));
}
QString FavoritesWin::kOtherFileRow() {
    return tidbits::text<"FavoritesWin.kOtherFileRow">(QStringLiteral("File"));
}
QString FavoritesWin::kRemove() {
    return tidbits::text<"FavoritesWin.kRemove">(QStringLiteral("Remove"));
}
QString FavoritesWin::kOpenArk() {
    return tidbits::text<"FavoritesWin.kOpenArk">(QStringLiteral("Open Archive"));
}
QString FavoritesWin::kOpenArkTag() {
    return tidbits::text<"FavoritesWin.kOpenArkTag">(
        QStringLiteral("Opening the \u2018Archive\u2019 folder, you can manually add and remove "
                       "folders, and modify their name as well as their content."));
}
QString FavoritesWin::kRemWarn() {
    return tidbits::text<"FavoritesWin.kRemWarn">(
        QStringLiteral("Are you sure you want to remove from the Archive folder the selected items?"));
}
QString FavoritesWin::kRemWarnOne() {
    return tidbits::text<"FavoritesWin.kRemWarnOne">(
        QStringLiteral("Are you sure you want to remove from the Archive folder the selected item?"));
}
QString FavoritesWin::kOnceAll() {
    return tidbits::text<"FavoritesWin.kOnceAll">(
        QStringLiteral("Once removed, such items will not be recoverable anymore."));
}
QString FavoritesWin::kOnceOne() {
    return tidbits::text<"FavoritesWin.kOnceOne">(
        QStringLiteral("Once removed, such item will not be recoverable anymore."));
}
QString FavoritesWin::kAdvisable() {
    return tidbits::text<"FavoritesWin.kAdvisable">(QStringLiteral(
        "It is advisable to keep musical files in several folders: each folder may contain its own "
        "set of sub-folders, and each sub-folder may contain other folders, and these folders too "
        "may contain other folders: but after this level, no more folders will be shown.\r"
        "Empty folders wont be taken into account."));
}
QString FavoritesWin::kOpenExpl() {
    return tidbits::text<"FavoritesWin.kOpenExpl">(QStringLiteral(
        "Clicking the \u2018Test Folders\u2019 button, several Test files and folders will be created "
        "in order to show how files and folders may be organized. You will be able to see these "
        "newly created files and folders listed in the Archive Menu and in the box of the Manager "
        "window.\rSuch files and folders may then be safely removed."));
}
QString FavoritesWin::kTestFld() {
    return tidbits::text<"FavoritesWin.kTestFld">(QStringLiteral("Test Folders"));
}
QString FavoritesWin::kSelSingle() {
    return tidbits::text<"FavoritesWin.kSelSingle">(
        QStringLiteral("Please reduce your selection to a single folder."));
}
QString FavoritesWin::kAlias() {
    return tidbits::text<"FavoritesWin.kAlias">(
        QStringLiteral("This is an alias: it cannot be opened, but it can be removed."));
}
QString FavoritesWin::kReduceFld() {
    return tidbits::text<"FavoritesWin.kReduceFld">(
        QStringLiteral("Please reduce your selection to a single folder."));
}
QString FavoritesWin::kNoArk() {
    return tidbits::text<"FavoritesWin.kNoArk">(QStringLiteral("I cannot find the 'Archive' folder."));
}
QString FavoritesWin::kArkNotOpened() {
    return tidbits::text<"FavoritesWin.kArkNotOpened">(
        QStringLiteral("The Archive folder could not be opened."));
}
QString FavoritesWin::kNoFileManager() {
    return tidbits::text<"FavoritesWin.kNoFileManager">(
        QStringLiteral("No file manager is set up to open it:"));
}
QString FavoritesWin::kkClose() {
    return tidbits::text<"FavoritesWin.kkClose">(QStringLiteral("Close"));
}
QString FavoritesWin::kNotFolder() {
    return tidbits::text<"FavoritesWin.kNotFolder">(
        QStringLiteral("The test folders cannot be made: \u201C%1\u201D in the Archive folder is "
                       "not a folder."));
}
QString FavoritesWin::kNotMade() {
    return tidbits::text<"FavoritesWin.kNotMade">(
        QStringLiteral("The test folders cannot be made: \u201C%1\u201D in the Archive folder "
                       "could not be written."));
}

// ---- the window ----

void FavoritesWin::setDeleter(Deleter d) {
    deleter().removeFile = d.removeFile ? std::move(d.removeFile) : realRemoveFile;
    deleter().removeFolder = d.removeFolder ? std::move(d.removeFolder) : realRemoveFolder;
}

FavoritesWin *FavoritesWin::current() {
    return openWin();
}

FavoritesWin *FavoritesWin::open(mainWin &w) {
    if (FavoritesWin *f = openWin()) {
        f->raise();
        f->activateWindow();
        return f;
    }
    auto *f = new FavoritesWin(&w);
    openWin() = f;
    // Centred on the main screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = f->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        f->move(frame.topLeft());
    }
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}

FavoritesWin::FavoritesWin(QWidget *parent) : sonaro::Window(parent) {
    setClosesOnEscape(true);
    setObjectName(QStringLiteral("FavoritesWin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    Layout();
    // A movable modal dialog of its own, with no close box: Close and Open Archive close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    CreateControls();
    openControls();
}

void FavoritesWin::Layout() {
    sonaro::applyRecord(
        *this, sonaro::windowRecord(
                   {.placement = 2, .width = 352, .height = 456, .frame = 1, .title = tidbits::kAManager()}));
}

std::vector<ControlSpec> FavoritesWin::layoutSpecs() {
    std::vector<ControlSpec> v;
    {
        RecordWriter r = place("BevelButton3", kNoIndex, 5, 427, 22, 22, 3, "System");
        r.i("Bevel", 5).i("CaptionAlign", 3).b("AcceptFocus", false).b("TabStop", false);
        ControlSpec s =
            controlSpec("BevelButton", "BevelButton3", kNoIndex, r, {{"Action", "BevelButton3_Action"}});
        s.caption = [] { return QStringLiteral("?"); };
        v.push_back(s);
    }
    {
        RecordWriter r = place("PopupMenu1", kNoIndex, 69, 48, 204, 20, 1, "smallSystem");
        r.b("TabStop", false);
        v.push_back(controlSpec("PopupMenu", "PopupMenu1", kNoIndex, r,
                                {{"MouseEnter", "PopupMenu1_MouseEnter"},
                                 {"Open", "PopupMenu1_Open"},
                                 {"Change", "PopupMenu1_Change"}}));
    }
    {
        RecordWriter r = place("ListBox1", kNoIndex, 6, 72, 340, 345, 2, "smallSystem");
        r.b("TabStop", true);
        v.push_back(controlSpec("ListBox", "ListBox1", kNoIndex, r,
                                {{"Open", "ListBox1_Open"}, {"Change", "ListBox1_Change"}}));
    }
    {
        RecordWriter r = place("Statics", 0, 5, 2, 341, 38, 0, "smallSystem");
        r.i("TextAlign", 1).c("TextColor", 0x3D3DC6).b("Multiline", true);
        ControlSpec s = controlSpec("StaticText", "Statics", 0, r);
        s.caption = &FavoritesWin::kRemFld;
        v.push_back(s);
    }
    v.push_back(pushButton("PushButton2", 185, 74, 5, false, &FavoritesWin::kRemove, "PushButton2_Action"));
    v.push_back(pushButton("PushButton3", 271, 74, 6, true, &FavoritesWin::kkClose, "PushButton3_Action"));
    {
        ControlSpec s =
            pushButton("PushButton1", 35, 110, 4, true, &FavoritesWin::kOpenArk, "PushButton1_Action");
        s.helpTag = &FavoritesWin::kOpenArkTag;
        v.push_back(s);
    }
    return v;
}

void FavoritesWin::CreateControls() {
    sonaro::HandlerTable handlers;
    const auto plain = [&handlers](const char *name, void (FavoritesWin::*fn)(), FavoritesWin *self) {
        handlers.insert(QLatin1String(name),
                        sonaro::Control::Plain([self, fn](sonaro::Control &) { (self->*fn)(); }));
    };
    plain("BevelButton3_Action", &FavoritesWin::BevelButton3_Action, this);
    plain("PopupMenu1_MouseEnter", &FavoritesWin::PopupMenu1_MouseEnter, this);
    plain("PopupMenu1_Open", &FavoritesWin::PopupMenu1_Open, this);
    plain("PopupMenu1_Change", &FavoritesWin::PopupMenu1_Change, this);
    plain("ListBox1_Open", &FavoritesWin::ListBox1_Open, this);
    plain("ListBox1_Change", &FavoritesWin::ListBox1_Change, this);
    plain("PushButton2_Action", &FavoritesWin::PushButton2_Action, this);
    plain("PushButton3_Action", &FavoritesWin::PushButton3_Action, this);
    plain("PushButton1_Action", &FavoritesWin::PushButton1_Action, this);
    const auto extra = [](const char *cls, QWidget *content) -> std::unique_ptr<sonaro::Control> {
        if (std::strcmp(cls, "ListBox") == 0) return std::make_unique<FavoritesList>(content);
        return nullptr;
    };
    unbound_ = sonaro::buildControls(*this, layoutSpecs(), handlers, extra);
    // The pop-up shows a folder's path and the list its items: a screen reader names them, and the
    // "?" button by what it gives.
    if (sonaro::PopupMenu *folder = PopupMenu1()) folder->setAccessibleName(kFolderName());
    if (FavoritesList *list = ListBox1()) list->setAccessibleName(kContents());
    if (sonaro::BevelButton *help = BevelButton3()) help->setAccessibleName(kHelpName());
    // The list's events that carry more than the control.
    if (FavoritesList *list = ListBox1()) {
        list->setDoubleClick([this] { ListBox1_DoubleClick(); });
        list->setCellTextPaint([this](QPainter &g, int row, const QRect &cell, QColor &colour) {
            return ListBox1_CellTextPaint(g, row, cell, colour);
        });
    }
    // The tab order: the notice, the pop-up, the list, "?", Open Archive, Remove, Close.
    QWidget *order[] = {PopupMenu1(),  ListBox1(),    BevelButton3(),
                        PushButton1(), PushButton2(), PushButton3()};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        if (order[i] && order[i + 1]) setTabOrder(order[i], order[i + 1]);
}

FavoritesList *FavoritesWin::ListBox1() const {
    return findAs<FavoritesList>(QStringLiteral("ListBox1"));
}
QPushButton *FavoritesWin::PushButton1() const {
    return findAs<PushButton>(QStringLiteral("PushButton1"));
}
QPushButton *FavoritesWin::PushButton2() const {
    return findAs<PushButton>(QStringLiteral("PushButton2"));
}
QPushButton *FavoritesWin::PushButton3() const {
    return findAs<PushButton>(QStringLiteral("PushButton3"));
}

void FavoritesWin::showSheet(const QString &message) {
    sonaro::MessageSpec m;
    m.message = message;
    // Before the window is shown (a missing Archive found while it is made) the message goes on the
    // main window.
    sonaro::dialogs().message(isVisible() ? this : parentWidget(), m);
}

void FavoritesWin::folderNotExists() {
    showSheet(kNoArk());
}

// ---- browsing ----

void FavoritesWin::setPopup() {
    PopupMenu1()->deleteAllRows();
    ListBox1()->deleteAllRows();
    const QString archive = archiveIfThere();
    if (archive.isEmpty()) {
        folderNotExists();
        return;
    }
    PopupMenu1()->addRow(QStringLiteral("Sonaro Archive"), archive);
    PopupMenu1()->setListIndex(0);  // its Change fills the list
}

void FavoritesWin::populateBox(const QString &folder) {
    FavoritesList *list = ListBox1();
    list->deleteAllRows();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folderNotExists();
        return;
    }
    // Each entry as itself (a link not followed) and as what it shows (a link followed).
    std::vector<std::pair<QFileInfo, QFileInfo>> rows;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.'))) continue;
        QFileInfo shown = entry;
        if (entry.isSymLink()) {
            const QString target = entry.canonicalFilePath();
            // A link whose target is gone shows as itself, so that it can still be removed.
            if (!target.isEmpty()) shown = QFileInfo(target);
        }
        if (shown.fileName().startsWith(QLatin1Char('.'))) continue;
        rows.emplace_back(entry, shown);
    }
    sortByShownName(rows);
    for (const auto &[entry, shown] : rows) {
        list->addRow(shownName(shown));
        const int row = list->listCount() - 1;
        list->setRowTag(row, entry.absoluteFilePath());
        if (shown.isDir())
            list->setKind(row, kFolder);
        else if (!entry.fileName().endsWith(QLatin1String("qo4c")))
            list->setKind(row, kOtherFile);
        // The icon tells a folder from a song; a screen reader says it.
        const int kind = list->kind(row);
        list->setRowDescription(row, kind == kFolder      ? kFolderName()
                                     : kind == kOtherFile ? kOtherFileRow()
                                                          : kSongRow());
    }
}

void FavoritesWin::PopupMenu1_Open() {
    setPopup();
}

void FavoritesWin::PopupMenu1_Change() {
    const int row = PopupMenu1()->listIndex();
    if (row < 0) return;  // emptied: nothing to show
    populateBox(PopupMenu1()->rowTag(row).toString());
}

void FavoritesWin::PopupMenu1_MouseEnter() {
    // Folders removed since they were visited leave the pop-up before it can be opened; the
    // Archive's own row stays.
    sonaro::PopupMenu *popup = PopupMenu1();
    for (int row = popup->listCount() - 1; row >= 1; --row) {
        const QString folder = popup->rowTag(row).toString();
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) popup->removeItem(row);
    }
}

void FavoritesWin::ListBox1_Open() {
    ListBox1()->setColumnAlignmentOffset(20);
    // The small font's rows are lower than the icons: a row takes an icon whole.
    int icons = 0;
    for (const sonaro::Picture *p : {picFld(), picFile(), picFile2()})
        if (p) icons = std::max(icons, p->image.height());
    ListBox1()->setRowMinHeight(icons + 2);
}

void FavoritesWin::ListBox1_Change() {
    const FavoritesList *list = ListBox1();
    if (QPushButton *remove = PushButton2())
        remove->setEnabled(list->listCount() > 0 && list->selCount() > 0);
}

const sonaro::Picture *FavoritesWin::rowIcon(int row) const {
    switch (ListBox1()->kind(row)) {
        case kFolder:
            return picFld();
        case kOtherFile:
            return picFile2();
        default:
            return picFile();
    }
}

bool FavoritesWin::ListBox1_CellTextPaint(QPainter &g, int row, const QRect &cell, QColor &textColor) {
    if (const sonaro::Picture *icon = rowIcon(row)) {
        const QSize size = icon->image.size();
        const QImage &image = icon->forRatio(g.device() ? g.device()->devicePixelRatioF() : 1.0);
        const int y = (cell.height() - size.height()) / 2;
        g.drawImage(QRect(QPoint(cell.left(), cell.top() + y), size), image);
    }
    if (ListBox1()->selected(row)) textColor = Qt::white;
    return false;
}

void FavoritesWin::ListBox1_DoubleClick() {
    FavoritesList *list = ListBox1();
    const int r = list->listIndex();
    if (r < 0) return;
    if (list->kind(r) == kFolder) {
        if (list->selCount() > 1) {
            showSheet(kSelSingle());
            return;
        }
        const QString f = list->rowTag(r);
        if (QFileInfo(f).isSymLink()) {
            showSheet(kAlias());
            return;
        }
        sonaro::PopupMenu *popup = PopupMenu1();
        const QString path = QFileInfo(f).absoluteFilePath();
        for (int row = 1; row < popup->listCount(); ++row) {
            if (QFileInfo(popup->rowTag(row).toString()).absoluteFilePath() == path) {
                popup->setListIndex(row);
                return;
            }
        }
        popup->addRow(list->cell(r), f);
        popup->setListIndex(popup->listCount() - 1);
        return;
    }
    // Songs open from the Archive menu, not from here: a file row only asks for a single folder
    // when folders are selected with it.
    if (list->selCount() <= 1) return;
    for (int row = list->listCount() - 1; row >= 0; --row) {
        if (list->selected(row) && list->kind(row) == kFolder) {
            showSheet(kReduceFld());
            return;
        }
    }
}

// ---- removal ----

bool FavoritesWin::removeTheRows(const QString &folder) {
    // Every entry the folder holds now, hidden ones and links included, each once.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    bool whole = true;
    std::vector<QString> deferred;
    for (const QFileInfo &entry : entries) {
        if (isRealFolder(entry)) {
            // A subfolder that keeps something keeps this folder too, but the walk goes on.
            if (!removeTheRows(entry.absoluteFilePath())) whole = false;
        } else {
            deferred.push_back(entry.absoluteFilePath());
        }
    }
    for (const QString &file : deferred)
        if (!removeFile(file)) return false;  // this folder's removal ends here
    return whole && (deleter().removeFolder(folder) || gone(folder));
}

void FavoritesWin::PushButton2_Action() {
    FavoritesList *list = ListBox1();
    const int selected = list->selCount();
    if (selected == 0) return;

    sonaro::MessageSpec ask;
    ask.icon = 1;
    ask.message = selected > 1 ? kRemWarn() : kRemWarnOne();
    ask.explanation = selected > 1 ? kOnceAll() : kOnceOne();
    ask.actionCaption = kRemove();
    ask.cancelVisible = true;
    ask.cancelCaption = tidbits::kCancel();
    if (sonaro::dialogs().message(this, ask) == sonaro::Answer::Cancel) return;

    // From the bottom row up: folders go at once, everything else (links included) after the walk.
    std::vector<int> removed;
    std::vector<std::pair<int, QString>> deferred;
    bool failed = false;
    for (int row = list->listCount() - 1; row >= 0; --row) {
        if (!list->selected(row)) continue;
        const QString entry = list->rowTag(row);
        if (entry.isEmpty()) continue;
        if (isRealFolder(QFileInfo(entry))) {
            if (removeTheRows(entry))
                removed.push_back(row);
            else
                failed = true;
        } else {
            deferred.emplace_back(row, entry);
        }
    }
    for (const auto &[row, entry] : deferred) {
        if (removeFile(entry))
            removed.push_back(row);
        else
            failed = true;
    }
    // Only the rows whose entries are gone leave the list, the lowest last so that rows keep
    // their places while they go.
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    for (int row : removed) list->removeRow(row);

    if (mainWin::exists())
        if (auto *menu = mainWin::instance()->feature<ArchiveMenu>()) menu->rebuild();
    if (failed) {
        sonaro::MessageSpec box;
        box.icon = 1;
        box.message = kDeleteError();
        sonaro::dialogs().message(nullptr, box);
    }
}

// ---- the other buttons ----

void FavoritesWin::PushButton1_Action() {
    const QString archive = archiveIfThere();
    if (archive.isEmpty()) {
        folderNotExists();
        return;
    }
    if (!recording::launcher().openPage(QUrl::fromLocalFile(archive))) {
        // No file manager took it: said, with the folder to open another way; the window stays.
        sonaro::MessageSpec m;
        m.icon = 1;
        m.message = kArkNotOpened();
        m.explanation = kNoFileManager() + QLatin1Char(' ') + QDir::toNativeSeparators(archive);
        sonaro::dialogs().message(this, m);
        return;
    }
    close();
}

void FavoritesWin::PushButton3_Action() {
    close();
}

void FavoritesWin::BevelButton3_Action() {
    sonaro::MessageSpec m;
    m.message = kAdvisable();
    m.explanation = kOpenExpl();
    m.actionCaption = kkClose();
    m.alternateVisible = true;
    m.alternateCaption = kTestFld();
    if (sonaro::dialogs().message(this, m) != sonaro::Answer::Alternate) return;
    QString why;
    const bool made = FavoritesCommand::setTestFld(&why);
    if (mainWin::exists())
        if (auto *menu = mainWin::instance()->feature<ArchiveMenu>()) menu->rebuild();
    if (!made) showSheet(why);
    setPopup();
}

void FavoritesWin::Event_Activate() {
    sonaro::fullKeyboard::setControls(*this, sonaro::fullKeyboard::getMode());
    // Lists are left alone by the setting: the list takes Tab by the last reading.
    if (FavoritesList *list = ListBox1())
        list->setFocusPolicy(sonaro::fullKeyboard::isFullKeyboard ? Qt::StrongFocus : Qt::ClickFocus);
}

bool FavoritesWin::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate) Event_Activate();
    return sonaro::Window::event(e);
}

void FavoritesWin::closeEvent(QCloseEvent *e) {
    sonaro::Window::closeEvent(e);
    if (!e->isAccepted()) return;
    if (openWin() == this) openWin() = nullptr;
    emit closed();
}

// ---- the menu command and the test content ----

std::unique_ptr<WindowFeature> FavoritesCommand::make(mainWin &w, HandlerRegistry &r) {
    return std::unique_ptr<WindowFeature>(new FavoritesCommand(w, r));
}

FavoritesCommand::FavoritesCommand(mainWin &w, HandlerRegistry &r) {
    r.menu("_extraOpen_Action", [&w](int) {
        FavoritesWin::open(w);
        return true;
    });
}

bool FavoritesCommand::createTheFile(const QString &folder, const QString &shownAs, QString *why) {
    // A test song goes into a folder, never into the place of a file.
    if (!QFileInfo(folder).isDir()) {
        if (why) *why = FavoritesWin::kNotFolder().arg(shownAs);
        return false;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("Test File.qo4c"));
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) return true;  // whatever it holds, it stays
    QFile file(path);
    const QByteArray song(kTestSong);
    // NewOnly: made here, never written through something that appeared meanwhile.
    const bool made = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    const bool written = made && file.write(song) == song.size() && file.flush();
    file.close();
    if (written && file.error() == QFileDevice::NoError) return true;
    if (made) file.remove();  // no half-written song stays behind
    if (why) *why = FavoritesWin::kNotMade().arg(QDir(shownAs).filePath(QStringLiteral("Test File.qo4c")));
    return false;
}

bool FavoritesCommand::setTestFld(QString *why) {
    const QString archive = archiveIfThere();
    if (archive.isEmpty()) return true;  // the Archive Manager says it is missing
    if (!createTheFile(archive, QString(), why)) return false;
    QString current = archive;
    QString shownAs;
    for (const char *name : {"Test Folder", "Test Folder 1", "Test Folder 2"}) {
        current = QDir(current).filePath(QLatin1String(name));
        shownAs = shownAs.isEmpty() ? QLatin1String(name) : shownAs + QLatin1Char('/') + QLatin1String(name);
        const QFileInfo item(current);
        if (!item.exists() && !item.isSymLink() && !QDir().mkdir(current)) {
            if (why) *why = FavoritesWin::kNotMade().arg(shownAs);
            return false;
        }
        // Sonaro writes into the Archive only: a link of a test folder's name may lead anywhere.
        if (item.isSymLink()) {
            if (why) *why = FavoritesWin::kNotFolder().arg(shownAs);
            return false;
        }
        if (!createTheFile(current, shownAs, why)) return false;
    }
    return true;
}
