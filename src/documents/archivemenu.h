// The Archive menu: the user's songs kept in the Archive folder, listed three folder levels deep
// after the menu's fixed head, and the song items that load a song into the main window when chosen.
//
// The listing is made again each time the menu is about to show (and after Sonaro itself changes the
// Archive), so it always shows the folder as it is. Only visible items count (dot-files are hidden);
// links are followed, a link whose target is gone is passed over; items are in natural name order.
// A folder that would list nothing is not listed at all, so no entry ever stands for a folder.
#pragma once

#include <QAction>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "mainwindow/windowfeature.h"

class QMenu;

namespace builtin {
struct Tag;
}

// A song item of the Archive folder: it carries its file (for a link, the link's target).
class shortM : public QAction {
  public:
    shortM(const QString &shownName, const QString &path, QObject *parent);

    // The entry's own text (the menu shows it with "&" kept literal) and its file.
    const QString &Text() const { return text_; }
    const QString &Tag() const { return path_; }

    // Loads the item's song into the main window, as choosing it does. True when a song was loaded;
    // false when nothing changed.
    bool Event_Action();
    // The same for a built-in song or sample of the "VelbiSoftware" item, under its title.
    static bool chooseBuiltin(const builtin::Tag &tag, const QString &title);

  private:
    QString text_;
    QString path_;
};

namespace archivelist {

// The items of a folder that the Archive shows: visible ones only, links resolved to their targets
// (a link whose target is gone is left out), in the natural order of the names they are listed under.
QList<QFileInfo> visibleItems(const QString &folder);

// The name an item is listed under: its file name as the score's window title shows it.
QString entryName(const QFileInfo &item);

}  // namespace archivelist

class ArchiveMenu : public WindowFeature {
  public:
    static std::unique_ptr<WindowFeature> make(mainWin &w, HandlerRegistry &r);

    // The built-in songs and samples' holder (extraItems), filled once when the window opens.
    QMenu *builtInItems() const;

    // The fixed head of the Archive menu: the Archive Manager, a separator and the built-in songs.
    static constexpr int kFixedItems = 3;

    // The menu bar's Archive menu ("CustomTunes"); null before the window has its bar.
    QMenu *menu() const;

    // Removes the entries of the last rebuild and lists the Archive folder again. Called when the
    // menu is about to show; whoever changes the Archive from inside Sonaro calls it too.
    void rebuild();
    // Fill the folder entry last appended at each level (the Archive menu's last item; the entry at
    // position a in it; the entry at position b in that one) with the entries of folder.
    void addFirstLevel(const QString &folder);
    void addSecondLevel(const QString &folder, int a);
    void addThirdLevel(const QString &folder, int a, int b);

    void opened() override;

  private:
    ArchiveMenu(mainWin &w, HandlerRegistry &r);
    // Appends the entries of folder's items to parent; a folder's entry is filled by fill(path, k),
    // k being its position, and taken away again when it ends up empty. Without fill, folders are
    // passed over.
    void levelPass(const QString &folder, QMenu *parent,
                   const std::function<void(const QString &, int)> &fill);
    QMenu *folderEntry(QMenu *parent, int position) const;

    mainWin &w_;
};
